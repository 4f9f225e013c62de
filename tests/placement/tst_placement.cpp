/*
 * Checks the arithmetic that places note windows: snapping to a grid and to other notes, bringing
 * notes back on screen, arranging them in columns, folding, limiting stored frames and cascading
 * new or imported notes. The tests feed plain rectangles to functions and compare the results, so
 * they need no window or screen. In these rectangles y grows upwards, so y is the lower edge and
 * the visible top is y plus height. Missing screens are passed as an empty optional or rectangle,
 * and each function has its own answer to that.
 */
#include "placement.h"

#include <QTest>

#include <limits>

using namespace placement;

namespace {

// The visible frame used by most examples: a 1440 × 900 screen less 25 points.
constexpr QRectF screenA{0, 25, 1440, 875};

// A list of flags shorter than the list of frames leaves the remaining notes visible, so rows that
// don't care about visibility pass an empty list.
QList<Neighbour> neighbours(const QList<QRectF>& frames, const QList<bool>& visible)
{
    QList<Neighbour> out;
    for (qsizetype i = 0; i < frames.size(); ++i)
        out.append({frames[i], i < visible.size() ? visible[i] : true});
    return out;
}

} // namespace

class TestPlacement final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nearestRoundsHalvesAwayFromZero_data();
    void nearestRoundsHalvesAwayFromZero();
    void referenceAreaFallsBack();
    void snap_data();
    void snap();
    void magnetIsLinearInNeighbours();
    void intersectsLikeCoreGraphics_data();
    void intersectsLikeCoreGraphics();
    void ensureOnScreen_data();
    void ensureOnScreen();
    void wholeOnScreen_data();
    void wholeOnScreen();
    void arrange_data();
    void arrange();
    void collapse_data();
    void collapse();
    void windowFrame_data();
    void windowFrame();
    void newNoteCascade_data();
    void newNoteCascade();
    void importCascade();
};

void TestPlacement::nearestRoundsHalvesAwayFromZero_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("expected");
    // The pair 2.5 and -2.5 settles the rule. Rounding halves up would give -2 for the second, and
    // rounding halves to even would give 2 for the first.
    QTest::newRow("2.5") << 2.5 << 3.0;
    QTest::newRow("-2.5") << -2.5 << -3.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("-1.5") << -1.5 << -2.0;
    QTest::newRow("27.2") << 27.2 << 27.0;
    QTest::newRow("-0.49") << -0.49 << 0.0;
    QTest::newRow("16.65") << 16.65 << 17.0;
}

void TestPlacement::nearestRoundsHalvesAwayFromZero()
{
    QFETCH(double, v);
    QFETCH(double, expected);
    QCOMPARE(nearest(v), expected);
}

void TestPlacement::referenceAreaFallsBack()
{
    const QRectF own{1440, 0, 1920, 1080};
    // The note's own screen comes first, then the second argument, and with neither the result is
    // an empty area at the origin. The snap rows show what the grid does with such an area.
    QCOMPARE(referenceArea(own, screenA), own);
    QCOMPARE(referenceArea(std::nullopt, screenA), screenA);
    QCOMPARE(referenceArea(std::nullopt, std::nullopt), QRectF(0, 0, 0, 0));
}

