/*
 * Feeds RTF byte strings and sample files to rtf::read and compares the QTextDocument it fills
 * with expected text, formats, pictures, lists and tables. Data-driven tests come in pairs: Qt
 * Test runs the slot ending in _data first to fill a table of rows, then runs its partner once per
 * row, which fetches the columns by name. Plain text is compared through textOf, while lists and
 * tables go through shapeOf, which writes the structure into a string. Each test run builds its
 * own document, so no state passes between rows and slots can be run singly.
 */
#include "documenttext.h"
#include "rtf.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// Blocks joined by '\n', U+2028 and U+FFFC kept.
QString readText(const QByteArray& rtf)
{
    // A refused input comes back as a marker string, so a failed read shows up in the comparison
    // and can't pass for a document with empty text.
    QTextDocument document;
    if (!rtf::read(rtf, document))
        return QStringLiteral("<not rtf>");
    return textOf(document);
}

// The character format of the first "X" in the document.
QTextCharFormat formatOfX(const QTextDocument& document)
{
    // The search ignores case by default, so a lower-case x earlier in the text would be found
    // first. Inputs used with this helper keep their other text free of that letter.
    const QTextCursor found = document.find(QStringLiteral("X"));
    if (found.isNull())
        return {};
    // QTextCursor takes a non-const document, though here it just reads.
    QTextCursor at(const_cast<QTextDocument*>(&document));
    // A cursor's charFormat() describes the character before its position. Standing at the end of
    // the match therefore gives the format of the X itself, where standing at its start could give
    // that of the letter before it.
    at.setPosition(found.selectionEnd());
    return at.charFormat();
}

// Encodes a one-colour image as PNG. The tests call it again with the same arguments to get the
// bytes they expect, so they rely on equal images encoding to equal bytes.
QByteArray pngBytes(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new one must be declared under the private
// slots, and a row table must carry its test's name plus _data. The class lives in a .cpp file,
// which is why the generated moc file is included at the end.
class TestRtfReader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void charFormat_data();
    void charFormat();
    void fontTable();
    void blockFormat();
    void hyperlink();
    void pictures_data();
    void pictures();
    void nextGraphic();
    void attachmentNames_data();
    void attachmentNames();
    void lists_data();
    void lists();
    void tables_data();
    void tables();
    void brokenInput_data();
    void brokenInput();
    void notRtf();
    void samples_data();
    void samples();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // A backslash before a line end counts as a paragraph mark. The second one opens an empty last
    // block, hence the newline at the end of the expected text.
    QTest::newRow("macOS paragraphs")
        << QByteArray("{\\rtf1\\ansi A\\\nB\\\n}") << QStringLiteral("A\nB\n");
    // The CR and LF in the source add nothing, not even a space, so "one" and "two" join up. The
    // break comes from \par alone.
    QTest::newRow("par and raw line ends ignored")
        << QByteArray("{\\rtf1 one\r\ntwo\\par three}") << QStringLiteral("onetwo\nthree");
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}")
                                  << QStringLiteral("a\u2028b\tc");
    // Escaped braces and backslashes become text, while \~, \- and \_ stand for the no-break
    // space, the soft hyphen and the non-breaking hyphen.
    QTest::newRow("escapes and control symbols")
        << QByteArray("{\\rtf1 \\{x\\} \\\\ a\\~b\\-c\\_d}")
        << QStringLiteral("{x} \\ a\u00A0b\u00ADc\u2011d");
    QTest::newRow("named characters")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}")
        << QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201C\u201D");
    QTest::newRow("u with uc1 fallback")
        << QByteArray("{\\rtf1 a\\u8804?b}") << QStringLiteral("a\u2264b");
    QTest::newRow("u with uc2 and hex fallback")
        << QByteArray("{\\rtf1\\ansicpg936\\uc2 \\u27979\\'b2\\'e2x}") << QStringLiteral("\u6D4Bx");
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0 \\u233 x}") << QStringLiteral("\u00E9x");
    QTest::newRow("negative u") << QByteArray("{\\rtf1\\uc0 \\u-28589 }")
                                << QStringLiteral("\u9053");
    // The two numbers are 0xD83D and 0xDE00, halves of one character: 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. They must be joined across two control words.
    QTest::newRow("surrogate pair")
        << QByteArray("{\\rtf1\\uc0 \\u55357 \\u56832 !}") << QStringLiteral("\U0001F600!");
    // A high half with no low half after it can't stand in valid text, so U+FFFD takes its place
    // and the letter that follows is kept.
    QTest::newRow("lone surrogate replaced")
        << QByteArray("{\\rtf1\\uc0 \\u55357 a}") << QStringLiteral("\uFFFDa");
    // No \ls ties this paragraph to a list, so the marker stays as text. A surrogate half inside
    // it has to be replaced just as in body text.
    QTest::newRow("lone surrogate in the marker of an unknown list")
        << QByteArray("{\\rtf1\\uc0 {\\*\\listtable{\\list\\listid1}}{\\listtext\\u55357 -}a}")
        << QStringLiteral("\uFFFD-a");
    QTest::newRow("group end stops fallback skip")
        << QByteArray("{\\rtf1\\uc3 {\\u233 }xy}") << QStringLiteral("\u00E9xy");
    // With no code page named, bytes are read as cp1252, where 0x80 is the euro sign and 0xE9 is
    // é.
    QTest::newRow("cp1252 default") << QByteArray("{\\rtf1 \\'80\\'e9}") << QStringLiteral("€é");
    QTest::newRow("ansicpg1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'ea}")
                                 << QStringLiteral("ąę");
    // The charset of the current font wins over the document's code page. In cp1252 these two
    // bytes would be accented Latin letters.
    QTest::newRow("fcharset204 over ansicpg")
        << QByteArray("{\\rtf1\\ansicpg1252{\\fonttbl\\f0\\fcharset204 Arial;}\\f0 \\'c0\\'e1}")
        << QStringLiteral("Аб");
    // Bytes have to be decoded with the font in force when they were read: 0xFC under \f0 is
    // Latin, 0xE0 under \f1 is Thai.
    QTest::newRow("charset per font")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fcharset0 A;\\f1\\fcharset222 T;}\\f0\\'fc\\f1\\'e0}")
        << QStringLiteral("üเ");
    QTest::newRow("mac roman") << QByteArray("{\\rtf1\\mac \\'8e\\'a5}") << QStringLiteral("é•");
    QTest::newRow("ansicpg10000") << QByteArray("{\\rtf1\\ansi\\ansicpg10000 \\'8a}")
                                  << QStringLiteral("ä");
    QTest::newRow("cp437") << QByteArray("{\\rtf1\\ansicpg437 \\'82\\'b0}") << QStringLiteral("é░");
    QTest::newRow("cp936 double byte")
        << QByteArray("{\\rtf1\\ansicpg936 \\'d3\\'a1\\'cb\\'a2}") << QStringLiteral("印刷");
    // The second byte of a cp932 pair can be an ASCII value. 0x83 0x41 is one character, written
    // first as two hex escapes and then as a hex escape and a plain A, so a waiting lead byte must
    // survive the change from escape to raw text.
    QTest::newRow("cp932 with ASCII trail byte")
        << QByteArray("{\\rtf1\\ansicpg932 \\'83\\'41\\'83A!}") << QStringLiteral("アア!");
    QTest::newRow("cp949") << QByteArray("{\\rtf1\\ansicpg949 \\'c7\\'d1}") << QStringLiteral("한");
    QTest::newRow("cp950") << QByteArray("{\\rtf1\\ansicpg950 \\'a4\\'a4}") << QStringLiteral("中");
    // The skip covers the whole group with its nested groups: d, which comes after the inner {c},
    // must go too, and text starts again at e.
    QTest::newRow("unknown starred destination skipped")
        << QByteArray("{\\rtf1 a{\\*\\foo b{c}d}e}") << QStringLiteral("ae");
    QTest::newRow("info and stylesheet skipped")
        << QByteArray("{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}x}")
        << QStringLiteral("x");
    // \bin3 takes the three raw bytes after its space, here }{x, without reading them as braces.
    // The next brace then closes the group and b is body text.
    QTest::newRow("bin data skipped with braces")
        << QByteArray("{\\rtf1 a{\\*\\foo\\bin3 }{x}b}") << QStringLiteral("ab");
    QTest::newRow("listtext kept")
        << QByteArray("{\\rtf1{\\listtext\\'95\\tab}item}") << QStringLiteral("•\titem");
    // The outer cell stays a table cell while inner cells are parted by tabs and inner rows by
    // line breaks. The \nonesttables group is a fallback for readers without nested tables;
    // reading its \par would add a blank line. The expected text starts with a newline because an
    // empty block stands before a table that opens the document.
    QTest::newRow("nested table flattened into its cell")
        << QByteArray("{\\rtf1\\trowd\\cellx100\\pard\\intbl x\\par\\itap2 a\\nestcell b\\nestcell "
                      "{\\*\\nesttableprops\\trowd\\cellx50\\cellx90\\nestrow}{\\nonesttables\\par}"
                      "\\itap2 c\\nestcell d\\nestcell\\nestrow\\itap1 y\\cell\\row\\pard z}")
        << QStringLiteral("\nx\na\tb\nc\td\ny\nz");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

