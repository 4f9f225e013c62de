// Tells when the notes file or its folder changed and has then been quiet for
// a moment: sync clients write in pieces and replace the file by a rename.
// The folder's parent is watched too: a folder moved away and made again (as
// sync clients and people do) is watched anew, and reported.
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class StoreWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreWatcher)
public:
    // A burst of changes is one change once it has been quiet this long...
    static constexpr int quietMs = 300;
    // ...or once it has gone on this long, so that a change shows within 2 s.
    static constexpr int longestWaitMs = 1200;
    // While nothing can be watched (the folder and its parent gone), a look
    // this often finds them back.
    static constexpr int lostWatchCheckMs = 60000;

    explicit StoreWatcher(const QString& file, QObject* parent = nullptr);

    // Whether a watch is missing, so that the slow look runs.
    [[nodiscard]] bool watchLost() const { return m_recheck.isActive(); }

Q_SIGNALS:
    void settled();
    // The store folder is another one than before (or is back after it was
    // gone): whatever lived in the old one, such as the owner lock, is not here.
    void folderReplaced();

private:
    void changed();
    void watchFile();
    void parentChanged();
    // Watches what exists of the parent, the folder and the file; true when
    // the folder is not the one watched before.
    bool arm();

    QString m_file;
    QString m_folder;
    QString m_parent;
    quint64 m_folderInode = 0;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QTimer m_recheck;
    QElapsedTimer m_burst;
};
