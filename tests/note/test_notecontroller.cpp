/*
 * Builds NoteControllers from records and checks that window, text and record agree after edits,
 * folding, moving, menus and merges. A NoteData goes in through the constructor or replaceData();
 * changes show in data() at once, while the rich text is taken only by snapshot(). FakeHost
 * supplies the grid, magnet and neighbours and counts noteChanged(), so a test can tell an edit to
 * be saved from a mere display change. Frames in records measure y upwards from the bottom of the
 * screen, whereas window geometry measures it downwards from the top. Animations and the clock are
 * shared by all notes, so a test that changes them must have them put back.
 */
#include "attachments.h"
#include "fakehost.h"
#include "fonts.h"
#include "headerview.h"
#include "notecontroller.h"
#include "notetextedit.h"
#include "notetitle.h"
#include "notewindow.h"
#include "palette.h"
#include "passthroughlabel.h"
#include "richtext.h"
#include "rtf.h"
#include "spellhighlighter.h"
#include "textstyling.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

// The offscreen platform has one screen at the origin (800 × 800 in Qt 6.4); the
// grid examples need only its height to be a multiple of 20.
namespace {

// The PNG file of a picture of one colour.
QByteArray pngOf(QSize size, const QColor& color)
{
    // The buffer writes straight into png, and QBuffer holds nothing back, so the bytes can be
    // returned without closing it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Sets only the text and the frame. The other fields keep their NoteData defaults, which tests
// rely on: size 14 for the font, and no stored height, reminder or rich text. The y of the frame
// is its lower edge on the screen.
NoteData record(QRectF frame, const QString& text = QStringLiteral("hello"))
{
    NoteData d;
    d.text = text;
    d.x = frame.x();
    d.y = frame.y();
    d.w = frame.width();
    d.h = frame.height();
    return d;
}

// Reads the frame the record holds. note.frame() tells where the window is now, and the two differ
// while a move has not settled or when a stored frame does not fit.
QRectF frameOf(const NoteData& d)
{
    return {d.x, d.y, d.w, d.h};
}

// Bold, so that text loaded from these bytes can be told from plain text put in the note's own
// font. A failed conversion gives empty bytes, which content() takes as no rich text at all.
QByteArray richRtfd(const QString& text)
{
    QTextDocument document;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(&document).insertText(text, bold);
    return richtext::toFlatRtfd(document).value_or(QByteArray());
}

// Separate calls give equal bytes, so a test can insert one result and compare with another. The
// size of 4 × 3 is checked again where the pasted picture is shown.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns only when the menu has closed, since the menu runs an event loop of its own. Callers
// therefore start a timer first and act on the menu from there. Any name but color and font opens
// the More menu.
void openMenu(NoteController& note, const QString& which)
{
    if (which == u"color")
        note.showColorMenu();
    else if (which == u"font")
        note.showFontMenu();
    else
        note.showMoreMenu();
}

// Chooses the item titled title (its shortcut aside) as the keyboard does.
void chooseItem(QMenu& menu, const QString& title)
{
    const QList<QAction*> actions = menu.actions();
    const auto it = std::find_if(actions.begin(), actions.end(), [&](const QAction* action) {
        // Menu text may carry the shortcut after a tab; section() keeps what stands before it, so
        // the title alone is compared.
        return action->text().section(u'\t', 0, 0) == title;
    });
    QVERIFY2(it != actions.end(), qPrintable(title));
    menu.setActiveAction(*it);
    QTest::keyClick(&menu, Qt::Key_Return);
}

} // namespace

// Each private slot is a test, run once for each row of the slot with the same name and _data,
// where there is one. initTestCase() runs once before them, cleanup() after each test and each
// row.
class TestNoteController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // With animations off, a frame change reaches the window at once and geometry can be
        // compared without waiting. The switch is static: animatedFrameChange() turns it on for
        // itself and off again.
        NoteController::setAnimationsEnabled(false);
        // Record y counts from the bottom and window y from the top. With the screen at the origin
        // and a height that is a multiple of 20, a top edge on the grid in one is on the grid in
        // the other, as the snap examples expect.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.topLeft(), QPoint(0, 0));
        QCOMPARE(screen.height() % 20, 0);
    }

    // collapseDebounce() installs a clock that refers to a local variable. Taking it out here,
    // even after a failed check, keeps later notes from calling it once that variable is gone.
    void cleanup() { NoteController::setClock({}); }

    void reminderBellAndFiring()
    {
        FakeHost host;
        NoteData data = record({100, 200, 260, 30});
        data.collapsed = true;
        data.expandedHeight = 240;
        // Tomorrow at nine is still ahead whenever the test runs, so the reminder starts out
        // pending.
        const QDate tomorrow = QDate::currentDate().addDays(1);
        data.reminder =
            reminders::make(tomorrow, QTime(9, 0), Repeat::Daily, QTimeZone::systemTimeZone());
        NoteController note(data, &host);
        QVERIFY(note.bell());
        // isVisibleTo() asks whether the bell would show if the header did; the window has not
        // been shown yet, so isVisible() would be false either way.
        QVERIFY(note.bell()->isVisibleTo(note.header()));
        QVERIFY(note.bell()->toolTip().contains(u"Reminder: "_qs));
        QVERIFY(note.bell()->toolTip().contains(u"daily"_qs));
        QVERIFY(!note.bell()->accessibleName().isEmpty());
        // The count after building is the baseline, so the checks below measure only what each
        // call adds.
        const int built = host.changes;

        // Fired and over: no bell; an edit the application is told of.
        Reminder fired = *data.reminder;
        // Done and not repeating: no later time is left for which a bell could stand.
        fired.done = true;
        fired.repeat = Repeat::Never;
        note.setReminder(fired);
        QVERIFY(!note.bell()->isVisibleTo(note.header()));
        QCOMPARE(host.changes, built + 1);

        // A pending one merged in from elsewhere brings the bell back, quietly.
        note.replaceData(data);
        QVERIFY(note.bell()->isVisibleTo(note.header()));
        QCOMPARE(host.changes, built + 1);

        // Shows the hidden window, unfolds the stored fold and marks the note for a while. The
        // mark must end by itself, which the waiting check confirms.
        note.presentForReminder();
        QVERIFY(note.window()->isVisible());
        QVERIFY(!note.isCollapsed());
        QVERIFY(note.isMarking());
        QTRY_VERIFY(!note.isMarking());

        note.setReminder(std::nullopt);
        QVERIFY(!note.data().reminder);
        QVERIFY(!note.bell()->isVisibleTo(note.header()));
        // Only a lower bound: unfolding the note for its reminder may report a change as well as
        // removing the reminder.
        QVERIFY(host.changes > built + 1);
    }

    void construction_data()
    {
        QTest::addColumn<QRectF>("stored");
        QTest::addColumn<QRectF>("shown");
        // Only the window is widened. The record keeps its 100, as the comparison of data() with
        // the input shows, so opening a note on its own causes no save.
        QTest::newRow("narrow widened to 210")
            << QRectF(100, 200, 100, 300) << QRectF(100, 200, 210, 300);
        QTest::newRow("low height kept") << QRectF(100, 200, 260, 30) << QRectF(100, 200, 260, 30);
        QTest::newRow("as stored") << QRectF(-50, 60, 400, 250) << QRectF(-50, 60, 400, 250);
    }

    void construction()
    {
        QFETCH(QRectF, stored);
        QFETCH(QRectF, shown);
        FakeHost host;
        const NoteData data = record(stored);
        NoteController note(data, &host);
        QCOMPARE(note.frame(), shown);
        QCOMPARE(note.data(), data); // building keeps the record as it is
        QVERIFY(!note.window()->isVisible());
        QVERIFY(note.titleLabel()->isHidden());
        QCOMPARE(note.sizeLabel()->text(), u"14"_qs);
        QCOMPARE(host.changes, 0);
    }

    void absurdRecords_data()
    {
        QTest::addColumn<NoteData>("data");
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        NoteData d = record({100, 100, 0, -5});
        QTest::newRow("width 0, height -5") << d;
        // Sums such as x + width overflow here: 1e308 + 1e308 is beyond the largest double, about
        // 1.8e308, and becomes infinity.
        d = record({1e308, -1e308, 1e308, 1e308});
        d.fontSize = 1e308;
        d.expandedHeight = 1e308;
        d.collapsed = true;
        QTest::newRow("1e308") << d;
        // Comparisons with NaN are false, so a limit written as a plain less-than test can let it
        // through to the window's geometry.
        d = record({nan, nan, nan, nan});
        d.fontSize = nan;
        d.expandedHeight = nan;
        QTest::newRow("NaN") << d;
        d = record({inf, -inf, inf, -inf});
        d.fontSize = -inf;
        QTest::newRow("infinities") << d;
        d = record({100, 100, 240, 220});
        d.colorIndex = 99;
        d.fontName = QStringLiteral("No Such Font Family");
        // The length is given because the data starts with a zero byte; without it the constructor
        // would stop there and store nothing. The 13 are that byte, seven letters, the brace, the
        // backslash and three letters.
        d.rtfd = QByteArray("\x00garbage{\\rtf", 13);
        QTest::newRow("colour 99, unknown font, unreadable rtfd") << d;
    }

    void absurdRecords()
    {
        QFETCH(NoteData, data);
        FakeHost host;
        NoteController note(data, &host);
        // The folded row is left out because building a folded note may correct its record:
        // storedFoldedNote() shows the stored height being filled in.
        if (!data.collapsed) {
            // Building keeps the record (NaN compares unequal, hence field by field).
            const auto same = [](double a, double b) {
                return a == b || (std::isnan(a) && std::isnan(b));
            };
            const NoteData& kept = note.data();
            QVERIFY(same(kept.x, data.x) && same(kept.y, data.y) && same(kept.w, data.w) &&
                    same(kept.h, data.h) && same(kept.fontSize, data.fontSize));
            QCOMPARE(kept.rtfd, data.rtfd);
            QCOMPARE(kept.colorIndex, data.colorIndex);
            QCOMPARE(kept.fontName, data.fontName);
        }
        // Whatever the record says, the window must end up with a real size of at least one pixel
        // each way.
        const QRect g = note.window()->geometry();
        QVERIFY(g.width() >= 1 && g.height() >= 1);
        QVERIFY(!note.sizeLabel()->text().isEmpty());
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Folding or unfolding, snapping and bringing on screen each compute with the stored
        // numbers again. They have to come through with the text unharmed.
        note.setCollapsed(!note.isCollapsed(), true);
        note.snap(true);
        note.ensureOnScreen();
        QCOMPARE(note.snapshot().text, note.textView()->toPlainText());
    }

    void content_data()
    {
        QTest::addColumn<QByteArray>("rtfd"); // empty: absent
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("inNoteFont");
        QTest::newRow("rtfd wins over text")
            << richRtfd(u"rich words"_qs) << u"rich words"_qs << false;
        QTest::newRow("no rtfd: text in the note's font")
            << QByteArray() << u"plain\nwords"_qs << true;
        QTest::newRow("unreadable rtfd: text")
            << QByteArray("not rtfd") << u"plain\nwords"_qs << true;
    }

    void content()
    {
        QFETCH(QByteArray, rtfd);
        QFETCH(QString, shown);
        QFETCH(bool, inNoteFont);
        QVERIFY(rtfd != QByteArray("\0", 1));
        NoteData data = record({100, 100, 240, 220}, u"plain\nwords"_qs);
        data.fontName = QStringLiteral("Helvetica Neue");
        data.fontSize = 17;
        data.colorIndex = 99;
        // The rows use empty bytes for a record without rich text, so the optional is set only
        // when there are some.
        if (!rtfd.isEmpty())
            data.rtfd = rtfd;
        NoteController note(data, nullptr);
        QCOMPARE(note.textView()->toPlainText(), shown);

        // The family may not be installed. Asking Fonts::font() for the expected one makes both
        // sides go through the same replacement.
        const QFont expected = Fonts::font(data.fontName, data.fontSize);
        QTextCursor cursor(note.textView()->document());
        // charFormat() describes the character before the cursor, so position 1 reads the format
        // of the first character.
        cursor.setPosition(1);
        const QTextCharFormat format = cursor.charFormat();
        if (inNoteFont) {
            QCOMPARE(format.font().family(), expected.family());
            QCOMPARE(format.font().pointSizeF(), 17.0);
            QCOMPARE(format.foreground().color(), QColor(Qt::black));
        } else {
            QCOMPARE(format.font().bold(), true); // the rich text's own formatting
        }
        // Typing goes in the note's font, black, whichever way it was loaded.
        const QTextCharFormat typing = note.textView()->currentCharFormat();
        QCOMPARE(typing.font().family(), expected.family());
        QCOMPARE(typing.font().pointSizeF(), 17.0);
        QCOMPARE(typing.foreground().color(), QColor(Qt::black));
        // Colour index 99 shows the last colour and stays 99.
        QCOMPARE(note.window()->palette().color(QPalette::Window), Palette::colors().last());
        const QColor shade = Palette::headerShade(Palette::colors().last());
        QCOMPARE(note.header()->fill(), shade);
        // The bar's buttons, once made, shade their hover against the bar.
        note.ensureControls();
        QCOMPARE(note.header()->palette().color(QPalette::Window), shade);
        QCOMPARE(note.data().colorIndex, 99);
    }

    void longUnbrokenRunsWrapAnywhere_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // pasted at the end afterwards
        QTest::addColumn<bool>("anywhere");
        // 18 characters, 20,000 times, make 360,000: longer than the 300,000 of the unbroken run,
        // so sheer length cannot be what decides the wrapping.
        const QString words = u"words with spaces "_qs.repeated(20000);
        const QString run = QString(300000, u'x');
        QTest::newRow("prose wraps at words") << words << u"more words"_qs << false;
        QTest::newRow("a 300,000-character line") << run << QString() << true;
        QTest::newRow("a long run among words") << words + run + words << QString() << true;
        // The words end in a space, so the pasted letters form a run of exactly 5,000. Together
        // with the next test row, this puts the limit above 100 and at or below 5,000 characters.
        QTest::newRow("a long run pasted later") << words << QString(5000, u'y') << true;
        // 5,000 lines of ten letters are long only in total. The 100 letters pasted at the end
        // come after the last line break and form a line of their own.
        QTest::newRow("short runs across many lines")
            << u"abcdefghij\n"_qs.repeated(5000) << QString(100, u'z') << false;
    }

    // Lines without a break would take word wrapping seconds; wrapping anywhere
    // changes only the display.
    void longUnbrokenRunsWrapAnywhere()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, anywhere);
        NoteController note(record({100, 100, 240, 220}, stored), nullptr);
        if (!typed.isEmpty()) {
            // Inserts through a cursor on the document, not through the view's paste, so the
            // wrapping has to follow any change of the document.
            QTextCursor end(note.textView()->document());
            end.movePosition(QTextCursor::End);
            end.insertText(typed);
        }
        QCOMPARE(note.textView()->wordWrapMode() == QTextOption::WrapAnywhere, anywhere);
        // No break may be put into the text itself: what is saved is exactly what was stored and
        // typed.
        QCOMPARE(note.snapshot().text, stored + typed);
    }

    void tallTextLaysOutToItsEnd_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("stored") << false;
        QTest::newRow("pasted into the shown note") << true;
    }

    // Lines at 1000 points, thousands of them: lower than the 8.4 million pixels
    // where Qt's layout used to loop for good.
    void tallTextLaysOutToItsEnd()
    {
        QFETCH(bool, pasted);
        // At 96 dots per inch, 1000 points are about 1,333 pixels, so 7,000 lines come to over 9
        // million pixels, past the 8.5 million checked below.
        const QString tall = u"x\n"_qs.repeated(7000);
        NoteData data = record({100, 100, 240, 220}, pasted ? u"short"_qs : tall);
        data.fontSize = 1000;
        NoteController note(data, nullptr);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        QTextEdit& view = *note.textView();
        if (pasted) {
            QGuiApplication::clipboard()->setText(tall);
            view.moveCursor(QTextCursor::End);
            view.paste();
        }
        const QTextDocument& document = *view.document();
        // Asking for the size forces the layout through to the last line; without it, later lines
        // might not be laid out yet.
        const QSizeF size = document.documentLayout()->documentSize(); // lays out all
        QVERIFY2(size.height() > 8.5e6, qPrintable(QString::number(size.height())));
        // The text ends with a line break, so the last block is empty and the one before it holds
        // the last x.
        const QTextBlock last = document.lastBlock().previous();
        QVERIFY(last.layout()->lineCount() > 0);
        QVERIFY(document.documentLayout()->blockBoundingRect(last).bottom() > 8.5e6);
    }

    // The text is laid out once the window is shown, at the width of the view,
    // and the scroller appears for text longer than the note.
    void layoutWhenShown()
    {
        NoteController note(record({100, 100, 240, 220}, u"line\n"_qs.repeated(30)), nullptr);
        // No lines yet: building a hidden note must not spend time on layout at a width that is
        // not final.
        QCOMPARE(note.textView()->document()->firstBlock().layout()->lineCount(), 0);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        const QTextEdit& view = *note.textView();
        QCOMPARE(view.document()->pageSize().width(), double(view.viewport()->width()));
        QVERIFY(view.document()->size().height() > view.viewport()->height());
        // Over the text's margin: the text keeps the view's whole width.
        QScrollBar* scroller = static_cast<const NoteTextEdit&>(view).scroller();
        QVERIFY(scroller->isVisible());
        QCOMPARE(scroller->maximum(), view.verticalScrollBar()->maximum());
        // The scroller may lie over the last few pixels of the viewport but must take no width
        // from it, or the text would wrap differently once it appears.
        QVERIFY(scroller->geometry().left() >= view.viewport()->geometry().right() - 8);
        // The wheel over the text moves both; the scroller moves the text.
        const QPointF inside(50, 50);
        // An angle of -120 is one notch of a common wheel, downwards. The event goes to the
        // viewport, which is the widget under the pointer in real use.
        QWheelEvent wheel(inside, view.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        QVERIFY(view.verticalScrollBar()->value() > 0);
        QCOMPARE(scroller->value(), view.verticalScrollBar()->value());
        // The link works in both directions: the wheel moved the view and the scroller followed;
        // now the scroller moves and the view has to follow.
        scroller->setValue(0);
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        QVERIFY(view.document()->lastBlock().layout()->lineCount() > 0);

        // The note's colour fills the body, its shade the top bar.
        const QImage shown = note.window()->grab().toImage();
        const QColor color = Palette::color(note.data().colorIndex);
        // The sampled points avoid text and buttons: three pixels from the left and bottom edges,
        // the left margin 200 pixels down, and the middle of the bar near its top.
        QCOMPARE(shown.pixel(3, shown.height() - 3), color.rgb());
        QCOMPARE(shown.pixel(3, 200), color.rgb());
        QCOMPARE(shown.pixel(shown.width() / 2, 3), Palette::headerShade(color).rgb());
    }

    void translucency_data()
    {
        QTest::addColumn<std::optional<bool>>("translucent");
        QTest::addColumn<double>("opacity");
        QTest::newRow("absent") << std::optional<bool>() << 1.0;
        QTest::newRow("false") << std::optional<bool>(false) << 1.0;
        QTest::newRow("true") << std::optional<bool>(true) << 0.78;
    }

    // An absent choice must look the same as a stored false. With 8 bits, one step of opacity is
    // 1/255, about 0.0039, so 0.78 cannot be met exactly and the tolerance of 0.005 leaves room
    // for one step.
    void translucency()
    {
        QFETCH(std::optional<bool>, translucent);
        QFETCH(double, opacity);
        NoteData data = record({100, 100, 240, 220});
        data.translucent = translucent;
        NoteController note(data, nullptr);
        // Qt keeps a window's opacity in 8 bits.
        QVERIFY2(std::abs(note.window()->windowOpacity() - opacity) < 0.005,
                 QByteArray::number(note.window()->windowOpacity()).constData());
    }

    void storedFoldedNote()
    {
        // The top edge is at 510 + 30 = 540. No unfolded height is stored, so building fills in
        // the least one, 110.
        NoteData data = record({100, 510, 260, 30}, u"\n  Groceries\t\nmilk"_qs);
        data.collapsed = true;
        FakeHost host;
        NoteController note(data, &host);
        QCOMPARE(note.frame(), QRectF(100, 510, 260, 30));
        QVERIFY(note.isCollapsed());
        QCOMPARE(note.data().expandedHeight, std::optional<double>(110)); // max(110, 30)
        QVERIFY(note.textView()->isHidden());
        QVERIFY(note.buttonRow()->isHidden());
        QVERIFY(!note.titleLabel()->isHidden());
        // The title skips the blank first line and drops the spaces and the tab around the word.
        QCOMPARE(note.titleLabel()->fullText(), u"Groceries"_qs);
        note.setCollapsed(false, false);
        // Unfolding keeps the top edge at 540 and grows downwards, so the lower edge goes to 540 -
        // 110 = 430.
        QCOMPARE(note.frame(), QRectF(100, 430, 260, 110));
    }

    void snapshotFromText()
    {
        NoteController note(record({100, 100, 240, 220}, u"first\nsecond"_qs), nullptr);
        const NoteData saved = note.snapshot();
        QCOMPARE(saved.text, u"first\nsecond"_qs);
        QVERIFY(saved.rtfd.has_value());
        QTextDocument reopened;
        // Reading the saved bytes back shows that they are complete by themselves: the text and
        // the size of 14 come from the rich text alone.
        QVERIFY(richtext::loadFlatRtfd(*saved.rtfd, reopened));
        QCOMPARE(richtext::plainText(reopened), saved.text);
        QTextCursor cursor(&reopened);
        cursor.setPosition(1);
        QCOMPARE(cursor.charFormat().font().pointSizeF(), 14.0);
    }

    // A record without rich text compares equal with what saving its untouched
    // note writes: merges see such a note as unchanged.
    void asSavedMatchesASnapshot_data()
    {
        QTest::addColumn<NoteData>("data");
        QTest::newRow("plain lines") << record({100, 100, 240, 220}, u"first\nsecond"_qs);
        QTest::newRow("empty") << record({100, 100, 240, 220}, QString());
        NoteData big = record({100, 100, 240, 220}, u"Big \u00e9t\u00e9 \U0001F600"_qs);
        big.fontName = u"Monospace"_qs;
        big.fontSize = 30;
        QTest::newRow("other font, not Latin-1") << big;
    }
    void asSavedMatchesASnapshot()
    {
        QFETCH(NoteData, data);
        NoteController note(data, nullptr);
        // asSaved() is static and gets only the record, yet must arrive at the same rich text as a
        // note built from it. Any difference in font or format would make an untouched note look
        // edited in a merge.
        const NoteData saved = NoteController::asSaved(data);
        QVERIFY(saved.rtfd.has_value());
        QCOMPARE(saved, note.snapshot());
    }

    void replaceDataShowsTheNewRecord()
    {
        FakeHost host;
        NoteController note(record({100, 300, 240, 220}, u"old"_qs), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Folds the note and hides it before the count is taken, so that the fold's own report is
        // not mistaken for one from replaceData().
        note.setCollapsed(true, false);
        note.window()->hide();
        const int changes = host.changes;

        NoteData next = record({150, 320, 260, 30}, u"new first line\nmore"_qs);
        // A replaced record stands for the same note, so it keeps the id; record() made a new
        // NoteData.
        next.id = note.data().id;
        next.rtfd = richRtfd(u"new first line\nmore"_qs);
        next.colorIndex = 3;
        next.translucent = true;
        next.collapsed = true;
        next.expandedHeight = 250;
        note.replaceData(next);
        QCOMPARE(note.textView()->toPlainText(), u"new first line\nmore"_qs);
        QCOMPARE(note.titleLabel()->fullText(), u"new first line"_qs);
        QCOMPARE(note.window()->windowTitle(), u"new first line"_qs);
        QCOMPARE(note.window()->palette().color(QPalette::Window), Palette::color(3));
        QCOMPARE(note.frame(), QRectF(150, 320, 260, 30));
        // Equality includes the rich text, so the bytes that came in are handed out again and not
        // written anew.
        QCOMPARE(note.snapshot(), next);
        // Not an edit of ours: nothing asks for a save.
        QCOMPARE(host.changes, changes);

        // Unfolded from there: the text shows at the height it had there.
        next.collapsed = false;
        // An unfolded record carries its full height in h. The frame is taken as given, with its
        // lower edge at 320, and not worked out from the folded one.
        next.h = 250;
        note.replaceData(next);
        QVERIFY(!note.isCollapsed());
        QVERIFY(!note.textView()->isHidden());
        QCOMPARE(note.frame(), QRectF(150, 320, 260, 250));
    }

    void mergedTextKeepsTheCursorWhereItWas_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("anchorAfter");
        QTest::addColumn<int>("positionAfter");
        // The old text has 13 characters and the new one 18. The five of "zero " come before the
        // cursor, which moves from 13 to 18 and stays at the end of "three".
        QTest::newRow("words added before the cursor")
            << u"one two\nthree"_qs << 13 << 13 << u"zero one two\nthree"_qs << 18 << 18;
        QTest::newRow("words added after it")
            << u"one two"_qs << 3 << 3 << u"one two three"_qs << 3 << 3;
        // "two" becomes "2", two characters shorter. The start of the selection stays at 0 and its
        // end goes from 13 to 11, still behind "three".
        QTest::newRow("selection across a change keeps its ends")
            << u"one two three"_qs << 0 << 13 << u"one 2 three"_qs << 0 << 11;
        // Only the first letter is left of 26 characters, so both ends of the selection fall back
        // to position 1, the end of the new text.
        QTest::newRow("text cut short under the cursor")
            << u"a long first line\nand more"_qs << 25 << 20 << u"a"_qs << 1 << 1;
        // Nothing is shared between the texts, so no word can be followed; the cursor keeps its
        // number, 2, which still lies inside the new text.
        QTest::newRow("everything replaced") << u"abc"_qs << 2 << 2 << u"xyzxyz"_qs << 2 << 2;
    }

    // Another computer's words land around the ones typed here: the cursor and
    // selection stay on the same words, and refilling logs nothing.
    void mergedTextKeepsTheCursorWhereItWas()
    {
        QFETCH(QString, before);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, after);
        QFETCH(int, anchorAfter);
        QFETCH(int, positionAfter);
        // Any message fails the test. Qt warns when a cursor is set beyond the end of its
        // document, which a position carried over into a shorter text would cause.
        QTest::failOnWarning(QRegularExpression(u".*"_qs));
        FakeHost host;
        NoteData data = record({100, 300, 240, 220}, before);
        data.rtfd = richRtfd(before);
        NoteController note(data, &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        QTextCursor cursor = note.textView()->textCursor();
        // The first call moves both ends to the anchor and the second moves only the position, so
        // a selection can also run backwards, as from 25 to 20.
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        note.textView()->setTextCursor(cursor);

        NoteData next = note.data();
        next.text = after;
        next.rtfd = richRtfd(after);
        note.replaceData(next);
        QCOMPARE(note.textView()->toPlainText(), after);
        QCOMPARE(note.textView()->textCursor().anchor(), anchorAfter);
        QCOMPARE(note.textView()->textCursor().position(), positionAfter);
    }

    // A folded or hidden note decodes none of its pictures; shown unfolded, a
    // picture is decoded at the size it is shown.
    void picturesDecodeAheadOnlyForShownUnfoldedNotes_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("shown, unfolded") << true << false << true;
        QTest::newRow("shown, folded") << true << true << false;
        QTest::newRow("notes hidden") << false << false << false;
    }

    // Loading starts decoding pictures on other threads only for a note about to
    // be seen whole.
    void picturesDecodeAheadOnlyForShownUnfoldedNotes()
    {
        QFETCH(bool, shown);
        QFETCH(bool, folded);
        QFETCH(bool, ahead);
        QTextDocument source;
        QTextCursor writer(&source);
        attachments::insert(writer, Attachment{u"red.png"_qs, pngOf({40, 30}, Qt::red)},
                            QSizeF(40, 30));
        // U+FFFC is the character that stands for a picture in plain text; the picture itself is
        // in the rich text.
        NoteData data = record({100, 100, 300, 200}, u"\ufffc"_qs);
        data.rtfd = richtext::toFlatRtfd(source);
        data.collapsed = folded;
        FakeHost host;
        // The window is not shown in this test. The note learns from the host whether notes are on
        // view, so it can start decoding before its window appears.
        host.shown = shown;
        NoteController note(data, &host);
        // The object that holds the running decodes is a direct child of the document. Its
        // presence alone is checked, so the test need not wait for a picture.
        const QObject* decodes = note.textView()->document()->findChild<QObject*>(
            u"quillmoteAheadDecodes"_qs, Qt::FindDirectChildrenOnly);
        QCOMPARE(decodes != nullptr, ahead);
    }

    void picturesDecodeOnlyWhenShownUnfolded()
    {
        // 900 × 900 on disk but shown at 200 × 150: the size of the decoded image later tells
        // whether it was decoded for display or in full.
        const QByteArray png = pngOf({900, 900}, Qt::blue);
        QTextDocument source;
        QTextCursor writer(&source);
        writer.insertText(u"picture "_qs);
        attachments::insert(writer, Attachment{u"large.png"_qs, png}, QSizeF(200, 150));
        // The stored frame is the folded one. The height of 320 to unfold to leaves room for the
        // picture, which has to come into view to be decoded.
        NoteData data = record({100, 100, 300, 30}, u"picture \ufffc"_qs);
        data.rtfd = richtext::toFlatRtfd(source);
        data.collapsed = true;
        data.expandedHeight = 320;

        NoteController note(data, nullptr);
        const QTextDocument& document = *note.textView()->document();
        QTextImageFormat picture;
        // Finds the picture by walking the fragments of each block. Its format holds the name
        // under which the document keeps the image.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    picture = it.fragment().charFormat().toImageFormat();
            }
        }
        QVERIFY(picture.isValid());
        // Hidden: made, saved, titled.
        (void)note.snapshot();
        (void)note.firstLine();
        QVERIFY(!attachments::isDecoded(document, picture));
        // Shown folded.
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Gives the event loop time to decode, so the check after it means that nothing was
        // started and not just that nothing had finished.
        QTest::qWait(50);
        QVERIFY(!attachments::isDecoded(document, picture));

        note.setCollapsed(false, false);
        QTRY_VERIFY(attachments::isDecoded(document, picture));
        const qreal ratio = note.window()->devicePixelRatioF();
        // The image kept for display is made for the pixels of this screen: 200 × 150 at a ratio
        // of 1, 400 × 300 at 2.
        const QImage shown =
            document.resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
        QCOMPARE(shown.size(), (QSizeF(200, 150) * ratio).toSize());
        // What is saved keeps the picture as it was.
        QTextDocument reopened;
        // The small image is for display alone. Saving it instead of the original bytes would lose
        // detail with the first save.
        QVERIFY(richtext::loadFlatRtfd(*note.snapshot().rtfd, reopened));
        QCOMPARE(attachments::all(reopened).front().bytes, png);
    }

    void snapshotWithPicture()
    {
        NoteController note(record({100, 100, 240, 220}, u"ab"_qs), nullptr);
        QTextCursor cursor(note.textView()->document());
        cursor.setPosition(1);
        attachments::insert(cursor, Attachment{u"dot.png"_qs, pngBytes()});
        const NoteData saved = note.snapshot();
        // The picture counts as one character, between the a and the b where the cursor stood.
        QCOMPARE(saved.text, u"a\ufffcb"_qs);
        QTextDocument reopened;
        QVERIFY(saved.rtfd && richtext::loadFlatRtfd(*saved.rtfd, reopened));
        const std::vector<Attachment> pictures = attachments::all(reopened);
        QCOMPARE(pictures.size(), std::size_t(1));
        QCOMPARE(pictures.front().bytes, pngBytes());
    }

    void snapshotCache()
    {
        FakeHost host;
        NoteController fromText(record({100, 100, 240, 220}, u"one"_qs), &host);
        // Rich text is written only on demand: none while building, once for the first snapshot,
        // and the second one reuses the result.
        QCOMPARE(fromText.rtfdSerializations(), 0);
        const NoteData first = fromText.snapshot();
        const NoteData second = fromText.snapshot();
        QCOMPARE(fromText.rtfdSerializations(), 1);
        QCOMPARE(second, first);

        // An edit, even formatting alone, makes the next snapshot write again.
        QTextCursor cursor(fromText.textView()->document());
        // Italics leave the plain text as it is, so a cache that compared only the text would hand
        // out the old bytes.
        cursor.select(QTextCursor::Document);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        cursor.mergeCharFormat(italic);
        // What the save will allocate is known before it runs: the last size.
        QCOMPARE(fromText.pendingSnapshotBytes(), std::size_t(first.rtfd->size()));
        const NoteData third = fromText.snapshot();
        QCOMPARE(fromText.rtfdSerializations(), 2);
        // Zero means that nothing is waiting to be written. Before the snapshot, the size of the
        // last bytes served as the estimate.
        QCOMPARE(fromText.pendingSnapshotBytes(), std::size_t(0));
        QVERIFY(third.rtfd != first.rtfd);
        QVERIFY(host.changes > 0);

        // A note opened from its rich text saves those same bytes until it changes.
        NoteData stored = record({100, 100, 240, 220}, u"stale text"_qs);
        stored.rtfd = richRtfd(u"rich"_qs);
        NoteController fromRtfd(stored, nullptr);
        // Showing the note lays it out and may format it for display; neither may count as an
        // edit, or opening a note would rewrite it.
        fromRtfd.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(fromRtfd.window()));
        const NoteData saved = fromRtfd.snapshot();
        QCOMPARE(fromRtfd.rtfdSerializations(), 0);
        QCOMPARE(saved.rtfd, stored.rtfd);
        QCOMPARE(saved.text, u"rich"_qs);
        QCOMPARE(fromRtfd.pendingSnapshotBytes(), std::size_t(0));
        // The cursor of a note just opened is at the start, so the x lands before "rich".
        QTest::keyClicks(fromRtfd.textView(), u"x"_qs);
        QCOMPARE(fromRtfd.pendingSnapshotBytes(), std::size_t(stored.rtfd->size()));
        QCOMPARE(fromRtfd.snapshot().text, u"xrich"_qs);
        QCOMPARE(fromRtfd.rtfdSerializations(), 1);
    }

    void typingUpdatesText()
    {
        FakeHost host;
        NoteController note(record({100, 100, 240, 220}, QString()), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        QTest::keyClicks(note.textView(), u"hi"_qs);
        QCOMPARE(note.data().text, u"hi"_qs);
        // Each key is an edit of its own and is reported at once; gathering them into fewer saves
        // is left to the owner.
        QCOMPARE(host.changes, 2);
        QCOMPARE(note.data().rtfd, std::nullopt); // only a snapshot takes the rich text
    }

    void collapseFrames()
    {
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}), &host);
        note.setCollapsed(true, false);
        // The top edge stays at 300 + 240 = 540, and the folded height of 30 puts the lower edge
        // at 510.
        QCOMPARE(note.frame(), QRectF(100, 510, 260, 30));
        QCOMPARE(frameOf(note.data()), QRectF(100, 510, 260, 30));
        QCOMPARE(note.data().expandedHeight, std::optional<double>(240));
        QCOMPARE(note.data().collapsed, std::optional<bool>(true));
        QCOMPARE(host.changes, 1);
        QCOMPARE(note.noteWindow()->minimumFrameSize(), QSize(210, 30));
        QCOMPARE(note.noteWindow()->maximumFrameSize().height(), 30);

        // Folding again keeps the stored height.
        note.setCollapsed(true, false);
        QCOMPARE(note.data().expandedHeight, std::optional<double>(240));

        note.setCollapsed(false, false);
        QCOMPARE(frameOf(note.data()), QRectF(100, 300, 260, 240));
        QCOMPARE(note.data().collapsed, std::optional<bool>(false));
        // The height stays stored after unfolding.
        QCOMPARE(note.data().expandedHeight, std::optional<double>(240));
        QCOMPARE(note.noteWindow()->minimumFrameSize(), QSize(210, 110));
        QVERIFY(!note.textView()->isHidden());
        QVERIFY(note.titleLabel()->isHidden());

        // Never folded, no stored height: unfolds to 220, top edge kept.
        NoteController fresh(record({100, 300, 260, 100}), nullptr);
        fresh.setCollapsed(false, false);
        QCOMPARE(fresh.frame(), QRectF(100, 180, 260, 220));
    }

    void collapseDebounce()
    {
        // The lambda refers to this variable, so moving it moves the time the note sees. Real
        // waiting could not hit the limit of 400 ms exactly.
        auto now = std::chrono::steady_clock::time_point(10s);
        NoteController::setClock([&now] { return now; });
        NoteController note(record({100, 300, 260, 240}), nullptr);

        note.setCollapsed(true, false); // like "Collapse All": not a toggle
        note.toggleCollapse();          // so the first toggle is taken
        QVERIFY(!note.isCollapsed());
        now += 400ms; // exactly 0.4 s later: ignored
        note.toggleCollapse();
        QVERIFY(!note.isCollapsed());
        // 401 ms after the toggle that was taken, the next one works. The ignored one in between
        // did not restart the wait, or this one would come just 1 ms after it.
        now += 1ms;
        note.toggleCollapse();
        QVERIFY(note.isCollapsed());
        now += 100ms;
        note.toggleCollapse();
        QVERIFY(note.isCollapsed());
    }

    void headerClicks_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("single press drags") << 1 << false << true;
        QTest::newRow("double-click folds, no drag") << 2 << true << false;
        QTest::newRow("third press drags again") << 3 << true << true;
    }

    void headerClicks()
    {
        QFETCH(int, clicks);
        QFETCH(bool, folded);
        QFETCH(bool, dragged);
        NoteController note(record({100, 300, 260, 240}), nullptr);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        HeaderView* header = note.header();
        // The middle of the bar, between the buttons, so the presses reach the header itself.
        const QPoint at(header->width() / 2, 15);
        const QPoint start = note.window()->pos();

        // The last press is not released inside the loop: the button is still down for the move
        // that follows, which makes that move a drag.
        for (int i = 1; i <= clicks; ++i) {
            if (i == 2)
                QTest::mouseDClick(header, Qt::LeftButton, {}, at);
            else
                QTest::mousePress(header, Qt::LeftButton, {}, at);
            if (i < clicks)
                QTest::mouseRelease(header, Qt::LeftButton, {}, at);
        }
        QCOMPARE(header->lastClickCount(), clicks);
        QTest::mouseMove(header, at + QPoint(40, 30));
        QTest::mouseRelease(header, Qt::LeftButton, {}, at + QPoint(40, 30));

        QCOMPARE(note.isCollapsed(), folded);
        // Folding keeps the top left corner, so the starting position still holds for the folded
        // window. The third press drags the note that the second one folded.
        QCOMPARE(note.window()->pos(), dragged ? start + QPoint(40, 30) : start);
    }

    void liveResize()
    {
        FakeHost host;
        host.grid = 20;
        NoteController note(record({100, 300, 260, 240}), &host);
        NoteController other(record({380, 300, 260, 240}), &host);
        host.notes = {&note, &other};
        note.window()->show();
        other.window()->show();
        NoteWindow* window = note.noteWindow();
        const QRect g = window->geometry();

        // Each step follows into the record; the limits hold.
        window->beginResize();
        // 200 less each way would leave 60 × 40; the limits stop it at 210 × 110. Each call gives
        // the whole frame wanted, measured from g, and not a step from the last size.
        window->resizeTo(g.adjusted(0, 0, -200, -200), Qt::BottomEdge | Qt::RightEdge);
        QCOMPARE(window->geometry().size(), QSize(210, 110));
        window->resizeTo(g.adjusted(0, 0, 13, 7), Qt::BottomEdge | Qt::RightEdge);
        // Dragging the lower right corner keeps the top edge at 540, so a height of 247 puts the
        // lower edge at 293.
        QCOMPARE(frameOf(note.data()), QRectF(100, 293, 273, 247));
        // Letting go fits it to the grid only: 273 → 280, not pulled 8 away from
        // the other note, which would take it to 272.
        window->endResize();
        QCOMPARE(frameOf(note.data()), QRectF(100, 300, 280, 240));

        // A folded note can only change its width.
        note.setCollapsed(true, false);
        const QRect folded = window->geometry();
        // The frame asks for 50 more at the top and 20 more at the left. A folded note is fixed at
        // 30 high, so only the left edge moves.
        window->resizeTo(folded.adjusted(-20, -50, 0, 0), Qt::TopEdge | Qt::LeftEdge);
        QCOMPARE(window->geometry(), folded.adjusted(-20, 0, 0, 0));
    }

    // The border grips come with the pointer: a window the pointer never
    // reached has none, and one it reached resizes from its corner.
    void gripsResizeOnceThePointerIsOver()
    {
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}), &host);
        NoteWindow* window = note.noteWindow();
        window->show();
        const QPoint corner(window->width() - 2, window->height() - 2);
        // Tells a grip by its cursor: the widget at the point must show the diagonal resize arrow.
        // childAt() gives null where no child lies, which counts as no grip.
        const auto gripAt = [window](QPoint at) -> QWidget* {
            QWidget* child = window->childAt(at);
            return child && child->cursor().shape() == Qt::SizeFDiagCursor ? child : nullptr;
        };
        QVERIFY(!gripAt(corner));

        const QPointF inside(corner);
        // Entering alone is not enough for the note to take the pointer as present, so a move
        // through the window system follows.
        QEnterEvent enter(inside, inside, window->mapToGlobal(inside));
        QCoreApplication::sendEvent(window, &enter);
        QTest::mouseMove(window->windowHandle(), corner);
        QTRY_VERIFY(gripAt(corner));
        QWidget* grip = gripAt(corner);
        const QSize before = window->size();
        // The grip takes positions in its own coordinates, so the corner is translated before
        // pressing.
        const QPoint at = grip->mapFrom(window, corner);
        QTest::mousePress(grip, Qt::LeftButton, {}, at);
        QTest::mouseMove(grip, at + QPoint(30, 20));
        QCOMPARE(window->size(), before + QSize(30, 20));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(30, 20));
    }

    void restingTopBarLooksLikeItsControls_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("open") << false << 260.0 << u"hello"_qs;
        QTest::newRow("open, narrowest") << false << NoteController::minW << u"hello"_qs;
        QTest::newRow("folded") << true << 300.0 << u"Groceries"_qs;
        QTest::newRow("folded, title cut")
            << true << NoteController::minW << u"A first line far too long for the top bar"_qs;
    }

    // The top bar paints its buttons and labels until the note is first
    // touched; the real ones then take over without a pixel changing.
    void restingTopBarLooksLikeItsControls()
    {
        QFETCH(bool, collapsed);
        QFETCH(double, width);
        QFETCH(QString, text);
        NoteData data = record({100, 300, width, 220}, text);
        data.collapsed = collapsed;
        // Not the default 14, so the painted size label has to show this note's own number.
        data.fontSize = 17;
        FakeHost host;
        NoteController note(data, &host);
        // Grabbed before the events of showing: this platform activates every
        // window it shows, which makes the controls.
        note.window()->show();
        QVERIFY(!note.hasControls());
        const QImage resting = note.header()->grab().toImage();

        note.ensureControls();
        const QImage controls = note.header()->grab().toImage();
        // The sizes are compared first because the loops read both images with the bounds of one
        // of them.
        QCOMPARE(controls.size(), resting.size());
        int differing = 0;
        for (int y = 0; y < resting.height(); ++y) {
            for (int x = 0; x < resting.width(); ++x)
                differing += resting.pixel(x, y) != controls.pixel(x, y);
        }
        QCOMPARE(differing, 0);
        // isHidden() reads the widget's own setting. Just one of the two is on view: the buttons
        // when open, the title when folded.
        QCOMPARE(note.buttonRow()->isHidden(), collapsed);
        QCOMPARE(note.titleLabel()->isHidden(), !collapsed);
    }

    void controlsAreMadeOnFirstTouch()
    {
        FakeHost host;
        NoteController pointed(record({100, 300, 260, 220}), &host);
        QWidget* window = pointed.window();
        window->show();
        QVERIFY(!pointed.hasControls());
        // The buttons do not exist at all yet, rather than being hidden, which is what makes an
        // untouched note cheap.
        QVERIFY(window->findChildren<QToolButton*>().isEmpty());
        const QPointF inside(40, 15);
        QEnterEvent enter(inside, inside, window->mapToGlobal(inside));
        QCoreApplication::sendEvent(window, &enter);
        // Mapped under a resting pointer: not touched until the pointer moves.
        QTest::qWait(50);
        QVERIFY(!pointed.hasControls());
        // One pixel is enough to count as a touch. The controls are then made from the event loop,
        // hence the waiting check.
        QTest::mouseMove(window->windowHandle(), inside.toPoint() + QPoint(1, 0));
        QTRY_COMPARE(window->findChildren<QToolButton*>().size(), 6);

        // Windows mapped one over another under a resting pointer each get it
        // and lose it before the loop turns: none of them is touched.
        NoteController covered(record({100, 300, 260, 220}), &host);
        covered.window()->show();
        QEnterEvent coveredEnter(inside, inside, covered.window()->mapToGlobal(inside));
        QCoreApplication::sendEvent(covered.window(), &coveredEnter);
        // The leave arrives before the loop has turned, so whatever the enter had put off must
        // find the pointer gone.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(covered.window(), &leave);
        QCoreApplication::processEvents();
        QVERIFY(!covered.hasControls());

        // A press that comes with the pointer, before the loop turns, reaches
        // the button under it, not the bar beneath.
        QWidget* largerInPointed = nullptr;
        // Looks up the place of a button in a note that has its controls. The next note has the
        // same size, so its button will be at the same point although it does not exist yet.
        for (QToolButton* button : window->findChildren<QToolButton*>()) {
            if (button->accessibleName() == u"Larger text"_qs)
                largerInPointed = button;
        }
        QVERIFY(largerInPointed);
        const QPoint larger = largerInPointed->mapTo(window, largerInPointed->rect().center());
        NoteController pressed(record({400, 500, 260, 220}), &host);
        pressed.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(pressed.window()));
        const QPoint placed = pressed.window()->pos();
        const double sizeBefore = pressed.data().fontSize;
        // Enter and click come with no turn of the loop between them, so the button must be made
        // in time for the press itself.
        const QPointF pressAt(larger);
        QEnterEvent pressEnter(pressAt, pressAt, pressed.window()->mapToGlobal(pressAt));
        QCoreApplication::sendEvent(pressed.window(), &pressEnter);
        QTest::mouseClick(pressed.window()->windowHandle(), Qt::LeftButton, {}, larger);
        QTRY_VERIFY(pressed.data().fontSize > sizeBefore);
        // Had the press reached the bar beneath, it could have moved the note instead of enlarging
        // the text.
        QCOMPARE(pressed.window()->pos(), placed);

        // Tab from the text of a window just activated reaches the first
        // button, made on the way.
        NoteController tabbed(record({400, 300, 260, 220}), &host);
        tabbed.window()->show();
        tabbed.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tabbed.window()));
        // The text has the focus and no button has been made by the pointer. Tab has to make them
        // before it can look for the next widget.
        tabbed.textView()->setFocus();
        QTest::keyClick(tabbed.textView(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"Color"_qs);

        // A window manager that focuses each new window in turn: only the
        // window still active a moment later gets its controls.
        // Both are activated before the loop turns, so that a slow machine
        // cannot leave the first active for longer than that moment.
        NoteController passed(record({700, 300, 260, 220}), &host);
        NoteController focused(record({700, 500, 260, 220}), &host);
        for (NoteController* note : {&passed, &focused})
            note->window()->show();
        passed.window()->activateWindow();
        focused.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(focused.window()));
        QTRY_VERIFY(focused.hasControls());
        // Waits for the same delay once more, so the first window has had its full time and still
        // has no controls.
        QTest::qWait(NoteWindow::activeTouchMs);
        QVERIFY(!passed.hasControls());

        // A size change while painted shows in the label made later.
        NoteController untouched(record({100, 500, 260, 220}), &host);
        untouched.fontBigger();
        QVERIFY(!untouched.hasControls());
        QCOMPARE(untouched.sizeLabel()->text(),
                 notetitle::sizeLabelText(untouched.data().fontSize));
    }

    void snap_data()
    {
        QTest::addColumn<bool>("magnet");
        QTest::addColumn<bool>("preference");
        QTest::addColumn<bool>("otherVisible");
        QTest::addColumn<QRectF>("settled");
        const QRectF grid(100, 220, 340, 140);
        // The grid pass gives (100, 220, 340, 140), with the right edge at 440. The neighbour
        // starts at 452, and the magnet leaves a gap of 8, so the edge moves to 444 and x to 104.
        // The lower edge goes from 220 to 230 to line up with the neighbour's.
        QTest::newRow("grid and magnet") << true << true << true << QRectF(104, 230, 340, 140);
        QTest::newRow("magnet off in the preferences") << true << false << true << grid;
        // The call itself asks for no magnet here, which wins over a preference that is on.
        QTest::newRow("grid pass only") << false << true << true << grid;
        QTest::newRow("hidden notes do not attract") << true << true << false << grid;
    }

    void snap()
    {
        QFETCH(bool, magnet);
        QFETCH(bool, preference);
        QFETCH(bool, otherVisible);
        QFETCH(QRectF, settled);
        FakeHost host;
        host.magnet = preference;
        // On a grid of 20, x goes from 103 to 100, the width from 333 to 340 and the height from
        // 149 to 140. The top edge 356 goes to 360, which puts the lower edge at 220.
        NoteController note(record({103, 207, 333, 149}), &host);
        NoteController other(record({452, 230, 250, 200}), &host);
        host.notes = {&note, &other};
        note.window()->show();
        other.window()->setVisible(otherVisible);

        note.snap(magnet);
        QCOMPARE(note.frame(), settled);
        QCOMPARE(frameOf(note.data()), settled);
        QCOMPARE(other.frame(), QRectF(452, 230, 250, 200));
        QCOMPARE(host.changes, 1);

        // Settled already: the window is left alone, the record still syncs.
        int moves = 0;
        NoteWindow* window = note.noteWindow();
        // Puts a counter in front of the handler already installed and still calls it, so the note
        // goes on working as before.
        window->onMoved = [&moves, moved = window->onMoved] {
            ++moves;
            moved();
        };
        note.snap(magnet);
        // The grid alone would pull x from 104 back to 100 and the magnet out again. Only the end
        // result may reach the window, or a settled note would twitch.
        QCOMPARE(moves, 0);
        // Snapping reports even when nothing moved, so the count goes up by one for each call.
        QCOMPARE(host.changes, 2);
    }

    void snapWithoutHost()
    {
        NoteController note(record({103, 207, 333, 149}), nullptr);
        // A note without an owner falls back to a grid of 20 and must not ask for a list of
        // neighbours; the result is the same as that of the grid alone.
        note.snap(true); // grid 20, no neighbours
        QCOMPARE(frameOf(note.data()), QRectF(100, 220, 340, 140));
    }

    void moveSettlesAfterDelay()
    {
        FakeHost host;
        NoteController note(record({100, 300, 240, 220}), &host);
        host.notes = {&note};
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Longer than the delay before a moved note settles, so a settling started by showing the
        // window would have been counted by now.
        QTest::qWait(250);
        QCOMPARE(host.changes, 0); // showing is no move

        // 147 → 140 on the grid; the top edge 551 → 560.
        note.window()->move(note.window()->pos() + QPoint(47, -31));
        QCOMPARE(frameOf(note.data()), QRectF(100, 300, 240, 220)); // not before the snap
        QTRY_COMPARE(frameOf(note.data()), QRectF(140, 340, 240, 220));
        QCOMPARE(note.frame(), QRectF(140, 340, 240, 220));
        QCOMPARE(host.changes, 1);
    }

    void settlingWaitsForTheButton()
    {
        FakeHost host;
        NoteController note(record({100, 300, 240, 220}), &host);
        host.notes = {&note};
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Through the window system, so that the application knows the button is down.
        QWindow* window = note.window()->windowHandle();
        const QPoint grab(175, 15); // between the two rows of buttons
        QTest::mousePress(window, Qt::LeftButton, {}, grab);
        QTest::mouseMove(window, grab + QPoint(47, -31));
        // The frame follows the drag at once, unsnapped: 100 + 47 and 300 + 31. topLeft() of such
        // a frame is its lower left corner on the screen, since y counts upwards.
        QCOMPARE(note.frame().topLeft(), QPointF(147, 331));
        QTest::qWait(400); // more than two snap delays
        QCOMPARE(host.changes, 0);
        QCOMPARE(note.frame().topLeft(), QPointF(147, 331));

        // Released at the point where it was pressed: the window has moved along with the pointer,
        // so that point is under it again.
        QTest::mouseRelease(window, Qt::LeftButton, {}, grab);
        QTRY_COMPARE(frameOf(note.data()), QRectF(140, 340, 240, 220));
        QCOMPARE(host.changes, 1);
    }

    void animatedFrameChange()
    {
        NoteController::setAnimationsEnabled(true);
        FakeHost host;
        NoteController note(record({100, 300, 240, 220}), &host);
        host.notes = {&note};
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));

        const QRectF target(300, 100, 260, 240);
        // frame() and the record jump to the target while the window is still on its way, so a
        // save or a second move in between works with the final place.
        note.moveTo(target);
        // The frame is the target as soon as the call returns; the motion is shown.
        QCOMPARE(note.frame(), target);
        QCOMPARE(frameOf(note.data()), target);
        QCOMPARE(host.changes, 1);
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        // The same place in window terms: the top edge is at 100 + 240 = 340 from the bottom, so y
        // is the screen's height less 340.
        const QRect qtTarget(300, screenHeight - 340, 260, 240);
        QVERIFY(note.window()->geometry() != qtTarget);
        QTRY_COMPARE(note.window()->geometry(), qtTarget);
        // Its own motion started no settling.
        QTest::qWait(250);
        QCOMPARE(host.changes, 1);
        // Off again, because the setting would otherwise carry over into the tests after this one.
        NoteController::setAnimationsEnabled(false);
    }

    void ensureOnScreen_data()
    {
        QTest::addColumn<QRectF>("stored");
        QTest::addColumn<bool>("centred");
        QTest::newRow("far right") << QRectF(5000, 300, 260, 200) << true;
        QTest::newRow("below the screen") << QRectF(100, -400, 260, 200) << true;
        // The right edge is at -260 + 260 = 0, exactly where the screen begins. Nothing of the
        // note is on view, so touching does not count as overlapping.
        QTest::newRow("touching the left edge only") << QRectF(-260, 300, 260, 200) << true;
        // On a screen 800 wide, five pixels are on view, and that is enough to leave the note
        // where it is.
        QTest::newRow("a sliver overlaps") << QRectF(795, 300, 260, 200) << false;
        QTest::newRow("larger than the screen") << QRectF(-3000, 0, 1000, 900) << true;
    }

    void ensureOnScreen()
    {
        QFETCH(QRectF, stored);
        QFETCH(bool, centred);
        FakeHost host;
        NoteController note(record(stored), &host);
        note.ensureOnScreen();
        const QRectF screen(QGuiApplication::primaryScreen()->availableGeometry());
        QRectF after = stored;
        // No window is larger than the screens; the record keeps its size.
        after.setSize(after.size().boundedTo(QGuiApplication::primaryScreen()->geometry().size()));
        if (centred)
            after.moveCenter(screen.center());
        QCOMPARE(note.frame(), after);
        QCOMPARE(frameOf(note.data()), stored); // the settling brings the record along
        QCOMPARE(host.changes, 0);
    }

    // A frame set on a computer with a larger screen: the note is seen whole
    // here, and the record keeps that frame until the note is moved here.
    void frameFromAnotherComputerIsShownWhole()
    {
        FakeHost host;
        NoteController note(record({100, 300, 240, 220}), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        NoteData there = note.data();
        // QRect::right() is the last column inside, so one is added to reach the edge. The left
        // edge lies 24 pixels before it, and the rest of the note would be out of view.
        there.x = screen.right() + 1 - 24;
        note.replaceData(there);
        QVERIFY(screen.contains(note.window()->geometry()));
        QTest::qWait(50); // the window system's reports of the move
        // The window was placed elsewhere to be seen, but the record still holds the other
        // computer's x. Saving the corrected place would move the note there too.
        QCOMPARE(note.snapshot().x, there.x);
        QCOMPARE(host.changes, 0);

        // A deliberate move on this computer ends that: from here on the record follows the
        // window.
        note.moveTo(QRectF(50, 300, 240, 220));
        QCOMPARE(note.snapshot().x, 50.0);
    }

    void zoomFoldsInstead()
    {
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Maximizing stands for the window manager's zoom. The note takes the state back and folds
        // instead, with its top edge kept at 540.
        note.window()->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(note.isCollapsed());
        QCOMPARE(note.frame(), QRectF(100, 510, 260, 30));
        QVERIFY(!(note.window()->windowState() & Qt::WindowMaximized));
    }

    void windowFlagsKeepTheWindow()
    {
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}, u"Shopping\nmilk"_qs), &host);
        QCOMPARE(note.window()->windowTitle(), u"Shopping"_qs);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        const QRect before = note.window()->geometry();

        // Changing window flags makes Qt hide the window, so the note has to show it again in the
        // same place; visibility and geometry are compared for that reason.
        note.applyTaskbarPresence(false);
        note.applyDefaults({WindowLevel::Above, false});
        const Qt::WindowFlags flags = note.window()->windowFlags();
        // The mask keeps just the type of the window, since the hints are bits in the same value.
        // A tool window is what stays out of the taskbar.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags & Qt::FramelessWindowHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(note.window()->isVisible());
        QCOMPARE(note.window()->geometry(), before);

        note.applyTaskbarPresence(true);
        note.applyDefaults({});
        QCOMPARE(note.window()->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(!(note.window()->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(note.window()->isVisible());
        // Hiding and showing may look like moves. Waiting past the snap delay shows that none of
        // them led to a settling or a save.
        QTest::qWait(250);
        QCOMPARE(host.changes, 0); // no settling, nothing to save
    }

    void deleteNote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer"); // empty: no question expected
        QTest::addColumn<bool>("removed");
        // Blank covers more than spaces: line break, tab and the Unicode line separator leave
        // nothing worth asking about.
        QTest::newRow("blank: at once") << u" \n\t \u2028"_qs << QString() << true;
        QTest::newRow("asked, Delete") << u"keep?"_qs << u"Delete"_qs << true;
        QTest::newRow("asked, Cancel") << u"keep?"_qs << u"Cancel"_qs << false;
    }

    void deleteNote()
    {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}, text), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        // Returns while the question is still open, so the box can be found afterwards. FakeHost
        // only notes the removal and deletes nothing, which lets the note live on the stack.
        note.deleteNote();
        if (!answer.isEmpty()) {
            QVERIFY(host.removed.empty());
            auto* box = note.window()->findChild<QMessageBox*>();
            QVERIFY(box);
            QCOMPARE(box->text(), u"Delete this note?"_qs);
            QCOMPARE(box->informativeText(), u"This can't be undone."_qs);
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            // Return on the keyboard picks Delete, so the label of the default button matters as
            // much as the wording.
            QCOMPARE(box->defaultButton()->text(), u"Delete"_qs);
            const auto buttons = box->buttons();
            const auto it = std::find_if(buttons.begin(), buttons.end(),
                                         [&](QAbstractButton* b) { return b->text() == answer; });
            QVERIFY(it != buttons.end());
            (*it)->click();
            // A turn of the event loop for an answer that is handled after the click.
            QTest::qWait(20);
        }
        QCOMPARE(host.removed.size(), std::size_t(removed ? 1 : 0));
    }

    void menuChoice_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::newRow("colour") << u"color"_qs << u"Pink"_qs;
        QTest::newRow("font") << u"font"_qs << u"Georgia"_qs;
        QTest::newRow("more: translucent") << u"more"_qs << u"Translucent"_qs;
        QTest::newRow("more: always on top") << u"more"_qs << u"Always on Top"_qs;
        QTest::newRow("more: keep below") << u"more"_qs << u"Keep Below Other Windows"_qs;
        QTest::newRow("more: all workspaces") << u"more"_qs << u"Show on All Workspaces"_qs;
        QTest::newRow("more: lock text") << u"more"_qs << u"Lock Text"_qs;
    }

    // A choice takes effect once the menu has closed.
    void menuChoice()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        const NoteData before = note.data();
        QTimer driver;
        // openMenu() does not return while the menu is up, so the choice is made from this timer,
        // whose ticks arrive in the menu's own loop.
        connect(&driver, &QTimer::timeout, [&] {
            if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                chooseItem(*open, item);
        });
        driver.start(20);
        openMenu(note, menu);
        driver.stop();
        QVERIFY(!QApplication::activePopupWidget());
        // The choice has been carried out by the time openMenu() returns, so the record can be
        // read without waiting.
        QVERIFY(note.data() != before);
        QVERIFY(host.changes > 0);
        if (menu == u"color")
            QCOMPARE(Palette::names().at(note.data().colorIndex), item);
        else if (menu == u"font")
            QCOMPARE(Fonts::label(note.data().fontName), item);
        else if (item == u"Always on Top")
            QCOMPARE(note.data().windowLevel, WindowLevel::Above);
        else if (item == u"Keep Below Other Windows")
            QCOMPARE(note.data().windowLevel, WindowLevel::Below);
        else if (item == u"Show on All Workspaces")
            QCOMPARE(note.data().allWorkspaces, true);
        else if (item == u"Lock Text")
            QCOMPARE(note.data().textLocked, true);
        else
            QCOMPARE(note.data().translucent, true);
    }

    // A note follows the defaults until it makes a choice of its own, which
    // then holds whatever the defaults become; on top and below exclude each other.
    void ownChoicesOverDefaults()
    {
        FakeHost host;
        NoteController note(record({100, 300, 260, 240}), &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        const auto flags = [&note] { return note.window()->windowFlags(); };

        // Defaults change the window but not the record, where the level stays absent. Storing
        // them would freeze a default as if it were the note's own choice.
        note.applyDefaults({WindowLevel::Above, true});
        QCOMPARE(note.windowLevel(), WindowLevel::Above);
        QVERIFY(note.onAllWorkspaces());
        QVERIFY(flags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(note.data().windowLevel, std::nullopt);
        QCOMPARE(host.changes, 0);

        note.toggleLevel(WindowLevel::Below);
        QCOMPARE(note.data().windowLevel, WindowLevel::Below);
        QVERIFY(flags() & Qt::WindowStaysOnBottomHint);
        QVERIFY(!(flags() & Qt::WindowStaysOnTopHint));
        note.applyDefaults({WindowLevel::Normal, true});
        QCOMPARE(note.windowLevel(), WindowLevel::Below);

        // Off again is a choice too: a default of on top does not come back.
        note.applyDefaults({WindowLevel::Above, true});
        note.toggleLevel(WindowLevel::Below);
        // Switching off stores Normal and not an absent value, which would let the default of
        // Above through again.
        QCOMPARE(note.data().windowLevel, WindowLevel::Normal);
        QVERIFY(!(flags() & (Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint)));

        note.toggleAllWorkspaces();
        // The note was on all workspaces by default alone. Toggling starts from what is in effect,
        // true, and stores the opposite.
        QCOMPARE(note.data().allWorkspaces, false);
        note.applyDefaults({WindowLevel::Above, true});
        QVERIFY(!note.onAllWorkspaces());
        // Below, Normal and the workspace choice make three; none of the calls to applyDefaults()
        // counts.
        QCOMPARE(host.changes, 3);
        QVERIFY(note.window()->isVisible());

        // A merged record brings the other computer's choices.
        NoteData merged = note.data();
        // With no level of its own, the note falls back to the default given last, Above, without
        // being told it again.
        merged.windowLevel.reset();
        merged.allWorkspaces = true;
        merged.textLocked = true;
        note.replaceData(merged);
        QCOMPARE(note.windowLevel(), WindowLevel::Above);
        QVERIFY(flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(note.onAllWorkspaces());
        QVERIFY(note.textView()->isReadOnly());
        QCOMPARE(host.changes, 3);
    }

    void lockedTextTakesNoEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("typed keys") << u"type"_qs;
        QTest::newRow("paste") << u"paste"_qs;
        QTest::newRow("drop") << u"drop"_qs;
        QTest::newRow("bold") << u"bold"_qs;
        QTest::newRow("text colour") << u"colour"_qs;
        QTest::newRow("list from the More menu") << u"Bulleted List"_qs;
        QTest::newRow("checklist from the More menu") << u"Checklist"_qs;
    }

    // Nothing reaches the record; selecting still works, and unlocking lets
    // the same edit through.
    void lockedTextTakesNoEdits()
    {
        QFETCH(QString, edit);
        FakeHost host;
        NoteData locked = record({100, 300, 260, 240}, u"keep these words"_qs);
        locked.textLocked = true;
        NoteController note(locked, &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        QTextEdit* view = note.textView();
        // Taken before the edits, so the rich text has been written once. If nothing changes, the
        // snapshot after them has to return the same bytes.
        const NoteData before = note.snapshot();
        note.ensureControls();
        // Counts the visible lock signs in the bar, so a second one left over would be noticed as
        // well as a missing one.
        const auto lockMarks = [&note] {
            int shown = 0;
            for (const QLabel* label : note.header()->findChildren<QLabel*>()) {
                if (label->accessibleName() == u"Text locked"_qs && label->isVisible())
                    ++shown;
            }
            return shown;
        };
        QCOMPARE(lockMarks(), 1);

        // Run twice, locked and unlocked. Without the second run, an edit that never worked at all
        // would pass as refused.
        const auto run = [&] {
            view->setFocus();
            // Typing, bold and colour act on the selection, so each edit has the whole text to
            // change.
            view->selectAll();
            if (edit == u"type") {
                QTest::keyClicks(view, u"xy"_qs);
                QTest::keyClick(view, Qt::Key_Backspace);
                QTest::keyClick(view, Qt::Key_Return);
            } else if (edit == u"paste") {
                QGuiApplication::clipboard()->setText(u"pasted"_qs);
                view->paste();
            } else if (edit == u"drop") {
                QMimeData data;
                data.setText(u"dropped"_qs);
                const QPoint at = view->viewport()->rect().center();
                // A real drop is always preceded by an enter, where a widget says whether it would
                // accept, so both are sent to the viewport.
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &enter);
                QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &drop);
            } else if (edit == u"bold") {
                textstyling::toggleBold(*view);
            } else if (edit == u"colour") {
                textstyling::applyColor(*view, Qt::red);
            } else {
                // The remaining rows name an item of the More menu, which is chosen from a timer
                // while showMoreMenu() waits in its loop.
                QTimer driver;
                connect(&driver, &QTimer::timeout, [&] {
                    if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                        chooseItem(*open, edit);
                });
                driver.start(20);
                note.showMoreMenu();
            }
        };
        run();
        const NoteData after = note.snapshot();
        QCOMPARE(after.text, before.text);
        QCOMPARE(after.rtfd, before.rtfd);
        QCOMPARE(host.changes, 0);
        QVERIFY(view->textCursor().hasSelection()); // still selects
        QVERIFY(note.data().textLocked == true);

        note.toggleTextLocked();
        QCOMPARE(note.data().textLocked, false);
        QCOMPARE(lockMarks(), 0);
        run();
        // Compares the rich text because bold and colour leave the words alone; plain text would
        // show no difference for them.
        QVERIFY(note.snapshot().rtfd != before.rtfd);
    }

    void removedWhileMenuOpen_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item"); // empty: removed while the menu is open
        QTest::newRow("colour menu") << u"color"_qs << QString();
        QTest::newRow("font menu") << u"font"_qs << QString();
        QTest::newRow("more menu") << u"more"_qs << QString();
        QTest::newRow("font dialog") << u"more"_qs << u"Show Fonts\u2026"_qs;
        QTest::newRow("colour dialog") << u"more"_qs << u"Show Colors\u2026"_qs;
        QTest::newRow("export dialog") << u"more"_qs << u"Export Note\u2026"_qs;
    }

    // A second start's --reload or --quit is served inside a menu's or a dialog's
    // loop and may remove the note meanwhile.
    void removedWhileMenuOpen()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        FakeHost host;
        // Held by pointer so that the timer below can destroy the note in the middle of its own
        // call.
        auto note = std::make_unique<NoteController>(record({100, 300, 260, 240}), &host);
        note->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note->window()));
        const QPointer<QWidget> window = note->window();
        // The call below is made through this plain pointer. When the loop ends, the note may be
        // gone, so the method that opened the menu must not touch a member after it.
        NoteController* const opened = note.get();
        bool removedInLoop = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            QWidget* modal = QApplication::activeModalWidget();
            // Once the note is gone, a menu or dialog that stayed open would keep openMenu() from
            // returning, and the checks after it would never run.
            if (!note) {
                // Whatever outlived the note is closed, so the loops end.
                if (popup)
                    popup->close();
                if (modal)
                    modal->close();
                return;
            }
            auto* open = qobject_cast<QMenu*>(popup);
            // With an item, an early tick chooses it and the menu gives way to a dialog. A later
            // tick finds no menu but a modal window, and removes the note there. Without an item,
            // the first tick that sees the menu removes it.
            if (open && !item.isEmpty()) {
                chooseItem(*open, item);
            } else if (open || modal) {
                note.reset();
                removedInLoop = true;
            }
        });
        driver.start(20);
        openMenu(*opened, menu);
        driver.stop();
        // Makes sure that the removal took place inside the loop; if no menu had opened, the other
        // checks would mean little.
        QVERIFY(removedInLoop);
        QVERIFY(window.isNull());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Copying goes through the clipboard as rich data: a picture keeps its bytes
    // and name in the other note, and is shown there.
    void copyPictureToAnotherNote()
    {
        NoteController from(record({100, 100, 240, 220}, u"ab"_qs), nullptr);
        QTextCursor cursor(from.textView()->document());
        cursor.setPosition(1);
        attachments::insert(cursor, Attachment{u"dot.png"_qs, pngBytes()});
        from.textView()->selectAll();
        from.textView()->copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QVERIFY(copied->hasFormat(u"text/rtf"_qs));
        // Plain text travels along for programs that read no RTF.
        QVERIFY(copied->text().startsWith(u'a'));

        NoteController to(record({300, 100, 240, 220}, u"xy"_qs), nullptr);
        QTextCursor at(to.textView()->document());
        // Between the x and the y, so the pasted part has text on both sides: "xa", the picture
        // and "by".
        at.setPosition(1);
        to.textView()->setTextCursor(at);
        to.textView()->paste();

        const NoteData saved = to.snapshot();
        QCOMPARE(saved.text, u"xa\ufffcby"_qs);
        QTextDocument reopened;
        QVERIFY(saved.rtfd && richtext::loadFlatRtfd(*saved.rtfd, reopened));
        const std::vector<Attachment> pictures = attachments::all(reopened);
        QCOMPARE(pictures.size(), std::size_t(1));
        QCOMPARE(pictures.front(), (Attachment{u"dot.png"_qs, pngBytes()}));

        QTextCursor picture(to.textView()->document());
        // The format is that of the character before the cursor, so position 3 is the picture, the
        // third character.
        picture.setPosition(3);
        const QTextImageFormat format = picture.charFormat().toImageFormat();
        QVERIFY(format.isValid());
        const QImage shown = to.textView()
                                 ->document()
                                 ->resource(QTextDocument::ImageResource, QUrl(format.name()))
                                 .value<QImage>();
        // The picture is not only stored in the second note but also available as an image of its
        // true size.
        QCOMPARE(shown.size(), QSize(4, 3));
    }

    void pasteRtf_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::newRow("text/rtf") << QStringList{u"text/rtf"_qs};
        QTest::newRow("application/rtf") << QStringList{u"application/rtf"_qs};
        QTest::newRow("unreadable own data, then RTF")
            << QStringList{u"application/x-quillmote-rtfd"_qs, u"text/rtf"_qs};
    }

    // RTF from other programs, embedded pictures included, comes in as rich text.
    void pasteRtf()
    {
        QFETCH(QStringList, types);
        QTextDocument other;
        QTextCursor writer(&other);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        writer.insertText(u"bold "_qs, bold);
        attachments::insert(writer, Attachment{u"dot.png"_qs, pngBytes()});
        // With the pictures inside the RTF, as other programs put them, since such a clipboard
        // entry has no files beside it.
        const QByteArray rtfBytes = rtf::write(other, rtf::Pictures::Embedded).rtf;

        auto* data = new QMimeData; // the clipboard takes it
        for (const QString& type : types)
            data->setData(type, type.startsWith(u"application/x-") ? "garbage" : rtfBytes);
        // Plain text is offered as well, with other words, so a paste that fell back to it would
        // show "plain" and fail the comparison.
        data->setText(u"plain"_qs);
        QGuiApplication::clipboard()->setMimeData(data);
        NoteController note(record({100, 100, 240, 220}, QString()), nullptr);
        QVERIFY(note.textView()->canPaste());
        note.textView()->paste();

        const NoteData saved = note.snapshot();
        QCOMPARE(saved.text, u"bold \ufffc"_qs);
        QTextCursor first(note.textView()->document());
        first.setPosition(1);
        QCOMPARE(first.charFormat().fontWeight(), int(QFont::Bold));
        QTextDocument reopened;
        QVERIFY(saved.rtfd && richtext::loadFlatRtfd(*saved.rtfd, reopened));
        const std::vector<Attachment> pictures = attachments::all(reopened);
        QCOMPARE(pictures.size(), std::size_t(1));
        QCOMPARE(pictures.front().bytes, pngBytes());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestNoteController)
#include "test_notecontroller.moc"