void TestPlacement::snap_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("grid");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("magnet");
    QTest::addColumn<QList<QRectF>>("others");
    QTest::addColumn<QList<bool>>("visible"); // missing entries: visible
    QTest::addColumn<QRectF>("expected");

    // Traced with grid 20 in screenA: the width 333 is 16.65 steps, so 340, and the height 149 is
    // 7.45 steps, so 140. The left edge 103 goes to 100. The top edge 356 lies 544 below 900,
    // which is 27.2 steps, so it moves to 360 and y becomes 360 - 140 = 220.
    const QRectF moved{103, 207, 333, 149};
    const QRectF settled{100, 220, 340, 140};
    const QRectF square{0, 0, 1000, 1000};

    // Grid pass.
    QTest::newRow("grid fits size, top and left") << moved << screenA << 20.0 << false << false
                                                  << QList<QRectF>{} << QList<bool>{} << settled;
    // The minimum width is applied after rounding and wins over the grid: 200 is a whole number of
    // steps of 40, yet the result is 210.
    QTest::newRow("width raised to 210 off the grid")
        << QRectF(40, 600, 200, 200) << square << 40.0 << false << false << QList<QRectF>{}
        << QList<bool>{} << QRectF(40, 600, 210, 200);
    // The top edge at 960 is what stays in place. Raising the height from 60 to 110 therefore
    // moves the lower edge down from 900 to 850.
    QTest::newRow("height raised to 110")
        << QRectF(20, 900, 220, 60) << square << 20.0 << false << false << QList<QRectF>{}
        << QList<bool>{} << QRectF(20, 850, 220, 110);
    // A collapsed note is 30 high, below the minimum for an open one, so its height takes no part
    // in the grid. Its top edge at 357 still snaps to 360.
    QTest::newRow("collapsed keeps its height")
        << QRectF(103, 327, 333, 30) << screenA << 20.0 << true << false << QList<QRectF>{}
        << QList<bool>{} << QRectF(100, 330, 340, 30);
    // Left edge 30 is 1.5 steps, which gives 40. The top edge at 970 lies 30 below the area's top,
    // again 1.5 steps, so it goes to 960.
    QTest::newRow("half steps round away from zero, positive")
        << QRectF(30, 830, 220, 140) << square << 20.0 << false << false << QList<QRectF>{}
        << QList<bool>{} << QRectF(40, 820, 220, 140);
    // The top edge at 1030 is above the area, a distance of -30 or -1.5 steps. It rounds to -2, so
    // the note moves further out, to 1040.
    QTest::newRow("half steps round away from zero, negative")
        << QRectF(-30, 890, 220, 140) << square << 20.0 << false << false << QList<QRectF>{}
        << QList<bool>{} << QRectF(-40, 900, 220, 140);
    // The lines start at x = 7 and at the top edge 1013. The left edge is 13 from the first, so it
    // goes to 27. The top edge 640 is 373 below the second, or 18.65 steps, so it goes to 633.
    QTest::newRow("grid lines counted from the area's top-left")
        << QRectF(20, 500, 220, 140) << QRectF(7, 13, 1000, 1000) << 20.0 << false << false
        << QList<QRectF>{} << QList<bool>{} << QRectF(27, 493, 220, 140);
    QTest::newRow("empty area anchors the grid at the origin")
        << QRectF(-13, -27, 333, 149) << QRectF() << 20.0 << false << false << QList<QRectF>{}
        << QList<bool>{} << QRectF(-20, -20, 340, 140);
    QTest::newRow("no grid pass with grid 0")
        << moved << screenA << 0.0 << false << false << QList<QRectF>{} << QList<bool>{} << moved;
    QTest::newRow("no grid pass with a negative grid")
        << moved << screenA << -10.0 << false << false << QList<QRectF>{} << QList<bool>{} << moved;

    // Magnetic pass, measured from the grid result.
    QTest::newRow("pulled beside and bottom-aligned")
        << moved << screenA << 20.0 << false << true << QList<QRectF>{{452, 230, 250, 200}}
        << QList<bool>{} << QRectF(104, 230, 340, 140);
    // This is the row before with the magnet switched off. There the grid result was pulled 4 to
    // the right, which leaves a gap of 8 to the neighbour at 452, and 10 up to share its lower
    // edge at 230.
    QTest::newRow("magnet off: neighbours ignored")
        << moved << screenA << 20.0 << false << false << QList<QRectF>{{452, 230, 250, 200}}
        << QList<bool>{} << settled;
    // The top edge is at 360 and the neighbour's lower edge at 384. Keeping the gap of 8 asks for
    // a top edge at 376, a pull of 16, which is the largest one allowed.
    QTest::newRow("offset of exactly 16 is taken")
        << settled << screenA << 20.0 << false << true << QList<QRectF>{{100, 384, 340, 100}}
        << QList<bool>{} << QRectF(100, 236, 340, 140);
    QTest::newRow("offset of 17 is not, and 16 apart is not near")
        << settled << screenA << 20.0 << false << true << QList<QRectF>{{100, 385, 340, 100}}
        << QList<bool>{} << settled;
    // Aligning the left edges would need a pull of just 5, but the notes are 16 apart vertically
    // and must be less than 16 apart to count as near. Only the vertical pull of 8 is made.
    QTest::newRow("nearness is strict")
        << settled << screenA << 20.0 << false << true << QList<QRectF>{{105, 376, 340, 100}}
        << QList<bool>{} << QRectF(100, 228, 340, 140);
    // At 15 apart the notes are near. Aligning left edges asks for +5 and aligning right edges for
    // -5, and the left edge is offered first.
    QTest::newRow("equal magnitudes: first offered wins")
        << settled << screenA << 20.0 << false << true << QList<QRectF>{{105, 375, 330, 100}}
        << QList<bool>{} << QRectF(105, 227, 340, 140);
    // The note on the right asks for +5 and the one on the left for -5. On a tie the order of the
    // list decides, which the next row shows by swapping the two.
    QTest::newRow("equal magnitudes: earlier note wins (+5 first)")
        << settled << screenA << 0.0 << false << true
        << QList<QRectF>{{453, 220, 100, 140}, {-13, 220, 100, 140}} << QList<bool>{}
        << QRectF(105, 220, 340, 140);
    QTest::newRow("equal magnitudes: earlier note wins (-5 first)")
        << settled << screenA << 0.0 << false << true
        << QList<QRectF>{{-13, 220, 100, 140}, {453, 220, 100, 140}} << QList<bool>{}
        << QRectF(95, 220, 340, 140);
    // The pulls are 12 and 7. A later offer replaces an earlier one only if it is strictly
    // smaller, which also explains the ties above.
    QTest::newRow("a later, smaller pull replaces an earlier one")
        << settled << screenA << 0.0 << false << true
        << QList<QRectF>{{100, 380, 340, 100}, {100, 375, 340, 100}} << QList<bool>{}
        << QRectF(100, 227, 340, 140);
    QTest::newRow("hidden notes never attract")
        << settled << screenA << 20.0 << false << true
        << QList<QRectF>{{100, 384, 340, 100}, {452, 230, 250, 200}} << QList<bool>{false, false}
        << settled;
    // Flags belong to frames by index. Had the hidden note counted, its smaller pulls of 5 and 7
    // would have won over the 16 of the visible one.
    QTest::newRow("hidden note skipped, visible one pulls")
        << settled << screenA << 20.0 << false << true
        << QList<QRectF>{{105, 375, 330, 100}, {100, 384, 340, 100}} << QList<bool>{false, true}
        << QRectF(100, 236, 340, 140);
    // With the grid off the odd size 333 × 149 stays as it is. The magnet moves a note and never
    // resizes it.
    QTest::newRow("grid 0: only the magnetic pass")
        << QRectF(101, 221, 333, 149) << screenA << 0.0 << false << true
        << QList<QRectF>{{101, 386, 340, 100}} << QList<bool>{} << QRectF(101, 229, 333, 149);
}