// A row names one format property and its value. An empty QVariant means the property must be
// absent, which is stricter than holding a default value: after \b0 the weight is unset, not set
// to normal.
void TestRtfReader::charFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("expected");

    // The first entry is empty and stands for the automatic colour, so \cf1 is red and \cf2 is
    // blue.
    const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    QTest::newRow("default family") << QByteArray("{\\rtf1 X}") << int(QTextFormat::FontFamilies)
                                    << QVariant(QStringList{QStringLiteral("Helvetica")});
    QTest::newRow("default size") << QByteArray("{\\rtf1 X}") << int(QTextFormat::FontPointSize)
                                  << QVariant(12.0);
    // \fs counts half points, so the odd value 29 gives 14.5 and must not be cut to a whole
    // number.
    QTest::newRow("fs half points")
        << QByteArray("{\\rtf1\\fs29 X}") << int(QTextFormat::FontPointSize) << QVariant(14.5);
    QTest::newRow("bold") << QByteArray("{\\rtf1 a\\b X}") << int(QTextFormat::FontWeight)
                          << QVariant(int(QFont::Bold));
    QTest::newRow("bold off") << QByteArray("{\\rtf1\\b a\\b0 X}") << int(QTextFormat::FontWeight)
                              << QVariant();
    // Character formatting is saved at an opening brace and restored at the closing one, so the X
    // goes back to having no weight set.
    QTest::newRow("bold ends with group")
        << QByteArray("{\\rtf1{\\b a}X}") << int(QTextFormat::FontWeight) << QVariant();
    QTest::newRow("italic") << QByteArray("{\\rtf1\\i X}") << int(QTextFormat::FontItalic)
                            << QVariant(true);
    QTest::newRow("underline") << QByteArray("{\\rtf1\\ul X}")
                               << int(QTextFormat::TextUnderlineStyle)
                               << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("ulnone") << QByteArray("{\\rtf1\\ul a\\ulnone X}")
                            << int(QTextFormat::TextUnderlineStyle) << QVariant();
    QTest::newRow("ul0") << QByteArray("{\\rtf1\\ul a\\ul0 X}")
                         << int(QTextFormat::TextUnderlineStyle) << QVariant();
    QTest::newRow("strike") << QByteArray("{\\rtf1\\strike X}") << int(QTextFormat::FontStrikeOut)
                            << QVariant(true);
    QTest::newRow("strike0") << QByteArray("{\\rtf1\\strike a\\strike0 X}")
                             << int(QTextFormat::FontStrikeOut) << QVariant();
    QTest::newRow("cf") << QByteArray("{\\rtf1" + colors + "\\cf2 X}")
                        << int(QTextFormat::ForegroundBrush) << QVariant(QBrush(QColor(0, 0, 255)));
    // Index 0 removes the colour set by \cf1 and leaves no brush behind, black or otherwise.
    QTest::newRow("cf0 is the default") << QByteArray("{\\rtf1" + colors + "\\cf1 a\\cf0 X}")
                                        << int(QTextFormat::ForegroundBrush) << QVariant();
    QTest::newRow("cb") << QByteArray("{\\rtf1" + colors + "\\cb1 X}")
                        << int(QTextFormat::BackgroundBrush) << QVariant(QBrush(QColor(255, 0, 0)));
    QTest::newRow("highlight") << QByteArray("{\\rtf1" + colors + "\\highlight2 X}")
                               << int(QTextFormat::BackgroundBrush)
                               << QVariant(QBrush(QColor(0, 0, 255)));
    // The table holds entries 0 to 2. Index 9 lies past its end and must leave the colour unset
    // rather than read outside the table.
    QTest::newRow("colour out of table") << QByteArray("{\\rtf1" + colors + "\\cf9 X}")
                                         << int(QTextFormat::ForegroundBrush) << QVariant();
    const int valign = QTextFormat::TextVerticalAlignment;
    QTest::newRow("super") << QByteArray("{\\rtf1\\super X}") << valign
                           << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("sub") << QByteArray("{\\rtf1\\sub X}") << valign
                         << QVariant(int(QTextCharFormat::AlignSubScript));
    QTest::newRow("up") << QByteArray("{\\rtf1\\up6 X}") << valign
                        << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("dn") << QByteArray("{\\rtf1\\dn6 X}") << valign
                        << QVariant(int(QTextCharFormat::AlignSubScript));
    QTest::newRow("nosupersub") << QByteArray("{\\rtf1\\super a\\nosupersub X}") << valign
                                << QVariant();
    // This row and the next share one input because a row can check a single property: \plain
    // brings the size back from 20 to 12 points and also drops the weight.
    QTest::newRow("plain resets") << QByteArray("{\\rtf1\\b\\i\\fs40 a\\plain X}")
                                  << int(QTextFormat::FontPointSize) << QVariant(12.0);
    QTest::newRow("plain resets bold") << QByteArray("{\\rtf1\\b\\i\\fs40 a\\plain X}")
                                       << int(QTextFormat::FontWeight) << QVariant();
}

