/*
 * Steers Qt and checks for a display purely through environment variables. The check reads
 * QT_QPA_PLATFORM, which the first function may have set to xcb; run after that, it demands
 * DISPLAY even in a Wayland session.
 */
#include "displayserver.h"

#include <QByteArray>
#include <QString>

namespace displayserver {

void preferXcbOnWayland()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
}

bool hasGraphicalSession()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // Options after a colon are dropped: xcb:name counts as xcb.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(u':', 0, 0);
    const bool x11 = !qEnvironmentVariable("DISPLAY").isEmpty();
    const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
    if (platform == QLatin1String("xcb"))
        return x11;
    if (platform.startsWith(QLatin1String("wayland")))
        return wayland;
    return !platform.isEmpty() || x11 || wayland;
#else
    return true;
#endif
}

} // namespace displayserver
