// Where notes go: settling onto the grid and against other notes, keeping notes
// reachable, arranging them in columns, folding frames and the starting places of
// new and imported notes. Pure functions over rectangles in design coordinates
// (origin bottom-left of the primary screen, y up); screens come in as rectangles.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>
#include <vector>

namespace placement {

inline constexpr double minW = 210;
inline constexpr double minH = 110;
inline constexpr double headerH = 30;
inline constexpr double magnetReach = 16;
inline constexpr double noteGap = 8;
inline constexpr double gridFallback = 20;
inline constexpr double screenMargin = 20;
inline constexpr double noteSpacing = 12;
inline constexpr double defaultExpandedHeight = 220;
inline constexpr double cascadeStep = 30;
inline constexpr int cascadeLength = 8;
inline constexpr double newNoteW = 240;
inline constexpr double newNoteH = 220;
// X11 keeps window positions in 16 bits; a window's origin stays well inside.
inline constexpr double coordinateLimit = 30000;
// Used as the visible area when no screen exists at all.
inline constexpr QRectF fallbackScreen{0, 0, 1200, 800};

// QRectF::top()/bottom() assume y down; these name the edges as they are here.
[[nodiscard]] inline double minX(const QRectF& r)
{
    return r.x();
}
[[nodiscard]] inline double maxX(const QRectF& r)
{
    return r.x() + r.width();
}
[[nodiscard]] inline double minY(const QRectF& r)
{
    return r.y();
}
[[nodiscard]] inline double maxY(const QRectF& r)
{
    return r.y() + r.height();
}

// The whole number nearest to v, halves away from zero (2.5 → 3, −2.5 → −3).
// std::round rounds exactly this way, unlike std::nearbyint's ties-to-even.
[[nodiscard]] double nearest(double v);

// True when a and b overlap with a positive area. Rectangles that only share an
// edge or a corner do not intersect, nor does one with zero width or height.
// Negative sizes are normalised first.
[[nodiscard]] bool intersects(const QRectF& a, const QRectF& b);

// The area a note's grid is laid over: its own screen's visible frame, else the
// main screen's, else the empty rectangle at the origin.
[[nodiscard]] QRectF referenceArea(const std::optional<QRectF>& windowScreen,
                                   const std::optional<QRectF>& mainScreen);

// Another note as the magnetic pass sees it.
struct Neighbour
{
    QRectF frame;
    bool visible = true; // hidden notes never attract
};

struct SnapInput
{
    QRectF frame;        // the window's current frame
    QRectF area;         // referenceArea() of the window
    double gridSize = 0; // <= 0: no grid pass
    bool collapsed = false;
    bool magnet = false;               // snap(magnet:) and the "magneticEdges" preference, both
    std::span<const Neighbour> others; // every other note, in list order
};

// Grid pass alone: size rounded to the grid and raised to minW × minH (a collapsed
// note keeps its height), top and left edges on grid lines counted from the
// area's top-left corner. The top edge is kept, so the note changes at its bottom.
[[nodiscard]] QRectF gridFrame(const QRectF& frame, const QRectF& area, double gridSize,
                               bool collapsed);

// Magnetic pass alone: moves frame by the smallest pull (at most magnetReach) that
// aligns it with, or leaves a noteGap beside, a nearby visible neighbour. The
// horizontal and vertical pulls are chosen independently; on equal magnitude the
// one offered first wins. Linear in the number of neighbours.
[[nodiscard]] QRectF magnetFrame(const QRectF& frame, std::span<const Neighbour> others);

// The settled frame: grid pass when gridSize > 0, then the magnetic pass when
// magnet is set.
[[nodiscard]] QRectF snapFrame(const SnapInput& in);

// Where to move a note that lies on no screen's visible frame: the origin that
// centres it on the main screen's visible frame. Nothing when any screen
// intersects it, or when there is no main screen.
[[nodiscard]] std::optional<QPointF> ensureOnScreenOrigin(const QRectF& frame,
                                                          std::span<const QRectF> screens,
                                                          const std::optional<QRectF>& mainScreen);

// Where to show a note whose frame came from another computer (with screens of
// other sizes) so that it is seen whole: moved the least way onto the screen
// it overlaps most (the main screen when none), its top-left corner kept in
// view when it is larger. Nothing when a screen holds it whole, or when there
// is neither such a screen nor a main screen.
[[nodiscard]] std::optional<QPointF> wholeOnScreenOrigin(const QRectF& frame,
                                                         std::span<const QRectF> screens,
                                                         const std::optional<QRectF>& mainScreen);

enum class ArrangeCorner
{
    TopLeft,
    TopRight
};

// Menu tag 1 is "Top Right"; every other tag arranges from the top left.
[[nodiscard]] constexpr ArrangeCorner cornerForTag(int tag)
{
    return tag == 1 ? ArrangeCorner::TopRight : ArrangeCorner::TopLeft;
}

// Target frames of the notes, in the order of sizes, stacked in columns from the
// chosen top corner of the main screen's visible frame. Sizes are kept; columns
// continue past the far edge when there are many notes.
[[nodiscard]] std::vector<QRectF> arrangeFrames(std::span<const QSizeF> sizes,
                                                const QRectF& visibleFrame, ArrangeCorner corner);

struct CollapseInput
{
    QRectF frame;                         // the window's current frame
    bool collapse = false;                // the requested state
    bool wasCollapsed = false;            // the record's collapsed flag (absent: false)
    std::optional<double> expandedHeight; // the record's stored height
};

struct CollapseResult
{
    QRectF frame;                         // top edge, left edge and width kept
    std::optional<double> expandedHeight; // what the record holds afterwards
    QSizeF minSize;                       // window size limits to set before the frame
    QSizeF maxSize;                       // (unbounded is the largest finite double)
};

[[nodiscard]] CollapseResult collapseFrame(const CollapseInput& in);

// The frame a note's window takes for the frame its record holds, which may be
// anything (0, negative, NaN, infinite, 1e308). The size is kept between a
// folded note's (minW × headerH) and the rectangle bounding all screens
// (fallbackScreen when that is empty): no window needs more backing store than
// the screens show. NaN sizes read as minW × minH; the origin keeps its place
// within ±coordinateLimit (NaN reads as 0). The record itself is left alone.
[[nodiscard]] QRectF windowFrame(const QRectF& stored, const QRectF& screensBounds);

// Origin of a new note when n notes exist, before it settles: centred on the
// main visible frame (fallbackScreen without one), cascading 30 right and 30 down
// per note and back to the centre every eighth.
[[nodiscard]] QPointF newNoteOrigin(qsizetype n, const std::optional<QRectF>& mainVisible);

// Frame of the i-th imported document (counting every chosen file): 60 points in
// from the top-left of the main visible frame, cascading like new notes.
[[nodiscard]] QRectF importFrame(qsizetype i, const std::optional<QRectF>& mainVisible);

} // namespace placement