void TestRtfReader::charFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, property);
    QFETCH(QVariant, expected);
    QTextDocument document;
    QVERIFY(rtf::read(rtf, document));
    const QTextCharFormat format = formatOfX(document);
    // property() gives an invalid QVariant for a property that isn't set, which is what the rows
    // with an empty expected value compare with.
    QCOMPARE(format.property(property), expected);
}

// The table mixes entries in their own groups with bare ones ended by a semicolon. Style suffixes
// such as -BoldItalic must turn into weight and italic, a PostScript name into its family, and the
// nested \panose and \falt groups must stay out of the name.
void TestRtfReader::fontTable()
{
    QTextDocument document;
    QVERIFY(
        rtf::read("{\\rtf1{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fnil Menlo-BoldItalic;"
                  "{\\f2\\froman{\\*\\panose 0202}Times New Roman{\\*\\falt TNR};}"
                  "\\f3\\fnil TimesNewRomanPSMT;\\f4\\fnil Helvetica-Oblique;"
                  "{\\f5\\fcharset134 \\'cb\\'ce\\uc1\\u20307?\\'cc\\'e5;}}"
                  "\\f1 A\\f2 B\\f3 C\\f4 D\\f0 E\\f5 F}",
                  document));
    QCOMPARE(textOf(document), QStringLiteral("ABCDEF"));
    // Takes the index of a character. The cursor goes one further because charFormat() looks at
    // the character before it, so at(0) is the A.
    const auto at = [&document](int position) {
        QTextCursor cursor(&document);
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    QCOMPARE(at(0).fontFamilies().toStringList(), QStringList{QStringLiteral("Menlo")});
    QCOMPARE(at(0).fontWeight(), int(QFont::Bold));
    QVERIFY(at(0).fontItalic());
    QCOMPARE(at(1).fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(at(2).fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(at(3).fontFamilies().toStringList(), QStringList{QStringLiteral("Helvetica")});
    QCOMPARE(at(5).fontFamilies().toStringList(),
             QStringList{QStringLiteral("\u5B8B\u4F53\u4F53")});
    QVERIFY(at(3).fontItalic());
    QCOMPARE(at(3).fontWeight(), int(QFont::Normal));
    // E is set in plain Helvetica straight after D in Helvetica-Oblique. Italic that came from a
    // font's name has to go when the font changes.
    QVERIFY(!at(4).fontItalic());
}

void TestRtfReader::blockFormat()
{
    QTextDocument document;
    QVERIFY(rtf::read(
        "{\\rtf1\\pard\\qc\\li720\\ri360\\fi-180\\sb120\\sa240 one\\par"
        "\\pard\\qr two\\par\\pard\\qj three\\par\\pard\\ql four\\par\\pard\\qnatural five}",
        document));
    QCOMPARE(document.blockCount(), 5);
    const QTextBlockFormat one = document.findBlockByNumber(0).blockFormat();
    QCOMPARE(one.alignment(), Qt::AlignHCenter);
    // Paragraph measures are in twips, 20 to a point: 720 gives 36, 360 gives 18, and the negative
    // first-line indent of -180 gives -9.
    QCOMPARE(one.leftMargin(), 36.0);
    QCOMPARE(one.rightMargin(), 18.0);
    QCOMPARE(one.textIndent(), -9.0);
    QCOMPARE(one.topMargin(), 6.0);
    QCOMPARE(one.bottomMargin(), 12.0);
    QCOMPARE(document.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignRight);
    // \pard clears the paragraph settings, so the margin of the first paragraph must not reach the
    // second.
    QCOMPARE(document.findBlockByNumber(1).blockFormat().leftMargin(), 0.0);
    QCOMPARE(document.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignJustify);
    QCOMPARE(document.findBlockByNumber(3).blockFormat().alignment(), Qt::AlignLeft);
    // \qnatural leaves the alignment property out altogether, which differs from the explicit left
    // of the fourth paragraph.
    QVERIFY(!document.findBlockByNumber(4).blockFormat().hasProperty(QTextFormat::BlockAlignment));
}

void TestRtfReader::hyperlink()
{
    QTextDocument document;
    QVERIFY(rtf::read("{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}"
                      "{\\fldrslt \\ul here}} and {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}"
                      "{\\fldrslt X}} {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}.}",
                      document));
    QCOMPARE(textOf(document), QStringLiteral("see here and X 7."));
    QTextCursor cursor(&document);
    cursor.setPosition(6);
    QVERIFY(cursor.charFormat().isAnchor());
    QCOMPARE(cursor.charFormat().anchorHref(), QStringLiteral("https://example.org/a?b=1"));
    QVERIFY(cursor.charFormat().fontUnderline());
    cursor.setPosition(10); // " and": after the field
    QVERIFY(!cursor.charFormat().isAnchor());
    // The \l switch names a place within the document, so the target turns into a fragment with a
    // leading #.
    QCOMPARE(formatOfX(document).anchorHref(), QStringLiteral("#top"));
    cursor.setPosition(15); // the PAGE field's result is plain text
    QVERIFY(!cursor.charFormat().isAnchor());
}

void TestRtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSizeF>("size");

    // The rows carry the same picture in different wrappings, so one set of expected bytes serves
    // them all.
    const QByteArray png = pngBytes(4, 3, Qt::red);
    const QByteArray hex = png.toHex();
    QByteArray wrapped;
    // Splits the hex digits into lines of 30, so the reader has to pass over line ends in the
    // middle of the data.
    for (qsizetype i = 0; i < hex.size(); i += 30)
        wrapped += hex.mid(i, 30) + "\r\n";
    // The goal size is in twips and wins over the pixel size: 600 / 20 = 30 and 300 / 20 = 15,
    // though the image is 4 by 3 pixels.
    QTest::newRow("png hex with goal")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal300\n" +
                      wrapped + "}b}")
        << QStringLiteral("image1.png") << QSizeF(30, 15);
    // The length after \bin must match the data exactly, since raw PNG bytes may happen to look
    // like braces or backslashes. Scaling is in percent of the goal: 30 × 50% = 15 wide and 15 ×
    // 200% = 30 high.
    QTest::newRow("png bin, scaled")
        << QByteArray(
               "{\\rtf1 a{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex50\\picscaley200"
               "\\bin" +
               QByteArray::number(png.size()) + " " + png + "}b}")
        << QStringLiteral("image1.png") << QSizeF(15, 30);
    // Word writes a picture twice, and reading \nonshppict as well would give a second one. The
    // digits in \blipuid must not mix with the image data. With no goal given, the size falls back
    // to the pixels, 4 by 3.
    QTest::newRow("word shppict, nonshppict skipped")
        << QByteArray("{\\rtf1 a{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn x}}}\\pngblip "
                      "{\\*\\blipuid 00ff}" +
                      hex + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}b}")
        << QStringLiteral("image1.png") << QSizeF(4, 3);
}

