/*
 * Builds small documents, writes them as RTF and checks the result both as bytes and by reading it
 * back into a second document. Expected bytes pin down the header, the escapes, the picture groups
 * and the list and table words; the second reading compares text, formats, attachments or overall
 * shape. When pictures are written as attachments, the reader gets them through a lookup over the
 * files the writer returned, so names in the RTF and names of the files must agree. Slots ending
 * in _data supply the rows for the slot of the same name, and each test builds its own documents.
 */
#include "documenttext.h"
#include "rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <functional>

namespace {

using Styler = std::function<void(QTextCharFormat&)>;

// One corner pixel is black on a plain ground, so a picture that came back mirrored or turned
// would not compare equal. The result is the encoded file, not raw pixels.
QByteArray imageBytes(int width, int height, QColor color, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    image.setPixelColor(0, 0, Qt::black);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Sets no colours, so runs in this format are written with \cf0. \fs counts half points, which
// makes 12 points \fs24; the expected bytes in header, tables and text rest on these values.
QTextCharFormat baseFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Helvetica")});
    f.setFontPointSize(12);
    return f;
}

// The format of the character at position, read back from a document.
QTextCharFormat formatAt(const QTextDocument& document, int position)
{
    // QTextCursor takes a non-const document; the cursor is only used to read here.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // Inside a block a cursor reports the format of the character before it, so character 0 is
    // read with the cursor at 1. This does not hold for a paragraph separator: the cursor would
    // then stand at the start of the next block.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

class TestRtfWriter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void header();
    void tables();
    void text_data();
    void text();
    void attachmentsAsNeXTGraphic();
    void repeatedPictureIsOneFile();
    void embeddedPictures();
    void roundTripCharFormat_data();
    void roundTripCharFormat();
    void roundTripBlocks();
    void roundTripLinksAndPictures_data();
    void roundTripLinksAndPictures();
    void listsAndTables_data();
    void listsAndTables();
    void absurdColumnWidths();
    void attachmentNames_data();
    void attachmentNames();
};

void TestRtfWriter::header()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Hello"), baseFormat());
    // The empty second block makes the writer put a paragraph break after Hello, seen below as a
    // backslash and a newline before the closing brace.
    cursor.insertBlock();
    const QByteArray rtf = rtf::write(document, rtf::Pictures::AsAttachments).rtf;
    // The whole file is compared, so any change to the header shows here. White is in the colour
    // table though nothing uses it: the bare semicolon is entry 0, the default colour, and white
    // is entry 1. The expanded table has one semicolon for each of the two.
    QCOMPARE(rtf, QByteArray("{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n"
                             "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 "
                             "Helvetica;}\n"
                             "{\\colortbl;\\red255\\green255\\blue255;}\n"
                             "{\\*\\expandedcolortbl;;}\n"
                             "\\pard\\pardirnatural\\partightenfactor0\n"
                             "\\f0\\fs24 \\cf0 Hello\\\n"
                             "}"));
}

void TestRtfWriter::tables()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat menlo = baseFormat();
    menlo.setFontFamilies({QStringLiteral("Menlo")});
    menlo.setForeground(QColor(10, 20, 30));
    cursor.insertText(QStringLiteral("a"), menlo);
    QTextCharFormat georgia = baseFormat();
    georgia.setFontFamilies({QStringLiteral("Georgia")});
    georgia.setBackground(QColor(10, 20, 30));
    cursor.insertText(QStringLiteral("b"), georgia);
    QTextCharFormat white = georgia;
    white.setForeground(Qt::white);
    white.setBackground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("c"), white);
    const QByteArray rtf = rtf::write(document, rtf::Pictures::AsAttachments).rtf;
    // Fonts are numbered in the order the text first uses them: Menlo is \f0 and Georgia \f1, and
    // the third run adds none.
    QVERIFY2(
        rtf.contains("{\\fonttbl\\f0\\fnil\\fcharset0 Menlo;\\f1\\fnil\\fcharset0 Georgia;}\n"),
        rtf.constData());
    // The text colour of a takes entry 2 and the red behind c entry 3. With the default and white
    // that makes four entries, hence four semicolons in the expanded table.
    QVERIFY2(rtf.contains("{\\colortbl;\\red255\\green255\\blue255;\\red10\\green20\\blue30;"
                          "\\red200\\green0\\blue0;}\n{\\*\\expandedcolortbl;;;;}\n"),
             rtf.constData());
    // Colours are shared between text and background; white is entry 1.
    QVERIFY2(rtf.contains("\\f0\\fs24 \\cf2 a\\f1\\cf0\\cb2 b\\cf1\\cb3 c}"), rtf.constData());
}

