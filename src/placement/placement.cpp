/*
 * Computes note frames from rectangles and keeps no state between calls. Since y grows upwards, a
 * rectangle's y is its bottom edge, so code that holds a top edge in place works out the top first
 * and subtracts the height last. Settling runs gridFrame and then magnetFrame; the remaining
 * functions stand alone and cover bringing notes back on screen, arranging, folding, limiting
 * stored frames and starting places.
 */
#include "placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace placement {

double nearest(double v)
{
    return std::round(v);
}

bool intersects(const QRectF& a, const QRectF& b)
{
    const QRectF na = a.normalized();
    const QRectF nb = b.normalized();
    const double left = std::max(minX(na), minX(nb));
    const double right = std::min(maxX(na), maxX(nb));
    const double bottom = std::max(minY(na), minY(nb));
    const double top = std::min(maxY(na), maxY(nb));
    return right > left && top > bottom;
}

QRectF referenceArea(const std::optional<QRectF>& windowScreen,
                     const std::optional<QRectF>& mainScreen)
{
    if (windowScreen)
        return *windowScreen;
    if (mainScreen)
        return *mainScreen;
    return QRectF(0, 0, 0, 0);
}

QRectF gridFrame(const QRectF& frame, const QRectF& area, double gridSize, bool collapsed)
{
    const double g = gridSize;
    // Written as a negation so that a NaN grid size is turned away along with zero and negative
    // ones.
    if (!(g > 0))
        return frame;
    const double top = maxY(frame);
    // The minimum is applied after rounding and wins over the grid. With a grid of 20, a width of
    // 250 becomes 12.5, then 13 steps, so 260; a width of 90 becomes 210, which is no multiple of
    // 20.
    const double w = std::max(nearest(frame.width() / g) * g, minW);
    const double h = collapsed ? frame.height() : std::max(nearest(frame.height() / g) * g, minH);
    // Counts steps down from the area's top: with the area's top at 800, a note's top at 733 and a
    // grid of 20, 67 / 20 rounds to 3 and the new top is 740.
    const double newTop = maxY(area) - nearest((maxY(area) - top) / g) * g;
    const double x = minX(area) + nearest((minX(frame) - minX(area)) / g) * g;
    return {x, newTop - h, w, h};
}

namespace {

// Keeps the offer of smallest magnitude within reach; the first of equals stays.
class Pull
{
public:
    void offer(double d)
    {
        const double m = std::abs(d);
        if (m > magnetReach)
            return;
        if (!m_value || m < std::abs(*m_value))
            m_value = d;
    }
    [[nodiscard]] double value() const { return m_value.value_or(0.0); }

private:
    std::optional<double> m_value;
};

} // namespace

QRectF magnetFrame(const QRectF& frame, std::span<const Neighbour> others)
{
    const QRectF& f = frame;
    Pull dx;
    Pull dy;
    for (const Neighbour& other : others) {
        if (!other.visible)
            continue;
        const QRectF& o = other.frame;
        // Sideways pulls count only for neighbours that overlap the note in height or lie less
        // than magnetReach above or below it; otherwise notes far apart on the screen would line
        // up with each other.
        const bool verticallyNear =
            maxY(f) > minY(o) - magnetReach && maxY(o) + magnetReach > minY(f);
        const bool horizontallyNear =
            maxX(f) > minX(o) - magnetReach && maxX(o) + magnetReach > minX(f);
        if (verticallyNear) {
            // Offers, in order: beside the neighbour on its right, beside it on its left, left
            // edges aligned, right edges aligned. If the neighbour ends at 300 and the note starts
            // at 315, the first offer is 300 + 8 - 315 = -7, and the note moves to 308.
            dx.offer(maxX(o) + noteGap - minX(f));
            dx.offer(minX(o) - noteGap - maxX(f));
            dx.offer(minX(o) - minX(f));
            dx.offer(maxX(o) - maxX(f));
        }
        if (horizontallyNear) {
            dy.offer(maxY(o) - maxY(f));
            dy.offer(maxY(o) + noteGap - minY(f));
            dy.offer(minY(o) - noteGap - maxY(f));
            dy.offer(minY(o) - minY(f));
        }
    }
    // Every offer was measured from the unmoved frame, so a pull in one direction does not affect
    // which neighbours count for the other.
    return f.translated(dx.value(), dy.value());
}

QRectF snapFrame(const SnapInput& in)
{
    // The grid goes first because the magnet has the last word: a note pulled to a neighbour may
    // end up off the grid.
    QRectF f = gridFrame(in.frame, in.area, in.gridSize, in.collapsed);
    if (in.magnet)
        f = magnetFrame(f, in.others);
    return f;
}

std::optional<QPointF> ensureOnScreenOrigin(const QRectF& frame, std::span<const QRectF> screens,
                                            const std::optional<QRectF>& mainScreen)
{
    // The slightest overlap leaves the note where it is; wholeOnScreenOrigin is the stricter test.
    for (const QRectF& screen : screens) {
        if (intersects(screen, frame))
            return std::nullopt;
    }
    if (!mainScreen)
        return std::nullopt;
    const QPointF centre = mainScreen->center();
    return QPointF(centre.x() - frame.width() * 0.5, centre.y() - frame.height() * 0.5);
}

