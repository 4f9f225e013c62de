#include "palettematch.h"

#include <cmath>
#include <limits>

namespace palettematch {

const std::array<QColor, 7>& colors()
{
    static const std::array<QColor, 7> list{
        QColor::fromRgbF(1.0f, 0.95f, 0.6f),  QColor::fromRgbF(1.0f, 0.8f, 0.86f),
        QColor::fromRgbF(0.75f, 0.89f, 1.0f), QColor::fromRgbF(0.78f, 0.95f, 0.75f),
        QColor::fromRgbF(0.88f, 0.82f, 1.0f), QColor::fromRgbF(1.0f, 0.85f, 0.65f),
        QColor::fromRgbF(0.9f, 0.9f, 0.9f),
    };
    return list;
}

qint64 nearestIndex(const QColor& colour)
{
    // Our colours are pale and theirs often loud: a distance in RGB would send
    // a strong red to gray. The hue is what people name a colour by.
    const QColor hsl = colour.toHsl();
    if (!colour.isValid() || hsl.hslSaturationF() < 0.15f || hsl.hslHue() < 0)
        return gray;
    // Very dark or very light: no colour left to see.
    if (hsl.lightnessF() < 0.12f || hsl.lightnessF() > 0.97f)
        return gray;
    const int hue = hsl.hslHue();
    qint64 best = gray;
    int bestDistance = std::numeric_limits<int>::max();
    for (qint64 i = 0; i < qint64(colors().size()); ++i) {
        if (i == gray)
            continue;
        const int theirs = colors()[std::size_t(i)].toHsl().hslHue();
        int distance = std::abs(hue - theirs);
        distance = std::min(distance, 360 - distance);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace palettematch
