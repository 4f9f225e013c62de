// The note a first launch shows.
#pragma once

#include "notedata.h"

#include <QString>

namespace welcome {

// The welcome lines joined by line feeds, none after the last. cloudName names
// the cloud folder the notes are saved in ("Nextcloud", "iCloud Drive"), empty
// when they stay on this computer; host is the maker's website, empty when the
// build has none.
[[nodiscard]] QString text(const QString& cloudName, const QString& host);

// A record with every field at its default but the text and a frame tall
// enough to show all of it at the default font, without scrolling.
[[nodiscard]] NoteData note(const QString& cloudName, const QString& host);

// The maker's website host, a setting of the build; empty when the build
// kept the placeholder.
[[nodiscard]] QString websiteHost();

} // namespace welcome