void TestRtfWriter::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");

    // Backslash and braces are RTF syntax and would break the file's structure if written bare.
    QTest::newRow("escaping") << QStringLiteral("a\\b{c}") << QByteArray("a\\\\b\\{c\\}");
    // The newline at the end makes an empty last block, so there are as many breaks as newlines:
    // two.
    QTest::newRow("paragraphs") << QStringLiteral("one\ntwo\n") << QByteArray("one\\\ntwo\\\n");
    // The space after \tab ends the control word and is not text; without it the word would run on
    // into the b.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    // U+2028 is 8232 in decimal. It breaks a line inside one block, so it must not turn into a
    // paragraph break.
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\\uc0\\u8232 b");
    // In code page 1252, which the header declares, é is byte E9 and the euro sign byte 80.
    QTest::newRow("cp1252 as hex") << QStringLiteral("é€") << QByteArray("\\'e9\\'80");
    QTest::newRow("other as u") << QStringLiteral("Ωx") << QByteArray("\\uc0\\u937 x");
    QTest::newRow("emoji as surrogates")
        << QStringLiteral("\U0001F600") << QByteArray("\\uc0\\u55357 \\uc0\\u56832 ");
}

void TestRtfWriter::text()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(text, baseFormat());
    const QByteArray rtf = rtf::write(document, rtf::Pictures::AsAttachments).rtf;
    // These are the words the writer puts before a run in baseFormat. Everything after them is the
    // text itself and the brace that closes the file.
    const QByteArray start = "\\f0\\fs24 \\cf0 ";
    const qsizetype at = rtf.indexOf(start);
    QVERIFY(at > 0);
    QCOMPARE(rtf.mid(at + start.size()), body + "}");

    // The bytes could match the expectation and still be misread, so the reader must turn them
    // back into the same text.
    QTextDocument back;
    QVERIFY(rtf::read(rtf, back));
    QCOMPARE(textOf(back), text);
}

void TestRtfWriter::repeatedPictureIsOneFile()
{
    const QByteArray png = imageBytes(4, 4, Qt::green, "PNG");
    QTextDocument document;
    QTextCursor cursor(&document);
    attachments::insert(cursor, Attachment{QStringLiteral("Pasted Graphic.png"), png});
    cursor.insertText(QStringLiteral(" and again "), baseFormat());
    attachments::insert(cursor, Attachment{QStringLiteral("Pasted Graphic.png"), png});

    const rtf::Written written = rtf::write(document, rtf::Pictures::AsAttachments);
    // Same name and same bytes share one file, while the text refers to it twice. The next test
    // has the same name with other bytes, which needs a second file.
    QCOMPARE(written.attachments.size(), std::size_t(1));
    QCOMPARE(written.rtf.count("\\NeXTGraphic Pasted Graphic.png"), 2);

    QTextDocument back;
    QVERIFY(rtf::read(written.rtf, back, [&](const QString& name) -> std::optional<QByteArray> {
        return name == written.attachments[0].fileName ? std::optional(png) : std::nullopt;
    }));
    // Each reference comes back as an attachment in the document, so two are found for one file.
    QCOMPARE(attachments::all(back).size(), std::size_t(2));
}

