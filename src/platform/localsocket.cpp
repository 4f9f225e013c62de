/*
 * Opens Unix domain stream sockets, listening or connecting, and moves bytes over them. Both
 * listenOn and connectTo start in openFor, which checks the path, makes the socket and fills in
 * the address; the open descriptor then travels in a Result, whose error and errno value describe
 * turns into text. Sockets made here are non-blocking, so waiting is done in waitFor against a
 * deadline. A caller of sendSome or receiveSome must expect EAGAIN and partial transfers.
 */
#include "localsocket.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace localsocket {

namespace {

// A full backlog is retried this often until the deadline.
constexpr int backlogRetryMs = 10;

#ifdef MSG_NOSIGNAL
constexpr int sendFlags = MSG_NOSIGNAL; // a peer gone is an error, not SIGPIPE
#else
constexpr int sendFlags = 0;
#endif

#if defined(SOCK_CLOEXEC) && defined(SOCK_NONBLOCK)
constexpr int socketFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;
#else
constexpr int socketFlags = 0;
#endif

// Does by fcntl what the socket type flags do where the platform has both of them; elsewhere the
// body is empty. F_GETFL is read first so that adding O_NONBLOCK keeps the other status flags.
void setFlags([[maybe_unused]] int fd)
{
#if !defined(SOCK_CLOEXEC) || !defined(SOCK_NONBLOCK)
    (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#endif
}

Descriptor newSocket()
{
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | socketFlags, 0));
    if (socket.valid())
        setFlags(socket.get());
    return socket;
}

Result failure(Error error, int code)
{
    return Result{Descriptor(), error, code};
}

// A new socket and, in `where`, the address of `path`.
Result openFor(const QString& path, sockaddr_un& where)
{
    const std::optional<QByteArray> bytes = addressBytes(path);
    if (!bytes)
        return failure(Error::PathTooLong, ENAMETOOLONG);
    Descriptor socket = newSocket();
    if (!socket.valid())
        return failure(Error::Other, errno);
    where = sockaddr_un{};
    where.sun_family = AF_UNIX;
    // The address was zeroed just before and addressBytes leaves at least one byte free, so the
    // copied path stays zero-terminated. The chmod and unlink calls in listenOn read it as a C
    // string.
    std::memcpy(where.sun_path, bytes->constData(), std::size_t(bytes->size()));
    return Result{std::move(socket), Error::None, 0};
}

// ENOENT means there is no socket file, ECONNREFUSED that the file is there but nobody listens on
// it, ENOTDIR that part of the path is not a directory: in each case no listener can be reached
// there.
Error connectError(int code)
{
    return code == ENOENT || code == ECONNREFUSED || code == ENOTDIR ? Error::NoListener
                                                                     : Error::Other;
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this test, assigning a descriptor to itself would close it.
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

// Gives up ownership without closing: from here on the caller must close the number returned.
int Descriptor::release() noexcept
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Descriptor::reset() noexcept
{
    // Not repeated on EINTR: on Linux the descriptor is gone either way.
    if (m_fd >= 0)
        (void)::close(m_fd);
    m_fd = -1;
}

std::optional<QByteArray> addressBytes(const QString& path)
{
    // The limit counts encoded bytes, not characters. With Linux's 108-byte sun_path, a path of
    // 107 bytes passes and one of 108 is refused.
    const QByteArray bytes = QFile::encodeName(path);
    // The terminating zero must fit as well.
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof(sockaddr_un::sun_path))
        return std::nullopt;
    return bytes;
}

QString describe(Error error, int code)
{
    switch (error) {
    case Error::None:
        return {};
    case Error::PathTooLong:
        return QStringLiteral("the path is longer than the %1 bytes a socket address holds")
            .arg(sizeof(sockaddr_un::sun_path) - 1);
    // Has its own text because the code differs by where the time ran out: EAGAIN for a full
    // backlog, ETIMEDOUT for a connection under way.
    case Error::TimedOut:
        return QStringLiteral("timed out");
    case Error::InUse:
    case Error::NoListener:
    case Error::Other:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(code));
}