void TestPlacement::snap()
{
    QFETCH(QRectF, frame);
    QFETCH(QRectF, area);
    QFETCH(double, grid);
    QFETCH(bool, collapsed);
    QFETCH(bool, magnet);
    QFETCH(QList<QRectF>, others);
    QFETCH(QList<bool>, visible);
    QFETCH(QRectF, expected);

    // Visibility is attached here, so the rows can list frames and flags apart.
    const QList<Neighbour> list = neighbours(others, visible);
    const SnapInput in{frame, area, grid, collapsed, magnet, list};
    QCOMPARE(snapFrame(in), expected);
}

void TestPlacement::magnetIsLinearInNeighbours()
{
    // Many far notes and one near one at the end: the near one still decides.
    std::vector<Neighbour> list(10000, Neighbour{{5000, 5000, 100, 100}, true});
    // The other ten thousand notes are far beyond reach, so the result must equal the one for this
    // neighbour alone: a pull of 16 upwards.
    list.push_back({{100, 384, 340, 100}, true});
    QCOMPARE(magnetFrame({100, 220, 340, 140}, list), QRectF(100, 236, 340, 140));
}

void TestPlacement::intersectsLikeCoreGraphics_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<bool>("expected");
    const QRectF r{0, 0, 100, 100};
    QTest::newRow("overlap") << r << QRectF(50, 50, 100, 100) << true;
    QTest::newRow("contained") << r << QRectF(10, 10, 5, 5) << true;
    QTest::newRow("sliver") << r << QRectF(99.5, 0, 50, 50) << true;
    // Touching is not overlapping: the common part must have an area. The rows for zero width and
    // zero height follow from the same rule, even though those rectangles lie inside.
    QTest::newRow("shared vertical edge") << r << QRectF(100, 0, 50, 50) << false;
    QTest::newRow("shared horizontal edge") << r << QRectF(0, -50, 50, 50) << false;
    QTest::newRow("shared corner") << r << QRectF(100, 100, 50, 50) << false;
    QTest::newRow("apart") << r << QRectF(200, 0, 50, 50) << false;
    QTest::newRow("zero width inside") << r << QRectF(50, 10, 0, 50) << false;
    QTest::newRow("zero height inside") << r << QRectF(10, 50, 50, 0) << false;
    QTest::newRow("empty with empty") << QRectF() << QRectF() << false;
    // Width and height of -100 from the corner (150, 150) describe the square from 50 to 150,
    // which overlaps r once it is normalised.
    QTest::newRow("negative size normalised") << r << QRectF(150, 150, -100, -100) << true;
}

