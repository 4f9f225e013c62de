#include "store.h"

#include "storejson.h"
#include "storepaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <unistd.h>

namespace {

// Only one process owns the store, so the lock is normally free at once; it
// exists for other tools (sync agents, scripts) that honour it.
constexpr int lockTimeoutMs = 2000;

QString lockPath(const QString& fileURL)
{
    return fileURL + QStringLiteral(".lock");
}

} // namespace

Store::Store()
    : Store(StoreFolders{storepaths::cloudRoot(), storepaths::localRoot(),
                         storepaths::cloudDisplayName()})
{}

Store::Store(const StoreFolders& folders)
    : m_cloudDisplayName(folders.cloudDisplayName)
{
    // Only a folder counts: a file of that name would leave no place to save.
    m_usingICloud = !folders.cloud.isEmpty() && QFileInfo(folders.cloud).isDir();
    const QString root = m_usingICloud ? folders.cloud : folders.local;
    const QString folder = QDir::cleanPath(root + u'/' + QLatin1StringView(storepaths::folderName));
    // A failure shows later as an empty load and saves that write nothing.
    QDir().mkpath(folder);
    m_fileURL = folder + QStringLiteral("/notes.json");
}

QString Store::folder() const
{
    return QFileInfo(m_fileURL).path();
}

std::vector<NoteData> Store::load() const
{
    QByteArray bytes;
    {
        // Read even without the lock: a save replaces the file by a rename, so
        // the bytes are always one whole version of it.
        QLockFile lock(lockPath(m_fileURL));
        (void)lock.tryLock(lockTimeoutMs);
        QFile file(m_fileURL);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return {};
    }

    if (auto decoded = storejson::decode(bytes))
        return std::move(decoded->notes);

    const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
    QFile backup(folder() + QStringLiteral("/notes-backup-") + stamp + QStringLiteral(".json"));
    if (backup.open(QIODevice::WriteOnly | QIODevice::Truncate))
        backup.write(bytes);
    return {};
}

void Store::save(const std::vector<NoteData>& notes) const
{
    const auto bytes = storejson::encode(StoreFile{1, notes});
    if (!bytes)
        return;

    // Written even when the lock can't be had: the rename keeps the file whole
    // either way, and notes in memory must reach the disk.
    QLockFile lock(lockPath(m_fileURL));
    (void)lock.tryLock(lockTimeoutMs);
    QSaveFile file(m_fileURL);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(*bytes) != bytes->size() || !file.flush()) {
        file.cancelWriting();
        return;
    }
    // The bytes reach the disk before the rename does: after a power cut the
    // file is the old or the new one, never an empty or torn one. (QSaveFile
    // in Qt 6.4 renames without syncing.)
    if (::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return;
    }
    file.commit();
}
