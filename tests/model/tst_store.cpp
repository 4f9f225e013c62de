/*
 * Exercises Store on real files in a temporary folder made anew for each test: where the notes are
 * kept, what reading does with content it can't use, and when a save must refuse. A typical test
 * builds a store with localStore(), puts something at notes.json or blocks the folder, then
 * compares the results and the folder's entries. The common rule is that the old file gives way
 * only to a complete new one, and unreadable content only once it is kept elsewhere. Some cases
 * need root, Linux or a second user and are skipped without them.
 */
#include "safefile.h"
#include "store.h"
#include "storefixtures.h"
#include "storejson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Stops the whole program when the file can't be read, as a QVERIFY can't leave a function that
// returns a value.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Writes in place and follows a link. A short write ends the program, so a test never goes on with
// half of its input.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Hidden names are included so that a leftover temporary file shows up even if it starts with a
// dot. FIFOs and dangling links are not listed, as that takes QDir::System. Sorting by name allows
// comparing with a fixed list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// The same list on every call, ids included.
std::vector<NoteData> sampleNotes()
{
    // One note has its optional fields unset, one has them set, and the last has little more than
    // an id, so a round trip covers both present and absent fields. The ids are fixed because
    // tests compare the lists of separate calls.
    NoteData bare;
    bare.id = QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s);
    bare.text = u"bare"_s;
    NoteData full;
    full.id = QUuid::fromString(u"00000000-0000-4000-8000-000000000002"_s);
    full.text = u"full"_s;
    full.rtfd = QByteArray("{\\rtf1 full}");
    full.translucent = false;
    full.collapsed = true;
    full.expandedHeight = 300;
    full.h = 30;
    NoteData third;
    third.id = QUuid::fromString(u"00000000-0000-4000-8000-000000000003"_s);
    return {bare, full, third};
}