void TestPlacement::intersectsLikeCoreGraphics()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(bool, expected);
    QCOMPARE(intersects(a, b), expected);
    // The order of the arguments must not matter, so each row is checked both ways round.
    QCOMPARE(intersects(b, a), expected);
}

void TestPlacement::ensureOnScreen_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QList<QRectF>>("screens");
    QTest::addColumn<bool>("hasMain");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QPointF>("origin");

    const QList<QRectF> one{screenA};
    const QRectF right{1440, 0, 1920, 1080};
    const QRectF left{-1920, 0, 1920, 1080};
    // The centre of screenA is (720, 462.5). Taking off half of 260 × 200 gives the origin (590,
    // 362.5).
    QTest::newRow("off screen: centred on the main screen")
        << QRectF(5000, 300, 260, 200) << one << true << true << QPointF(590, 362.5);
    // One point of overlap is enough to leave the note where it is. wholeOnScreenOrigin(), tested
    // further down, is stricter.
    QTest::newRow("sliver overlap stays")
        << QRectF(1439, 300, 260, 200) << one << true << false << QPointF();
    QTest::newRow("touching the edge only is off screen")
        << QRectF(1440, 300, 260, 200) << one << true << true << QPointF(590, 362.5);
    // Full screen 1440 × 900 at the origin; the menu bar covers y 875..900.
    QTest::newRow("under the menu bar is off screen")
        << QRectF(300, 877, 260, 20) << QList<QRectF>{{0, 0, 1440, 875}} << true << true
        << QPointF(590, 427.5);
    QTest::newRow("on the second screen stays")
        << QRectF(2000, 300, 260, 200) << QList<QRectF>{screenA, right} << true << false
        << QPointF();
    QTest::newRow("on a screen left of the main one stays")
        << QRectF(-500, 300, 260, 200) << QList<QRectF>{screenA, left} << true << false
        << QPointF();
    QTest::newRow("on no screen of two: to the main screen")
        << QRectF(4000, 300, 260, 200) << QList<QRectF>{screenA, right} << true << true
        << QPointF(590, 362.5);
    // Centring needs no room to spare: 720 - 1000 = -280 and 462.5 - 500 = -37.5, so a large note
    // sticks out by the same amount on opposite sides.
    QTest::newRow("larger than the screen overhangs equally")
        << QRectF(5000, 0, 2000, 1000) << one << true << true << QPointF(-280, -37.5);
    // With no screen to go to, the answer is no move at all, not a made-up position.
    QTest::newRow("no main screen: left alone")
        << QRectF(5000, 300, 260, 200) << QList<QRectF>{} << false << false << QPointF();
}

