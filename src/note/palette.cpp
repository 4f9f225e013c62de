/*
 * Keeps colour names and colours as two lists, looks a colour up by index, darkens it or paints it
 * as a round swatch. Lookup goes through clampedIndex, so an out-of-range index still yields a
 * colour. Names are translated anew at each call, while the colour list is built once and shared
 * by reference.
 */
#include "palette.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace Palette {

QStringList names()
{
    return {
        QCoreApplication::translate("Palette", "Yellow"),
        QCoreApplication::translate("Palette", "Pink"),
        QCoreApplication::translate("Palette", "Blue"),
        QCoreApplication::translate("Palette", "Green"),
        QCoreApplication::translate("Palette", "Purple"),
        QCoreApplication::translate("Palette", "Orange"),
        QCoreApplication::translate("Palette", "Gray"),
    };
}

const QList<QColor>& colors()
{
    static const QList<QColor> list{
        QColor::fromRgbF(1.0f, 0.95f, 0.6f),  QColor::fromRgbF(1.0f, 0.8f, 0.86f),
        QColor::fromRgbF(0.75f, 0.89f, 1.0f), QColor::fromRgbF(0.78f, 0.95f, 0.75f),
        QColor::fromRgbF(0.88f, 0.82f, 1.0f), QColor::fromRgbF(1.0f, 0.85f, 0.65f),
        QColor::fromRgbF(0.9f, 0.9f, 0.9f),
    };
    return list;
}

qsizetype clampedIndex(qint64 index)
{
    // With seven colours last is 6, so -1 gives 0 and 12 gives 6; clamping in 64 bits first keeps
    // the narrowing cast in range.
    const auto last = static_cast<qint64>(colors().size() - 1);
    return static_cast<qsizetype>(std::clamp<qint64>(index, 0, last));
}

QColor color(qint64 index)
{
    return colors().at(clampedIndex(index));
}

QColor headerShade(const QColor& color)
{
    return shade(color, 0.93f);
}

QColor shade(const QColor& color, float keep)
{
    const QColor rgb = color.toRgb();
    return QColor::fromRgbF(rgb.redF() * keep, rgb.greenF() * keep, rgb.blueF() * keep, 1.0f);
}

QImage swatchImage(const QColor& color, qreal devicePixelRatio)
{
    // At ratio 2.0 this is 28 device pixels; the ratio set on the image lets the painting below
    // stay in 14-point coordinates.
    const int pixels = qRound(swatchSize * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline(Qt::black);
    outline.setAlphaF(0.35f);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(color);
    // The 1-point line reaches from 0.5 to 13.5, so the square does not cut it.
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    return image;
}

QIcon swatch(const QColor& color)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(swatchImage(color, ratio)));
    return icon;
}

} // namespace Palette