void TestRtfReader::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, fileName);
    QFETCH(QSizeF, size);
    QTextDocument document;
    QVERIFY(rtf::read(rtf, document));
    // The picture takes up one object character between a and b, and none of its hex or binary
    // data may show as text.
    QCOMPARE(textOf(document), QStringLiteral("a\uFFFCb"));
    const auto found = images(document);
    QCOMPARE(found.size(), std::size_t(1));
    const auto attachment = attachments::find(document, found.front());
    QVERIFY(attachment);
    QCOMPARE(attachment->fileName, fileName);
    QCOMPARE(attachment->bytes, pngBytes(4, 3, Qt::red));
    QCOMPARE(QSizeF(found.front().width(), found.front().height()), size);
}

// Lists as the platform's text system, Word and LibreOffice write them: a list
// table, \ls and \ilvl on each paragraph, the marker in \listtext.
void TestRtfReader::lists_data()
{
    // The shape string puts the marker style and a level counted from 1 before the text, so \ilvl0
    // reads as 1. A checklist item adds o for open or x for done. A marker must not also appear as
    // text once its paragraph is in a list.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shape");

    QTest::newRow("bullets with nested numbers")
        << QByteArray("\\pard\\ls1\\ilvl0 {\\listtext\\tab \\uc0\\u8226 \\tab}one\\\n"
                      "\\ls1\\ilvl1 {\\listtext\\tab 1.\\tab}two\\\n\\ls1\\ilvl0 three\\\n"
                      "\\pard after")
        << QStringLiteral("<disc 1> one\n<decimal 2> two\n<disc 1> three\nafter");
    // The marker comes before the \ls that decides its fate, so it can't be written out or dropped
    // until the list is known. Both levels are bullets; the character in \leveltext, o or 0xA7,
    // tells circle from square.
    QTest::newRow("listtext before ls, circle and square")
        << QByteArray("{\\listtext\\pard\\plain \\f1 o\\tab}\\ilvl0\\ls4 \\li720\\fi-360 x\\par "
                      "{\\listtext\\pard\\plain \\'a7\\tab}\\ilvl1\\ls4 y\\par\\pard z")
        << QStringLiteral("<circle 1> x\n<square 2> y\nz");
    QTest::newRow("letters and roman") << QByteArray("\\ls2 a\\par\\ls2\\ilvl1 b\\par\\pard c")
                                       << QStringLiteral("<alpha 1> a\n<ROMAN 2> b\nc");
    // List 3 has an empty box as its own marker, yet the second paragraph shows a ticked one, and
    // the paragraph's marker wins. The third has no \listtext, so its state comes from the ticked
    // box in list 5.
    QTest::newRow("checklist, state from the marker or the list")
        << QByteArray("\\ls3 {\\listtext\\tab \\u9744 ?\\tab}todo\\par"
                      "\\ls3 {\\listtext\\tab \\u9745 ?\\tab}done\\par\\ls5 also\\par\\pard end")
        << QStringLiteral("<disc 1 o> todo\n<disc 1 x> done\n<disc 1 x> also\nend");
    // The override table has no entry 9, so the paragraph joins no list and its marker is kept,
    // tabs included, rather than lost.
    QTest::newRow("unknown ls keeps its marker as text")
        << QByteArray("\\ls9 {\\listtext\\tab -\\tab}x") << QStringLiteral("\t-\tx");
}

