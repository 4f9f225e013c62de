/*
 * Polls one descriptor with a zero timeout; a hang-up or error reported without POLLIN counts as
 * nothing to read.
 */
#include "readiness.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace readiness {

bool readableNow(long long descriptor)
{
#ifdef Q_OS_UNIX
    if (descriptor < 0)
        return false;
    pollfd watched{int(descriptor), POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) != 0;
#else
    Q_UNUSED(descriptor);
    return false;
#endif
}

} // namespace readiness
