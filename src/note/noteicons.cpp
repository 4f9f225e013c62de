#include "noteicons.h"

#include "quillmoteresources.h"

#include <array>

namespace noteicons {

namespace {

// The PNGs are rendered from our SVGs at build time (resources/CMakeLists.txt),
// so that no process loads Qt SVG for six small icons.
QIcon load(const QString& name)
{
    const QString stem = QStringLiteral(":/icons/") + name + QLatin1Char('-');
    const QPixmap small = quillmoteEmbeddedPng(stem + QString::number(iconSize) + u".png");
    QPixmap large = quillmoteEmbeddedPng(stem + QString::number(iconSize * 2) + u".png");
    if (small.isNull() || large.isNull())
        return {};
    large.setDevicePixelRatio(2);
    QIcon icon;
    icon.addPixmap(small);
    icon.addPixmap(large);
    return icon;
}

} // namespace

const QIcon& icon(Icon which)
{
    static const std::array<QIcon, 7> icons = [] {
        quillmoteInitResources();
        return std::array<QIcon, 7>{
            load(QStringLiteral("palette")),
            load(QStringLiteral("textformat")),
            load(QStringLiteral("minus")),
            load(QStringLiteral("plus")),
            load(QStringLiteral("ellipsis-circle")),
            load(QStringLiteral("trash")),
            load(QStringLiteral("lock")),
        };
    }();
    return icons[static_cast<std::size_t>(which)];
}

} // namespace noteicons