void TestRtfReader::lists()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shape);
    // \ls doesn't name a list directly: it picks an entry of the override table, which holds the
    // \listid. In \leveltext the first byte is a length and a small byte such as \'01 is a
    // placeholder for the number at that level, so neither is marker text.
    const QByteArray table =
        "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid"
        "{\\listlevel\\levelnfc23\\levelnfcn23\\levelstartat1{\\*\\levelmarker \\{disc\\}}"
        "{\\leveltext\\leveltemplateid1\\'01\\uc0\\u8226 "
        ";}{\\levelnumbers;}\\fi-360\\li720\\lin720 }"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\*\\levelmarker \\{decimal\\}.}"
        "{\\leveltext\\leveltemplateid2\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440 }"
        "{\\listname ;}\\listid1}"
        "{\\list{\\listlevel\\levelnfc4\\levelstartat3{\\leveltext\\'02\\'00.;}}"
        "{\\listlevel\\levelnfc1{\\leveltext\\'02\\'01.;}}\\listid2}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9744 ?;}}\\listid3}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01o;}}"
        "{\\listlevel\\levelnfc23{\\leveltext\\'01\\'a7;}}\\listid4}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\uc0\\u9745 ;}}\\listid5}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\ls2}{\\listoverride\\listid3\\ls3}"
        "{\\listoverride\\listid4\\ls4}{\\listoverride\\listid5\\ls5}}\n";
    QTextDocument document;
    QVERIFY(rtf::read("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;\\f1 Symbol;}" + table + body + "}",
                      document));
    QCOMPARE(shapeOf(document), shape);
    // The list's own numbering restarts nowhere: paragraphs of one list share it.
    if (QTest::currentDataTag() == QLatin1String("bullets with nested numbers"))
        QCOMPARE(document.begin().textList(), document.findBlockByNumber(2).textList());
    // The shape string doesn't show start numbers, so this row checks it apart: \levelstartat3 in
    // the first level of list 2 must reach the list format.
    if (QTest::currentDataTag() == QLatin1String("letters and roman"))
        QCOMPARE(document.begin().textList()->format().intProperty(rtf::listStartProperty), 3);
}

