/*
 * Turns a stored family name and point size into a font the machine can show, and into the label
 * of its menu entry. font() is the base: it swaps a missing family for the system font and passes
 * the size through usableSize(), and restyle() builds on it to carry bold and italic over.
 */
#include "fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace Fonts {

const QStringList& list()
{
    static const QStringList families{
        QStringLiteral("System"),          QStringLiteral("Helvetica Neue"),
        QStringLiteral("Avenir Next"),     QStringLiteral("Georgia"),
        QStringLiteral("Times New Roman"), QStringLiteral("Menlo"),
        QStringLiteral("Courier New"),     QStringLiteral("Marker Felt"),
        QStringLiteral("Noteworthy"),      QStringLiteral("Chalkboard SE"),
    };
    return families;
}

double usableSize(double size)
{
    // std::clamp would hand a not-a-number back, as comparisons with it are false. Of the rest, 0
    // and -5 become 1, infinity 1000.
    if (std::isnan(size))
        return 14;
    return std::clamp(size, 1.0, 1000.0);
}

double steppedSize(double size, double step)
{
    const double next = size + step;
    // Tested after the addition, so a size that is not a number ends at 14; 72 + 1 stays at 72.
    if (std::isnan(next))
        return std::clamp(usableSize(size), minSize, maxSize);
    return std::clamp(next, minSize, maxSize);
}

QFont font(const QString& family, double size)
{
    QFont result;
    // hasFamily() knows only installed families, so fontconfig's look-alike
    // substitutes (Helvetica Neue → some sans) do not count as the family.
    if (family != systemName && QFontDatabase::hasFamily(family))
        result = QFont(family);
    else
        result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    result.setPointSizeF(usableSize(size));
    return result;
}

QString label(const QString& family)
{
    if (family != systemName)
        return family;
#ifdef Q_OS_MACOS
    return QCoreApplication::translate("Fonts", "System (%1)").arg(QStringLiteral("SF"));
#else
    const QString face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return face.isEmpty() ? family : QCoreApplication::translate("Fonts", "System (%1)").arg(face);
#endif
}

QFont restyle(const QFont& font, const QString& family, double size)
{
    QFont result = Fonts::font(family, size);
    // bold() holds for weights above medium, so a demi-bold or black keeps its own weight.
    if (font.bold())
        result.setWeight(font.weight());
    if (font.italic())
        result.setStyle(font.style());
    return result;
}

} // namespace Fonts
