// One process per user owns the store file. A start first takes a lock file in
// the runtime folder, then either hands its command to the running instance
// over a local socket, or (nothing answers) becomes that instance and listens.
// The lock keeps two starts at the same moment from both becoming servers.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace singleinstance {

// Private to the user: in XDG_RUNTIME_DIR (mode 0700) when there is one, else in
// the temporary folder; the names carry the user's name.
[[nodiscard]] QString socketPath();
[[nodiscard]] QString lockPath();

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
    explicit StartLock(const QString& lockFile = lockPath());
    [[nodiscard]] bool locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

// Blocking client: sends one command line and waits for the running instance to
// acknowledge it. Needs a QCoreApplication.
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

    // Removes a stale socket left by a killed instance, then listens. Call with
    // the StartLock held.
    [[nodiscard]] bool listen(const QString& socket = singleinstance::socketPath());
    [[nodiscard]] QString serverName() const;

Q_SIGNALS:
    void messageReceived(const QString& message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> m_server;
};
