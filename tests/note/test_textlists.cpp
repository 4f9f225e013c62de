// The list commands and list keys of a note's text.
#include "../richtext/documenttext.h"
#include "notetextedit.h"
#include "spellhighlighter.h" // the edit's inline accessor needs it whole
#include "textlists.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using textlists::Kind;

namespace {

// A cursor over blocks first … last of the document.
QTextCursor blocks(QTextDocument& document, int first, int last)
{
    // When first equals last both positions are the same, so the cursor holds no selection and
    // merely stands in that block. Otherwise the selection ends at the start of block last, with
    // none of its characters selected, and the rows below still expect that block to be changed.
    QTextCursor cursor(document.findBlockByNumber(first));
    cursor.setPosition(document.findBlockByNumber(last).position(), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot named before the suffix, which then runs once for each row.
class TestTextLists final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toggle_data();
    void toggle();
    void changeLevel();
    void typing_data();
    void typing();
    void autoFormatUndoesToTheTypedCharacters();
    void clickOnTheBoxTicks();
};

void TestTextLists::toggle_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<Kind>("kind");
    // The shape has one line per block. A list item starts with its marker style and its level
    // from 1, then x or o if it has a ticked or an unticked box. A block outside a list is its
    // bare text.
    QTest::addColumn<QString>("shape");

    // Blank lines part the Markdown into paragraphs, so a, b and c are blocks 0, 1 and 2. The
    // range 0 to 1 must leave c alone.
    QTest::newRow("bullets") << "a\n\nb\n\nc\n"
                             << 0 << 1 << Kind::Bulleted << "<disc 1> a\n<disc 1> b\nc";
    QTest::newRow("numbers") << "a\n\nb\n" << 1 << 1 << Kind::Numbered << "a\n<decimal 1> b";
    QTest::newRow("checklist") << "a\n\nb\n"
                               << 0 << 1 << Kind::Checklist << "<disc 1 o> a\n<disc 1 o> b";
    // Both blocks already are bullets, so asking for bullets again takes them out of the list.
    QTest::newRow("off again") << "- a\n- b\n\nc\n" << 0 << 1 << Kind::Bulleted << "a\nb\nc";
    QTest::newRow("other kind keeps levels")
        << "- a\n  - b\n"
        << 0 << 1 << Kind::Numbered << "<decimal 1> a\n<decimal 2> b";
    // Only c, block 2, is toggled. It joins the list above it with an empty box, while the tick on
    // a has to survive.
    QTest::newRow("checklist keeps ticks, joins the one above")
        << "- [x] a\n- [ ] b\n\nc\n"
        << 2 << 2 << Kind::Checklist << "<disc 1 x> a\n<disc 1 o> b\n<disc 1 o> c";
    QTest::newRow("checklist off") << "- [x] a\n- [ ] b\n" << 0 << 1 << Kind::Checklist << "a\nb";
}

void TestTextLists::toggle()
{
    QFETCH(QString, markdown);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(Kind, kind);
    QFETCH(QString, shape);
    QTextDocument document;
    document.setMarkdown(markdown);
    QTextCursor cursor = blocks(document, first, last);
    textlists::toggle(cursor, kind);
    QCOMPARE(shapeOf(document), shape);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (!b.textList())
            QCOMPARE(b.blockFormat().indent(), 0); // no indent left behind
    }
    // Items of one level are one list, numbered on.
    if (document.begin().textList() && document.lastBlock().textList() &&
        document.begin().textList()->format().indent() ==
            document.lastBlock().textList()->format().indent())
        QCOMPARE(document.begin().textList(), document.lastBlock().textList());
    // One undo step.
    document.undo();
    // A freshly parsed document is the yardstick for the undo. Loading Markdown resets the undo
    // history, so the single step undone above can only come from toggle().
    QTextDocument before;
    before.setMarkdown(markdown);
    QCOMPARE(shapeOf(document), shapeOf(before));
}

void TestTextLists::changeLevel()
{
    QTextDocument document;
    document.setMarkdown(QStringLiteral("- a\n- b\n- c\n"));
    QTextCursor cursor(document.findBlockByNumber(1));
    // Item b goes from level 1 to level 2, and the marker follows the level: disc becomes circle.
    // The neighbours a and c keep theirs.
    QVERIFY(textlists::changeLevel(cursor, 1));
    QCOMPARE(shapeOf(document), QStringLiteral("<disc 1> a\n<circle 2> b\n<disc 1> c"));
    cursor = QTextCursor(document.findBlockByNumber(2));
    QVERIFY(textlists::changeLevel(cursor, 1)); // joins b's list
    // The two items must share one QTextList object. Equal looks are not enough, since two
    // separate numbered lists would each count from 1.
    QCOMPARE(document.findBlockByNumber(2).textList(), document.findBlockByNumber(1).textList());
    QVERIFY(textlists::changeLevel(cursor, -1)); // back into a's list
    QCOMPARE(document.findBlockByNumber(2).textList(), document.begin().textList());

    QVERIFY(!textlists::changeLevel(cursor, -1)); // level 1 is the outermost
    // One step right puts the cursor behind the letter c, still in the same item. The refusal is
    // what leaves Tab free to insert a tab there.
    cursor.movePosition(QTextCursor::Right);
    QVERIFY(!textlists::changeLevel(cursor, 1)); // only at the start of the item
    QTextCursor plain(&document);
    plain.movePosition(QTextCursor::End);
    // A default block format belongs to no list, so the new last block is a plain paragraph even
    // though it follows an item. changeLevel() has to report false for it.
    plain.insertBlock(QTextBlockFormat());
    QVERIFY(!textlists::changeLevel(plain, 1));
}

