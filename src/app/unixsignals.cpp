/*
 * Carries signals from handler to event loop through one process-wide socket pair, at file scope
 * because a handler gets no object pointer. The notifier on the reading end calls readSignals(),
 * which drains the pair and emits once, so only one instance at a time is active.
 */
#include "unixsignals.h"

#include "readiness.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
std::array<int, 2> pipeEnds{-1, -1};
constexpr std::array<int, 3> watched{SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int number)
{
    // write() may change errno while the interrupted code is about to check it.
    const int saved = errno;
    const char byte = char(number);
    // Async-signal-safe: one write, result ignored (a full pipe already has a
    // pending request).
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}
#endif

} // namespace

UnixSignals::UnixSignals(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (pipeEnds[0] >= 0)
        return; // one watcher per process
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    // Set before the handlers go in, so that a signal arriving at once finds a valid descriptor.
    pipeEnds = {ends[0], ends[1]};
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UnixSignals::readSignals);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : watched)
        ::sigaction(number, &action, nullptr);
    // A second start that hangs up early must not end this process through a
    // write to its socket.
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

UnixSignals::~UnixSignals()
{
#ifdef Q_OS_UNIX
    // An instance that found the pair taken must leave the active one's handlers alone.
    if (!m_notifier)
        return;
    // Handlers go before the descriptors close, or onSignal could write to a closed one.
    for (const int number : watched)
        ::signal(number, SIG_DFL);
    m_notifier.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds = {-1, -1};
#endif
}

bool UnixSignals::isPending() const
{
#ifdef Q_OS_UNIX
    return m_notifier && readiness::readableNow(pipeEnds[1]);
#else
    return false;
#endif
}

void UnixSignals::readSignals()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    ssize_t count = 0;
    int last = 0;
    // Non-blocking reads end the loop once drained; SIGINT then SIGTERM queued together emit only
    // SIGTERM.
    while ((count = ::read(pipeEnds[1], bytes, sizeof bytes)) > 0)
        last = bytes[count - 1];
    if (last != 0)
        Q_EMIT terminationRequested(last);
#endif
}
