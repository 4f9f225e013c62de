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

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// The same list on every call, ids included.
std::vector<NoteData> sampleNotes()
{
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
            m_active = QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
#ifdef Q_OS_LINUX
        m_fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_active = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
#endif
    }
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
    Q_DISABLE_COPY_MOVE(FolderWriteBlock)

    [[nodiscard]] bool active() const
    {
        return m_active;
    }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_active = false;
};

} // namespace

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
    void unreadableFileGivesEmptyList();
    void failedEncodeKeepsOldFile();
    void unusableFolder();
    void readOnlyFolder();
    void heldLockDoesNotLoseNotes();
    void killDuringSavesLeavesWholeFile();

private:
    std::optional<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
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
    QTest::newRow("cloud name is a file") << u"Nextcloud"_s << false << true << false;
}

void TestStore::folderChoice()
{
    QFETCH(QString, cloud);
    QFETCH(bool, makeCloudFolder);
    QFETCH(bool, makeCloudFile);
    QFETCH(bool, usingCloud);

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
    QCOMPARE(store.cloudDisplayName(), u"Nextcloud"_s);
    QVERIFY(QFileInfo(expectedFolder).isDir());
    QCOMPARE(QFileInfo::exists(local + u"/Quillmote"_s), !usingCloud);
}

void TestStore::defaultFoldersFromEnvironment()
{
    const QString cloud = path(u"Sync"_s);
    QVERIFY(QDir().mkpath(cloud));
    qputenv("QUILLMOTE_CLOUD_DIR", cloud.toLocal8Bit());
    {
        const Store store;
        QVERIFY(store.usingICloud());
        QCOMPARE(store.fileURL(), cloud + u"/Quillmote/notes.json"_s);
        QCOMPARE(store.cloudDisplayName(), u"Sync"_s);
    }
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
    QVERIFY(store.load().empty());
    QCOMPARE(entries(store.folder()), QStringList());
}

void TestStore::saveThenLoad()
{
    const Store store = localStore();
    const std::vector<NoteData> notes = sampleNotes();
    store.save(notes);
    QVERIFY(store.load() == notes);

    // Nothing but the store file is left behind (no temporary file, no lock).
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});

    store.save({});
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
    oneFaulty.replace("\"fontSize\": 14", "\"fontSize\": null");
    QVERIFY(oneFaulty != sound);

    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("one faulty note among many") << oneFaulty;
    QTest::newRow("binary") << QByteArray("\x00\xff{\"notes\"", 10);
}

void TestStore::undecodableFileIsBackedUp()
{
    QFETCH(QByteArray, bytes);
    const Store store = localStore();
    writeAll(store.fileURL(), bytes);

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(store.load().empty());
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QStringList backups = QDir(store.folder()).entryList({u"notes-backup-*"_s}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    const auto match =
        QRegularExpression(u"^notes-backup-([1-9][0-9]*)\\.json$"_s).match(backups.front());
    QVERIFY2(match.hasMatch(), qPrintable(backups.front()));
    const qint64 stamp = match.captured(1).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);
    QCOMPARE(readAll(store.folder() + u'/' + backups.front()), bytes);
    // The unreadable file itself stays as it was until the next save.
    QCOMPARE(readAll(store.fileURL()), bytes);

    store.save(sampleNotes());
    QVERIFY(store.load() == sampleNotes());
}

void TestStore::unreadableFileGivesEmptyList()
{
    const Store store = localStore();
    QVERIFY(QDir().mkdir(store.fileURL())); // "notes.json" is a folder
    QVERIFY(store.load().empty());
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});
}

void TestStore::failedEncodeKeepsOldFile()
{
    const Store store = localStore();
    store.save(sampleNotes());
    const QByteArray old = readAll(store.fileURL());

    std::vector<NoteData> broken = sampleNotes();
    broken.back().w = std::numeric_limits<double>::infinity();
    store.save(broken);
    QCOMPARE(readAll(store.fileURL()), old);
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});
}

void TestStore::unusableFolder()
{
    // A file stands where the folder should be made: nothing can be kept, quietly.
    writeAll(path(u"local"_s), "in the way");
    const Store store = localStore();
    QVERIFY(!QFileInfo(store.folder()).isDir());
    store.save(sampleNotes());
    QVERIFY(store.load().empty());
    QCOMPARE(readAll(path(u"local"_s)), QByteArray("in the way"));
}

void TestStore::readOnlyFolder()
{
    const Store store = localStore();
    store.save(sampleNotes());
    const QByteArray old = readAll(store.fileURL());
    {
        const FolderWriteBlock block(store.folder());
        if (!block.active())
            QSKIP("this file system can't refuse writes to root");
        NoteData extra;
        extra.text = u"new"_s;
        store.save({extra});
        QVERIFY(store.load() == sampleNotes());
    }
    QCOMPARE(readAll(store.fileURL()), old);
    QCOMPARE(entries(store.folder()), QStringList{u"notes.json"_s});
}

void TestStore::heldLockDoesNotLoseNotes()
{
    const Store store = localStore();
    QLockFile other(store.fileURL() + u".lock"_s);
    QVERIFY(other.tryLock(0));
    store.save(sampleNotes());
    QVERIFY(store.load() == sampleNotes());
}

// The helper saves two large lists in turn; whenever it is killed the file must
// decode as one of them.
void TestStore::killDuringSavesLeavesWholeFile()
{
    const QString root = path(u"local"_s);
    const Store store = localStore();
    const std::size_t counts[] = {300, 500};
    const int delaysMs[] = {0, 3, 11, 23, 37, 59, 83, 131};
    for (const int delay : delaysMs) {
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), {root});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // Wait for a first whole save, then kill at a varying point of a later one.
        QTRY_VERIFY_WITH_TIMEOUT(writer.canReadLine(), 60000);
        QTest::qSleep(delay);
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const auto file = storejson::decode(readAll(store.fileURL()));
        QVERIFY2(file.has_value(), qPrintable(u"killed after %1 ms"_s.arg(delay)));
        QVERIFY(file->notes.size() == counts[0] || file->notes.size() == counts[1]);
    }
    // A stale lock of a killed writer does not keep the next save out for long.
    store.save(sampleNotes());
    QVERIFY(store.load() == sampleNotes());
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