// Keys typed into the note's text view, and what the text holds after them.
void TestTextLists::typing_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("keys"); // \t Tab, \b Shift+Tab, \n Return
    QTest::addColumn<QString>("shape");

    QTest::newRow("dash starts bullets") << ""
                                         << "- milk"
                                         << "<disc 1> milk";
    QTest::newRow("star starts bullets") << ""
                                         << "* milk"
                                         << "<disc 1> milk";
    QTest::newRow("one dot starts numbers") << ""
                                            << "1. milk"
                                            << "<decimal 1> milk";
    QTest::newRow("only at the start") << ""
                                       << "a - b"
                                       << "a - b";
    // The second Return meets an empty item and takes it out of the list without adding a block.
    // So c lands in that same block, and the shape has three lines, not four.
    QTest::newRow("Return continues, Return again ends") << ""
                                                         << "- a\nb\n\nc"
                                                         << "<disc 1> a\n<disc 1> b\nc";
    // Return after b continues at level 2, and Shift+Tab then brings the new item back to level 1
    // before c is typed.
    QTest::newRow("Tab and Shift+Tab at the start") << ""
                                                    << "- a\n\tb\n\bc"
                                                    << "<disc 1> a\n<circle 2> b\n<disc 1> c";
    QTest::newRow("Tab inside an item is a tab") << ""
                                                 << "- a\t"
                                                 << "<disc 1> a\t";
    // The new item takes over the box but not the tick, so a finished entry is followed by an open
    // one.
    QTest::newRow("ticked item makes an unticked one") << "- [x] a\n"
                                                       << "\nb"
                                                       << "<disc 1 x> a\n<disc 1 o> b";
}

void TestTextLists::typing()
{
    QFETCH(QString, markdown);
    QFETCH(QString, keys);
    QFETCH(QString, shape);
    NoteTextEdit edit;
    edit.document()->setMarkdown(markdown);
    // Loading Markdown does not put the cursor behind the text, and the keys are meant to continue
    // the last block.
    edit.moveCursor(QTextCursor::End);
    for (const QChar c : keys) {
        // These keys are sent by key code, as they are commands here and not characters. Qt
        // reports Shift+Tab as Key_Backtab with Shift held, not as Key_Tab.
        if (c == u'\t')
            QTest::keyClick(&edit, Qt::Key_Tab);
        else if (c == u'\b')
            QTest::keyClick(&edit, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (c == u'\n')
            QTest::keyClick(&edit, Qt::Key_Return);
        else
            QTest::keyClicks(&edit, QString(c));
    }
    QCOMPARE(shapeOf(*edit.document()), shape);
}

void TestTextLists::autoFormatUndoesToTheTypedCharacters()
{
    NoteTextEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("1. "));
    QCOMPARE(shapeOf(*edit.document()), QStringLiteral("<decimal 1> "));
    // The change into a list must be an undo step apart from the typing. The first undo gives back
    // the three typed characters, the second removes them together.
    edit.undo();
    QCOMPARE(shapeOf(*edit.document()), QStringLiteral("1. "));
    edit.undo();
    QCOMPARE(edit.toPlainText(), QString());
}

void TestTextLists::clickOnTheBoxTicks()
{
    NoteTextEdit edit;
    edit.resize(300, 200);
    edit.document()->setMarkdown(QStringLiteral("- [ ] milk\n- [x] bread\n"));
    edit.show();
    // Until the window is exposed the layout may not have its final geometry, and the click
    // positions below are computed from it.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const auto boxOf = [&](int block) {
        // The cursor rectangle at the start of a block marks the left edge of its text. Eight
        // pixels further left lies the box. The rectangle is in viewport coordinates, which is why
        // the clicks go to the viewport and not to the edit.
        const QRect start = edit.cursorRect(QTextCursor(edit.document()->findBlockByNumber(block)));
        return QPoint(start.left() - 8, start.center().y());
    };
    const auto marker = [&](int block) {
        return edit.document()->findBlockByNumber(block).blockFormat().marker();
    };
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, boxOf(0));
    QCOMPARE(marker(0), QTextBlockFormat::MarkerType::Checked);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, boxOf(1));
    QCOMPARE(marker(1), QTextBlockFormat::MarkerType::Unchecked);
    // A click on the text places the cursor and ticks nothing.
    const QRect text = edit.cursorRect(QTextCursor(edit.document()->findBlockByNumber(0)));
    // Ten pixels right of the start of the first line is inside the word milk, well away from its
    // box.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, text.center() + QPoint(10, 0));
    QCOMPARE(marker(0), QTextBlockFormat::MarkerType::Checked);
    // The last tick was the one on block 1, so one undo sets it back to checked. This also shows
    // that the click on the text left no undo step of its own.
    edit.undo();
    QCOMPARE(marker(1), QTextBlockFormat::MarkerType::Checked);
}

// NoteTextEdit is a widget and needs an application object before it is built, which this macro
// creates.
QTEST_MAIN(TestTextLists)
#include "test_textlists.moc"
