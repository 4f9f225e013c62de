// The note a first launch shows.
#pragma once

#include "notedata.h"

#include <QString>

namespace welcome {

// Eight lines joined by line feeds, none after the last. cloudName names the
// cloud folder ("Nextcloud", "iCloud Drive"); host is the maker's website.
[[nodiscard]] QString text(const QString& cloudName, const QString& host);

// A record with every field at its default and the welcome text.
[[nodiscard]] NoteData note(const QString& cloudName, const QString& host);

// The maker's website host, a setting of the build.
[[nodiscard]] QString websiteHost();

} // namespace welcome
