// A private X server and home for starting a real program from a benchmark:
// its own Xvfb, XDG folders in a temporary folder, and the ways to watch the
// program from outside (mapped windows, memory, the instance socket).
#pragma once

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
#include <unistd.h>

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
        for (int display = 91; display < 120; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                continue;
            const QString name = QStringLiteral(":%1").arg(display);
            m_xvfb.start(QStringLiteral("Xvfb"),
                         {name, QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
            if (!m_xvfb.waitForStarted(5000))
                return false;
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 10000) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                    m_env = environment(name);
                    return true;
                }
                if (m_xvfb.state() != QProcess::Running)
                    break;
                QThread::msleep(20);
            }
            m_xvfb.kill();
            m_xvfb.waitForFinished();
        }
        return false;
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

    static std::optional<double> pssMiB(qint64 pid)
    {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
        }
        return std::nullopt;
    }

    // User and system CPU time the process has used so far: less sensitive than
    // wall-clock figures to other work on the machine.
    static std::optional<double> cpuMs(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return std::nullopt;
        const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
        return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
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