void TestPlacement::ensureOnScreen()
{
    QFETCH(QRectF, frame);
    QFETCH(QList<QRectF>, screens);
    QFETCH(bool, hasMain);
    QFETCH(bool, moves);
    QFETCH(QPointF, origin);

    // The first screen in the list plays the main one. The default passed to value() only guards
    // against an empty list.
    const std::optional<QRectF> main =
        hasMain ? std::optional(screens.value(0, screenA)) : std::nullopt;
    const std::optional<QPointF> result = ensureOnScreenOrigin(frame, screens, main);
    // An empty result means that the note stays. The origin column is filled with a placeholder in
    // those rows and is not compared.
    QCOMPARE(result.has_value(), moves);
    if (moves)
        QCOMPARE(*result, origin);
}

void TestPlacement::wholeOnScreen_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QList<QRectF>>("screens");
    QTest::addColumn<std::optional<QPointF>>("origin");

    const QList<QRectF> one{screenA};
    const QList<QRectF> two{screenA, {1440, 0, 1920, 1080}};
    QTest::newRow("whole on the screen: stays")
        << QRectF(100, 300, 260, 200) << one << std::optional<QPointF>();
    // The note moves only as far as it has to: its right edge goes to 1440, so x is 1440 - 260 =
    // 1180 and y is unchanged.
    QTest::newRow("24 points in view at the right: in whole")
        << QRectF(1416, 300, 260, 200) << one << std::optional(QPointF(1180, 300));
    // The upper edge may not pass 900, so y becomes 900 - 200 = 700.
    QTest::newRow("above the top: top bar brought down")
        << QRectF(300, 880, 260, 200) << one << std::optional(QPointF(300, 700));
    QTest::newRow("below and left: corner in")
        << QRectF(-250, -150, 260, 200) << one << std::optional(QPointF(0, 25));
    // A note that can't fit keeps its left and top edges in view, since that is where its top bar
    // is. So y is 900 - 1000 = -100, and the excess hangs out below and to the right.
    QTest::newRow("taller and wider than the screen: left edge and top bar in view")
        << QRectF(-10, 0, 2000, 1000) << one << std::optional(QPointF(0, -100));
    // Of the 260 points in width 40 lie on the first screen and 220 on the second, so the second
    // one takes it at its left edge.
    QTest::newRow("across two screens: onto the one it covers most")
        << QRectF(1400, 300, 260, 200) << two << std::optional(QPointF(1440, 300));
    QTest::newRow("whole on the second screen: stays")
        << QRectF(2000, 300, 260, 200) << two << std::optional<QPointF>();
    // Unlike ensureOnScreenOrigin(), which centres such a note, this moves it to the nearest place
    // on the main screen.
    QTest::newRow("on no screen: onto the main one")
        << QRectF(5000, 300, 260, 200) << one << std::optional(QPointF(1180, 300));
}

