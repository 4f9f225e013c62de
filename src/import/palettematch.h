// Our seven note colours as plain values, and the one closest to a colour
// another program gave its note.
#pragma once

#include <QColor>

#include <array>

namespace palettematch {

// The note colours in colorIndex order: yellow, pink, blue, green, purple,
// orange, gray.
[[nodiscard]] const std::array<QColor, 7>& colors();

// The index of the note colour nearest to colour by eye: greys and
// near-greys go to gray, anything with colour to the nearest hue.
[[nodiscard]] qint64 nearestIndex(const QColor& colour);

inline constexpr qint64 yellow = 0;
inline constexpr qint64 pink = 1;
inline constexpr qint64 blue = 2;
inline constexpr qint64 green = 3;
inline constexpr qint64 purple = 4;
inline constexpr qint64 orange = 5;
inline constexpr qint64 gray = 6;

} // namespace palettematch
