// Tells when the notes file or its folder changed and has then been quiet for
// a moment: sync clients write in pieces and replace the file by a rename.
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

    explicit StoreWatcher(const QString& file, QObject* parent = nullptr);

Q_SIGNALS:
    void settled();

private:
    void changed();
    void watchFile();

    QString m_file;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QElapsedTimer m_burst;
};