void TestPlacement::wholeOnScreen()
{
    QFETCH(QRectF, frame);
    QFETCH(QList<QRectF>, screens);
    QFETCH(std::optional<QPointF>, origin);
    QCOMPARE(wholeOnScreenOrigin(frame, screens, screens.value(0)), origin);
}

void TestPlacement::arrange_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QList<QRectF>>("expected");

    // Notes go down from 880, a margin of 20 below the top, with gaps of 12: 880 - 200 = 680, then
    // 668 - 250 = 418, then 406 - 300 = 106. The fourth would end at -106, below the lower margin
    // at 45, so it opens a column at 20 + 300 + 12 = 332, past the widest note.
    const QList<QSizeF> four{{260, 200}, {300, 250}, {260, 300}, {240, 200}};
    QTest::newRow("top left") << four << 0
                              << QList<QRectF>{{20, 680, 260, 200},
                                               {20, 418, 300, 250},
                                               {20, 106, 260, 300},
                                               {332, 680, 240, 200}};
    // From the right, the notes of a column share their right edge, 1420 for the first. The next
    // column's right edge is 1420 - 300 - 12 = 1108, so the 240 wide note starts at 868.
    QTest::newRow("top right") << four << 1
                               << QList<QRectF>{{1160, 680, 260, 200},
                                                {1120, 418, 300, 250},
                                                {1160, 106, 260, 300},
                                                {868, 680, 240, 200}};
    QTest::newRow("unexpected tag arranges from the top left")
        << four << 2
        << QList<QRectF>{
               {20, 680, 260, 200}, {20, 418, 300, 250}, {20, 106, 260, 300}, {332, 680, 240, 200}};
    // Column top 880, lowest bottom 45; after the first note the top is 668.
    QTest::newRow("bottom exactly on the margin stays")
        << QList<QSizeF>{{260, 200}, {260, 623}} << 0
        << QList<QRectF>{{20, 680, 260, 200}, {20, 45, 260, 623}};
    // Here 668 - 624 = 44 is one below the margin at 45, so the note moves to the next column at
    // 20 + 260 + 12 = 292.
    QTest::newRow("one point lower starts a column")
        << QList<QSizeF>{{260, 200}, {260, 624}} << 0
        << QList<QRectF>{{20, 680, 260, 200}, {292, 256, 260, 624}};
    // A note too tall for any column stays in the one it opens, since a fresh column would be no
    // better. It ends at 880 - 1000 = -120, and the next note starts a new column.
    QTest::newRow("too tall first note overhangs, next starts a column")
        << QList<QSizeF>{{260, 1000}, {240, 100}} << 1
        << QList<QRectF>{{1160, -120, 260, 1000}, {908, 780, 240, 100}};
    QTest::newRow("collapsed notes keep their height")
        << QList<QSizeF>{{260, 30}, {260, 30}} << 0
        << QList<QRectF>{{20, 850, 260, 30}, {20, 808, 260, 30}};
    QTest::newRow("no notes") << QList<QSizeF>{} << 0 << QList<QRectF>{};
}

void TestPlacement::arrange()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(int, tag);
    QFETCH(QList<QRectF>, expected);
    // The frames come back in the order of the sizes, one for each, so the caller can match them
    // by index.
    const std::vector<QRectF> frames = arrangeFrames(sizes, screenA, cornerForTag(tag));
    QCOMPARE(QList<QRectF>(frames.begin(), frames.end()), expected);
}

