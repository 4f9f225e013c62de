/*
 * Computes the rectangles of the bar's parts from its width and height alone. The left row is laid
 * out by a running x, so its calls must stay in visual order. The other parts are chained from the
 * right edge, each needing the one before it: Delete, More, Lock, then Bell.
 */
#include "topbar.h"

namespace topbar {

namespace {

constexpr int edgeInset = 8;
constexpr int sizeLabelWidth = 24;
constexpr int bellWidth = 14;
constexpr int lockWidth = 12;

} // namespace

Places places(int barWidth, int barHeight)
{
    Places at;
    // Centres the buttons: a bar 30 high gives (30 - 22) / 2 = 4.
    const int top = (barHeight - buttonSide) / 2;
    const QSize button(buttonSide, buttonSide);
    // Left to right: colour, 8, font, 8, smaller, 2, size, 2, larger.
    int x = edgeInset;
    const auto next = [&x, top, button](int width, int gapAfter) {
        const QRect rect(QPoint(x, top), QSize(width, button.height()));
        x += width + gapAfter;
        return rect;
    };
    at.parts[Color] = next(buttonSide, 8);
    at.parts[Font] = next(buttonSide, 8);
    at.parts[Smaller] = next(buttonSide, 2);
    at.parts[SizeLabel] = next(sizeLabelWidth, 2);
    at.parts[Larger] = next(buttonSide, 0);
    // A QRect made from two points includes both corners, hence the - 1; the row runs from x 8 to
    // 139.
    at.row = QRect(QPoint(edgeInset, top), QPoint(at.parts[Larger].right(), top + buttonSide - 1));
    // Right to left: delete, 4, more.
    at.parts[Delete] = QRect(QPoint(barWidth - edgeInset - buttonSide, top), button);
    at.parts[More] = QRect(QPoint(at.parts[Delete].left() - 4 - buttonSide, top), button);
    // In the gap between the row and More.
    at.parts[Lock] =
        QRect(QPoint(at.parts[More].left() - 2 - lockWidth, top), QSize(lockWidth, buttonSide));
    at.parts[Bell] =
        QRect(QPoint(at.parts[Lock].left() - 2 - bellWidth, top), QSize(bellWidth, buttonSide));
    at.title =
        QRect(QPoint(edgeInset, 0), QPoint(at.parts[More].left() - edgeInset - 1, barHeight - 1));
    return at;
}

} // namespace topbar
