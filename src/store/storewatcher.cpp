#include "storewatcher.h"

#include <QFileInfo>

#include <algorithm>

StoreWatcher::StoreWatcher(const QString& file, QObject* parent)
    : QObject(parent)
    , m_file(file)
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        m_burst.invalidate();
        Q_EMIT settled();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StoreWatcher::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &StoreWatcher::changed);
    m_watcher.addPath(QFileInfo(file).path());
    watchFile();
}

void StoreWatcher::watchFile()
{
    // A rename over the file ends the watch on it; the new file is watched anew.
    if (!m_watcher.files().contains(m_file) && QFileInfo(m_file).isFile())
        m_watcher.addPath(m_file);
}

void StoreWatcher::changed()
{
    watchFile();
    if (!m_burst.isValid())
        m_burst.start();
    const qint64 left = longestWaitMs - m_burst.elapsed();
    m_quiet.start(int(std::clamp<qint64>(left, 0, quietMs)));
}