Result listenOn(const QString& path, int backlog)
{
    sockaddr_un where{};
    Result opened = openFor(path, where);
    if (opened.error != Error::None)
        return opened;
    Descriptor socket = std::move(opened.socket);
    // A failed bind returns without touching the path, as whatever lies there belongs to someone
    // else. Only after a successful bind is the file ours to unlink.
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0)
        return failure(errno == EADDRINUSE ? Error::InUse : Error::Other, errno);
    // No one can connect before listen(), so the mode is set in between.
    if (::chmod(where.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket.get(), backlog) != 0) {
        // Kept before unlink, which may overwrite errno.
        const int code = errno;
        (void)::unlink(where.sun_path);
        return failure(Error::Other, code);
    }
    return Result{std::move(socket), Error::None, 0};
}

Result connectTo(const QString& path, QDeadlineTimer deadline)
{
    sockaddr_un where{};
    Result opened = openFor(path, where);
    if (opened.error != Error::None)
        return opened;
    Descriptor socket = std::move(opened.socket);
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0)
            return Result{std::move(socket), Error::None, 0};
        const int code = errno;
        if (code == EAGAIN) {
            // The listener's backlog is full: it may take us in a moment later.
            if (deadline.hasExpired())
                return failure(Error::TimedOut, code);
            // Sleeps no longer than the time left: 10 ms with 500 ms to go, 3 ms with 3 to go. The
            // lower bound of 1 also covers a deadline that never expires, whose remaining time
            // reads -1.
            QThread::msleep(ulong(
                std::min<qint64>(backlogRetryMs, std::max<qint64>(deadline.remainingTime(), 1))));
            continue;
        }
        if (code != EINPROGRESS && code != EINTR)
            return failure(connectError(code), code);
        // Under way: done when the socket can be written to.
        if (!waitFor(socket.get(), POLLOUT, deadline))
            return failure(Error::TimedOut, ETIMEDOUT);
        // Being writable only says the attempt has ended. SO_ERROR tells how: 0 for connected,
        // otherwise the errno value connect would have given.
        int result = 0;
        socklen_t size = sizeof result;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &result, &size) != 0)
            return failure(Error::Other, errno);
        if (result != 0)
            return failure(connectError(result), result);
        return Result{std::move(socket), Error::None, 0};
    }
}

Descriptor acceptOne(int listener, int& error)
{
    for (;;) {
#if defined(__linux__)
        Descriptor client(::accept4(listener, nullptr, nullptr, socketFlags));
#else
        Descriptor client(::accept(listener, nullptr, nullptr));
#endif
        if (client.valid()) {
            setFlags(client.get());
            error = 0;
            return client;
        }
        error = errno;
        // A client that gave up while waiting: look at the next.
        if (error != EINTR && error != ECONNABORTED)
            return client;
    }
}

bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd watched{fd, events, 0};
        // Taken afresh on each round, so a signal interrupting poll does not lengthen the wait. An
        // expired deadline gives 0, which still looks once without blocking; -1 waits without
        // limit.
        const qint64 remaining = deadline.remainingTime();
        const int timeout = remaining < 0 ? -1 : int(std::min<qint64>(remaining, 1 << 30));
        const int ready = ::poll(&watched, 1, timeout);
        if (ready > 0)
            return true; // also a hang-up or an error: the next call says which
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// May send fewer bytes than asked; the caller goes on from the count returned. On -1, errno holds
// the reason.
long long sendSome(int fd, const char* data, long long size)
{
    for (;;) {
        const ssize_t sent = ::send(fd, data, std::size_t(size), sendFlags);
        if (sent >= 0 || errno != EINTR)
            return sent;
    }
}

// Returns 0 once the peer has closed its end and everything sent has been read, and -1 with errno
// set on failure.
long long receiveSome(int fd, char* data, long long size)
{
    for (;;) {
        const ssize_t got = ::recv(fd, data, std::size_t(size), 0);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace localsocket
