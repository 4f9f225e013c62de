// The store's two candidate folders: the cloud folder whose existence decides,
// and the local fall-back.
#pragma once

#include <QString>

namespace storepaths {

// QUILLMOTE_CLOUD_DIR when set and not empty; else iCloud Drive on macOS and
// ~/Nextcloud elsewhere. The folder may not exist.
[[nodiscard]] QString cloudRoot();
// "iCloud Drive" on macOS, the folder's own name elsewhere.
[[nodiscard]] QString cloudDisplayName();
// GenericDataLocation: ~/.local/share on Linux (XDG_DATA_HOME honoured),
// ~/Library/Application Support on macOS.
[[nodiscard]] QString localRoot();

inline constexpr auto folderName = "Quillmote";

// text as part of a file name: anything but letters, digits, '-', '_' and '.'
// becomes '_'.
[[nodiscard]] QString fileNamePart(QString text);

} // namespace storepaths