// Makes a folder refuse new files for as long as it lives. Permissions do not
// bind root, so for root the folder is made immutable instead.
class FolderWriteBlock
{
public:
    explicit FolderWriteBlock(const QString& folder)
        : m_folder(folder)
    {
        if (::geteuid() != 0) {
            // Reading and entering stay allowed, so the store can still open notes.json but can't
            // add, rename or remove entries.
            m_active = QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
#ifdef Q_OS_LINUX
        // The descriptor stays open for the destructor, which takes the flag off through it.
        m_fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The flags are read first and one bit is added, so others already set on the folder are
        // kept. If either call fails, for example on a file system without such flags, the block
        // stays inactive.
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_active = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
#endif
    }
    // Must run before the temporary folder is removed, since its entries can't be deleted while
    // the block holds. The flag is cleared only if the constructor managed to set it.
    ~FolderWriteBlock()
    {
        if (::geteuid() != 0) {
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return;
        }
#ifdef Q_OS_LINUX
        int flags = 0;
        if (m_active && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    // A copy would lift the block early and close the same descriptor twice.
    Q_DISABLE_COPY_MOVE(FolderWriteBlock)

    [[nodiscard]] bool active() const
    {
        // To be asked before relying on the block: the constructor does not report a failure in
        // any other way.
        return m_active;
    }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_active = false;
};

} // namespace

Q_DECLARE_METATYPE(LoadResult::State)

class TestStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void folderChoice_data();
    void folderChoice();
    void defaultFoldersFromEnvironment();
    void firstRunLoadsNothing();
    void saveThenLoad();
    void undecodableFileIsBackedUp_data();
    void undecodableFileIsBackedUp();
    void hostileFiles_data();
    void hostileFiles();
    void wholeBackupOrNoReplace();
    void modes_data();
    void modes();
    void otherUsersStoreIsLeftAlone_data();
    void otherUsersStoreIsLeftAlone();
    void foreignLockDoesNotStallSaves();
    void failedEncodeKeepsOldFile();
    void fileCutShortWhileMapped();
    void unusableFolder();
    void readOnlyFolder();
    void heldLockDoesNotLoseNotes();
    void killDuringSavesLeavesWholeFile();

private:
    // Optional so that init() can replace it: emplace() destroys the old folder with its files
    // before it makes the new one.
    std::optional<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Names no cloud folder, so the store falls back to "local" below the test folder.
    // Constructing it already makes the folder, and tests write files into it right afterwards.
    Store localStore() const { return Store(StoreFolders{QString(), path(u"local"_s), QString()}); }
};

void TestStore::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void TestStore::folderChoice_data()
{
    QTest::addColumn<QString>("cloud"); // relative to the test folder; "" for none
    QTest::addColumn<bool>("makeCloudFolder");
    QTest::addColumn<bool>("makeCloudFile");
    QTest::addColumn<bool>("usingCloud");

    QTest::newRow("cloud folder present") << u"cloud/Nextcloud"_s << true << false << true;
    QTest::newRow("cloud folder absent") << u"cloud/Nextcloud"_s << false << false << false;
    QTest::newRow("no cloud folder named") << QString() << false << false << false;
    // A name that exists but is a plain file must not be taken for a cloud folder.
    QTest::newRow("cloud name is a file") << u"Nextcloud"_s << false << true << false;
}

void TestStore::folderChoice()
{
    QFETCH(QString, cloud);
    QFETCH(bool, makeCloudFolder);
    QFETCH(bool, makeCloudFile);
    QFETCH(bool, usingCloud);

    // An empty name has to stay empty: put through path() it would become a real path, and the row
    // would no longer mean "none".
    const QString cloudPath = cloud.isEmpty() ? QString() : path(cloud);
    if (makeCloudFolder)
        QVERIFY(QDir().mkpath(cloudPath));
    if (makeCloudFile)
        writeAll(cloudPath, "not a folder");
    // The local fall-back is two levels deep and missing: it is made with its parents.
    const QString local = path(u"data/deeper"_s);
    const Store store(StoreFolders{cloudPath, local, u"Nextcloud"_s});

    const QString expectedFolder = (usingCloud ? cloudPath : local) + u"/Quillmote"_s;
    QCOMPARE(store.usingICloud(), usingCloud);
    QCOMPARE(store.folder(), expectedFolder);
    QCOMPARE(store.fileURL(), expectedFolder + u"/notes.json"_s);
    // The name to show comes from the third field and stays the same when the local folder is
    // used.
    QCOMPARE(store.cloudDisplayName(), u"Nextcloud"_s);
    QVERIFY(QFileInfo(expectedFolder).isDir());
    // The local folder may exist only if it was chosen; with a cloud folder in use none is made
    // there.
    QCOMPARE(QFileInfo::exists(local + u"/Quillmote"_s), !usingCloud);
}

void TestStore::defaultFoldersFromEnvironment()
{
    const QString cloud = path(u"Sync"_s);
    QVERIFY(QDir().mkpath(cloud));
    // The default constructor reads the environment, so the variable has to be set before the
    // store is built.
    qputenv("QUILLMOTE_CLOUD_DIR", cloud.toLocal8Bit());
    {
        const Store store;
        QVERIFY(store.usingICloud());
        QCOMPARE(store.fileURL(), cloud + u"/Quillmote/notes.json"_s);
        // With no name given, the last part of the cloud path serves as the name to show.
        QCOMPARE(store.cloudDisplayName(), u"Sync"_s);
    }
    // Points at a folder that does not exist. The store then uses XDG_DATA_HOME, which is not
    // there yet either and gets made along with its Quillmote folder.
    qputenv("QUILLMOTE_CLOUD_DIR", path(u"gone"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", path(u"xdg"_s).toLocal8Bit());
    {
        const Store store;
        QVERIFY(!store.usingICloud());
        QCOMPARE(store.fileURL(), path(u"xdg/Quillmote/notes.json"_s));
        QVERIFY(QFileInfo(path(u"xdg/Quillmote"_s)).isDir());
    }
    qunsetenv("QUILLMOTE_CLOUD_DIR");
}

void TestStore::firstRunLoadsNothing()
{
    const Store store = localStore();
    // A missing file is an empty list, not an error, and loading must not create one.
    QVERIFY(store.load().empty());
    QCOMPARE(entries(store.folder()), QStringList());
}

void TestStore::saveThenLoad()
{
    const Store store = localStore();
    const std::vector<NoteData> notes = sampleNotes();
    QVERIFY(store.save(notes).ok);
    QVERIFY(store.load() == notes);

    // Nothing but the store file is left behind (no temporary file, no lock).
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});

    // Saving no notes still writes a complete file with its version; an empty file would count as
    // undecodable at the next load.
    QVERIFY(store.save({}).ok);
    QVERIFY(store.load().empty());
    const auto file = storejson::decode(readAll(store.fileURL()));
    QVERIFY(file.has_value());
    QCOMPARE(file->version, 1);
    QVERIFY(file->notes.empty());
}

void TestStore::undecodableFileIsBackedUp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray sound = *storejson::encode(StoreFile{1, sampleNotes()});
    QByteArray oneFaulty = sound;
    // Replaces every match of exactly this text, spacing included. The check below fails if the
    // encoder's layout or the default size changes and nothing is replaced, as the row would then
    // test a sound file.
    oneFaulty.replace("\"fontSize\": 14", "\"fontSize\": null");
    QVERIFY(oneFaulty != sound);

    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("one faulty note among many") << oneFaulty;
    // The length is given because the first byte is zero: without it the array would end there and
    // repeat the row of zero bytes. It counts two raw bytes, the brace and the seven characters of
    // the quoted name.
    QTest::newRow("binary") << QByteArray("\x00\xff{\"notes\"", 10);
}

