// The Find in Notes window: where it opens, the line it shows when nothing
// matches, and rows that fit its width.
#include "findwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The words used by the tests depend on these texts: "bread" and "milk" occur only in the first
// note, "e" in both and "zebra" in neither. The ids are new on each call.
std::vector<FindWindow::Source> sampleNotes()
{
    return {
        {QUuid::createUuid(), u"Shopping list\nbread, milk"_s, 0, std::nullopt},
        {QUuid::createUuid(), u"Call the plumber\nTuesday"_s, 2, std::nullopt},
    };
}

} // namespace

// Covers the placement arithmetic on fixed rectangles, which needs no real screen, and then the
// window itself, fed by a callback that supplies the sample notes.
class TestFindWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // Across: centred; down: a third of the room above, two thirds below.
        QTest::newRow("fits") << QSize(428, 396) << QRect(0, 0, 1440, 900)
                              << QRect(506, 168, 428, 396);
        // The room left over is split within the available area and then offset by its origin:
        // across (1440 - 428) / 2 = 506, down 28 + (872 - 396) / 3 = 186, with the fraction
        // dropped.
        QTest::newRow("below a top panel")
            << QSize(428, 396) << QRect(0, 28, 1440, 872) << QRect(506, 186, 428, 396);
        // The screen's left edge has to be added: 1440 + (1280 - 400) / 2 = 1880. Without it the
        // window would land on the first screen.
        QTest::newRow("second screen")
            << QSize(400, 300) << QRect(1440, 0, 1280, 800) << QRect(1880, 166, 400, 300);
        // The height is cut from 700 to the available 600, which leaves no room to share out, so
        // the top is 0.
        QTest::newRow("taller than the screen")
            << QSize(428, 700) << QRect(0, 0, 1024, 600) << QRect(298, 0, 428, 600);
    }

    void placement()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed = FindWindow::placement(size, available);
        QCOMPARE(placed, expected);
        // Holds for each row apart from the exact numbers, so a new row with a wrong expectation
        // outside the screen fails too.
        QVERIFY(available.contains(placed));
    }

    void opensWhollyOnScreen()
    {
        FindWindow window([] { return sampleNotes(); }, {});
        window.present(u"bread"_s);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QScreen* screen = window.screen();
        QVERIFY(screen);
        // Uses the frame rather than the client area, so a title bar pushed off the screen would
        // count as a failure.
        QVERIFY2(screen->availableGeometry().contains(window.frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    }

    void noMatchesLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing matches") << u"zebra"_s << 0 << u"No notes contain “zebra”."_s;
        // The spaces are trimmed both for the search and for the text quoted in the line.
        QTest::newRow("spaces around") << u"  zebra "_s << 0 << u"No notes contain “zebra”."_s;
        QTest::newRow("a match") << u"bread"_s << 1 << QString();
        // Nothing typed means nothing was searched for: the list is empty, but the line must stay
        // hidden.
        QTest::newRow("empty field") << QString() << 0 << QString();
        QTest::newRow("only spaces") << u"   "_s << 0 << QString();
    }

    void noMatchesLine()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(QString, line);
        FindWindow window([] { return sampleNotes(); }, {});
        window.present(QString());
        window.field()->setText(typed);
        // Checked straight after setText(), so the results must be updated at once and not after a
        // delay.
        QCOMPARE(window.results()->count(), rows);
        // isVisibleTo() asks whether the label would show along with its window, so the answer
        // does not depend on the window being on screen yet.
        QCOMPARE(window.noMatches()->isVisibleTo(&window), !line.isEmpty());
        if (!line.isEmpty())
            QCOMPARE(window.noMatches()->text(), line);
        // Something found after nothing: the line goes.
        window.field()->setText(u"milk"_s);
        QVERIFY(!window.noMatches()->isVisibleTo(&window));
    }

    void rowsFitTheWidth()
    {
        FindWindow window([] { return sampleNotes(); }, {});
        // A letter found in both notes, so that both rows are laid out and measured.
        window.present(u"e"_s);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.results()->count(), 2);
        // A maximum of 0 means there is nothing to scroll sideways. Checking visibility alone
        // would miss rows that are too wide while the bar is switched off.
        QCOMPARE(window.results()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!window.results()->horizontalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestFindWindow)
#include "test_findwindow.moc"