void TestRtfReader::tables_data()
{
    // The shape string puts [row,column+span] before a paragraph in a cell, counting from 0. A
    // cell with several paragraphs repeats its prefix, and text outside the table has none.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shape");

    // The row definition comes before its cells and is written again for the second row. Both rows
    // must land in one table, and \pard between cells must not end it.
    QTest::newRow("cocoa rows")
        << QByteArray(
               "before\\\n\\itap1\\trowd \\taflags0 \\trgaph108\\trleft-108 \\clvertalc "
               "\\gaph\\cellx2880\\clvertalc \\gaph\\cellx5760\n\\pard\\intbl\\itap1\\pardeftab720"
               "\\partightenfactor0\n\\f0\\fs24 \\cf0 a\\cell \n\\pard\\intbl\\itap1 b\\cell "
               "\\row\n"
               "\\itap1\\trowd \\trgaph108 \\cellx2880\\cellx5760\n\\pard\\intbl\\itap1 c\\cell "
               "\\pard\\intbl\\itap1 d\\cell \\lastrow\\row\n\\pard\\pardeftab720 after")
        << QStringLiteral("before\n[0,0+1] a\n[0,1+1] b\n[1,0+1] c\n[1,1+1] d\nafter");
    // Word repeats the definition in a group after the cells, with \row inside it. For c and d
    // this comes after their text, so cells have to be held until \row, and closing that group
    // must not undo the finished row.
    QTest::newRow("word definition after the cells")
        << QByteArray(
               "\\trowd\\irow0\\cellx4000\\cellx8000\\pard\\intbl a\\cell b\\cell\\pard\\intbl"
               "{\\trowd\\irow0\\cellx4000\\cellx8000\\row}\\pard\\intbl c\\cell d\\cell"
               "\\pard\\intbl{\\trowd\\irow1\\cellx4000\\cellx8000\\row}\\pard\\plain after")
        << QStringLiteral("\n[0,0+1] a\n[0,1+1] b\n[1,0+1] c\n[1,1+1] d\nafter");
    // Columns come from the right edges of the cells across the rows: 1000, 2000 and 3000. A first
    // cell that ends at 2000 covers two columns, and a second one running from 1000 to 3000 does
    // so too.
    QTest::newRow("merged-width cells")
        << QByteArray(
               "x\\par\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell "
               "c\\cell\\row\\trowd\\cellx2000\\cellx3000\\pard\\intbl wide\\cell d\\cell\\row"
               "\\trowd\\cellx1000\\cellx3000\\pard\\intbl e\\cell wider\\cell\\row\\pard y")
        << QStringLiteral("x\n[0,0+1] a\n[0,1+1] b\n[0,2+1] c\n[1,0+2] wide\n[1,2+1] d\n"
                          "[2,0+1] e\n[2,1+2] wider\ny");
    // \par inside a cell starts another paragraph of that cell, so "one" and "two" share column 0.
    // The second cell shows that lists work inside tables.
    QTest::newRow("paragraphs and a list in a cell")
        << QByteArray(
               "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid1}}"
               "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
               "x\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\par two\\cell"
               "\\pard\\intbl\\ls1 {\\listtext 1.\\tab}item\\cell\\row\\pard z")
        << QStringLiteral("x\n[0,0+1] one\n[0,0+1] two\n[0,1+1] <decimal 1> item\nz");
    // \cell ends the last paragraph rather than adding one: \par\cell makes two empty paragraphs,
    // and a\par\par\cell makes a and two empty ones.
    QTest::newRow("empty paragraphs in a cell")
        << QByteArray(
               "x\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\par\\cell a\\par\\par\\cell"
               "\\row\\pard y")
        << QStringLiteral("x\n[0,0+1] \n[0,0+1] \n[0,1+1] a\n[0,1+1] \n[0,1+1] \ny");
    // There are two cells but one edge, and that edge is the largest 32-bit integer. Working out a
    // place for the second cell by adding to it would overflow.
    QTest::newRow("absurd edges, one missing")
        << QByteArray("x\\par\\trowd\\cellx2147483647\\pard\\intbl a\\cell b\\cell\\row"
                      "\\pard y")
        << QStringLiteral("x\n[0,0+1] a\n[0,1+1] b\ny");
    // Neither edge lies to the right of the one before, so the widths are zero or less. Each cell
    // must still get a column of its own.
    QTest::newRow("absurd edges, falling")
        << QByteArray("x\\par\\trowd\\cellx-2147483647\\cellx-2147483647\\pard\\intbl c\\cell "
                      "d\\cell\\row\\pard y")
        << QStringLiteral("x\n[0,0+1] c\n[0,1+1] d\ny");
    // The input ends before b has its \cell and before any \row, so the reader has to finish the
    // open cell and row itself.
    QTest::newRow("cut short: nothing lost")
        << QByteArray("x\\par\\trowd\\cellx1000\\intbl a\\cell b")
        << QStringLiteral("x\n[0,0+1] a\n[0,1+1] b\n");
    // Without \trowd or \intbl no table is made: \cell acts as a tab and \row as a paragraph end,
    // with no tab left after b.
    QTest::newRow("cell without a table")
        << QByteArray("a\\cell b\\cell\\row c") << QStringLiteral("a\tb\nc");
}

void TestRtfReader::tables()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shape);
    QTextDocument document;
    QVERIFY(rtf::read("{\\rtf1\\ansi " + body + "}", document));
    QCOMPARE(shapeOf(document), shape);
}

// A package's file names in any language, in each way writers escape them.
void TestRtfReader::attachmentNames_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("name");

    const QByteArray cp1252 = "\\ansi\\ansicpg1252";
    const QString muell = QStringLiteral("M\u00FCll.png");
    QTest::newRow("hex byte in the code page") << cp1252 << QByteArray("M\\'fcll.png") << muell;
    QTest::newRow("uc0 u") << cp1252 << QByteArray("M\\uc0\\u252 ll.png") << muell;
    QTest::newRow("u with its fallback") << cp1252 << QByteArray("M\\u252 ?ll.png") << muell;
    // The name is taken as UTF-8 in spite of the header. Read as cp1252, the two bytes would come
    // out as two characters instead of one ü.
    QTest::newRow("raw UTF-8") << cp1252 << QByteArray("M\xC3\xBCll.png") << muell;
    QTest::newRow("hex bytes in cp1251")
        << QByteArray("\\ansi\\ansicpg1251") << QByteArray("\\'d4\\'ee\\'f2\\'ee.jpg")
        << QStringLiteral("\u0424\u043E\u0442\u043E.jpg");
    QTest::newRow("hex bytes in cp936")
        << QByteArray("\\ansi\\ansicpg936") << QByteArray("\\'cd\\'bc.png")
        << QStringLiteral("\u56FE.png");
}

