#include "store.h"

#include "safefile.h"
#include "storejson.h"
#include "storepaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <mutex>

namespace {

// The owner lock keeps other Quillmotes of this host away, so this lock only
// matters to other tools (sync agents, scripts) that honour it. One held by
// another computer in a synced folder, or a folder of that name, may never go:
// it gets one short wait, and after that none.
constexpr int lockWaitMs = 250;
// A writer holds the lock for a check and a rename: a lock older than this was
// left by a program that hung or died there.
constexpr int staleLockMs = 10000;
constexpr int writeLockWaitMs = 2000;

QString tr(const char* text)
{
    return QCoreApplication::translate("Store", text);
}

} // namespace

struct Store::Shared
{
    std::mutex mutex;
    // The file at fileURL could not be copied whole: it must not be replaced
    // until it has been.
    bool backupPending = false;
    bool lockIgnored = false;
};

namespace {

// Holds "notes.json.lock" for a read or a write when it can be had soon.
class StoreLock
{
public:
    StoreLock(const QString& path, bool& ignored)
        : m_lock(path)
    {
        if (!m_lock.tryLock(ignored ? 0 : lockWaitMs))
            ignored = true;
    }

private:
    QLockFile m_lock;
};

} // namespace

Store::Store()
    : Store(StoreFolders{storepaths::cloudRoot(), storepaths::localRoot(),
                         storepaths::cloudDisplayName()})
{}

Store::Store(const StoreFolders& folders)
    : m_cloudDisplayName(folders.cloudDisplayName)
    , m_shared(std::make_shared<Shared>())
{
    // Only a folder counts: a file of that name would leave no place to save.
    m_usingICloud = !folders.cloud.isEmpty() && QFileInfo(folders.cloud).isDir();
    const QString root = m_usingICloud ? folders.cloud : folders.local;
    const QString folder = QDir::cleanPath(root + u'/' + QLatin1StringView(storepaths::folderName));
    if (m_usingICloud && !folders.local.isEmpty())
        m_localFileURL =
            QDir::cleanPath(folders.local + u'/' + QLatin1StringView(storepaths::folderName)) +
            QStringLiteral("/notes.json");
    m_fileURL = folder + QStringLiteral("/notes.json");
    // A failure shows later as failed saves, which the user is told of. Another
    // user's folder is left as it is.
    if (!ownershipProblem())
        safefile::makePrivateFolder(folder);
}

std::optional<QString> Store::ownershipProblem() const
{
    for (const QString& path : {folder(), m_fileURL}) {
        if (safefile::ownedByOther(path))
            return tr("%1 belongs to another user, who could read and replace every note. "
                      "Quillmote neither reads nor writes notes there; move it aside, or make "
                      "it yours.")
                .arg(path);
    }
    return std::nullopt;
}

QString Store::folder() const
{
    return QFileInfo(m_fileURL).path();
}

QString Store::lockFilePath() const
{
    return m_fileURL + QStringLiteral(".lock");
}

QString Store::freeName(const QString& stem, const QString& suffix) const
{
    const QString base =
        folder() + u'/' + stem + QString::number(QDateTime::currentSecsSinceEpoch());
    QString name = base + suffix;
    for (int n = 2; n < 1000 && safefile::kindOf(name) != safefile::Kind::Missing; ++n)
        name = base + u'-' + QString::number(n) + suffix;
    return name;
}

std::optional<QString> Store::backUp(const QByteArray& bytes) const
{
    return safefile::writeVerifiedCopy(
        freeName(QStringLiteral("notes-backup-"), QStringLiteral(".json")), bytes);
}

