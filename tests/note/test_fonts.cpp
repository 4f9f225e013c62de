/*
 * Checks the font helpers: the menu's list of families, the fallback to the system font, the
 * bounds on sizes, stepping a size up and down, restyling a font and the labels shown for
 * families. Most tests take their rows from a matching _data function. Expected system names are
 * asked of Qt at run time, since they differ between machines.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <cmath>
#include <limits>

class TestFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listInMenuOrder();
    void familyFallsBackToSystemFont_data();
    void familyFallsBackToSystemFont();
    void sizes_data();
    void sizes();
    void steps_data();
    void steps();
    void restyleKeepsBoldAndItalic_data();
    void restyleKeepsBoldAndItalic();
    void labels();
};

static QString systemFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void TestFonts::listInMenuOrder()
{
    const QStringList expected{"System",          "Helvetica Neue", "Avenir Next", "Georgia",
                               "Times New Roman", "Menlo",          "Courier New", "Marker Felt",
                               "Noteworthy",      "Chalkboard SE"};
    QCOMPARE(Fonts::list(), expected);
}

// The second column is what a row assumes about this machine. Where the assumption does not hold,
// the test skips the row instead of failing it.
void TestFonts::familyFallsBackToSystemFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("installed");

    QTest::newRow("system") << "System" << false;
    QTest::newRow("installed family") << "DejaVu Serif" << true;
    QTest::newRow("unknown family") << "No Such Family 4711" << false;
    // fontconfig would substitute a look-alike for it; that does not count as having it.
    QTest::newRow("listed but missing") << "Helvetica Neue" << false;
}

void TestFonts::familyFallsBackToSystemFont()
{
    QFETCH(QString, family);
    QFETCH(bool, installed);
    // "System" is let through whatever the font database answers, because its row expects the
    // system font in either case.
    if (QFontDatabase::hasFamily(family) != installed && family != u"System")
        QSKIP("this machine's fonts differ from the test's assumption");

    const QFont font = Fonts::font(family, 13);
    QCOMPARE(font.pointSizeF(), 13.0);
    // QFontInfo tells which family is really used for drawing, while QFont::family() repeats the
    // name asked for. Checking both catches a name that was passed on and then quietly
    // substituted.
    QCOMPARE(QFontInfo(font).family(),
             installed ? family : QFontInfo(Fonts::font("System", 13)).family());
    QCOMPARE(font.family(), installed ? family : systemFamily());
}

// Sizes are held between 1 and 1000 points, and a value that is not a number becomes 14.
void TestFonts::sizes_data()
{
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("given");

    QTest::newRow("ordinary") << 13.5 << 13.5;
    QTest::newRow("above the menu bound") << 100.0 << 100.0;
    QTest::newRow("zero") << 0.0 << 1.0;
    QTest::newRow("negative") << -5.0 << 1.0;
    QTest::newRow("huge") << 1e308 << 1000.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1000.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 14.0;
}

void TestFonts::sizes()
{
    QFETCH(double, asked);
    QFETCH(double, given);
    QCOMPARE(Fonts::font("System", asked).pointSizeF(), given);
    // A named family takes the same bounds as "System", whether or not it is installed.
    QCOMPARE(Fonts::font("DejaVu Sans", asked).pointSizeF(), given);
}

// The step is added first and the sum held between 9 and 72: 9.5 - 1 = 8.5 gives 9, 100 - 1 = 99
// gives 72, and 3 + 1 = 4 gives 9.
void TestFonts::steps_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("result");

    QTest::newRow("larger") << 12.0 << 1.0 << 13.0;
    QTest::newRow("smaller") << 20.0 << -1.0 << 19.0;
    QTest::newRow("at the top") << 72.0 << 1.0 << 72.0;
    QTest::newRow("at the bottom") << 9.0 << -1.0 << 9.0;
    QTest::newRow("half a point above the bottom") << 9.5 << -1.0 << 9.0;
    QTest::newRow("far above the top, smaller") << 100.0 << -1.0 << 72.0;
    QTest::newRow("below the bottom, larger") << 3.0 << 1.0 << 9.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1.0 << 72.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 14.0;
}

void TestFonts::steps()
{
    QFETCH(double, size);
    QFETCH(double, step);
    QFETCH(double, result);
    QCOMPARE(Fonts::steppedSize(size, step), result);
}

void TestFonts::restyleKeepsBoldAndItalic_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    QTest::newRow("plain") << false << false;
    QTest::newRow("bold") << true << false;
    QTest::newRow("italic") << false << true;
    QTest::newRow("bold italic") << true << true;
}

void TestFonts::restyleKeepsBoldAndItalic()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    QFont from = Fonts::font("DejaVu Sans", 17);
    from.setBold(bold);
    from.setItalic(italic);
    // Set so that the test can tell a font built anew from a changed copy of this one.
    from.setUnderline(true);

    const QFont to = Fonts::restyle(from, "DejaVu Serif", 21);
    QCOMPARE(to.family(), QString("DejaVu Serif"));
    QCOMPARE(to.pointSizeF(), 21.0);
    QCOMPARE(to.bold(), bold);
    QCOMPARE(to.italic(), italic);
    // Only family, size, bold and italic come from the font.
    QVERIFY(!to.underline());
    // The face actually used follows.
    QCOMPARE(QFontInfo(to).bold(), bold);
    QCOMPARE(QFontInfo(to).italic(), italic);
}

void TestFonts::labels()
{
    QCOMPARE(Fonts::label("Menlo"), QString("Menlo"));
    // The label is matched by exact case: "system" is an ordinary family name and comes back as it
    // is.
    QCOMPARE(Fonts::label("system"), QString("system"));
#ifdef Q_OS_MACOS
    QCOMPARE(Fonts::label("System"), QString("System (SF)"));
#else
    QCOMPARE(Fonts::label("System"), QString("System (%1)").arg(systemFamily()));
#endif
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
