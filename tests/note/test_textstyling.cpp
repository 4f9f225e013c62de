/*
 * Checks how font, size, colour and bold, italic or underline changes reach the text of a
 * QTextEdit and the format used for the next typed character. Most tests build a small note of
 * differently styled runs, set a selection or cursor, call textstyling and read the formats back
 * by character position. Runs without a font of their own are resolved against a fallback font.
 * The typing format can't be seen in the document, so it is probed by inserting a character, which
 * alters the text and therefore comes after the checks that need the text unchanged.
 */
#include "fonts.h"
#include "textstyling.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace {

// The tests compare family names as stored in the formats, so the two names only have to differ.
const QString sans = QStringLiteral("DejaVu Sans");
const QString serif = QStringLiteral("DejaVu Serif");

// Weight and slant are written even when they are normal, so a run made here has a value of its
// own for each of them and takes none from the fallback font. Underline and colour stay unset.
QTextCharFormat fontFormat(double size, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setFontFamilies({sans});
    format.setFontPointSize(size);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    return format;
}

// "small" at 12 pt, "big" at 20 pt bold italic underlined in red, "plain" with no
// font of its own, then an empty paragraph whose own format is 12 pt.
std::unique_ptr<QTextEdit> makeNote()
{
    auto edit = std::make_unique<QTextEdit>();
    // The positions used throughout follow from these insertions: small is 0 to 4, big 5 to 7,
    // plain 8 to 12. The paragraph break is 13, and 14 is the place in the empty last paragraph.
    QTextCursor cursor(edit->document());
    cursor.insertText(QStringLiteral("small"), fontFormat(12));
    QTextCharFormat big = fontFormat(20, true, true);
    big.setFontUnderline(true);
    big.setForeground(Qt::red);
    cursor.insertText(QStringLiteral("big"), big);
    cursor.insertText(QStringLiteral("plain"), QTextCharFormat());
    // An empty paragraph has no character to carry a format, so its font is handed over as the
    // character format of the block. Typing there picks it up.
    cursor.insertBlock(QTextBlockFormat(), fontFormat(12));
    return edit;
}

QTextCharFormat formatAt(const QTextEdit& edit, int position)
{
    QTextCursor cursor(edit.document());
    // QTextCursor::charFormat() describes the character before the cursor, hence the step of one
    // to read the character at the given position.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

QFont fontAt(const QTextEdit& edit, int position, const QFont& fallback)
{
    return textstyling::effectiveFont(formatAt(edit, position), fallback);
}

QTextCharFormat typedFormat(QTextEdit& edit)
{
    // The text goes in without a format argument, so it takes the one the edit would use for a key
    // press. The x stays in the document and shifts what follows it.
    edit.textCursor().insertText(QStringLiteral("x"));
    QTextCursor cursor = edit.textCursor();
    return cursor.charFormat();
}

void restyleSizes(QTextEdit& edit, const QFont& fallback, double step, int times)
{
    // The step is applied in separate passes, as repeated use of the command would do. The limits
    // thus act after each step and not just on the total.
    for (int i = 0; i < times; ++i) {
        textstyling::restyleAll(
            edit, fallback, [step](const QFont& font) { return textstyling::resized(font, step); });
    }
}

} // namespace

class TestTextStyling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeStepsKeepDifferences_data();
    void sizeStepsKeepDifferences();
    void familyChangeKeepsTheRest();
    void typingFormatIsTransformedOnce_data();
    void typingFormatIsTransformedOnce();
    void selectionKeepsItsRuns();
    void emptyNoteChangesOnlyTheTypingFormat();
    void restyleIsOneUndoStep();
    void toggles_data();
    void toggles();
    void toggleWithoutSelectionSetsTypingFormat();
    void fontAndColourGoToTheSelection();
};

