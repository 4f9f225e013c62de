// The seven note colours, the darker shade of the top bar and the round menu swatches.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QStringList>

namespace Palette {

// Colour names and colours, in the same order; a note's colorIndex points into them.
[[nodiscard]] QStringList names(); // translated
[[nodiscard]] const QList<QColor>& colors();

// The index clamped into 0 … count − 1; a stored index is kept as it is and
// clamped only where a colour is looked up.
[[nodiscard]] qsizetype clampedIndex(qint64 index);
[[nodiscard]] QColor color(qint64 index);

// The top bar's shade: the colour blended with black at 0.07 (each channel × 0.93).
[[nodiscard]] QColor headerShade(const QColor& color);
// An opaque mix of color and black, keeping `keep` of the colour (0 to 1).
[[nodiscard]] QColor shade(const QColor& color, float keep);

inline constexpr int swatchSize = 14;

// A transparent square of swatchSize points holding a circle in the colour within
// (1, 1, 12, 12), outlined in black at 0.35 opacity with a 1-point line.
[[nodiscard]] QImage swatchImage(const QColor& color, qreal devicePixelRatio = 1.0);
// The same for menus, at 1x and 2x.
[[nodiscard]] QIcon swatch(const QColor& color);

} // namespace Palette
