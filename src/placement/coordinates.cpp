/*
 * Flips rectangles vertically within the primary screen and shifts them by its left edge; the two
 * functions undo each other.
 */
#include "coordinates.h"

namespace coordinates {

QRectF toDesign(const QRectF& qtRect, const QRectF& primary)
{
    const double x = qtRect.x() - primary.x();
    // With a primary screen from 0 to 1080, y 100 and height 200 give 780.
    const double y = (primary.y() + primary.height()) - (qtRect.y() + qtRect.height());
    return {x, y, qtRect.width(), qtRect.height()};
}

QRectF toQt(const QRectF& designRect, const QRectF& primary)
{
    const double x = designRect.x() + primary.x();
    const double y = (primary.y() + primary.height()) - (designRect.y() + designRect.height());
    return {x, y, designRect.width(), designRect.height()};
}

} // namespace coordinates