void TestTextStyling::sizeStepsKeepDifferences_data()
{
    QTest::addColumn<double>("firstSize");
    QTest::addColumn<double>("secondSize");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("times");
    QTest::addColumn<double>("firstAfter");
    QTest::addColumn<double>("secondAfter");

    // Each run moves by the same amount, so the difference of 8 points remains: 12 and 20 become
    // 15 and 23.
    QTest::newRow("12 and 20, larger three times") << 12.0 << 20.0 << 1.0 << 3 << 15.0 << 23.0;
    // The lower limit is 9 points. Four steps down from 12 would give 8, so the first run stops at
    // 9 while the second reaches 16. From there on their difference has shrunk.
    QTest::newRow("12 and 20, smaller four times") << 12.0 << 20.0 << -1.0 << 4 << 9.0 << 16.0;
    // The upper limit is 72 points. The second run goes 70, 71, 72 and then stays.
    QTest::newRow("72 stays at the top") << 72.0 << 70.0 << 1.0 << 3 << 72.0 << 72.0;
    QTest::newRow("9.5 stops at the bottom") << 9.5 << 30.0 << -1.0 << 1 << 9.0 << 29.0;
    // A size beyond the limit is pulled in even by a step that enlarges: 100 plus 1 is cut to 72.
    QTest::newRow("above the top comes down to it") << 100.0 << 12.0 << 1.0 << 1 << 72.0 << 13.0;
}

void TestTextStyling::sizeStepsKeepDifferences()
{
    QFETCH(double, firstSize);
    QFETCH(double, secondSize);
    QFETCH(double, step);
    QFETCH(int, times);
    QFETCH(double, firstAfter);
    QFETCH(double, secondAfter);

    QTextEdit edit;
    QTextCursor cursor(edit.document());
    cursor.insertText(QStringLiteral("first"), fontFormat(firstSize));
    // Bold and italic on the second run show whether resizing carries the other font properties
    // along. The word first has five letters, so this run starts at position 5.
    cursor.insertText(QStringLiteral("second"), fontFormat(secondSize, true, true));

    const QFont fallback = Fonts::font(sans, 14);
    restyleSizes(edit, fallback, step, times);

    QCOMPARE(fontAt(edit, 0, fallback).pointSizeF(), firstAfter);
    const QFont second = fontAt(edit, 5, fallback);
    QCOMPARE(second.pointSizeF(), secondAfter);
    QVERIFY(second.bold());
    QVERIFY(second.italic());
}

void TestTextStyling::familyChangeKeepsTheRest()
{
    const auto edit = makeNote();
    // The note's own font is 16 pt: the run without a font and the empty
    // paragraph's typing take it.
    const QFont fallback = Fonts::font(sans, 16);
    // The callback gets the font in effect for a run and returns the new one. Handing back the
    // run's own size changes the family alone, so 12, 20 and 16 points stay apart.
    textstyling::restyleAll(*edit, fallback, [](const QFont& font) {
        return Fonts::restyle(font, serif, font.pointSizeF());
    });

    const QFont small = fontAt(*edit, 0, fallback);
    QCOMPARE(small.family(), serif);
    QCOMPARE(small.pointSizeF(), 12.0);
    QVERIFY(!small.bold() && !small.italic());

    // Colour is no part of a QFont, so it survives only if the new font is merged into the run's
    // format and does not replace it.
    const QTextCharFormat big = formatAt(*edit, 5);
    QCOMPARE(big.font().family(), serif);
    QCOMPARE(big.fontPointSize(), 20.0);
    QVERIFY(big.font().bold() && big.fontItalic());
    QVERIFY(big.fontUnderline());
    QCOMPARE(big.foreground().color(), QColor(Qt::red));

    const QTextCharFormat plain = formatAt(*edit, 8);
    QCOMPARE(plain.font().family(), serif);
    // fontPointSize() is 0 for a format with no size set. The value 16 therefore shows that the
    // fallback size has been written into the run.
    QCOMPARE(plain.fontPointSize(), 16.0);

    // Typing into the empty last paragraph uses its own, restyled, format.
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    const QTextCharFormat typed = typedFormat(*edit);
    QCOMPARE(typed.font().family(), serif);
    QCOMPARE(typed.fontPointSize(), 12.0);
}

void TestTextStyling::typingFormatIsTransformedOnce_data()
{
    QTest::addColumn<bool>("pendingBold");
    // Both rows tell one pass from two. Big text of 20 points must type at 21, not 22, and a
    // pending 14 must become 15, not 16.
    QTest::addColumn<double>("typedSize");
    QTest::addColumn<bool>("typedBold");

    // The typing format is read from the text before the cursor...
    QTest::newRow("from the text") << false << 21.0 << true;
    // ...or is one the user set with nothing selected (14 pt bold, here).
    QTest::newRow("set by the user") << true << 15.0 << true;
}

