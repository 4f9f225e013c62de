/*
 * Checks the note colours against a fixed table, the shade derived from them for the header, the
 * handling of indexes out of range and the small round swatch. The table rows are compared through
 * both the colour list and the lookup by index, so the two cannot drift apart. The swatch is
 * judged by single pixels at its centre, its corners and its edge.
 */
#include "palette.h"

#include <QTest>

#include <limits>

class TestPalette : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colours_data();
    void colours();
    void clamping_data();
    void clamping();
    void swatchDrawsOutlinedCircle();
};

void TestPalette::colours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<double>>("rgb");
    QTest::addColumn<QList<double>>("shade");

    // The shade is each channel times 0.93: 0.95 becomes 0.8835 and 0.6 becomes 0.558. A change to
    // a colour therefore needs both lists changed.
    QTest::newRow("yellow") << 0 << "Yellow" << QList<double>{1.0, 0.95, 0.6}
                            << QList<double>{0.93, 0.8835, 0.558};
    QTest::newRow("pink") << 1 << "Pink" << QList<double>{1.0, 0.8, 0.86}
                          << QList<double>{0.93, 0.744, 0.7998};
    QTest::newRow("blue") << 2 << "Blue" << QList<double>{0.75, 0.89, 1.0}
                          << QList<double>{0.6975, 0.8277, 0.93};
    QTest::newRow("green") << 3 << "Green" << QList<double>{0.78, 0.95, 0.75}
                           << QList<double>{0.7254, 0.8835, 0.6975};
    QTest::newRow("purple") << 4 << "Purple" << QList<double>{0.88, 0.82, 1.0}
                            << QList<double>{0.8184, 0.7626, 0.93};
    QTest::newRow("orange") << 5 << "Orange" << QList<double>{1.0, 0.85, 0.65}
                            << QList<double>{0.93, 0.7905, 0.6045};
    QTest::newRow("gray") << 6 << "Gray" << QList<double>{0.9, 0.9, 0.9}
                          << QList<double>{0.837, 0.837, 0.837};
}

// Channels are compared with a tolerance because a value such as 0.95 has no exact 16-bit form.
// One step, about 0.000015, covers the rounding and is still far below any difference the eye
// could see.
static void compareRgb(const QColor& color, const QList<double>& rgb)
{
    // QColor keeps 16 bits per channel.
    constexpr double tolerance = 1.0 / 65535;
    QVERIFY2(qAbs(color.redF() - rgb[0]) <= tolerance, qPrintable(color.name()));
    QVERIFY2(qAbs(color.greenF() - rgb[1]) <= tolerance, qPrintable(color.name()));
    QVERIFY2(qAbs(color.blueF() - rgb[2]) <= tolerance, qPrintable(color.name()));
    // The colours and their shades are opaque; translucency is not part of them.
    QCOMPARE(color.alphaF(), 1.0f);
}

void TestPalette::colours()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QList<double>, rgb);
    QFETCH(QList<double>, shade);

    // The counts come first, so that a missing entry is reported before at() is asked for an index
    // beyond the end.
    QCOMPARE(Palette::names().size(), 7);
    QCOMPARE(Palette::colors().size(), 7);
    QCOMPARE(Palette::names().at(index), name);
    compareRgb(Palette::colors().at(index), rgb);
    compareRgb(Palette::color(index), rgb);
    compareRgb(Palette::headerShade(Palette::color(index)), shade);
}

void TestPalette::clamping_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("shown");

    // Too low an index shows the first colour, too high an index the last, so a stored number
    // always leads to some colour.
    QTest::newRow("-1") << qint64(-1) << "Yellow";
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "Yellow";
    QTest::newRow("0") << qint64(0) << "Yellow";
    QTest::newRow("6") << qint64(6) << "Gray";
    QTest::newRow("7") << qint64(7) << "Gray";
    QTest::newRow("100") << qint64(100) << "Gray";
    // The limit has to be applied to the full 64 bits. Cut down to 32 bits first, this value would
    // become -1 and end up as Yellow.
    QTest::newRow("highest") << std::numeric_limits<qint64>::max() << "Gray";
}

void TestPalette::clamping()
{
    QFETCH(qint64, index);
    QFETCH(QString, shown);

    const qsizetype clamped = Palette::clampedIndex(index);
    QCOMPARE(Palette::names().at(clamped), shown);
    // The lookup takes the raw index and has to limit it just as clampedIndex does.
    QCOMPARE(Palette::color(index), Palette::colors().at(clamped));
}

void TestPalette::swatchDrawsOutlinedCircle()
{
    const QColor blue = Palette::color(2);
    const QImage image = Palette::swatchImage(blue);
    QCOMPARE(image.size(), QSize(14, 14));

    // Inside the circle: the colour itself.
    QCOMPARE(image.pixelColor(7, 7).rgba(), blue.rgba());
    // Outside it: transparent corners.
    for (const QPoint corner : {QPoint(0, 0), QPoint(13, 0), QPoint(0, 13), QPoint(13, 13)})
        QCOMPARE(image.pixelColor(corner).alpha(), 0);
    // Half of the 1-point outline at x = 1 falls in the first column: translucent black.
    const QColor edge = image.pixelColor(0, 7);
    // Full cover would give a much higher alpha and no outline would give 0. The range is wide
    // because the exact value depends on how the edge is smoothed.
    QVERIFY2(edge.alpha() > 20 && edge.alpha() < 120, qPrintable(QString::number(edge.alpha())));
    // The outline is black, so a bluish pixel here would mean the fill had spilled over the edge.
    QVERIFY(edge.red() < 40 && edge.green() < 40 && edge.blue() < 40);

    // The second argument is a scale: 14 points at 2.0 make 28 pixels each way.
    QCOMPARE(Palette::swatchImage(blue, 2.0).size(), QSize(28, 28));
    QVERIFY(!Palette::swatch(blue).isNull());
}

QTEST_MAIN(TestPalette)
#include "test_palette.moc"