std::optional<QPointF> wholeOnScreenOrigin(const QRectF& frame, std::span<const QRectF> screens,
                                           const std::optional<QRectF>& mainScreen)
{
    const QRectF f = frame.normalized();
    std::optional<QRectF> target;
    double mostOverlap = 0;
    for (const QRectF& screen : screens) {
        const QRectF s = screen.normalized();
        if (s.contains(f))
            return std::nullopt;
        const QRectF overlap = s.intersected(f);
        const double area = overlap.width() * overlap.height();
        // A screen that does not touch the note has area 0 and is not chosen; of equal overlaps
        // the earlier screen stays.
        if (area > mostOverlap) {
            mostOverlap = area;
            target = s;
        }
    }
    if (!target && mainScreen)
        target = mainScreen->normalized();
    if (!target)
        return std::nullopt;
    // The far edges first, so that a note larger than the screen keeps its
    // left edge and its top bar (y grows upwards) in view.
    const double x = std::max(std::min(minX(f), maxX(*target) - f.width()), minX(*target));
    // For a screen from 0 to 1000 and a note 1200 high at -50, the inner step gives 0 and the
    // outer 1000 - 1200 = -200, which puts the note's top at 1000.
    const double y = std::min(std::max(minY(f), minY(*target)), maxY(*target) - f.height());
    return QPointF(x, y);
}

std::vector<QRectF> arrangeFrames(std::span<const QSizeF> sizes, const QRectF& visibleFrame,
                                  ArrangeCorner corner)
{
    const bool right = corner == ArrangeCorner::TopRight;
    const QRectF& v = visibleFrame;
    // The column's fixed side: its left edge when filling from the left, its right edge when
    // filling from the right.
    double anchor = right ? maxX(v) - screenMargin : minX(v) + screenMargin;
    const double columnTop = maxY(v) - screenMargin;
    const double lowestBottom = minY(v) + screenMargin;
    double top = columnTop;
    double columnWidth = 0;

    std::vector<QRectF> frames;
    frames.reserve(sizes.size());
    for (const QSizeF& size : sizes) {
        const double w = size.width();
        const double h = size.height();
        // A new column starts when the note would pass the bottom margin, unless the current one
        // has no width yet; a note too tall for any column is thus placed at the top without
        // leaving an empty column. With 800 of height, notes 300 high end at 480 and 168, and the
        // third, which would end at -144, moves on.
        if (lowestBottom > top - h && columnWidth > 0) {
            anchor =
                right ? anchor - columnWidth - noteSpacing : anchor + columnWidth + noteSpacing;
            top = columnTop;
            columnWidth = 0;
        }
        frames.emplace_back(right ? anchor - w : anchor, top - h, w, h);
        top -= h + noteSpacing;
        // The widest note so far decides how far away the next column begins.
        columnWidth = std::max(columnWidth, w);
    }
    return frames;
}

CollapseResult collapseFrame(const CollapseInput& in)
{
    constexpr double unbounded = std::numeric_limits<double>::max();
    const QRectF& f = in.frame;
    CollapseResult result;
    result.expandedHeight = in.expandedHeight;
    double h = 0;
    if (in.collapse) {
        // Folding a note that is already folded keeps the stored height, as the frame now measures
        // only the header. Without a stored height, a frame 30 high gives 110.
        if (!in.wasCollapsed || !in.expandedHeight)
            result.expandedHeight = std::max(minH, f.height());
        result.minSize = QSizeF(minW, headerH);
        // Equal minimum and maximum heights pin the folded window to its header, while its width
        // stays free to grow.
        result.maxSize = QSizeF(unbounded, headerH);
        h = headerH;
    } else {
        result.minSize = QSizeF(minW, minH);
        result.maxSize = QSizeF(unbounded, unbounded);
        // A missing stored height opens at 220, and one of 50 is raised to 110.
        h = std::max(minH, in.expandedHeight.value_or(defaultExpandedHeight));
    }
    // Placed from the top edge: with the top at 500, folding to 30 gives y 470.
    result.frame = QRectF(minX(f), maxY(f) - h, f.width(), h);
    return result;
}

QRectF windowFrame(const QRectF& stored, const QRectF& screensBounds)
{
    const QRectF bounds = screensBounds.isEmpty() ? fallbackScreen : screensBounds.normalized();
    // std::clamp takes infinities to the nearest bound; NaN needs its own answer.
    const auto side = [](double v, double fallback, double low, double high) {
        // std::clamp needs low <= high, which fails when the screens are smaller than the minimum;
        // the minimum then wins.
        return std::clamp(std::isnan(v) ? fallback : v, low, std::max(low, high));
    };
    const auto origin = [](double v) {
        return std::isnan(v) ? 0.0 : std::clamp(v, -coordinateLimit, coordinateLimit);
    };
    return {origin(stored.x()), origin(stored.y()),
            side(stored.width(), minW, minW, bounds.width()),
            side(stored.height(), minH, headerH, bounds.height())};
}

namespace {

double cascadeOffset(qsizetype i)
{
    // Index 9 leaves 1 after the division by 8, so it is shifted by 30 like index 1.
    return static_cast<double>(i % cascadeLength) * cascadeStep;
}

} // namespace

QPointF newNoteOrigin(qsizetype n, const std::optional<QRectF>& mainVisible)
{
    const QRectF area = mainVisible.value_or(fallbackScreen);
    const double offset = cascadeOffset(n);
    const QPointF centre = area.center();
    // The offset is subtracted from y to move down. On the fallback area of 1200 × 800, n = 1
    // gives x 600 - 120 + 30 = 510 and y 400 - 110 - 30 = 260.
    return {centre.x() - newNoteW / 2 + offset, centre.y() - newNoteH / 2 - offset};
}

QRectF importFrame(qsizetype i, const std::optional<QRectF>& mainVisible)
{
    constexpr double inset = 60;
    const QRectF area = mainVisible.value_or(fallbackScreen);
    const double offset = cascadeOffset(i);
    // The height comes off as well because y names the bottom edge: on the fallback area the first
    // import sits at x 60, y 800 - 220 - 60 = 520.
    return {minX(area) + inset + offset, maxY(area) - newNoteH - inset - offset, newNoteW,
            newNoteH};
}

} // namespace placement
