#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int replyTimeoutMs = 5000;
constexpr int lockTimeoutMs = 10000;
constexpr qsizetype maxMessage = 4096;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// The account's name, not $USER: a start with a changed environment must still
// find the running instance.
QString userName()
{
    QString name;
#ifdef Q_OS_UNIX
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr)
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = QString::number(::getuid());
#else
    name = qEnvironmentVariable("USERNAME");
#endif
    // Keep the socket name a plain file name.
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    }
    return name;
}

QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

namespace singleinstance {

QString socketPath()
{
    return runtimeFolder() + QStringLiteral("/quillmote-") + userName() + QStringLiteral(".socket");
}

QString lockPath()
{
    return runtimeFolder() + QStringLiteral("/quillmote-") + userName() + QStringLiteral(".lock");
}

StartLock::StartLock(const QString& lockFile)
    : m_lock(lockFile)
{
    // A lock left by a killed start belongs to a dead process: QLockFile takes it over.
    m_lock.setStaleLockTime(lockTimeoutMs * 3);
    m_locked = m_lock.tryLock(lockTimeoutMs);
}

Outcome forward(const QString& message, const QString& socket)
{
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(connectTimeoutMs))
        return Outcome::Alone;
    client.write(message.toUtf8() + '\n');
    if (!client.waitForBytesWritten(replyTimeoutMs))
        return Outcome::Alone;
    QByteArray reply;
    while (!reply.contains('\n') && client.waitForReadyRead(replyTimeoutMs))
        reply += client.readAll();
    // An instance that accepted the connection but never answered is hung or
    // dying; starting a second owner of the store would risk the notes.
    return reply == acknowledgement ? Outcome::Forwarded : Outcome::Failed;
}

} // namespace singleinstance

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QLocalServer>())
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socket)
{
    if (m_server->listen(socket))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Nothing answered on it (the caller asked first): a killed instance's leftover.
    QLocalServer::removeServer(socket);
    return m_server->listen(socket);
}

QString InstanceServer::serverName() const
{
    return m_server->fullServerName();
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QString message = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write(acknowledgement);
        socket->flush();
        Q_EMIT messageReceived(message);
    }
    if (socket->bytesAvailable() > maxMessage)
        socket->abort();
}