void TestPlacement::collapse_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<bool>("wasCollapsed");
    QTest::addColumn<double>("stored"); // < 0: none stored
    QTest::addColumn<QRectF>("expectedFrame");
    QTest::addColumn<double>("expectedStored"); // < 0: none stored

    // The top edge at 540 is fixed, so the folded note of height 30 gets y = 510.
    QTest::newRow("fold keeps the top edge and stores the height")
        << QRectF(100, 300, 260, 240) << true << false << -1.0 << QRectF(100, 510, 260, 30)
        << 240.0;
    QTest::newRow("unfold restores the stored height")
        << QRectF(100, 510, 260, 30) << false << true << 240.0 << QRectF(100, 300, 260, 240)
        << 240.0;
    // The frame is already folded, so its 30 points must not be saved as the height to unfold to.
    // With nothing stored the minimum of 110 is noted down.
    QTest::newRow("stored folded without height: 110")
        << QRectF(100, 510, 260, 30) << true << true << -1.0 << QRectF(100, 510, 260, 30) << 110.0;
    QTest::newRow("unfold to 110") << QRectF(100, 510, 260, 30) << false << true << 110.0
                                   << QRectF(100, 430, 260, 110) << 110.0;
    // The default height of 220 is used for the frame only. Nothing is stored, and the top edge
    // stays at 540.
    QTest::newRow("unfold without a stored height: 220")
        << QRectF(100, 300, 260, 240) << false << false << -1.0 << QRectF(100, 320, 260, 220)
        << -1.0;
    QTest::newRow("refold keeps the stored height")
        << QRectF(100, 510, 260, 30) << true << true << 300.0 << QRectF(100, 510, 260, 30) << 300.0;
    // The note was open, so its real height of 240 is newer than the stored 500 and replaces it.
    // In the row before it was folded already, and the stored value was kept.
    QTest::newRow("fold overwrites a stale stored height")
        << QRectF(100, 300, 260, 240) << true << false << 500.0 << QRectF(100, 510, 260, 30)
        << 240.0;
    // The minimum is applied when the height is used, not to the stored value, which stays 80.
    QTest::newRow("stored height below 110 unfolds to 110 and stays")
        << QRectF(100, 510, 260, 30) << false << true << 80.0 << QRectF(100, 430, 260, 110) << 80.0;
}

void TestPlacement::collapse()
{
    QFETCH(QRectF, frame);
    QFETCH(bool, fold);
    QFETCH(bool, wasCollapsed);
    QFETCH(double, stored);
    QFETCH(QRectF, expectedFrame);
    QFETCH(double, expectedStored);

    // A negative number in the table stands for no stored height, on the way in and in the
    // expected result alike.
    const auto opt = [](double v) { return v < 0 ? std::nullopt : std::optional(v); };
    const CollapseResult r = collapseFrame({frame, fold, wasCollapsed, opt(stored)});
    QCOMPARE(r.frame, expectedFrame);
    QCOMPARE(r.expandedHeight, opt(expectedStored));
    // The limits must admit the new frame, or the window would refuse it.
    QVERIFY(r.minSize.width() <= r.frame.width() && r.frame.width() <= r.maxSize.width());
    QVERIFY(r.minSize.height() <= r.frame.height() && r.frame.height() <= r.maxSize.height());
    // Equal height limits stop the user from stretching a folded note. An open one must have room
    // between them.
    QCOMPARE(r.maxSize.height() == r.minSize.height(), fold);
}