void TestStore::undecodableFileIsBackedUp()
{
    QFETCH(QByteArray, bytes);
    const Store store = localStore();
    writeAll(store.fileURL(), bytes);

    // The backup's name holds the time in whole seconds. Taking the clock before and after the
    // load gives the range it must fall in.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(store.load().empty());
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QStringList backups = QDir(store.folder()).entryList({u"notes-backup-*"_s}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    // Allows digits only, without a leading zero or any addition, so that the number can be
    // compared as a time.
    const auto match =
        QRegularExpression(u"^notes-backup-([1-9][0-9]*)\\.json$"_s).match(backups.front());
    QVERIFY2(match.hasMatch(), qPrintable(backups.front()));
    const qint64 stamp = match.captured(1).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);
    QCOMPARE(readAll(store.folder() + u'/' + backups.front()), bytes);
    // The unreadable file itself stays as it was until the next save.
    QCOMPARE(readAll(store.fileURL()), bytes);

    // With the copy in place, the unreadable file may be replaced.
    QVERIFY(store.save(sampleNotes()).ok);
    QVERIFY(store.load() == sampleNotes());
}

// What stands at notes.json before the program starts.
enum class Hostile
{
    Folder,
    Fifo,
    DeviceLink,
    DeviceLinkInLockedFolder,
    DanglingLink,
    LinkToRegularFile,
    OverSizeCap,
};

Q_DECLARE_METATYPE(Hostile)

void TestStore::hostileFiles_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<LoadResult::State>("state");
    QTest::addColumn<QString>("told");      // in the load message, "" for none
    QTest::addColumn<bool>("movedAside");   // the thing itself, untouched, beside the file
    QTest::addColumn<bool>("saves");        // a save then succeeds
    QTest::addColumn<QString>("saveError"); // else the save says this

    using S = LoadResult::State;
    QTest::newRow("a folder") << Hostile::Folder << S::Unreadable << u"moved to notes-unreadable-"_s
                              << true << true << QString();
    QTest::newRow("a FIFO") << Hostile::Fifo << S::Unreadable << u"not a regular file"_s << true
                            << true << QString();
    QTest::newRow("a link to a device")
        << Hostile::DeviceLink << S::Unreadable << u"moved to"_s << true << true << QString();
    // Moving the link aside means changing the folder, which is blocked here. So it stays, and the
    // save has to refuse instead of writing through it.
    QTest::newRow("a link to a device, folder read-only")
        << Hostile::DeviceLinkInLockedFolder << S::Unreadable << u"left as it is"_s << false
        << false << u"not a regular file"_s;
    QTest::newRow("a dangling link")
        << Hostile::DanglingLink << S::Unreadable << u"moved to"_s << true << true << QString();
    // Here the link is no obstacle: the notes are read through it and later saved to its target.
    QTest::newRow("a link to a regular file")
        << Hostile::LinkToRegularFile << S::Read << QString() << false << true << QString();
    // The file is neither moved nor copied, so a save would destroy the only version of it; hence
    // the refusal.
    QTest::newRow("a file over the size cap")
        << Hostile::OverSizeCap << S::Unreadable << u"too large"_s << false << false
        << u"not written over"_s;
}

