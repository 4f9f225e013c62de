// The font families offered for a note, the size bounds of the size commands and
// the mapping from a family name to a font the machine can show.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace Fonts {

// The name that stands for the system font rather than a family.
inline constexpr QStringView systemName = u"System";

inline constexpr double minSize = 9;
inline constexpr double maxSize = 72;

// The ten families, in menu order.
[[nodiscard]] const QStringList& list();

// "System" (exactly) gives the system font; another family gives that family when
// the machine has it, else the system font. The size is in points; one no font can
// have (not a number, not above zero, absurdly large) is replaced by usableSize().
[[nodiscard]] QFont font(const QString& family, double size);

// A point size a font can have: finite sizes are kept within 1 … 1000, not a number
// gives 14.
[[nodiscard]] double usableSize(double size);

// size + step kept within minSize … maxSize (the larger/smaller text commands).
[[nodiscard]] double steppedSize(double size, double step);

// The menu label: the system font is named after the face standing in for it.
[[nodiscard]] QString label(const QString& family);

// font(family, size), bold and italic when the given font is.
[[nodiscard]] QFont restyle(const QFont& font, const QString& family, double size);

} // namespace Fonts
