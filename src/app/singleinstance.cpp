#include "singleinstance.h"

#include "readiness.h"
#include "storepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int replyTimeoutMs = 5000;
constexpr int lockTimeoutMs = 10000;
// Out of descriptors, the waiting start stays in the backlog: looked at again
// after this long rather than at every turn of the loop.
constexpr int acceptRetryMs = 250;
constexpr int listenRetryMs = 200;
constexpr qsizetype readChunk = 64 * 1024;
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

std::optional<struct stat> fileStatus(const QString& path)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool wouldBlock(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

// Sends all of `data`, waiting up to `waitMs` each time the socket is full.
bool sendAll(int fd, const QByteArray& data, int waitMs)
{
    for (qsizetype sent = 0; sent < data.size();) {
        const long long now =
            localsocket::sendSome(fd, data.constData() + sent, data.size() - sent);
        if (now > 0)
            sent += qsizetype(now);
        else if (now < 0 && wouldBlock(errno) &&
                 localsocket::waitFor(fd, POLLOUT, QDeadlineTimer(waitMs)))
            continue;
        else
            return false;
    }
    return true;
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

StartLock::StartLock(const QString& lockFile, std::chrono::milliseconds wait)
    : m_lock(lockFile)
{
    // A lock left by a killed start belongs to a dead process: QLockFile takes it over.
    m_lock.setStaleLockTime(lockTimeoutMs * 3);
    m_locked = !lockFile.isEmpty() && m_lock.tryLock(int(wait.count()));
}

Outcome forward(const QString& message, const QString& socket)
{
    if (socket.isEmpty())
        return Outcome::Failed;
    const localsocket::Result connected =
        localsocket::connectTo(socket, QDeadlineTimer(connectTimeoutMs));
    if (connected.error != localsocket::Error::None)
        return Outcome::Alone;
    const int fd = connected.socket.get();
    if (!sendAll(fd, message.toUtf8() + '\n', replyTimeoutMs))
        return Outcome::Alone;
    QByteArray reply;
    while (!reply.contains('\n') &&
           localsocket::waitFor(fd, POLLIN, QDeadlineTimer(replyTimeoutMs))) {
        char chunk[256];
        const long long got = localsocket::receiveSome(fd, chunk, sizeof chunk);
        if (got > 0)
            reply.append(chunk, qsizetype(got));
        else if (got == 0 || !wouldBlock(errno))
            break;
    }
    // An instance that accepted the connection but never answered is hung or
    // dying; starting a second owner of the store would risk the notes.
    return reply == acknowledgement ? Outcome::Forwarded : Outcome::Failed;
}

} // namespace singleinstance

// One second start: its lines are answered and reported until it hangs up,
// misbehaves or has had its time.
class InstanceServer::Client final : public QObject
{
    Q_DISABLE_COPY_MOVE(Client)

public:
    Client(localsocket::Descriptor socket, InstanceServer& server)
        : QObject(&server)
        , m_server(server)
        , m_socket(std::move(socket))
        , m_readable(m_socket.get(), QSocketNotifier::Read)
        , m_writable(m_socket.get(), QSocketNotifier::Write)
    {
        ++m_server.m_clients;
        m_writable.setEnabled(false);
        connect(&m_readable, &QSocketNotifier::activated, this, &Client::readAvailable);
        connect(&m_writable, &QSocketNotifier::activated, this, &Client::writePending);
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, &Client::close);
        m_timeout.start(clientTimeoutMs);
        readAvailable();
    }
    ~Client() override { shut(); }

private:
    void readAvailable()
    {
        const QPointer<Client> alive(this);
        while (m_socket.valid()) {
            const qsizetype had = m_in.size();
            m_in.resize(had + readChunk);
            const long long got =
                localsocket::receiveSome(m_socket.get(), m_in.data() + had, readChunk);
            const int code = errno;
            m_in.resize(had + qsizetype(std::max(got, 0LL)));
            if (got < 0 && wouldBlock(code))
                return;
            if (got <= 0) {
                // Hung up, or broken: what came before it is still answered.
                takeLines();
                if (alive)
                    close();
                return;
            }
            takeLines();
            if (!alive)
                return;
            if (m_in.size() > maxMessage)
                close();
        }
    }

    void takeLines()
    {
        const QPointer<Client> alive(this);
        for (qsizetype end = m_in.indexOf('\n'); end >= 0 && alive && m_socket.valid();
             end = m_in.indexOf('\n')) {
            const QString message = QString::fromUtf8(m_in.left(end + 1)).trimmed();
            m_in.remove(0, end + 1);
            m_out += acknowledgement;
            writePending();
            // The handler may turn the event loop, in which this client can end.
            Q_EMIT m_server.messageReceived(message);
        }
    }

    void writePending()
    {
        while (!m_out.isEmpty() && m_socket.valid()) {
            const long long sent =
                localsocket::sendSome(m_socket.get(), m_out.constData(), m_out.size());
            if (sent > 0) {
                m_out.remove(0, qsizetype(sent));
            } else if (sent < 0 && wouldBlock(errno)) {
                m_writable.setEnabled(true);
                return;
            } else {
                close();
                return;
            }
        }
        m_writable.setEnabled(false);
    }

    void close()
    {
        if (m_socket.valid()) {
            shut();
            deleteLater();
        }
    }

    void shut()
    {
        if (!m_socket.valid())
            return;
        // The notifiers let go of the descriptor before it is closed.
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
        m_timeout.stop();
        m_socket.reset();
        --m_server.m_clients;
    }

    InstanceServer& m_server;
    localsocket::Descriptor m_socket;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    QTimer m_timeout;
    QByteArray m_in;
    QByteArray m_out;
};

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_socketWatch, &QFileSystemWatcher::fileChanged, this, &InstanceServer::keepListening);
    m_retryListen.setSingleShot(true);
    m_retryListen.setInterval(listenRetryMs);
    connect(&m_retryListen, &QTimer::timeout, this, &InstanceServer::keepListening);
}

