#pragma once

#include <QtGlobal>

namespace displayserver {

// A Wayland client can neither read nor place its windows, and notes are all
// about positions: in a Wayland session, unless the user chose a platform
// (QT_QPA_PLATFORM), run on XWayland. Call before the QApplication exists.
void preferXcbOnWayland();

// Whether the chosen platform has a display to talk to: DISPLAY for xcb,
// WAYLAND_DISPLAY for wayland; any other platform the user named is trusted.
[[nodiscard]] bool hasGraphicalSession();

// Whether a menu bar that belongs to no window is shown: macOS's global menu.
// Qt's global menus on Linux desktops (D-Bus menus) are exported for the
// window a menu bar sits in, so a parentless one never appears there.
[[nodiscard]] constexpr bool showsParentlessMenuBar()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

} // namespace displayserver