void TestRtfWriter::attachmentsAsNeXTGraphic()
{
    const QByteArray png = imageBytes(4, 4, Qt::green, "PNG");
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("x"), baseFormat());
    // The given size is written in twips, 20 to a point: 372 x 20 = 7440 for \width and 410 x 20 =
    // 8200 for \height.
    attachments::insert(cursor, Attachment{QStringLiteral("Pasted Graphic.png"), png},
                        QSizeF(372, 410));
    // The name is taken and the bytes differ, so this one is stored with a number before the
    // suffix, as Pasted Graphic 2.png.
    attachments::insert(cursor, Attachment{QStringLiteral("Pasted Graphic.png"), "other"});
    attachments::insert(cursor, Attachment{QStringLiteral("txt.RTF"), "x"});
    attachments::insert(cursor, Attachment{QStringLiteral("caf\u00E9 {1}.pdf"), "%PDF"});

    const rtf::Written written = rtf::write(document, rtf::Pictures::AsAttachments);
    // The byte AC after the inner group holds the picture's place in the text; it must come back
    // as one object character, not as a letter.
    QVERIFY2(written.rtf.contains("x{{\\NeXTGraphic Pasted Graphic.png \\width7440 \\height8200 "
                                  "\\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xAC}"),
             written.rtf.constData());
    QCOMPARE(written.attachments.size(), std::size_t(4));
    QCOMPARE(written.attachments[0], (Attachment{QStringLiteral("Pasted Graphic.png"), png}));
    QCOMPARE(written.attachments[1].fileName, QStringLiteral("Pasted Graphic 2.png"));
    QCOMPARE(written.attachments[1].bytes, QByteArray("other"));
    // The package's own TXT.rtf is never an attachment's name.
    QCOMPARE(written.attachments[2].fileName, QStringLiteral("txt 2.RTF"));
    // Braces would end or open a group inside \NeXTGraphic, so they become underscores. The é can
    // be escaped and stays.
    QCOMPARE(written.attachments[3].fileName, QStringLiteral("caf\u00E9 _1_.pdf"));
    for (const Attachment& a : written.attachments)
        QVERIFY(attachments::isSafeFileName(a.fileName));

    // Read back through the package's files: same bytes, same order.
    QTextDocument back;
    QVERIFY(rtf::read(written.rtf, back, [&](const QString& name) -> std::optional<QByteArray> {
        for (const Attachment& a : written.attachments) {
            if (a.fileName == name)
                return a.bytes;
        }
        return std::nullopt;
    }));
    // One object character for each attachment, whether or not its bytes are a picture.
    QCOMPARE(textOf(back), QStringLiteral("x\uFFFC\uFFFC\uFFFC\uFFFC"));
    QCOMPARE(attachments::all(back), written.attachments);
}

void TestRtfWriter::embeddedPictures()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // The picture is 3 by 2 pixels but shown at 30 by 20. Pixels go into \picw and \pich, the
    // shown size into the goals in twips: 30 x 20 = 600 and 20 x 20 = 400.
    attachments::insert(cursor,
                        Attachment{QStringLiteral("a.jpg"), imageBytes(3, 2, Qt::red, "JPEG")},
                        QSizeF(30, 20));
    attachments::insert(cursor,
                        Attachment{QStringLiteral("b.bmp"), imageBytes(2, 5, Qt::blue, "BMP")});
    attachments::insert(cursor, Attachment{QStringLiteral("notes.pdf"), "%PDF-1.4 not a picture"});
    const rtf::Written written = rtf::write(document, rtf::Pictures::Embedded);
    QVERIFY(written.attachments.empty());
    // The data is written as hex digits, and ffd8ff is how a JPEG file begins, so a JPEG goes in
    // as a JPEG.
    QVERIFY2(written.rtf.contains("{\\pict\\jpegblip\\picw3\\pich2\\picwgoal600\\pichgoal400\n"
                                  "ffd8ff"),
             written.rtf.constData());
    // The BMP is written as PNG and keeps its size of 2 by 5 pixels.
    QVERIFY2(written.rtf.contains("{\\pict\\pngblip\\picw2\\pich5"), written.rtf.constData());
    QVERIFY(!written.rtf.contains("NeXTGraphic"));

    QTextDocument back;
    QVERIFY(rtf::read(written.rtf, back));
    // What is no picture cannot travel inside a plain RTF file: its name stands instead.
    QCOMPARE(textOf(back), QStringLiteral("\uFFFC\uFFFCnotes.pdf"));
    const auto found = images(back);
    QCOMPARE(found.size(), std::size_t(2));
    const auto bmp = attachments::find(back, found[1]);
    QVERIFY(bmp);
    // The bytes cannot be equal after the change from BMP to PNG. QImage also counts images of
    // different pixel formats as unequal, so both sides are brought to RGB32 first.
    QCOMPARE(
        QImage::fromData(bmp->bytes).convertToFormat(QImage::Format_RGB32),
        QImage::fromData(imageBytes(2, 5, Qt::blue, "BMP")).convertToFormat(QImage::Format_RGB32));
}

