#include "singleinstance.h"

#include "readiness.h"
#include "storepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int connectTimeoutMs = 1000;
// The server checks every listenCheckMs that it still listens: Qt closes it
// after a failed accept, e.g. when descriptors run out.
constexpr int replyTimeoutMs = 5000;
constexpr int lockTimeoutMs = 10000;
// A new note's text travels in its line: up to 1 MiB, base64 encoded.
constexpr qsizetype maxMessage = 2 * 1024 * 1024;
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
    return storepaths::fileNamePart(name);
}

#ifdef Q_OS_UNIX
// A folder that is a real folder (not a link), ours, and closed to everyone else.
bool isOwnPrivateFolder(const QString& path)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Makes `path` (mode 0700) or closes an existing folder of ours; true when it
// is then private to us.
bool makeOwnPrivateFolder(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    (void)::mkdir(QFile::encodeName(path).constData(), 0700);
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        (void)::chmod(QFile::encodeName(path).constData(), 0700);
    return isOwnPrivateFolder(path);
}
#endif

QString hostName()
{
    const QString name = storepaths::fileNamePart(QSysInfo::machineHostName());
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

} // namespace

namespace singleinstance {

QString privateFolder()
{
#ifdef Q_OS_UNIX
    // Never a shared folder such as /tmp, where another user could plant a
    // listener that takes our commands.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isOwnPrivateFolder(runtime)) {
        const QString folder = runtime + QStringLiteral("/quillmote");
        if (makeOwnPrivateFolder(folder))
            return folder;
    }
    // The cache and the home folder may be shared by several hosts: one folder each.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString candidates[] = {cache.isEmpty() ? QString()
                                                  : cache + QStringLiteral("/quillmote-runtime-"),
                                  QDir::homePath() + QStringLiteral("/.quillmote-runtime-")};
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && makeOwnPrivateFolder(candidate + hostName()))
            return candidate + hostName();
    }
    return {};
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

QString socketPath()
{
    const QString folder = privateFolder();
    return folder.isEmpty()
               ? QString()
               : folder + QStringLiteral("/quillmote-") + userName() + QStringLiteral(".socket");
}

QString lockPath()
{
    const QString folder = privateFolder();
    return folder.isEmpty()
               ? QString()
               : folder + QStringLiteral("/quillmote-") + userName() + QStringLiteral(".lock");
}

bool isPrivateSocket(const QString& socket)
{
#ifdef Q_OS_UNIX
    return !socket.isEmpty() && isOwnPrivateFolder(QFileInfo(socket).path());
#else
    return !socket.isEmpty();
#endif
}

StartLock::StartLock(const QString& lockFile)
    : m_lock(lockFile)
{
    // A lock left by a killed start belongs to a dead process: QLockFile takes it over.
    m_lock.setStaleLockTime(lockTimeoutMs * 3);
    m_locked = !lockFile.isEmpty() && m_lock.tryLock(lockTimeoutMs);
}

Outcome forward(const QString& message, const QString& socket)
{
    if (socket.isEmpty())
        return Outcome::Failed;
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(connectTimeoutMs))
        return Outcome::Alone;
    client.write(message.toUtf8() + '\n');
    while (client.bytesToWrite() > 0) {
        if (!client.waitForBytesWritten(replyTimeoutMs))
            return Outcome::Alone;
    }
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
    connect(&m_socketWatch, &QFileSystemWatcher::fileChanged, this, &InstanceServer::keepListening);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socket)
{
    if (socket.isEmpty())
        return false;
    m_socket = socket;
    if (!m_server->listen(socket)) {
        if (m_server->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // Nothing answered on it (the caller asked first): a killed instance's
        // leftover, in a folder no one else can write.
        QLocalServer::removeServer(socket);
        if (!m_server->listen(socket))
            return false;
    }
    watchSocket();
    return true;
}

void InstanceServer::keepListening()
{
    // Also when the socket file was removed: nothing could connect any more.
    if (!m_server->isListening() || !QFileInfo::exists(m_socket)) {
        m_server->close();
        QLocalServer::removeServer(m_socket);
        (void)m_server->listen(m_socket);
    }
    watchSocket();
}

void InstanceServer::watchSocket()
{
    // A watch ends with the file it watched.
    if (!m_socketWatch.files().contains(m_socket))
        (void)m_socketWatch.addPath(m_socket);
}

int InstanceServer::clientCount() const
{
    return m_clients;
}

bool InstanceServer::hasWaitingClient() const
{
    // Only looked at, never taken in here: the event loop's notifier may have
    // seen the socket readable already, and an accept of its own on a socket
    // emptied behind its back would wait for the next start.
    return m_clients > 0 || readiness::readableNow(m_server->socketDescriptor());
}

QString InstanceServer::serverName() const
{
    return m_server->fullServerName();
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_clients >= maxClients) {
            // Closed at once, so idle clients cannot use up our descriptors.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        connect(socket, &QObject::destroyed, this, [this] { --m_clients; });
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
        timeout->start(clientTimeoutMs);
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