void TestRtfReader::attachmentNames()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, written);
    QFETCH(QString, name);
    const QByteArray png = pngBytes(2, 2, Qt::blue);
    QStringList asked;
    QTextDocument document;
    // The lookup hands back a picture whatever the name, so the check rests on what it was asked
    // for. The byte 0xAC after the inner group is the placeholder written with an attachment and
    // must not show as text.
    QVERIFY(rtf::read("{\\rtf1" + header + " a{{\\NeXTGraphic " + written +
                          " \\width40 \\height40\n}\xAC}b}",
                      document, [&](const QString& asking) -> std::optional<QByteArray> {
                          asked << asking;
                          return png;
                      }));
    QCOMPARE(asked, QStringList{name});
    QCOMPARE(textOf(document), QStringLiteral("a\uFFFCb"));
}

void TestRtfReader::nextGraphic()
{
    const QByteArray png = pngBytes(2, 2, Qt::blue);
    QStringList asked;
    // Records the names it is asked for, then answers for two of them. An empty optional stands
    // for a file that isn't there.
    const rtf::AttachmentLookup lookup = [&](const QString& name) -> std::optional<QByteArray> {
        asked << name;
        if (name == QStringLiteral("Pasted Graphic.png") || name == QStringLiteral("caf\u00E9.png"))
            return png;
        return std::nullopt;
    };
    QTextDocument document;
    // The first name holds a space, so it has to run up to the next control word or the line end
    // and not stop at the first blank.
    QVERIFY(rtf::read("{\\rtf1\\ansi\\ansicpg1252 a{{\\NeXTGraphic Pasted Graphic.png \\width2000 "
                      "\\height1000 \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xAC}"
                      "b{{\\NeXTGraphic caf\\'e9.png \\width40 \\height40\n}\xAC}"
                      "c{{\\NeXTGraphic ../evil.png \\width40 \\height40\n}\xAC}"
                      "d{{\\NeXTGraphic missing.png\n}\xAC}\xAC}",
                      document, lookup));
    // The one 0xAC after each attachment is dropped; a later one is text (¬ in cp1252).
    QCOMPARE(textOf(document), QStringLiteral("a\uFFFCb\uFFFCcd\u00AC"));
    // The name with a path in it is missing here: it is dropped before the lookup is called.
    // missing.png is asked for and not found. Both leave no object character, which is why c and d
    // stand side by side in the text.
    QCOMPARE(asked, (QStringList{QStringLiteral("Pasted Graphic.png"),
                                 QStringLiteral("caf\u00E9.png"), QStringLiteral("missing.png")}));
    const auto found = images(document);
    QCOMPARE(found.size(), std::size_t(2));
    // \width and \height are in twips: 2000 / 20 = 100 and 1000 / 20 = 50.
    QCOMPARE(QSizeF(found[0].width(), found[0].height()), QSizeF(100, 50));
    QCOMPARE(attachments::find(document, found[1])->fileName, QStringLiteral("caf\u00E9.png"));
    QCOMPARE(attachments::find(document, found[1])->bytes, png);
}

void TestRtfReader::brokenInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Text below the depth limit is dropped, so b is gone. A reader that called itself for each
    // brace could run out of stack here.
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 a" + QByteArray(100000, '{') + "b")
                                  << QStringLiteral("a");
    // Braces must still be counted past the limit. Otherwise the 5000 closing ones would end the
    // document early and c would be lost.
    QTest::newRow("deep nesting closed")
        << QByteArray("{\\rtf1 a" + QByteArray(5000, '{') + "b" + QByteArray(5000, '}') + "c}")
        << QStringLiteral("ac");
    QTest::newRow("truncated") << QByteArray("{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0\\b hello wor")
                               << QStringLiteral("hello wor");
    QTest::newRow("truncated in control word")
        << QByteArray("{\\rtf1 ab\\pa") << QStringLiteral("ab");
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 ab\\'") << QStringLiteral("ab");
    // The number doesn't fit in 32 bits. It must become U+FFFD, not wrap round to some other
    // character.
    QTest::newRow("huge u") << QByteArray("{\\rtf1\\uc0 a\\u99999999999 b}")
                            << QStringLiteral("a\uFFFDb");
    // The \bin length runs far past the end of the input, so it has to be cut to what is left.
    // That swallows xyz and the closing brace.
    QTest::newRow("huge fs and bin")
        << QByteArray("{\\rtf1\\fs99999999999 a\\bin99999999999 xyz}") << QStringLiteral("a");
    // The brace after a closes the outer group and with it the document, so reading stops there.
    QTest::newRow("stray close brace") << QByteArray("{\\rtf1 a}b}c") << QStringLiteral("a");
    // \bin has to take its two bytes even where text is being dropped. With 1201 groups open,
    // reading them as braces would give 1202 closings before b, which would end the document and
    // lose it.
    QTest::newRow("bin inside too deep a group")
        << QByteArray("{\\rtf1 a" + QByteArray(1200, '{') + "\\bin2 }}" + QByteArray(1200, '}') +
                      "b}")
        << QStringLiteral("ab");
    // An unknown word is skipped whatever its length, together with the one space that ends it.
    QTest::newRow("absurd control word")
        << QByteArray("{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}") << QStringLiteral("ab");
    QTest::newRow("lone backslash at end") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
    // Without a type word the data can't be tied to an image format, so there is no picture and
    // the digits don't turn into text.
    QTest::newRow("pict without type")
        << QByteArray("{\\rtf1 a{\\pict 0102}b}") << QStringLiteral("ab");
}

void TestRtfReader::brokenInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readText(rtf), expected);
}

