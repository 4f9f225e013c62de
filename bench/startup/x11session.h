// A private X server and home for starting a real program from a benchmark:
// its own Xvfb, XDG folders in a temporary folder, and the ways to watch the
// program from outside (mapped windows, memory, the instance socket).
#pragma once

#include "benchprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

#include <sys/stat.h>

class X11Session
{
public:
    X11Session()
    {
        for (const char* sub : {"home", "config", "data/Quillmote", "cache", "runtime"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~X11Session()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    [[nodiscard]] QString notesFile() const
    {
        return m_dir.filePath(QStringLiteral("data/Quillmote/notes.json"));
    }
    [[nodiscard]] QString runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }

    bool start()
    {
        const std::optional<QString> display = benchprocess::startXvfb(m_xvfb);
        if (display)
            m_env = environment(*display);
        return display.has_value();
    }

    [[nodiscard]] const QProcessEnvironment& env() const { return m_env; }

    [[nodiscard]] QByteArray xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(5000);
        return tool.readAllStandardOutput();
    }

    [[nodiscard]] QList<QByteArray> visibleWindows(qint64 pid) const
    {
        QList<QByteArray> windows;
        for (const QByteArray& line :
             xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(pid)})
                 .split('\n')) {
            if (!line.trimmed().isEmpty())
                windows << line.trimmed();
        }
        return windows;
    }

    // Milliseconds from `since` until count windows of the process are mapped.
    [[nodiscard]] std::optional<qint64> waitMapped(const QProcess& program, int count,
                                                   const QElapsedTimer& since) const
    {
        while (since.elapsed() < 60000 && program.state() == QProcess::Running) {
            const qsizetype mapped = visibleWindows(program.processId()).size();
            const qint64 elapsed = since.elapsed();
            if (mapped >= count)
                return elapsed;
            QThread::msleep(40); // each poll is a process: leave the CPU to the program
        }
        return std::nullopt;
    }

    // The single-instance socket the running program listens on.
    [[nodiscard]] QString instanceSocket() const
    {
        QDirIterator it(runtime(), QDir::System | QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st
            {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
                return path;
        }
        return {};
    }

private:
    QProcessEnvironment environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QUILLMOTE_CLOUD_DIR"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        return env;
    }

    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcessEnvironment m_env;
};

// The round trip of a command line ("show\n") over the instance socket, as a
// second start of the program sends it: the program answers from its UI
// thread, so this is how long that thread keeps a user waiting. Without the
// second process's own start-up.
inline std::optional<double> roundTripMs(const QString& socket, const QByteArray& line)
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(10000))
        return std::nullopt;
    client.write(line);
    if (!client.waitForBytesWritten(10000))
        return std::nullopt;
    QByteArray reply;
    while (!reply.contains('\n') && client.waitForReadyRead(10000))
        reply += client.readAll();
    if (reply != "ok\n")
        return std::nullopt;
    return double(clock.nsecsElapsed()) / 1e6;
}
