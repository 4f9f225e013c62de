#include "storewatcher.h"

#include "safefile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// 0 for no folder there.
quint64 folderInode(const QString& path)
{
    return QFileInfo(path).isDir() ? safefile::FileStamp::of(path).inode : 0;
}

} // namespace

StoreWatcher::StoreWatcher(const QString& file, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_folder(QFileInfo(file).path())
    , m_parent(QFileInfo(m_folder).path())
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        m_burst.invalidate();
        Q_EMIT settled();
    });
    m_recheck.setInterval(lostWatchCheckMs);
    connect(&m_recheck, &QTimer::timeout, this, &StoreWatcher::parentChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StoreWatcher::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // Other programs' files beside the store folder are none of ours.
        if (path == m_parent)
            parentChanged();
        else
            changed();
    });
    (void)arm();
}

bool StoreWatcher::arm()
{
    if (!m_watcher.directories().contains(m_parent) && QFileInfo(m_parent).isDir())
        m_watcher.addPath(m_parent);
    const quint64 inode = folderInode(m_folder);
    // A folder deleted and made again at once may get the same inode; the
    // watch on the old one is gone all the same.
    const bool replaced =
        inode != m_folderInode || (inode != 0 && !m_watcher.directories().contains(m_folder));
    if (replaced) {
        // A watch follows what it watched, wherever that was moved: the
        // folder and file watched now are the ones at their paths.
        if (m_watcher.directories().contains(m_folder))
            m_watcher.removePath(m_folder);
        if (m_watcher.files().contains(m_file))
            m_watcher.removePath(m_file);
        m_folderInode = inode;
        if (inode != 0)
            m_watcher.addPath(m_folder);
    }
    watchFile();
    // No timer ticks while every watch stands.
    const QStringList watched = m_watcher.directories();
    if (watched.contains(m_parent) && watched.contains(m_folder))
        m_recheck.stop();
    else if (!m_recheck.isActive())
        m_recheck.start();
    return replaced;
}

void StoreWatcher::parentChanged()
{
    if (!arm())
        return;
    Q_EMIT folderReplaced();
    changed();
}

void StoreWatcher::watchFile()
{
    // A rename over the file ends the watch on it; the new file is watched anew.
    if (!m_watcher.files().contains(m_file) && QFileInfo(m_file).isFile())
        m_watcher.addPath(m_file);
}

void StoreWatcher::changed()
{
    // A folder removed or moved away ends its watch without the parent's
    // noticing first.
    if (!m_watcher.directories().contains(m_folder) || folderInode(m_folder) != m_folderInode) {
        parentChanged();
        return;
    }
    watchFile();
    if (!m_burst.isValid())
        m_burst.start();
    const qint64 left = longestWaitMs - m_burst.elapsed();
    m_quiet.start(int(std::clamp<qint64>(left, 0, quietMs)));
}
