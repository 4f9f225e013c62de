// Texts a note derives from its record and content: its title and the size shown
// in the top bar. Pure functions, no widgets.
#pragma once

#include <QString>

namespace notetitle {

// The title of a note with this plain text: the first non-empty line (lines end
// only at a lone '\n'; "\r\n" stays inside its line) without the spaces, tabs
// and other Unicode space separators at either end; "Note" when that is empty.
[[nodiscard]] QString firstLine(const QString& text);

// The font size as the top bar shows it: truncated toward zero as a whole
// number. A size that is not finite or whose whole part does not fit a signed
// 64-bit integer shows as "–".
[[nodiscard]] QString sizeLabelText(double fontSize);

} // namespace notetitle