void TestRtfWriter::roundTripCharFormat_data()
{
    // Each row holds a function that changes the base format, so a row names only what it is about
    // and the rest stays as in the plain runs.
    QTest::addColumn<Styler>("style");

    QTest::newRow("family and size") << Styler([](QTextCharFormat& f) {
        f.setFontFamilies({QStringLiteral("Courier New")});
        // Half a point is the finest step \fs can hold: 13.5 points are 27 half points and come
        // back exact.
        f.setFontPointSize(13.5);
    });
    QTest::newRow("bold") << Styler([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    QTest::newRow("italic") << Styler([](QTextCharFormat& f) { f.setFontItalic(true); });
    QTest::newRow("underline") << Styler([](QTextCharFormat& f) { f.setFontUnderline(true); });
    QTest::newRow("strike") << Styler([](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    QTest::newRow("colours") << Styler([](QTextCharFormat& f) {
        f.setForeground(QColor(1, 2, 3));
        f.setBackground(QColor(250, 240, 10));
    });
    QTest::newRow("superscript") << Styler(
        [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    QTest::newRow("subscript") << Styler(
        [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    // The attributes are set together, as one of them might reset another when written or read.
    // The background is left out, and the white text uses the table's fixed entry 1.
    QTest::newRow("everything") << Styler([](QTextCharFormat& f) {
        f.setFontFamilies({QStringLiteral("Georgia")});
        f.setFontPointSize(30);
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
        f.setForeground(QColor(255, 255, 255));
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    });
}

// Styled text between plain runs: the style must come back on its run only.
void TestRtfWriter::roundTripCharFormat()
{
    QFETCH(Styler, style);
    QTextCharFormat styled = baseFormat();
    style(styled);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("ab"), baseFormat());
    cursor.insertText(QStringLiteral("cd"), styled);
    cursor.insertText(QStringLiteral("e"), baseFormat());

    QTextDocument back;
    QVERIFY(rtf::read(rtf::write(document, rtf::Pictures::AsAttachments).rtf, back));
    QCOMPARE(textOf(back), QStringLiteral("abcde"));
    // Characters 0 and 1 are plain, 2 and 3 styled, 4 plain again. The last one shows whether the
    // style is switched off after its run.
    for (int position = 0; position < 5; ++position) {
        const QTextCharFormat expected = position >= 2 && position < 4 ? styled : baseFormat();
        const QTextCharFormat actual = formatAt(back, position);
        QCOMPARE(actual.fontFamilies(), expected.fontFamilies());
        QCOMPARE(actual.fontPointSize(), expected.fontPointSize());
        QCOMPARE(actual.fontWeight(), expected.fontWeight());
        QCOMPARE(actual.fontItalic(), expected.fontItalic());
        QCOMPARE(actual.fontUnderline(), expected.fontUnderline());
        QCOMPARE(actual.fontStrikeOut(), expected.fontStrikeOut());
        // An unset colour reads as a brush without a pattern, so \cf0 must come back as no colour
        // at all; explicit black would fail here.
        QCOMPARE(actual.foreground(), expected.foreground());
        QCOMPARE(actual.background(), expected.background());
        QCOMPARE(actual.verticalAlignment(), expected.verticalAlignment());
    }
}

void TestRtfWriter::roundTripBlocks()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                        Qt::AlignJustify};
    // Each field grows by a different step, so values swapped between fields are noticed. The last
    // block, i = 3, has margins of 30 left, 15 right, 6 above and 12 below, and a text indent of
    // -9.
    for (int i = 0; i < 4; ++i) {
        QTextBlockFormat f;
        f.setAlignment(alignments[i]);
        f.setLeftMargin(10 * i);
        f.setRightMargin(5 * i);
        f.setTextIndent(-3 * i);
        f.setTopMargin(2 * i);
        f.setBottomMargin(4 * i);
        // A new document already has one block. Inserting for i = 0 as well would leave an empty
        // paragraph in front and shift all block numbers.
        if (i > 0)
            cursor.insertBlock(f, baseFormat());
        else
            cursor.setBlockFormat(f);
        cursor.insertText(QStringLiteral("p%1").arg(i), baseFormat());
    }
    cursor.insertBlock(QTextBlockFormat(), baseFormat()); // natural alignment, empty

    QTextDocument back;
    QVERIFY(rtf::read(rtf::write(document, rtf::Pictures::AsAttachments).rtf, back));
    QCOMPARE(textOf(back), QStringLiteral("p0\np1\np2\np3\n"));
    for (int i = 0; i < 4; ++i) {
        const QTextBlockFormat f = back.findBlockByNumber(i).blockFormat();
        QCOMPARE(f.alignment(), alignments[i]);
        QCOMPARE(f.leftMargin(), 10.0 * i);
        QCOMPARE(f.rightMargin(), 5.0 * i);
        QCOMPARE(f.textIndent(), -3.0 * i);
        QCOMPARE(f.topMargin(), 2.0 * i);
        QCOMPARE(f.bottomMargin(), 4.0 * i);
    }
    // alignment() reports left for a block with none set, so only the missing property shows that
    // natural alignment was kept.
    QVERIFY(!back.findBlockByNumber(4).blockFormat().hasProperty(QTextFormat::BlockAlignment));
}

void TestRtfWriter::roundTripLinksAndPictures_data()
{
    // Links and sizes must survive in both modes, though the picture travels as a file beside the
    // text in one and inside it in the other.
    QTest::addColumn<rtf::Pictures>("pictures");
    QTest::newRow("attachments") << rtf::Pictures::AsAttachments;
    QTest::newRow("embedded") << rtf::Pictures::Embedded;
}

void TestRtfWriter::roundTripLinksAndPictures()
{
    QFETCH(rtf::Pictures, pictures);
    const QByteArray png = imageBytes(5, 4, QColor(12, 34, 56), "PNG");
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("see "), baseFormat());
    QTextCharFormat link = baseFormat();
    link.setAnchor(true);
    // The address has quotes, braces, an ampersand and letters beyond ASCII, each of which could
    // upset the field it is written in.
    link.setAnchorHref(QStringLiteral("https://example.org/x?a=\"1\"&b={2}&c=\u00E9\u03A9"));
    cursor.insertText(QStringLiteral("th"), link);
    // Only the weight changes within the link, so its text falls into two runs with the same
    // address.
    link.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("is"), link);
    cursor.insertText(QStringLiteral(" "), baseFormat());
    attachments::insert(cursor, Attachment{QStringLiteral("p.png"), png}, QSizeF(50, 40));
    cursor.insertText(QStringLiteral("end"), baseFormat());

    const rtf::Written written = rtf::write(document, pictures);
    QTextDocument back;
    // With embedded pictures the list of attachments is empty, so the lookup finds nothing and the
    // picture must come from the RTF itself.
    QVERIFY(rtf::read(written.rtf, back, [&](const QString& name) -> std::optional<QByteArray> {
        for (const Attachment& a : written.attachments) {
            if (a.fileName == name)
                return a.bytes;
        }
        return std::nullopt;
    }));
    QCOMPARE(textOf(back), QStringLiteral("see this \uFFFCend"));
    // Quotes delimit the address in the field, so they come back percent-encoded as %22. The other
    // characters return unchanged.
    const QString href = QStringLiteral("https://example.org/x?a=%221%22&b={2}&c=\u00E9\u03A9");
    // "see " fills positions 0 to 3 and the link 4 to 7, with its bold half from 6. The space at 8
    // must be free of the link again.
    for (int position = 4; position < 8; ++position) {
        QVERIFY(formatAt(back, position).isAnchor());
        QCOMPARE(formatAt(back, position).anchorHref(), href);
        QCOMPARE(formatAt(back, position).fontWeight() == QFont::Bold, position >= 6);
    }
    QVERIFY(!formatAt(back, 8).isAnchor());
    // Neighbouring runs with one address share a single field; a field for each run would break
    // the link in two.
    QVERIFY(written.rtf.count("HYPERLINK") == 1);

    const auto found = images(back);
    QCOMPARE(found.size(), std::size_t(1));
    // The size it was inserted with comes back, not the 5 by 4 pixels of the image itself.
    QCOMPARE(QSizeF(found[0].width(), found[0].height()), QSizeF(50, 40));
    const auto attachment = attachments::find(back, found[0]);
    QVERIFY(attachment);
    QCOMPARE(QImage::fromData(attachment->bytes), QImage::fromData(png));
}

// Lists and tables as the platform's text system writes them, read back to the
// same structure. The source is HTML (or Markdown for checklists), as pasted.
void TestRtfWriter::listsAndTables_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArrayList>("written");

    QTest::newRow("bullets: disc, circle, square by level")
        << QStringLiteral("<ul><li>a<ul style=\"list-style-type:circle\"><li>b<ul "
                          "style=\"list-style-type:square\"><li>c</li></ul>"
                          "</li></ul></li><li>d</li></ul><p>after</p>")
        << QByteArrayList{"\\levelnfc23",
                          "{\\*\\levelmarker \\{disc\\}}",
                          "{\\*\\levelmarker \\{circle\\}}",
                          "{\\*\\levelmarker \\{square\\}}",
                          "\\ls1\\ilvl0 {\\listtext\\tab \\'95\\tab}",
                          "\\ls1\\ilvl1 {\\listtext\\tab \\uc0\\u9702 \\tab}b",
                          "\\ls1\\ilvl2 {\\listtext\\tab \\uc0\\u9642 \\tab}c",
                          "{\\listtext\\tab \\'95\\tab}d"};
    // The \levelnfc numbers are 0 for digits, 1 and 2 for upper and lower case roman, 3 and 4 for
    // upper and lower case letters. In \leveltext the first byte is a length: 02 covers the
    // placeholder 00 for the number and the full stop after it.
    QTest::newRow("numbers, letters and roman")
        << QStringLiteral("<ol><li>one<ol type=\"a\"><li>x</li><li>y</li></ol></li><li>two"
                          "<ol type=\"I\"><li>z</li></ol></li></ol>"
                          "<ol type=\"A\"><li>p</li></ol><ol type=\"i\"><li>q</li></ol>")
        << QByteArrayList{"\\levelnfc0\\levelnfcn0",
                          "\\levelnfc4",
                          "\\levelnfc1",
                          "\\levelnfc3",
                          "\\levelnfc2",
                          "{\\leveltext\\leveltemplateid101\\'02\\'00.;}",
                          "{\\listtext\\tab 2.\\tab}two",
                          "{\\listtext\\tab b.\\tab}y",
                          "{\\listtext\\tab I.\\tab}z",
                          "{\\listtext\\tab A.\\tab}p",
                          "{\\listtext\\tab i.\\tab}q"};
    // An open box is character 9744 and a ticked one 9745. A list level has a single marker, so
    // the two states are written as two lists, \ls1 and \ls2. The marker is one character, hence
    // the length 01.
    QTest::newRow("checklist, both states")
        << QStringLiteral("md:- [ ] milk\n- [x] bread\n- [ ] eggs\n")
        << QByteArrayList{"{\\leveltext\\leveltemplateid101\\'01\\uc0\\u9744 ;}",
                          "{\\leveltext\\leveltemplateid201\\'01\\uc0\\u9745 ;}",
                          "\\ls1\\ilvl0 {\\listtext\\tab \\uc0\\u9744 \\tab}",
                          "\\ls2\\ilvl0 {\\listtext\\tab \\uc0\\u9745 \\tab}bread"};
    // \cellx gives the right edge of a cell measured from the table's start, not its width: three
    // columns of 2400 twips end at 2400, 4800 and 7200.
    QTest::newRow("table with merged-width cells")
        << QStringLiteral("<p>x</p><table><tr><td>a</td><td>b</td><td>c</td></tr>"
                          "<tr><td colspan=\"2\">wide</td><td>d</td></tr></table><p>y</p>")
        << QByteArrayList{"x\\\n\\itap1\\trowd", "\\cellx2400\n",        "\\cellx4800\n",
                          "\\cellx7200\n",       "\\pard\\intbl\\itap1", "a\\cell",
                          "wide\\cell",          "d\\cell \\row\n"};
    // \li720 with \fi-360 starts the first line at 720 - 360 = 360 twips, where the marker goes,
    // and wrapped lines at 720. The table is the first thing in the document, so no paragraph
    // stands before it.
    QTest::newRow("table starting the note, lists in cells")
        << QStringLiteral("<table><tr><td><ol><li>one</li><li>two</li></ol></td><td>b</td></tr>"
                          "<tr><td>c</td><td><ul><li>d</li></ul></td></tr></table>")
        << QByteArrayList{"\\pard\\intbl\\itap1\\tx360\\tx720\\li720\\fi-360"};
}

void TestRtfWriter::listsAndTables()
{
    QFETCH(QString, source);
    QFETCH(QByteArrayList, written);
    // The prefix picks the parser and is cut off before parsing: md: has three characters.
    QTextDocument document;
    if (source.startsWith(QLatin1String("md:")))
        document.setMarkdown(source.mid(3));
    else
        document.setHtml(source);

    const QByteArray rtf = rtf::write(document, rtf::Pictures::AsAttachments).rtf;
    // The parts are looked for anywhere and in no set order, so a failure prints the missing part
    // with the whole RTF.
    for (const QByteArray& part : written)
        QVERIFY2(rtf.contains(part), QByteArray(part + "\n\n" + rtf).constData());

    QTextDocument back;
    QVERIFY(rtf::read(rtf, back));
    // Shapes are compared with the source document, not with fixed text, so whatever Qt's import
    // made of the HTML or Markdown is what must return.
    QCOMPARE(shapeOf(back), shapeOf(document));
    // A second round changes nothing.
    QCOMPARE(rtf::write(back, rtf::Pictures::AsAttachments).rtf, rtf);
}

// Columns narrower than a twip or wider than any page still come back as the
// same cells: every edge is a twip right of the one before, and under what
// readers accept.
void TestRtfWriter::absurdColumnWidths()
{
    QTextDocument document;
    document.setHtml(QStringLiteral(
        "<table><tr><td width=\"1\">a</td><td width=\"99999999\">b</td><td>c</td></tr>"
        "<tr><td colspan=\"2\">wide</td><td>d</td></tr></table>"));
    const QByteArray rtf = rtf::write(document, rtf::Pictures::AsAttachments).rtf;
    // The edges must keep rising: the narrow column ends at 1, the huge one is cut back to 999997,
    // and the last still has a twip, up to 999998. The newline in each part keeps \cellx1 from
    // matching the start of a longer number.
    for (const QByteArray part : {"\\cellx1\n", "\\cellx999997\n", "\\cellx999998\n"})
        QVERIFY2(rtf.contains(part), rtf.constData());
    QTextDocument back;
    QVERIFY(rtf::read(rtf, back));
    QCOMPARE(shapeOf(back), shapeOf(document));
}

void TestRtfWriter::attachmentNames_data()
{
    // The name as inserted, the bytes expected for it in the RTF, and the name the attachment has
    // in the result and is asked for when read back.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("stored");

    // ü is byte FC in code page 1252, so one hex escape is enough.
    QTest::newRow("Latin-1") << QStringLiteral("M\u00FCll.png") << QByteArray("M\\'fcll.png")
                             << QStringLiteral("M\u00FCll.png");
    QTest::newRow("Cyrillic") << QStringLiteral("\u0424\u043E\u0442\u043E.png")
                              << QByteArray(
                                     "\\uc0\\u1060 \\uc0\\u1086 \\uc0\\u1090 \\uc0\\u1086 .png")
                              << QStringLiteral("\u0424\u043E\u0442\u043E.png");
    QTest::newRow("CJK") << QStringLiteral("\u56FE.png") << QByteArray("\\uc0\\u22270 .png")
                         << QStringLiteral("\u56FE.png");
    // The dots in front are dropped, and both slashes and the arrow become underscores: _ then a,
    // then __ for the slash and the arrow, then b.png. No path is left in the name.
    QTest::newRow("path and symbols replaced")
        << QStringLiteral("../a/\u2192b.png") << QByteArray("_a__b.png")
        << QStringLiteral("_a__b.png");
}

void TestRtfWriter::attachmentNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QFETCH(QString, stored);
    const QByteArray png = imageBytes(3, 3, Qt::red, "PNG");
    QTextDocument document;
    QTextCursor cursor(&document);
    attachments::insert(cursor, Attachment{name, png});
    const rtf::Written out = rtf::write(document, rtf::Pictures::AsAttachments);
    // The space before \width marks the end of the name, so this also shows that nothing was added
    // to it.
    QVERIFY2(out.rtf.contains(QByteArray("{{\\NeXTGraphic " + written + " \\width")),
             out.rtf.constData());
    QCOMPARE(out.attachments.size(), std::size_t(1));
    QCOMPARE(out.attachments[0].fileName, stored);

    QTextDocument back;
    // The reader must undo the escapes before it asks: the lookup knows the stored name only, and
    // an escaped one would bring no picture back.
    QVERIFY(rtf::read(out.rtf, back, [&](const QString& asked) -> std::optional<QByteArray> {
        return asked == stored ? std::optional<QByteArray>(png) : std::nullopt;
    }));
    QCOMPARE(attachments::all(back), out.attachments);
}

// Runs with a QCoreApplication only, so tests added here cannot use widgets or windows.
QTEST_GUILESS_MAIN(TestRtfWriter)
#include "test_rtfwriter.moc"