void TestTextStyling::typingFormatIsTransformedOnce()
{
    QFETCH(bool, pendingBold);
    QFETCH(double, typedSize);
    QFETCH(bool, typedBold);

    QTextEdit edit;
    QTextCursor cursor(edit.document());
    cursor.insertText(QStringLiteral("small"), fontFormat(12));
    cursor.insertText(QStringLiteral("big"), fontFormat(20, true));
    // The cursor stands right behind big, so without a pending format the next character would be
    // 20 points and bold.
    edit.setTextCursor(cursor);
    if (pendingBold)
        edit.setCurrentCharFormat(fontFormat(14, true));

    const QFont fallback = Fonts::font(sans, 14);
    restyleSizes(edit, fallback, 1, 1);

    const QTextCharFormat typed = typedFormat(edit);
    QCOMPARE(typed.fontPointSize(), typedSize);
    QCOMPARE(typed.font().bold(), typedBold);
}

void TestTextStyling::selectionKeepsItsRuns()
{
    const auto edit = makeNote();
    QTextCursor selection(edit->document());
    // Positions 2 to 7 take in the last three letters of small and the first two of big, so the
    // selection spans two runs with different sizes.
    selection.setPosition(2);
    selection.setPosition(7, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);

    const QFont fallback = Fonts::font(sans, 14);
    restyleSizes(*edit, fallback, 1, 1);

    QCOMPARE(fontAt(*edit, 2, fallback).pointSizeF(), 13.0);
    QCOMPARE(fontAt(*edit, 6, fallback).pointSizeF(), 21.0);
    // The selection has to outlast the change, so that the command can be used again on the same
    // text.
    QCOMPARE(edit->textCursor().selectionStart(), 2);
    QCOMPARE(edit->textCursor().selectionEnd(), 7);
}

void TestTextStyling::emptyNoteChangesOnlyTheTypingFormat()
{
    QTextEdit edit;
    edit.setCurrentCharFormat(fontFormat(14));
    const QFont fallback = Fonts::font(sans, 14);
    // The size passed to restyle() is counted from the incoming font and not from the resized one,
    // so 14 points end as 15.
    textstyling::restyleAll(edit, fallback, [](const QFont& font) {
        return Fonts::restyle(textstyling::resized(font, 1), serif, font.pointSizeF() + 1);
    });

    // This has to be asked before typedFormat() puts its x into the note.
    QVERIFY(edit.document()->isEmpty());
    const QTextCharFormat typed = typedFormat(edit);
    QCOMPARE(typed.font().family(), serif);
    QCOMPARE(typed.fontPointSize(), 15.0);
}

void TestTextStyling::restyleIsOneUndoStep()
{
    const auto edit = makeNote();
    const QFont fallback = Fonts::font(sans, 14);
    restyleSizes(*edit, fallback, 1, 1);
    QCOMPARE(fontAt(*edit, 0, fallback).pointSizeF(), 13.0);

    // A single undo must restore both the 12 and the 20 point run. The text check then proves that
    // it did not reach back into the insertions that built the note.
    edit->document()->undo();
    QCOMPARE(fontAt(*edit, 0, fallback).pointSizeF(), 12.0);
    QCOMPARE(fontAt(*edit, 5, fallback).pointSizeF(), 20.0);
    QCOMPARE(edit->toPlainText(), QString("smallbigplain\n"));
}

using Toggle = void (*)(QTextEdit&);
using Probe = bool (*)(const QTextCharFormat&);

