// Unix-domain stream sockets named by a path, with QtCore only: non-blocking,
// closed on exec, every descriptor owned by a Descriptor.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

namespace localsocket {

// Owns one file descriptor; closes it when it goes.
class Descriptor final
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept
        : m_fd(fd)
    {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.release())
    {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    [[nodiscard]] int release() noexcept;
    void reset() noexcept;

private:
    int m_fd = -1;
};

enum class Error
{
    None,
    PathTooLong, // more than a socket address holds: never cut short
    InUse,       // a file is in the way (listen)
    NoListener,  // no file, or nothing listens on it (connect)
    TimedOut,
    Other,
};

struct Result
{
    Descriptor socket;
    Error error = Error::None;
    int code = 0; // errno, for messages
};

// The bytes of a socket address for `path`; none when they do not fit.
[[nodiscard]] std::optional<QByteArray> addressBytes(const QString& path);
[[nodiscard]] QString describe(Error error, int code);

// Binds `path` (a file only its owner may open), then listens.
[[nodiscard]] Result listenOn(const QString& path, int backlog);
// Connects, waiting while the listener's backlog is full, at most until the deadline.
[[nodiscard]] Result connectTo(const QString& path, QDeadlineTimer deadline);
// One waiting connection, or an invalid Descriptor with `error` set to
// EAGAIN when none waits.
[[nodiscard]] Descriptor acceptOne(int listener, int& error);

// Waits for `events` (poll's POLLIN, POLLOUT) on fd; false when the deadline passed.
[[nodiscard]] bool waitFor(int fd, short events, QDeadlineTimer deadline);
// send() without SIGPIPE, repeated on EINTR: bytes sent, or -1 with errno.
[[nodiscard]] long long sendSome(int fd, const char* data, long long size);
// recv() repeated on EINTR: bytes read, 0 at the end, or -1 with errno.
[[nodiscard]] long long receiveSome(int fd, char* data, long long size);

} // namespace localsocket