InstanceServer::~InstanceServer()
{
    // Clients first: they count themselves off here.
    qDeleteAll(findChildren<Client*>(Qt::FindDirectChildrenOnly));
    m_acceptNotifier.reset();
    // Only our own file: one that replaced it belongs to someone else.
    if (m_listener.valid() && socketIsOurs())
        (void)::unlink(QFile::encodeName(m_socket).constData());
}

bool InstanceServer::listen(const QString& socket, const QString& lockFile)
{
    if (socket.isEmpty())
        return false;
    m_socket = socket;
    m_lockFile = lockFile;
    localsocket::Result result = localsocket::listenOn(socket, SOMAXCONN);
    if (result.error == localsocket::Error::InUse) {
        // Nothing answered on it (the caller asked first, with the start lock
        // held): a killed instance's leftover, in a folder no one else can
        // write. Unless something answers now, it goes.
        if (localsocket::connectTo(socket, QDeadlineTimer(0)).error ==
            localsocket::Error::NoListener) {
            (void)::unlink(QFile::encodeName(socket).constData());
            result = localsocket::listenOn(socket, SOMAXCONN);
        }
    }
    if (result.error != localsocket::Error::None) {
        qWarning("quillmote: cannot listen on %s: %s", qUtf8Printable(socket),
                 qUtf8Printable(localsocket::describe(result.error, result.code)));
        return false;
    }
    adopt(std::move(result.socket));
    watchSocket();
    return true;
}

void InstanceServer::adopt(localsocket::Descriptor listener)
{
    m_acceptNotifier.reset();
    m_listener = std::move(listener);
    const std::optional<struct stat> info = fileStatus(m_socket);
    m_device = info ? info->st_dev : 0;
    m_inode = info ? info->st_ino : 0;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this,
            &InstanceServer::acceptConnections);
}

bool InstanceServer::socketIsOurs() const
{
    const std::optional<struct stat> info = fileStatus(m_socket);
    return info && S_ISSOCK(info->st_mode) && info->st_dev == m_device && info->st_ino == m_inode;
}

void InstanceServer::keepListening()
{
    // A change of mode or time, or a file someone else put in its place: ours
    // to leave alone. Only a socket file that went is made again.
    if (!m_listener.valid() || fileStatus(m_socket)) {
        watchSocket();
        return;
    }
    // Under the start lock, so that no start looks at the name meanwhile; a
    // start holding it is waited for without blocking the loop.
    const singleinstance::StartLock lock(m_lockFile, std::chrono::milliseconds(0));
    if (!lock.locked()) {
        m_retryListen.start();
        return;
    }
    if (fileStatus(m_socket)) {
        watchSocket();
        return;
    }
    // Starts that connected before the name went are in the old backlog.
    acceptConnections();
    localsocket::Result result = localsocket::listenOn(m_socket, SOMAXCONN);
    if (result.error == localsocket::Error::None)
        adopt(std::move(result.socket));
    else
        m_retryListen.start();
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
    return m_clients > 0 || readiness::readableNow(m_listener.get());
}

QString InstanceServer::serverName() const
{
    return m_listener.valid() ? m_socket : QString();
}

void InstanceServer::acceptConnections()
{
    while (m_listener.valid()) {
        int error = 0;
        localsocket::Descriptor client = localsocket::acceptOne(m_listener.get(), error);
        if (!client.valid()) {
            if (!wouldBlock(error) && m_acceptNotifier) {
                // Out of descriptors or memory: the start waits in the backlog.
                m_acceptNotifier->setEnabled(false);
                QTimer::singleShot(acceptRetryMs, this, [this] {
                    if (m_acceptNotifier)
                        m_acceptNotifier->setEnabled(true);
                });
            }
            return;
        }
        // Past the cap it is closed at once, so idle clients cannot use up
        // our descriptors.
        if (m_clients < maxClients)
            new Client(std::move(client), *this);
    }
}
