#pragma once

namespace displayserver {

// A Wayland client can neither read nor place its windows, and notes are all
// about positions: in a Wayland session, unless the user chose a platform
// (QT_QPA_PLATFORM), run on XWayland. Call before the QApplication exists.
void preferXcbOnWayland();

// Whether the chosen platform has a display to talk to: DISPLAY for xcb,
// WAYLAND_DISPLAY for wayland; any other platform the user named is trusted.
[[nodiscard]] bool hasGraphicalSession();

} // namespace displayserver
