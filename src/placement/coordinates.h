// The one conversion between Qt's screen coordinates (top-left origin, y down)
// and the design coordinates kept in the store (origin at the bottom-left of the
// primary screen, y up). Every read and write of a window frame goes through it.
#pragma once

#include <QRectF>

namespace coordinates {

// primary: the primary screen's full geometry in Qt coordinates.
[[nodiscard]] QRectF toDesign(const QRectF& qtRect, const QRectF& primary);
[[nodiscard]] QRectF toQt(const QRectF& designRect, const QRectF& primary);

} // namespace coordinates