void TestRtfReader::notRtf()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("keep"));
    QVERIFY(!rtf::read("plain text", document));
    QVERIFY(!rtf::read("", document));
    // A refused read must leave the document as it was. An empty input counts as refused too.
    QCOMPARE(document.toPlainText(), QStringLiteral("keep"));
    // White space before the opening brace is allowed, and a read that works replaces the old
    // content instead of adding to it.
    QVERIFY(rtf::read("\r\n {\\rtf1 x}", document));
    QCOMPARE(document.toPlainText(), QStringLiteral("x"));
}

// Each sample against the text another reader produced. Where the two differ by
// design the row says how:
//  - Words: tables are flattened to tab-separated rows here and to '|' there, and
//    \line is U+2028 here; the words and their order must match.
//  - NoLinkTargets: that reader prints a link's address after its text; here the
//    address lives in the format, not in the text.
//  - Contains: no expected text shipped; the named words must be read.
void TestRtfReader::samples_data()
{
    // The contains column is used in Contains mode alone and holds the wanted words parted by '|'.
    // The other modes leave it empty and read a file instead.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("contains");

    // The mode strings must match those in samples(). One that isn't known there is compared as
    // Exact, without a message.
    const QString exact = QStringLiteral("Exact");
    const QString words = QStringLiteral("Words");
    QTest::newRow("cocoa cp936") << "cocoa/striprtf-issue_28.rtf" << exact << QString();
    QTest::newRow("cocoa thai charset") << "cocoa/striprtf-issue_55_1.rtf" << exact << QString();
    QTest::newRow("cocoa paragraphs")
        << "cocoa/striprtf-line_break_textedit_mac.rtf" << exact << QString();
    QTest::newRow("cocoa hyperlink") << "cocoa/striprtf-mac_textedit_hyperlink.rtf"
                                     << "NoLinkTargets" << QString();
    QTest::newRow("cocoa nutridoc") << "cocoa/striprtf-nutridoc.rtf" << exact << QString();
    QTest::newRow("cocoa table") << "cocoa/striprtf-pages_table_sample.rtf"
                                 << "Contains"
                                 << "Hier steht normaler Text|Header A|Header C";
    QTest::newRow("ansicpg0") << "handcrafted-edge-cases/striprtf-issue_20.rtf" << exact
                              << QString();
    QTest::newRow("minimal table")
        << "handcrafted-edge-cases/striprtf-issue_38.rtf" << words << QString();
    QTest::newRow("special chars")
        << "handcrafted-edge-cases/striprtf-specialchars.rtf" << exact << QString();
    QTest::newRow("libreoffice table")
        << "libreoffice/striprtf-calcium_score.rtf" << words << QString();
    QTest::newRow("libreoffice unicode")
        << "libreoffice/striprtf-unicode.rtf" << exact << QString();
    QTest::newRow("tx text control")
        << "other-writers/striprtf-TX_RTF32_18.0.541.501.rtf" << exact << QString();
    QTest::newRow("google docs") << "other-writers/striprtf-test_line_breaks_google_docs.rtf"
                                 << exact << QString();
    QTest::newRow("word cp1250") << "word/striprtf-ansicpg1250.rtf" << words << QString();
    QTest::newRow("word cp936 uc2") << "word/striprtf-issue_11.rtf" << exact << QString();
    QTest::newRow("word nested table") << "word/striprtf-nested_table.rtf" << words << QString();
    QTest::newRow("wordpad cp1251") << "wordpad-richedit/striprtf-bytes.rtf" << exact << QString();
}

void TestRtfReader::samples()
{
    QFETCH(QString, file);
    QFETCH(QString, mode);
    QFETCH(QString, contains);
    // The macro has to expand to a string literal, since it is joined to the path when compiling.
    const QString dir = QStringLiteral(QUILLMOTE_TEST_FIXTURES "/rtf/");
    QFile rtfFile(dir + file);
    QVERIFY2(rtfFile.open(QIODevice::ReadOnly), qPrintable(rtfFile.fileName()));
    const QString text = readText(rtfFile.readAll());

    if (mode == QStringLiteral("Contains")) {
        for (const QString& word : contains.split(QLatin1Char('|')))
            QVERIFY2(text.contains(word), qPrintable(word));
        return;
    }
    // The expected text lies beside the sample under the same name, so x.rtf goes with
    // x.expected.txt.
    QFile expectedFile(
        dir + QString(file).replace(QStringLiteral(".rtf"), QStringLiteral(".expected.txt")));
    QVERIFY2(expectedFile.open(QIODevice::ReadOnly), qPrintable(expectedFile.fileName()));
    QString expected = QString::fromUtf8(expectedFile.readAll());
    // A final paragraph mark makes an empty last paragraph here; that reader's
    // files end without one.
    const auto trimEnd = [](QString s) {
        // Used on both sides, so white space at the end is not compared at all, while white space
        // at the start still counts.
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    };
    QString actual = text;
    if (mode == QStringLiteral("Words")) {
        // simplified() turns runs of white space, U+2028 included, into one space and trims the
        // ends. A row "a\tb" here and "|a|b|" there both come out as "a b", so words and order are
        // compared but not where cells or lines break.
        actual = actual.replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
        expected = expected.replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
    } else if (mode == QStringLiteral("NoLinkTargets")) {
        // Cuts a quoted address in round brackets out of the expected text and leaves the link's
        // own text. The actual text isn't touched, so an address that leaked into it would fail
        // the comparison.
        expected.remove(QRegularExpression(QStringLiteral("\\(\"[^\"]*\"\\)")));
    }
    QCOMPARE(trimEnd(actual), trimEnd(expected));
}

// Runs on QCoreApplication, so no display is needed. Tests added here must keep to reading the
// document, as laying out or painting text needs a QGuiApplication.
QTEST_GUILESS_MAIN(TestRtfReader)
#include "test_rtfreader.moc"