void TestStore::hostileFiles()
{
    QFETCH(Hostile, hostile);
    QFETCH(LoadResult::State, state);
    QFETCH(QString, told);
    QFETCH(bool, movedAside);
    QFETCH(bool, saves);
    QFETCH(QString, saveError);

    const Store store = localStore();
    const QByteArray file = QFile::encodeName(store.fileURL());
    const QString target = path(u"elsewhere.json"_s);
    switch (hostile) {
    case Hostile::Folder:
        QVERIFY(QDir().mkpath(store.fileURL()));
        writeAll(store.fileURL() + u"/inside.txt"_s, "kept");
        break;
    case Hostile::Fifo:
        // Opening a FIFO for reading normally waits until someone opens it for writing, so a plain
        // open would hang the load for good.
        QCOMPARE(::mkfifo(file.constData(), 0600), 0);
        break;
    case Hostile::DeviceLink:
    case Hostile::DeviceLinkInLockedFolder:
        // /dev/zero never reaches an end, so a reader that follows the link and reads to the end
        // would not come back.
        QVERIFY(QFile::link(u"/dev/zero"_s, store.fileURL()));
        break;
    case Hostile::DanglingLink:
        // The link's target does not exist, so a check that follows links reports no file although
        // the name is taken.
        QVERIFY(QFile::link(path(u"nothing"_s), store.fileURL()));
        break;
    case Hostile::LinkToRegularFile:
        writeAll(target, *storejson::encode(StoreFile{1, sampleNotes()}));
        QVERIFY(QFile::link(target, store.fileURL()));
        break;
    case Hostile::OverSizeCap:
        writeAll(store.fileURL(), "{");
        // One byte over the limit, the smallest size that must be refused.
        QCOMPARE(::truncate(file.constData(), Store::maxFileBytes + 1), 0); // sparse
        break;
    }
    // Noted before read(), which may move the thing away. isSymLink() looks at the link itself,
    // while isDir() and size() follow it.
    const bool wasLink = QFileInfo(store.fileURL()).isSymLink();
    const bool wasFolder = QFileInfo(store.fileURL()).isDir();
    const qint64 oldSize = QFileInfo(store.fileURL()).size();
    std::optional<FolderWriteBlock> block;
    if (hostile == Hostile::DeviceLinkInLockedFolder) {
        // Set up only now, because the link above could not have been made in a blocked folder.
        // Being a local object, the block is also lifted when a check below fails and returns.
        block.emplace(store.folder());
        if (!block->active())
            QSKIP("this file system can't refuse writes to root");
    }

    const LoadResult loaded = store.read();
    QCOMPARE(loaded.state, state);
    if (state == LoadResult::State::Read)
        QVERIFY(loaded.notes == sampleNotes());
    else
        QVERIFY(loaded.notes.empty());
    QVERIFY2(told.isEmpty() ? loaded.message.isEmpty() : loaded.message.contains(told),
             qPrintable(loaded.message));

    // QDir::System is needed here: without it a moved FIFO or a dangling link would not be listed
    // and would count as lost.
    const QStringList aside =
        QDir(store.folder()).entryList({u"notes-unreadable-*"_s}, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), movedAside ? 1 : 0);
    if (movedAside) {
        const QFileInfo moved(store.folder() + u'/' + aside.front());
        // The link itself has to be moved, not a copy of what it points to.
        QCOMPARE(moved.isSymLink(), wasLink);
        QCOMPARE(moved.isDir(), wasFolder);
        if (hostile == Hostile::Folder)
            QCOMPARE(readAll(moved.filePath() + u"/inside.txt"_s), QByteArray("kept"));
    }

    // Saves one note where the linked file held three, so the load below can tell the new content
    // from the old.
    const SaveResult saved = store.save({sampleNotes().front()});
    QCOMPARE(saved.ok, saves);
    QVERIFY2(saved.ok || saved.error.contains(saveError), qPrintable(saved.error));
    // Lifted before the final checks, so that they and the clean-up see an ordinary folder.
    block.reset();
    if (saves) {
        QVERIFY(store.load() == std::vector<NoteData>{sampleNotes().front()});
        // A link to a regular file stays a link; its target has the notes.
        QCOMPARE(QFileInfo(store.fileURL()).isSymLink(), hostile == Hostile::LinkToRegularFile);
    } else {
        // After a refused save the link or the file is still in place, with its old size.
        QCOMPARE(QFileInfo(store.fileURL()).isSymLink(), wasLink);
        QCOMPARE(QFileInfo(store.fileURL()).size(), oldSize);
    }
}

