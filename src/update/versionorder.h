// The numeric order of version strings used by the update check.
#pragma once

#include <QString>

#include <compare>

namespace versionorder {

// Left to right, each run of ASCII digits compares by its value (any length,
// no overflow) and every other character by its Unicode code point, so letters
// are case-sensitive ("B" < "a"). A digit meeting a non-digit compares as a
// character. Leading zeros do not count: "1.01" and "1.1" are equal. When one
// string is a prefix of the other, the shorter orders first ("1.2" < "1.2.0").
[[nodiscard]] std::strong_ordering compare(const QString& a, const QString& b);

// True when candidate orders strictly after running.
[[nodiscard]] bool isNewer(const QString& candidate, const QString& running);

} // namespace versionorder
