// The maker's name, web addresses and privacy statement. The host name of the
// website is fixed at build time (CMake cache variable QUILLMOTE_WEBSITE_HOST).
#pragma once

#include <QString>
#include <QUrl>

namespace Brand {

[[nodiscard]] QString company();  // "Varnholt"
[[nodiscard]] QString hostName(); // the website's host name
// False while the build keeps a placeholder host: no address is shown then.
[[nodiscard]] bool hasWebsite();
// A host that names no real site: empty, or under a name reserved for
// examples and tests (example.org, *.example, *.invalid, *.test, *.localhost).
[[nodiscard]] bool isPlaceholderHost(const QString& host);
[[nodiscard]] QUrl website();       // https://<host>
[[nodiscard]] QUrl versionFeed();   // https://<host>/quillmote/version.json
[[nodiscard]] QUrl productPage();   // https://<host>/quillmote
[[nodiscard]] QString appVersion(); // the project version, "0" when the build gave none

// cloudName: the display name of the cloud folder ("iCloud Drive" on macOS,
// the folder's own name elsewhere). The device is "your Mac" on macOS and
// "your computer" elsewhere. The host is named only when the build has a real one.
[[nodiscard]] QString privacy(const QString& cloudName);

} // namespace Brand