// An unreadable file is replaced only once a whole copy of it exists: here the
// disk is too full for the copy until it is made larger.
void TestStore::wholeBackupOrNoReplace()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    const QString mountPoint = path(u"small"_s);
    QVERIFY(QDir().mkpath(mountPoint));
    // Runs the mount command and returns its exit code; QProcess::execute gives a negative number
    // if the command can't be started, so comparing with 0 catches that too.
    const auto mountTmpfs = [&](const char* options) {
        return QProcess::execute(
            u"mount"_s,
            {u"-t"_s, u"tmpfs"_s, u"-o"_s, QString::fromLatin1(options), u"tmpfs"_s, mountPoint});
    };
    if (mountTmpfs("size=800k") != 0)
        QSKIP("mounting a tmpfs is not allowed here");
    // Runs on every way out, failed checks included; a folder that is still mounted could not be
    // removed.
    const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {mountPoint}); });

    const Store store(StoreFolders{QString(), mountPoint, QString()});
    // Together with the 11 bytes put in front, the file has 524299 bytes. The disk holds 819200,
    // so the file fits once but not twice, and the copy must fail partway.
    QByteArray unreadable(512 * 1024, 'x');
    unreadable.prepend("{\"notes\": [");
    writeAll(store.fileURL(), unreadable);

    const LoadResult loaded = store.read();
    QCOMPARE(loaded.state, LoadResult::State::Unreadable);
    // The load has to say that the copy failed, since the file is now the only version of its
    // content.
    QVERIFY2(loaded.message.contains(u"no whole copy"_s), qPrintable(loaded.message));
    // No short copy is left behind, under any name.
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});

    // Refusing does not depend on the load alone: the save needs the whole copy too and still
    // can't make it.
    const SaveResult refused = store.save(sampleNotes());
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.contains(u"copied whole"_s), qPrintable(refused.error));
    QCOMPARE(readAll(store.fileURL()), unreadable);

    // A remount keeps the files. Four megabytes hold the old file, its copy and the new one, so
    // the same save now goes through.
    QCOMPARE(mountTmpfs("remount,size=4m"), 0);
    QVERIFY(store.save(sampleNotes()).ok);
    QVERIFY(store.load() == sampleNotes());
    const QStringList backups = QDir(store.folder()).entryList({u"notes-backup-*.json"_s});
    // Exactly one backup, made by the second save, as the earlier attempts left nothing behind.
    QCOMPARE(backups.size(), 1);
    QCOMPARE(readAll(store.folder() + u'/' + backups.front()), unreadable);
}

void TestStore::modes_data()
{
    QTest::addColumn<int>("existing"); // -1: no file yet
    QTest::addColumn<int>("expected");
    // The expected mode keeps the owner's bits and drops the rest, so 0640 gives 0600 and 0444
    // gives 0400; a new file gets 0600.
    QTest::newRow("new file") << -1 << 0600;
    QTest::newRow("owner only") << 0600 << 0600;
    // Others lose their access: every note is private.
    QTest::newRow("group may read") << 0640 << 0600;
    QTest::newRow("everyone may write") << 0666 << 0600;
    if (::geteuid() == 0) {
        // Only root may replace these; their restriction stays.
        QTest::newRow("read-only") << 0444 << 0400;
        // The load at the end of the test works with mode 0 only because root is not bound by it.
        QTest::newRow("no access") << 0 << 0;
    }
}

