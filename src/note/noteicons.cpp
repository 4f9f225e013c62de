/*
 * Turns the SVGs in the Qt resources into QIcons on the first call of icon() and returns
 * references into one lasting array from then on.
 */
#include "noteicons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

// Kept at global scope, because Q_INIT_RESOURCE declares a function that would not link from
// inside a namespace.
static void initIconResources()
{
    // The resources live in a static library: make sure they are linked in.
    Q_INIT_RESOURCE(icons);
}

namespace noteicons {

namespace {

QPixmap render(QSvgRenderer& svg, int pixels)
{
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.65);
    svg.render(&painter, QRectF(0, 0, pixels, pixels));
    return pixmap;
}

QIcon load(const QString& name)
{
    QSvgRenderer svg(QStringLiteral(":/icons/") + name);
    if (!svg.isValid())
        return {};
    QIcon icon;
    icon.addPixmap(render(svg, iconSize));
    // 24 pixels at ratio 2 still measure 12 logical ones, so both pixmaps serve one icon size.
    QPixmap large = render(svg, iconSize * 2);
    large.setDevicePixelRatio(2);
    icon.addPixmap(large);
    return icon;
}

} // namespace

const QIcon& icon(Icon which)
{
    // The order has to match enum Icon, whose value is the index.
    static const std::array<QIcon, 7> icons = [] {
        initIconResources();
        return std::array<QIcon, 7>{
            load(QStringLiteral("palette.svg")),
            load(QStringLiteral("textformat.svg")),
            load(QStringLiteral("minus.svg")),
            load(QStringLiteral("plus.svg")),
            load(QStringLiteral("ellipsis-circle.svg")),
            load(QStringLiteral("trash.svg")),
            load(QStringLiteral("lock.svg")),
        };
    }();
    return icons[static_cast<std::size_t>(which)];
}

} // namespace noteicons
