// A private X server and home for starting a real program from a benchmark:
// its own Xvfb, XDG folders in a temporary folder, and the ways to watch the
// program from outside (mapped windows, memory, the instance socket).
#pragma once

#include "benchprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include <poll.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

class X11Session
{
    // A desktop session's runtime folder is a tmpfs (/run/user/UID). On the
    // disk, what the program writes there (the UI tick log) would wait behind
    // the store's fsync, a stall no desktop has.
    static QString runtimeTemplate()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        return base + QStringLiteral("/quillmote-runtime-XXXXXX");
    }

public:
    X11Session()
    {
        for (const char* sub : {"home", "config", "data/Quillmote", "cache"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~X11Session()
    {
        for (QProcess* process : {&m_bus, &m_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(5000);
            }
        }
    }
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    [[nodiscard]] QString notesFile() const
    {
        return m_dir.filePath(QStringLiteral("data/Quillmote/notes.json"));
    }
    [[nodiscard]] QString runtime() const { return m_runtime.path(); }

    bool start()
    {
        const std::optional<QString> display = benchprocess::startXvfb(m_xvfb);
        if (display) {
            m_display = *display;
            m_env = environment(*display);
            startSessionBus();
        }
        return display.has_value();
    }

    [[nodiscard]] const QString& display() const { return m_display; }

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
    // A desktop session has a message bus. Without one, D-Bus forks a helper
    // to look for it when Qt asks for the bus (the accessibility bridge does
    // as the event loop starts), a cost no desktop pays, and both programs
    // compared start slower: each start here gets a bus of its own.
    void startSessionBus()
    {
        m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_bus.setProcessEnvironment(m_env);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QString address;
        if (m_bus.waitForStarted(5000)) {
            QElapsedTimer wait;
            wait.start();
            while (!m_bus.canReadLine() && wait.elapsed() < 5000)
                m_bus.waitForReadyRead(100);
            address = QString::fromUtf8(m_bus.readLine().trimmed());
        }
        if (address.isEmpty())
            std::fprintf(stderr, "no session bus (dbus-daemon): start-up figures run higher\n");
        else
            m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }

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
    QTemporaryDir m_runtime{runtimeTemplate()};
    QProcess m_xvfb;
    QProcess m_bus;
    QString m_display;
    QProcessEnvironment m_env;
};

// Counts the top-level windows mapped on an X server from the server's own
// notices, taken from before the program starts. Asking again and again (as
// "xdotool search" does, window by window) loads the server and the machine
// while the program starts, and slows most the program that takes longest.
class MapWatcher
{
public:
    explicit MapWatcher(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            m_connection,
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        m_watching = error == nullptr;
        std::free(error);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    [[nodiscard]] bool watching() const { return m_watching; }

    // Milliseconds from `since` until count top-level windows are mapped.
    [[nodiscard]] std::optional<qint64> waitMapped(const QProcess& program, int count,
                                                   const QElapsedTimer& since)
    {
        while (m_watching && since.elapsed() < 60000 && program.state() == QProcess::Running) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                take(event);
                std::free(event);
            }
            if (int(m_mapped.size()) >= count)
                return since.elapsed();
            if (xcb_connection_has_error(m_connection))
                return std::nullopt;
            pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            (void)::poll(&wait, 1, 20);
        }
        return std::nullopt;
    }

private:
    void take(const xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == m_root && !map->override_redirect)
                m_mapped.insert(map->window);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            m_mapped.erase(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            m_mapped.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    bool m_watching = false;
    std::set<xcb_window_t> m_mapped;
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
