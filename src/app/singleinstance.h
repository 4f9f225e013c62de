// One process per user owns the store file. A start first takes a lock file in
// the runtime folder, then either hands its command to the running instance
// over a local socket, or (nothing answers) becomes that instance and listens.
// The lock keeps two starts at the same moment from both becoming servers.
#pragma once

#include "localsocket.h"

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace singleinstance {

// A folder of our own, mode 0700: XDG_RUNTIME_DIR/quillmote when the runtime
// folder is ours and private, else a folder per host in the cache or home
// folder. Empty when none can be made (no start may then act as the instance).
[[nodiscard]] QString privateFolder();
// In privateFolder(); the names carry the user's name. Empty without it.
[[nodiscard]] QString socketPath();
[[nodiscard]] QString lockPath();
// Whether a socket lies in a folder private to us, so that no one else can
// have planted a listener there.
[[nodiscard]] bool isPrivateSocket(const QString& socket);

enum class Outcome
{
    Forwarded, // a running instance took the command
    Alone,     // nothing answered; the caller may become the instance
    Failed,    // the lock could not be taken
};

// Held from the first look at the socket until the server listens (or the
// command was handed over).
class StartLock final
{
public:
    // Waits up to `wait` for a start that holds it.
    explicit StartLock(const QString& lockFile = lockPath(),
                       std::chrono::milliseconds wait = std::chrono::seconds(10));
    [[nodiscard]] bool locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

// Blocking client: sends one command line and waits for the running instance to
// acknowledge it.
[[nodiscard]] Outcome forward(const QString& message, const QString& socket = socketPath());

} // namespace singleinstance

// The running instance's end: listens on the socket and reports each command.
class InstanceServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceServer)
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Removes a stale socket left by a killed instance, then listens, and
    // listens again whenever the socket file goes (taking `lockFile` for
    // that). Call with the StartLock held. At most a few clients at once,
    // each for a few seconds.
    [[nodiscard]] bool listen(const QString& socket = singleinstance::socketPath(),
                              const QString& lockFile = singleinstance::lockPath());
    [[nodiscard]] QString serverName() const;
    [[nodiscard]] int clientCount() const;
    // A second start is connected, or waits to be taken in by the event loop.
    // For long work that would rather not turn the loop while no one waits.
    [[nodiscard]] bool hasWaitingClient() const;

    static constexpr int clientTimeoutMs = 5000;
    static constexpr int maxClients = 16;

Q_SIGNALS:
    void messageReceived(const QString& message);

private:
    class Client;

    void adopt(localsocket::Descriptor listener);
    void acceptConnections();
    void keepListening();
    void watchSocket();
    [[nodiscard]] bool socketIsOurs() const;

    QString m_socket;
    QString m_lockFile;
    localsocket::Descriptor m_listener;
    // The socket file we made, to tell it from one that replaced it.
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    // Told by the system when the socket file goes: nothing polls at rest.
    QFileSystemWatcher m_socketWatch;
    // Listening again waits while a start holds the lock.
    QTimer m_retryListen;
    int m_clients = 0;
};
