// What a window manager is asked beyond Qt's window flags: a window shown on
// every workspace. On X11 through the EWMH sticky state and the desktop
// property; elsewhere (Wayland without XWayland, macOS, tests off screen)
// nothing happens.
#pragma once

class QWindow;

namespace windowhints {

// Before the window is mapped (from its show event) the choice is written
// into the window's own properties, which the window manager reads when it
// takes the window on; Qt keeps states it does not manage there. A mapped
// window's manager is asked by a message instead, as it owns them by then.
// Call again before each mapping: a manager clears the state of a window
// that is hidden.
void setOnAllWorkspaces(QWindow& window, bool on);

// Asks the manager of a mapped window to keep it below the others or to let
// it come up among them; the window's flags stay as they are, and the next
// mapping brings back what they say.
void setKeptBelow(QWindow& window, bool below);

// Whether the session's window manager can be asked at all.
[[nodiscard]] bool available();

} // namespace windowhints
