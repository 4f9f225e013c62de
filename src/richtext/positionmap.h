// Where a place in a text is after the text was replaced by another version.
#pragma once

#include <QString>

namespace richtext {

// The text both versions share at the start and at the end stays put, and a
// place in it keeps its words; a place inside what changed stays as far in as
// the new part reaches.
[[nodiscard]] int positionAfterReplace(const QString& before, const QString& after, int position);

} // namespace richtext
