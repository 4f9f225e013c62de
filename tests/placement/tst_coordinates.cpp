/*
 * Checks the conversion of rectangles between Qt's coordinates, where y grows downwards, and
 * design coordinates, where y grows upwards from the bottom left corner of the primary screen.
 * Each row is converted both ways.
 */
#include "coordinates.h"

#include <QTest>

class TestCoordinates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothWays_data();
    void bothWays();
};

void TestCoordinates::bothWays_data()
{
    QTest::addColumn<QRectF>("qt");
    QTest::addColumn<QRectF>("primary");
    QTest::addColumn<QRectF>("design");

    const QRectF atOrigin{0, 0, 1920, 1080};
    // A second screen 1920 wide sits left of the primary, lower by 200.
    const QRectF shifted{1920, 0, 2560, 1440};
    QTest::newRow("primary at the origin")
        << QRectF(100, 100, 240, 220) << atOrigin << QRectF(100, 760, 240, 220);
    // The primary's left edge is 1920 and its bottom 1440. So x is 2020 - 1920 = 100, and y is
    // 1440 - (40 + 220) = 1180, the note's lower edge.
    QTest::newRow("primary not at the origin")
        << QRectF(2020, 40, 240, 220) << shifted << QRectF(100, 1180, 240, 220);
    QTest::newRow("on the screen left of the primary")
        << QRectF(100, 300, 240, 220) << shifted << QRectF(-1820, 920, 240, 220);
    QTest::newRow("primary lowered in the virtual desktop")
        << QRectF(2020, 240, 240, 220) << QRectF(1920, 200, 2560, 1440)
        << QRectF(100, 1180, 240, 220);
    QTest::newRow("available area under a top panel")
        << QRectF(1920, 32, 2560, 1408) << shifted << QRectF(0, 0, 2560, 1408);
}

void TestCoordinates::bothWays()
{
    QFETCH(QRectF, qt);
    QFETCH(QRectF, primary);
    QFETCH(QRectF, design);
    QCOMPARE(coordinates::toDesign(qt, primary), design);
    QCOMPARE(coordinates::toQt(design, primary), qt);
}

QTEST_GUILESS_MAIN(TestCoordinates)
#include "tst_coordinates.moc"