void TestStore::modes()
{
    QFETCH(int, existing);
    QFETCH(int, expected);
    // With this mask a plainly created file would get 0644 and a folder 0755, so 0600 and 0700
    // must come from the store. The mask belongs to the whole process and has to be put back for
    // the other tests.
    const mode_t oldMask = ::umask(022);
    const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });

    const Store store = localStore();
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(store.folder()).constData(), &info), 0);
    // The lower bits are the permissions; the mask removes the file type, which st_mode also
    // holds.
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    if (existing >= 0) {
        writeAll(store.fileURL(), "{}");
        QCOMPARE(::chmod(QFile::encodeName(store.fileURL()).constData(), mode_t(existing)), 0);
    }
    QVERIFY(store.save(sampleNotes()).ok);
    QCOMPARE(::stat(QFile::encodeName(store.fileURL()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(expected));
    QVERIFY(store.load() == sampleNotes());

    // A looser folder of ours is closed; a stricter one stays as it is.
    QCOMPARE(::chmod(QFile::encodeName(store.folder()).constData(), 0755), 0);
    // A new store is built on purpose: the folder's mode is corrected on construction, not by the
    // save above.
    QCOMPARE(::stat(QFile::encodeName(localStore().folder()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    QCOMPARE(::chmod(QFile::encodeName(store.folder()).constData(), 0500), 0);
    QCOMPARE(::stat(QFile::encodeName(localStore().folder()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0500));
    // Gives the write permission back, or the temporary folder could not be emptied by an ordinary
    // user.
    QCOMPARE(::chmod(QFile::encodeName(store.folder()).constData(), 0700), 0);
}

namespace {

// A second real user for the test's lifetime, where we may make one (root).
class OtherUser
{
public:
    OtherUser()
    {
        // Without root no user is made and uid() stays empty; the test then looks for another way
        // or skips.
        if (::geteuid() != 0)
            return;
        // The process id in the name keeps test runs at the same time from using the same user.
        const QString name = u"qmtest%1"_s.arg(::getpid());
        if (QProcess::execute(u"useradd"_s, {u"--no-create-home"_s, u"--shell"_s,
                                             u"/usr/sbin/nologin"_s, name}) != 0)
            return;
        // Set only after the user was made, so the destructor never deletes an account this object
        // did not add. It is set before the lookup, so the user is removed even if no uid is
        // found.
        m_name = name;
        // getpwnam() returns storage that later calls may overwrite, so the number is copied out
        // at once.
        if (const passwd* entry = ::getpwnam(QFile::encodeName(name).constData()))
            m_uid = entry->pw_uid;
    }
    ~OtherUser()
    {
        if (!m_name.isEmpty())
            (void)QProcess::execute(u"userdel"_s, {m_name});
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    [[nodiscard]] std::optional<uid_t> uid() const { return m_uid; }

private:
    QString m_name;
    std::optional<uid_t> m_uid;
};

} // namespace

void TestStore::otherUsersStoreIsLeftAlone_data()
{
    QTest::addColumn<bool>("folderIsTheirs");
    QTest::newRow("the folder is another user's") << true;
    QTest::newRow("notes.json is another user's") << false;
}

// A store in a shared folder that another local user made could be read and
// replaced by them: it is neither read nor written, not even a lock file.
void TestStore::otherUsersStoreIsLeftAlone()
{
    QFETCH(bool, folderIsTheirs);
    const OtherUser other;
    const QString folder = path(u"local/Quillmote"_s);
    // Makes only the parent: the folder itself is made below or replaced by a link, and a link
    // can't be created over an existing name.
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    if (other.uid()) {
        QVERIFY(QDir().mkpath(folder));
        // Open to everyone, as a shared folder would be. The last check relies on it: the store
        // must not tighten a folder in this state.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        writeAll(folder + u"/notes.json"_s, *storejson::encode(StoreFile{1, sampleNotes()}));
        const QString theirs = folderIsTheirs ? folder : folder + u"/notes.json"_s;
        // The group argument of -1 leaves the group as it is; only the owner changes.
        QCOMPARE(::chown(QFile::encodeName(theirs).constData(), *other.uid(), gid_t(-1)), 0);
    } else if (::geteuid() != 0 && folderIsTheirs && QFileInfo(u"/tmp"_s).ownerId() == 0) {
        // Without a second user of our own: root's /tmp stands in for it.
        QVERIFY(QFile::link(u"/tmp"_s, folder));
    } else {
        QSKIP("no folder of another user can be had here");
    }
    // Taken only for a folder of our own. In /tmp other programs come and go, so its listing could
    // change without the store's doing.
    const QStringList before = other.uid() ? entries(folder) : QStringList();
    // /tmp may already hold a file of this name, so the test asks for no change instead of no
    // file.
    const bool lockBefore = QFileInfo::exists(folder + u"/notes.json.lock"_s);
    const Store store = localStore();
    // The same text has to come back from read() and save() below, so the user is given the real
    // reason either way.
    const std::optional<QString> problem = store.ownershipProblem();
    QVERIFY(problem);
    QVERIFY2(problem->contains(u"another user"_s), qPrintable(*problem));
    const LoadResult read = store.read();
    QCOMPARE(read.state, LoadResult::State::Unreadable);
    QVERIFY(read.notes.empty());
    QCOMPARE(read.message, *problem);
    // An empty list is the harshest case: if the save went through, the other user's notes would
    // be gone.
    const SaveResult saved = store.save({});
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, *problem);
    QCOMPARE(QFileInfo::exists(folder + u"/notes.json.lock"_s), lockBefore);
    if (other.uid()) {
        QCOMPARE(entries(folder), before);
        QCOMPARE(readAll(folder + u"/notes.json"_s),
                 *storejson::encode(StoreFile{1, sampleNotes()}));
        // A store normally closes its folder to 0700. As root it could do so here as well, so the
        // open bit shows that it kept its hands off.
        QCOMPARE(QFileInfo(folder).permissions() & QFileDevice::WriteOther,
                 QFileDevice::WriteOther);
    }
}

// Another computer's lock (or a folder of that name) in a synced folder may
// never go away: saves go on, and after one short wait they wait no more.
void TestStore::foreignLockDoesNotStallSaves()
{
    const Store store = localStore();
    // A folder can't be removed the way a stale lock file can, so it blocks the lock for good.
    QVERIFY(QDir().mkdir(store.lockFilePath()));
    QElapsedTimer timer;
    timer.start();
    // The time limit covers the five saves together: a wait of two seconds in each would take
    // 10000 ms and fail, while one wait at the start fits.
    for (int i = 0; i < 5; ++i)
        QVERIFY(store.save(sampleNotes()).ok);
    QVERIFY(store.load() == sampleNotes());
    // Answers, does not wait on such a lock for every save (that took
    // seconds each); generous for a loaded machine.
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    // The store goes on without the lock and must not delete what it did not make.
    QVERIFY(QFileInfo(store.lockFilePath()).isDir());
}

// Another program may cut the notes file short while it is being read: the
// reading must go on (a mapped page past the end would otherwise kill the
// process) and report that it must be done again.
void TestStore::fileCutShortWhileMapped()
{
#ifndef Q_OS_LINUX
    QSKIP("files are mapped for reading on Linux only");
#else
    const QString file = path(u"big.bin"_s);
    // Contains no zero byte, so zeros seen later can only come from the cut.
    const QByteArray content(1 << 20, 'n');
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    QByteArray seen;
    // First without interference: the callback gets the whole content, and true means that it
    // stayed whole.
    QVERIFY(safefile::useMapped(file, 1 << 30,
                                [&seen](QByteArrayView bytes) { seen = bytes.toByteArray(); }));
    QCOMPARE(seen, content);

    qsizetype zerosAfterCut = 0;
    const bool whole = safefile::useMapped(file, 1 << 30, [&](QByteArrayView bytes) {
        // Cuts the file from inside the callback, while the bytes are mapped. Reading past the new
        // end would normally raise SIGBUS; here 1048576 - 4096 = 1044480 bytes must read as zeros
        // instead.
        QVERIFY(::truncate(QFile::encodeName(file).constData(), 4096) == 0);
        zerosAfterCut = bytes.sliced(4096).count('\0');
    });
    // The callback saw zeros that were never in the file, so false tells the caller not to use
    // what it read.
    QVERIFY(!whole);
    QCOMPARE(zerosAfterCut, content.size() - 4096);

#endif
}

void TestStore::failedEncodeKeepsOldFile()
{
    const Store store = localStore();
    QVERIFY(store.save(sampleNotes()).ok);
    const QByteArray old = readAll(store.fileURL());

    std::vector<NoteData> broken = sampleNotes();
    // JSON has no number for infinity, so encoding fails. The bad value is in the last note, after
    // others that encode well, so stopping halfway must not leave a partial file.
    broken.back().w = std::numeric_limits<double>::infinity();
    QVERIFY(!store.save(broken).ok);
    QCOMPARE(readAll(store.fileURL()), old);
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});
}

void TestStore::unusableFolder()
{
    // A file stands where the folder should be made: nothing can be kept, and the save says so.
    writeAll(path(u"local"_s), "in the way");
    // Constructing the store must survive a folder that can't be made; the failure comes out at
    // the save.
    const Store store = localStore();
    QVERIFY(!QFileInfo(store.folder()).isDir());
    QVERIFY(!store.save(sampleNotes()).ok);
    QVERIFY(store.load().empty());
    // The file in the way belongs to someone else and must not be removed to make room.
    QCOMPARE(readAll(path(u"local"_s)), QByteArray("in the way"));
}

void TestStore::readOnlyFolder()
{
    const Store store = localStore();
    QVERIFY(store.save(sampleNotes()).ok);
    const QByteArray old = readAll(store.fileURL());
    {
        // Lives in the inner block only, so the checks after it run on an ordinary folder again.
        const FolderWriteBlock block(store.folder());
        if (!block.active())
            QSKIP("this file system can't refuse writes to root");
        NoteData extra;
        extra.text = u"new"_s;
        // The block is on the folder, and notes.json itself could still be written. The save has
        // to fail all the same, because writing in place would risk the old notes.
        QVERIFY(!store.save({extra}).ok);
        QVERIFY(store.load() == sampleNotes());
    }
    QCOMPARE(readAll(store.fileURL()), old);
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});
}

void TestStore::heldLockDoesNotLoseNotes()
{
    const Store store = localStore();
    // Uses the lock name the store itself uses and holds it through the save, as a second running
    // program would; tryLock(0) takes it without waiting.
    QLockFile other(store.fileURL() + u".lock"_s);
    QVERIFY(other.tryLock(0));
    // The lock is a courtesy, not a condition: the save goes through although it is never
    // released.
    QVERIFY(store.save(sampleNotes()).ok);
    QVERIFY(store.load() == sampleNotes());
}

// The helper saves two large lists in turn; whenever it is killed the file must
// decode as one of them.
void TestStore::killDuringSavesLeavesWholeFile()
{
    // Handed to the helper as its root. The file it writes must be the one this store reads, or
    // the checks would look at the wrong place.
    const QString root = path(u"local"_s);
    const Store store = localStore();
    // These have to match the sizes of the lists the helper saves; any other count means a mixed
    // or damaged file.
    const std::size_t counts[] = {300, 500};
    // Uneven steps, so that the kills fall on different stages of a save: encoding, writing or
    // replacing.
    const int delaysMs[] = {0, 3, 11, 23, 37, 59, 83, 131};
    for (const int delay : delaysMs) {
        QProcess writer;
        // Each round starts a new helper in the same folder, so it also has to cope with what the
        // killed one left behind.
        writer.start(QStringLiteral(STORE_WRITER), {root});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // Wait for a first whole save, then kill at a varying point of a later one.
        QTRY_VERIFY_WITH_TIMEOUT(writer.canReadLine(), 60000);
        QTest::qSleep(delay);
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        // Shows that the signal ended the helper. Had it stopped by itself, the round would prove
        // nothing about an interrupted save.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const auto file = storejson::decode(readAll(store.fileURL()));
        QVERIFY2(file.has_value(), qPrintable(u"killed after %1 ms"_s.arg(delay)));
        QVERIFY(file->notes.size() == counts[0] || file->notes.size() == counts[1]);
    }
    // A stale lock of a killed writer does not keep the next save out for long.
    QVERIFY(store.save(sampleNotes()).ok);
    QVERIFY(store.load() == sampleNotes());
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