void TestPlacement::windowFrame_data()
{
    QTest::addColumn<QRectF>("stored");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRectF>("window");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Two screens side by side, the left one lower: 1920 + 2560 wide, 1440 high.
    const QRectF twoScreens{-1920, -200, 4480, 1440};
    QTest::newRow("ordinary frame kept")
        << QRectF(100.5, 200, 240, 220) << twoScreens << QRectF(100.5, 200, 240, 220);
    QTest::newRow("negative origin kept")
        << QRectF(-1800, -150, 300, 200) << twoScreens << QRectF(-1800, -150, 300, 200);
    // Position and size are limited apart. The origin is held within plus and minus
    // coordinateLimit, the size within the width and height of all screens together.
    QTest::newRow("1e308 everywhere") << QRectF(1e308, -1e308, 1e308, 1e308) << twoScreens
                                      << QRectF(coordinateLimit, -coordinateLimit, 4480, 1440);
    QTest::newRow("larger than the screens, smaller than the limit")
        << QRectF(0, 0, 5000, 2000) << twoScreens << QRectF(0, 0, 4480, 1440);
    QTest::newRow("infinities") << QRectF(inf, -inf, inf, -inf) << twoScreens
                                << QRectF(coordinateLimit, -coordinateLimit, 4480, headerH);
    // NaN compares false with every number, so a plain minimum and maximum can't be relied on to
    // remove it. The position falls to 0 and the size to the least open note.
    QTest::newRow("NaN") << QRectF(nan, nan, nan, nan) << twoScreens << QRectF(0, 0, minW, minH);
    // The least height is headerH and not minH, because a folded note is exactly that high and
    // must pass unchanged, as the next row shows.
    QTest::newRow("zero and negative sizes")
        << QRectF(10, 20, 0, -5) << twoScreens << QRectF(10, 20, minW, headerH);
    QTest::newRow("folded note keeps its height")
        << QRectF(10, 20, 300, headerH) << twoScreens << QRectF(10, 20, 300, headerH);
    QTest::newRow("no screens: the fallback bounds")
        << QRectF(0, 0, 1e9, 1e9) << QRectF() << QRectF(0, 0, 1200, 800);
    // If the bounds are smaller than the smallest note, the note's minimum wins, so the window
    // always keeps a usable size.
    QTest::newRow("screens smaller than a note: the note's minimum")
        << QRectF(0, 0, 1e9, 1e9) << QRectF(0, 0, 100, 20) << QRectF(0, 0, minW, headerH);
}

void TestPlacement::windowFrame()
{
    QFETCH(QRectF, stored);
    QFETCH(QRectF, bounds);
    QFETCH(QRectF, window);
    // The namespace has to be written out, as the test method of the same name hides the function
    // inside this class.
    QCOMPARE(placement::windowFrame(stored, bounds), window);
}

void TestPlacement::newNoteCascade_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("hasScreen");
    QTest::addColumn<QPointF>("expected");
    // screenA's centre is (720, 462.5); the note is 240 × 220.
    QTest::newRow("first is centred") << 0 << true << QPointF(600, 352.5);
    QTest::newRow("second 30 right, 30 down") << 1 << true << QPointF(630, 322.5);
    QTest::newRow("eighth") << 7 << true << QPointF(810, 142.5);
    // The cascade repeats after eight notes, so n = 8 gets the offset 0 and lies on the first one.
    // That keeps a long series from walking off the screen.
    QTest::newRow("ninth back at the centre") << 8 << true << QPointF(600, 352.5);
    // The fallback area starts at the origin, so its centre is (600, 400) and the note's origin
    // (480, 290).
    QTest::newRow("no screen: 1200 × 800 fallback") << 0 << false << QPointF(480, 290);
    QTest::newRow("no screen, tenth") << 9 << false << QPointF(510, 260);
}

void TestPlacement::newNoteCascade()
{
    QFETCH(int, n);
    QFETCH(bool, hasScreen);
    QFETCH(QPointF, expected);
    QCOMPARE(newNoteOrigin(n, hasScreen ? std::optional(screenA) : std::nullopt), expected);
}

void TestPlacement::importCascade()
{
    // Offsets grow by 30 and start over at the ninth note, in the same way as for new notes.
    const double offsets[] = {0, 30, 60, 90, 120, 150, 180, 210, 0, 30};
    for (qsizetype i = 0; i < 10; ++i) {
        const double d = offsets[i];
        // 60 in from the left; the top edge 60 + d below the top of the area (900).
        QCOMPARE(importFrame(i, screenA), QRectF(60 + d, 620 - d, 240, 220));
    }
    // With no screen the top of the 1200 × 800 fallback is at 800, so y is 800 - 60 - 220 = 520.
    QCOMPARE(importFrame(0, std::nullopt), QRectF(60, 520, 240, 220));
}

// Only rectangles and numbers are used here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
