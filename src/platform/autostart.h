// Opening at login through an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/quillmote.desktop (~/.config when unset).
#pragma once

#include <QString>

#include <optional>

namespace autostart {

[[nodiscard]] QString entryPath();

// True when the entry exists and the desktop would start it (not Hidden, not
// switched off through X-GNOME-Autostart-enabled).
[[nodiscard]] bool isEnabled();

// Writes the entry to start executable (the running program by default). The
// error text for the user on failure, nothing on success.
[[nodiscard]] std::optional<QString> enable(const QString& executable = {});
// Removes the entry; nothing to do when there is none.
[[nodiscard]] std::optional<QString> disable();

// The entry's text for executable.
[[nodiscard]] QString desktopEntry(const QString& executable);
// One argument of an Exec line: quoted and escaped as the desktop entry rules
// ask, including the escaping of the key's string value.
[[nodiscard]] QString execArgument(const QString& argument);

} // namespace autostart