LoadResult Store::read() const
{
    const std::scoped_lock guard(m_shared->mutex);
    if (std::optional<QString> problem = ownershipProblem()) {
        LoadResult refused;
        refused.state = LoadResult::State::Unreadable;
        refused.message = std::move(*problem);
        return refused;
    }
    // Read even without the lock: a save replaces the file by a rename, so
    // the bytes are always one whole version of it.
    const StoreLock lock(lockFilePath(), m_shared->lockIgnored);
    const QString name = QFileInfo(m_fileURL).fileName();

    LoadResult result;
    if (safefile::kindOf(m_fileURL) == safefile::Kind::NotRegular) {
        // Never opened: a FIFO would block, a device would never end.
        result.state = LoadResult::State::Unreadable;
        const QString aside = freeName(QStringLiteral("notes-unreadable-"), QString());
        if (const auto error = safefile::moveAside(m_fileURL, aside)) {
            result.message = tr("%1 is not a regular file and could not be moved aside (%2). "
                                "It is left as it is, and the notes cannot be saved until it "
                                "is removed.")
                                 .arg(name, *error);
        } else {
            result.message = tr("%1 was not a regular file; it was moved to %2.")
                                 .arg(name, QFileInfo(aside).fileName());
        }
        return result;
    }

    // A readable file is decoded where it lies; anything else is read into
    // memory, where what could not be decoded is backed up from.
    std::optional<StoreFile> decoded;
    const bool mapped =
        safefile::useMapped(m_fileURL, maxFileBytes, [&decoded](QByteArrayView bytes) {
            decoded = storejson::decode(bytes);
        });
    safefile::ReadResult bytes;
    if (!mapped || !decoded) {
        decoded.reset();
        bytes = safefile::readRegularFile(m_fileURL, maxFileBytes);
        if (bytes.missing)
            return result;
        if (!bytes.bytes) {
            // What could not be read cannot be backed up: keep it from being replaced.
            m_shared->backupPending = true;
            result.state = LoadResult::State::Unreadable;
            result.message =
                tr("%1 could not be read (%2); it is kept as it is.").arg(name, bytes.error);
            return result;
        }
        decoded = storejson::decode(*bytes.bytes);
    }
    if (decoded) {
        m_shared->backupPending = false;
        result.state = LoadResult::State::Read;
        result.notes = std::move(decoded->notes);
        result.tombstones = std::move(decoded->tombstones);
        result.fileMembers = std::move(decoded->otherMembers);
        return result;
    }

    result.state = LoadResult::State::Unreadable;
    if (const auto error = backUp(*bytes.bytes)) {
        m_shared->backupPending = true;
        result.message = tr("%1 could not be read, and no whole copy of it could be made (%2). "
                            "It is kept as it is until one can be made.")
                             .arg(name, *error);
    } else {
        m_shared->backupPending = false;
        result.message = tr("%1 could not be read; a copy of it was kept beside it.").arg(name);
    }
    return result;
}

std::vector<NoteData> Store::load() const
{
    return read().notes;
}

SaveResult Store::writeBytes(const QByteArray& json, const std::optional<FileStamp>& expected,
                             const QByteArray& expectedHash) const
{
    const std::scoped_lock guard(m_shared->mutex);
    const QString name = QFileInfo(m_fileURL).fileName();

    if (const std::optional<QString> problem = ownershipProblem())
        return {false, *problem};
    if (m_shared->backupPending) {
        const safefile::ReadResult old = safefile::readRegularFile(m_fileURL, maxFileBytes);
        if (old.bytes) {
            if (const auto error = backUp(*old.bytes))
                return {false, tr("The unreadable %1 cannot be copied whole before it is replaced "
                                  "(%2).")
                                   .arg(name, *error)};
        } else if (!old.missing) {
            return {false,
                    tr("%1 cannot be read (%2), so it is not written over.").arg(name, old.error)};
        }
        m_shared->backupPending = false;
    }

    // A removed store folder is made again, but only inside a folder that is
    // still there (an unmounted cloud folder is not recreated locally).
    if (QFileInfo(QFileInfo(folder()).path()).isDir())
        safefile::makePrivateFolder(folder());
    // The lock is held for the check and the rename only, never while the
    // bytes are written and synced. Written even when it can't be had soon (a
    // program that hangs holding it): the rename keeps the file whole, and notes
    // in memory must reach the disk.
    std::optional<QLockFile> lock;
    SaveResult result;
    safefile::WriteOptions options;
    options.written = &result.stamp;
    // Readable by us alone, whatever mode the file had.
    options.keptModeMask = 0600;
    options.beforeRename = [&] {
        // Something else at the lock's path (a folder, a file of another
        // tool) is no Quillmote's lock; one that stayed held past a whole wait
        // gets no further waits until it has been had again.
        const QFileInfo lockInfo(lockFilePath());
        if (!lockInfo.exists() || lockInfo.isFile()) {
            lock.emplace(lockFilePath());
            lock->setStaleLockTime(staleLockMs);
            m_shared->lockIgnored = !lock->tryLock(m_shared->lockIgnored ? 0 : writeLockWaitMs);
        }
        if (!expected)
            return true;
        const FileStamp now = FileStamp::of(m_fileURL);
        if (now != *expected)
            return false;
        if (expectedHash.isEmpty() || !now.recent())
            return true;
        const std::optional<QByteArray> bytes =
            safefile::readRegularFile(m_fileURL, maxFileBytes).bytes;
        return bytes &&
               QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256) == expectedHash;
    };
    const std::optional<QString> error = safefile::replace(m_fileURL, json, options);
    lock.reset();
    if (error) {
        result.changedMeanwhile = *error == safefile::refusedError();
        result.error = *error;
        return result;
    }
    result.ok = true;
    return result;
}

SaveResult Store::save(const std::vector<NoteData>& notes) const
{
    const auto bytes = storejson::encode(StoreFile{1, notes});
    if (!bytes)
        return {false, tr("The notes could not be encoded: a note has a value JSON cannot hold.")};
    return writeBytes(*bytes);
}