void TestTextStyling::toggles_data()
{
    // The columns hold plain function pointers, so one test body serves three toggles. result is
    // the state of the whole selection after the first use: off if all of it had the style,
    // otherwise on.
    QTest::addColumn<Toggle>("toggle");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("result");

    // These lambdas capture nothing, which is what lets them convert to the Probe pointer type.
    const Probe bold = [](const QTextCharFormat& f) { return f.font().bold(); };
    const Probe italic = [](const QTextCharFormat& f) { return f.fontItalic(); };
    const Probe underline = [](const QTextCharFormat& f) { return f.fontUnderline(); };

    // In the fixture only "big" (5 … 8) is bold, italic and underlined.
    QTest::newRow("bold: all bold → plain")
        << Toggle(textstyling::toggleBold) << bold << 5 << 8 << false;
    // The range 3 to 8 holds two plain letters of small and all of big. A mixed selection becomes
    // bold as a whole.
    QTest::newRow("bold: part bold → bold")
        << Toggle(textstyling::toggleBold) << bold << 3 << 8 << true;
    QTest::newRow("bold: none bold → bold")
        << Toggle(textstyling::toggleBold) << bold << 0 << 5 << true;
    QTest::newRow("italic: all → off")
        << Toggle(textstyling::toggleItalic) << italic << 5 << 8 << false;
    QTest::newRow("italic: part → on")
        << Toggle(textstyling::toggleItalic) << italic << 6 << 10 << true;
    QTest::newRow("underline: all → off")
        << Toggle(textstyling::toggleUnderline) << underline << 5 << 8 << false;
    QTest::newRow("underline: part → on")
        << Toggle(textstyling::toggleUnderline) << underline << 0 << 13 << true;
}

void TestTextStyling::toggles()
{
    QFETCH(Toggle, toggle);
    QFETCH(Probe, probe);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, result);

    const auto edit = makeNote();
    // These are the states just outside the selection, before and after it. For a selection
    // starting at 0 there is nothing before, so the index is held at 0 and that value is not
    // compared later.
    const QList<bool> before{probe(formatAt(*edit, from - 1 < 0 ? 0 : from - 1)),
                             probe(formatAt(*edit, to))};
    QTextCursor selection(edit->document());
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);

    toggle(*edit);
    for (int i = from; i < to; ++i)
        QVERIFY2(probe(formatAt(*edit, i)) == result, qPrintable(QString::number(i)));
    // Outside the selection nothing changed.
    if (from > 0)
        QCOMPARE(probe(formatAt(*edit, from - 1)), before[0]);
    QCOMPARE(probe(formatAt(*edit, to)), before[1]);

    // A second use switches back to the common state.
    toggle(*edit);
    // The first use has made the selection uniform, so the second one flips it as a whole. A part
    // bold range thus goes to bold and then to plain, not back to its mixture.
    for (int i = from; i < to; ++i)
        QVERIFY(probe(formatAt(*edit, i)) == !result);
}

void TestTextStyling::toggleWithoutSelectionSetsTypingFormat()
{
    const auto edit = makeNote();
    QTextCursor cursor(edit->document());
    cursor.setPosition(3); // inside "small"
    edit->setTextCursor(cursor);
    // A typing format is kept by the cursor and not by the document, so the HTML must be the same
    // after both toggles.
    const QString html = edit->toHtml();

    textstyling::toggleBold(*edit);
    // The second toggle has to build on the typing format the first one left, or bold would be
    // lost again.
    textstyling::toggleUnderline(*edit);
    QCOMPARE(edit->toHtml(), html);

    const QTextCharFormat typed = typedFormat(*edit);
    QVERIFY(typed.font().bold());
    QVERIFY(typed.fontUnderline());
    QCOMPARE(typed.fontPointSize(), 12.0);
}

void TestTextStyling::fontAndColourGoToTheSelection()
{
    const auto edit = makeNote();
    QTextCursor selection(edit->document());
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);

    QFont chosen(serif);
    chosen.setPointSizeF(30);
    chosen.setItalic(true);
    textstyling::applyFont(*edit, chosen);
    // Colour is applied after the font and must add to it: position 2 is expected to show the
    // serif font, the 30 points and the blue together.
    textstyling::applyColor(*edit, Qt::blue);

    const QTextCharFormat inside = formatAt(*edit, 2);
    QCOMPARE(inside.font().family(), serif);
    QCOMPARE(inside.fontPointSize(), 30.0);
    QVERIFY(inside.fontItalic());
    QCOMPARE(inside.foreground().color(), QColor(Qt::blue));

    // Position 3 is the first character after the selection, where a range one too long would
    // show.
    const QTextCharFormat outside = formatAt(*edit, 3);
    QCOMPARE(outside.fontPointSize(), 12.0);
    QCOMPARE(outside.font().family(), sans);
    // NoBrush means that no colour was ever set, which differs from an explicit black.
    QVERIFY(outside.foreground().style() == Qt::NoBrush);
}

QTEST_MAIN(TestTextStyling)
#include "test_textstyling.moc"
