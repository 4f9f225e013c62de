/*
 * Checks how notes with formatting and attachments are held, shown, saved and read back. Most of
 * the storage tests take one path: build a document, write it as flat RTFD, an RTFD package or an
 * RTF file, load the result into an empty document and compare the two. The comparison uses
 * describe() for formatting, shapeOf() for structure and attachments::all() for names and bytes,
 * while imageFormats() and shown() lead to the pixels on display. Other tests feed in hand-made
 * bytes to fix how encodings are recognised and how unreadable input is refused.
 */
#include "attachments.h"
#include "documenttext.h"
#include "flatrtfd.h"
#include "plaintextfile.h"
#include "richtext.h"
#include "rtfdpackage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThreadPool>

// Lets the encoding travel through a test data column, which keeps its values in a QVariant.
Q_DECLARE_METATYPE(plaintextfile::Encoding)

namespace {

// No two pixels have the same red and green, and the sides differ, so a shifted, mirrored or
// turned picture does not compare equal. The largest values are 8 * 28 = 224 and 6 * 36 = 216,
// within a channel; full opacity keeps alpha out of the matter.
QImage testImage()
{
    QImage image(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 28, y * 36, (x * y) % 256, 255));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // This runs outside a test slot and has to return a value, where QVERIFY cannot be used; a
    // missing image plugin stops the program.
    if (!image.save(&buffer, format))
        qFatal("cannot encode %s", format);
    return bytes;
}

// Comparing two QImages also compares their pixel formats, so both this and shown() convert to
// ARGB32. JPEG loses detail, so expected pixels come from decoding the same bytes, not from
// testImage().
QImage decoded(const QByteArray& bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
}

// Encoded at the first call and then kept, so the tests compare with the very same bytes and the
// reference stays good.
const QByteArray& pngBytes()
{
    static const QByteArray bytes = encoded(testImage(), "PNG");
    return bytes;
}

const QByteArray& jpegBytes()
{
    static const QByteArray bytes = encoded(testImage(), "JPEG");
    return bytes;
}

// An attachment that is no picture. Its bytes above 0x7F would change if it were passed through a
// text conversion on the way.
const QByteArray pdfBytes = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";

// The image formats of a document in text order, one per object character.
std::vector<QTextImageFormat> imageFormats(const QTextDocument& document)
{
    // Neighbouring pictures of equal format can share a fragment, hence the loop over its length.
    // The index of a format here matches that of the attachment in attachments::all().
    std::vector<QTextImageFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    formats.push_back(it.fragment().charFormat().toImageFormat());
    return formats;
}

QImage shown(const QTextDocument& document, const QTextImageFormat& format)
{
    // Asking the document for the resource is what sets off decoding;
    // picturesDecodeAtTheirShownSize() relies on that. A name without a picture gives a null
    // image.
    const QVariant value = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    return value.value<QImage>().convertToFormat(QImage::Format_ARGB32);
}

// What a note's formatting is made of, run by run; runs of equal description merge,
// so differences in how fragments are cut do not matter.
QStringList describe(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lines << QStringLiteral("paragraph align=%1").arg(int(block.blockFormat().alignment()));
        // Starts empty in each paragraph, so the first run gets a line of its own even if it looks
        // like the last run of the paragraph before.
        QString previous;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat image = f.toImageFormat();
                // The size is noted but not the resource name, which differs between two
                // insertions of the same attachment. Clearing previous keeps the text after a
                // picture from being appended to the picture's line.
                lines << QStringLiteral("  image %1x%2").arg(image.width()).arg(image.height());
                previous.clear();
                continue;
            }
            // Colours that are not set stay empty; read without the check they would look like the
            // brush's default black. The link, which may hold percent signs, is filled in last, so
            // no later arg() call takes a part of it for a placeholder.
            const QString key =
                QStringLiteral("family=%1 size=%2 b=%3 i=%4 u=%5 s=%6 fg=%7 bg=%8 href=%9")
                    .arg(f.fontFamilies().toStringList().value(0))
                    .arg(f.fontPointSize())
                    .arg(f.fontWeight() >= QFont::Bold)
                    .arg(f.fontItalic())
                    .arg(f.fontUnderline())
                    .arg(f.fontStrikeOut())
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QString())
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                     : QString())
                    .arg(f.anchorHref());
            if (key == previous) {
                // The last line is the run with this key: previous is cleared at pictures and at
                // paragraph starts, so nothing else can have come between.
                lines.last().append(fragment.text());
            } else {
                lines << QStringLiteral("  [%1] ").arg(key) + fragment.text();
                previous = key;
            }
        }
    }
    return lines;
}

// A note with most of what a user can give it: fonts, styles, colours, alignment,
// a link, a line separator, a no-break space, an emoji and two attachments.
void buildRichNote(QTextDocument& document)
{
    QTextCursor cursor(&document);
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Helvetica")});
    base.setFontPointSize(14);

    QTextCharFormat bold = base;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicRed = base;
    italicRed.setFontItalic(true);
    italicRed.setForeground(QColor(0xcc, 0x11, 0x22));
    QTextCharFormat marked = base;
    marked.setFontUnderline(true);
    marked.setFontStrikeOut(true);
    marked.setBackground(QColor(0xff, 0xee, 0x00));
    QTextCharFormat big = base;
    big.setFontFamilies({QStringLiteral("Courier")});
    big.setFontPointSize(20);
    QTextCharFormat link = base;
    link.setAnchor(true);
    // The ampersand and the percent escapes must come back letter for letter, neither decoded nor
    // encoded a second time.
    link.setAnchorHref(QStringLiteral("https://example.org/a?b=1&c=%C3%A4"));

    cursor.insertText(QStringLiteral("Plain "), base);
    cursor.insertText(QStringLiteral("bold"), bold);
    cursor.insertText(QStringLiteral(" and "), base);
    cursor.insertText(QStringLiteral("red italic"), italicRed);
    // Braces and the backslash are RTF's own syntax and need escaping, and the emoji takes two
    // UTF-16 units. The line separator must not turn into a new paragraph.
    cursor.insertText(QStringLiteral(u"\u2028second line\u00a0kept 😀 {braces} \\"), base);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred, base);
    cursor.insertText(QStringLiteral("marked"), marked);
    cursor.insertText(QStringLiteral(" Courier 20"), big);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right, base);
    cursor.insertText(QStringLiteral("see "), base);
    cursor.insertText(QStringLiteral("the link"), link);

    // A fresh block format ends the right alignment, which insertBlock() without arguments would
    // carry on.
    cursor.insertBlock(QTextBlockFormat(), base);
    // Shown at 45 by 35 instead of its natural 9 by 7, so a lost size is noticed. The PDF gets no
    // size and takes the default one.
    attachments::insert(cursor, {QStringLiteral("photo.png"), pngBytes()}, QSizeF(45, 35));
    cursor.insertText(QStringLiteral(" between "), base);
    attachments::insert(cursor, {QStringLiteral("report.pdf"), pdfBytes});
    cursor.insertText(QStringLiteral(" end"), base);
}

// A file that cannot be opened gives an empty array, which fails the comparison with the expected
// contents.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check returns from this helper alone: the calling test is marked as failed but runs on.
// The file is closed, and its data written out, when the function ends.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Slots with a _data partner run once per row. No fields are shared, but the global thread pool
// is, so tests that decode ahead may wait for it.
class TestRichText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void safeFileNames_data();
    void safeFileNames();
    void attachmentsKeepTheirBytes();
    void attachmentsShowPicturesOrAnIcon_data();
    void attachmentsShowPicturesOrAnIcon();
    void picturesDecodeAtTheirShownSize_data();
    void picturesDecodeAtTheirShownSize();
    void plainTextKeepsEveryCharacter();
    void decodesPlainTextFiles_data();
    void decodesPlainTextFiles();
    void flatRtfdRoundTrip();
    void flatRtfdIsStable();
    void flatRtfdKeepsStructureAndNames();
    void readsMacStyleFlatRtfd();
    void refusesUnreadableFlatRtfd_data();
    void refusesUnreadableFlatRtfd();
    void packageRoundTrip();
    void rtfFileRoundTrip();
    void readsDocumentFiles();
};

void TestRichText::safeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Pasted Graphic.png" << true;
    // Only the exact names "." and ".." are refused, not names that begin with dots.
    QTest::newRow("leading dots") << "..hidden" << true;
    QTest::newRow("unicode") << "Bild Ä 😀.jpeg" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("parent") << "../x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // The NUL is put in with arg(), because text converted from a plain C string would end at it.
    QTest::newRow("nul") << QStringLiteral("a%1b").arg(QChar(0)) << false;
}

void TestRichText::safeFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(attachments::isSafeFileName(name), safe);
}

void TestRichText::attachmentsKeepTheirBytes()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const Attachment png{QStringLiteral("a.png"), pngBytes()};
    const Attachment pdf{QStringLiteral("b.pdf"), pdfBytes};
    cursor.insertText(QStringLiteral("x"));
    attachments::insert(cursor, png);
    attachments::insert(cursor, pdf, QSizeF(50, 60));
    cursor.insertBlock();
    // The same attachment again, in another paragraph: the list below must hold it twice, in text
    // order, and not merge equal contents.
    attachments::insert(cursor, png);

    const std::vector<Attachment> all = attachments::all(document);
    QCOMPARE(all.size(), 3u);
    QCOMPARE(all[0], png);
    QCOMPARE(all[1], pdf);
    QCOMPARE(all[2], png);

    const std::vector<QTextImageFormat> formats = imageFormats(document);
    QCOMPARE(formats.size(), 3u);
    QCOMPARE(attachments::find(document, formats[1]), std::optional<Attachment>(pdf));
    // Equal attachments still get a name each, so the two objects can be told apart in the
    // document.
    QVERIFY(formats[0].name() != formats[2].name());
    QCOMPARE(QSizeF(formats[0].width(), formats[0].height()), QSizeF(9, 7)); // natural size
    QCOMPARE(QSizeF(formats[1].width(), formats[1].height()), QSizeF(50, 60));

    // An image format that did not come from attachments::insert() has no attachment, whatever its
    // name points at.
    QTextImageFormat foreign;
    foreign.setName(QStringLiteral("file:///tmp/x.png"));
    QVERIFY(!attachments::find(document, foreign));
}

void TestRichText::attachmentsShowPicturesOrAnIcon_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<bool>("waitForThreads");
    QTest::newRow("decoded when shown") << false << false;
    // Taken from the pool threads, or from under them when asked first.
    QTest::newRow("decoded ahead, threads done") << true << true;
    QTest::newRow("decoded ahead, shown at once") << true << false;
}

void TestRichText::attachmentsShowPicturesOrAnIcon()
{
    QFETCH(bool, ahead);
    QFETCH(bool, waitForThreads);
    QTextDocument document;
    QTextCursor cursor(&document);
    attachments::insert(cursor, {QStringLiteral("p.png"), pngBytes()});
    attachments::insert(cursor, {QStringLiteral("j.jpg"), jpegBytes()});
    attachments::insert(cursor, {QStringLiteral("Quarterly report.pdf"), pdfBytes});
    // The name and the first bytes say PNG but no image data follows, so decoding fails although
    // the type looks right.
    attachments::insert(cursor, {QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n")});
    if (ahead) {
        attachments::decodeAhead(document);
        attachments::decodeAhead(document); // started once only
        // Waiting makes sure the threads have finished before a picture is asked for. Without it
        // the request may come while they are still at work, and the pixels must be the same.
        if (waitForThreads)
            QThreadPool::globalInstance()->waitForDone();
    }

    const std::vector<QTextImageFormat> formats = imageFormats(document);
    QCOMPARE(formats.size(), 4u);
    QCOMPARE(shown(document, formats[0]), decoded(pngBytes()));
    QCOMPARE(shown(document, formats[1]), decoded(jpegBytes()));
    // What cannot be decoded shows as an icon, at the icon's size, and still keeps
    // its bytes.
    for (const std::size_t i : {2u, 3u}) {
        const QImage icon = shown(document, formats[i]);
        QVERIFY(!icon.isNull());
        // The icon has two pixels for each point of the size in the format, hence the halving.
        QCOMPARE(icon.size() / 2, QSizeF(formats[i].width(), formats[i].height()).toSize());
        // A point in the middle column, 40 pixels down, must not be transparent: an image of the
        // right size with nothing drawn in it would otherwise pass.
        QVERIFY(icon.pixelColor(icon.width() / 2, 40).alpha() > 0);
    }
    QCOMPARE(attachments::all(document)[2].bytes, pdfBytes);
}

void TestRichText::picturesDecodeAtTheirShownSize_data()
{
    // The expected size is the shown size times the ratio, but no more than the picture has: 200
    // points at 2.0 give 400 pixels, 300 by 150 at 1.5 give 450 by 225, and 300 by 240 at 2.0
    // would need 600 by 480, so the 100 by 80 picture stays as it is.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSizeF>("shownPoints");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<bool>("ahead");
    QTest::newRow("large PNG shown small") << QSize(900, 900) << QByteArray("PNG")
                                           << QSizeF(200, 200) << 1.0 << QSize(200, 200) << false;
    QTest::newRow("large PNG decoded ahead") << QSize(900, 900) << QByteArray("PNG")
                                             << QSizeF(200, 200) << 1.0 << QSize(200, 200) << true;
    QTest::newRow("decoded ahead for two pixels a point")
        << QSize(900, 900) << QByteArray("PNG") << QSizeF(200, 200) << 2.0 << QSize(400, 400)
        << true;
    QTest::newRow("on a screen of two pixels a point")
        << QSize(900, 900) << QByteArray("PNG") << QSizeF(200, 200) << 2.0 << QSize(400, 400)
        << false;
    QTest::newRow("JPEG, not square") << QSize(1200, 600) << QByteArray("JPEG") << QSizeF(300, 150)
                                      << 1.5 << QSize(450, 225) << false;
    QTest::newRow("never larger than it is") << QSize(100, 80) << QByteArray("PNG")
                                             << QSizeF(300, 240) << 2.0 << QSize(100, 80) << false;
    QTest::newRow("shown at its own size") << QSize(300, 200) << QByteArray("PNG")
                                           << QSizeF(300, 200) << 1.0 << QSize(300, 200) << false;
}

// A picture is held at the size it is shown, not at the size it was taken; its
// bytes stay as they were for saving and copying.
void TestRichText::picturesDecodeAtTheirShownSize()
{
    QFETCH(QSize, picture);
    QFETCH(QByteArray, format);
    QFETCH(QSizeF, shownPoints);
    QFETCH(qreal, ratio);
    QFETCH(QSize, decoded);
    QFETCH(bool, ahead);

    // A busy pattern, so that another way of scaling changes many pixels and the exact comparison
    // at the end means something. The masks keep the channels within 0 to 255.
    QImage noise(picture, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) & 0xff, (x * y) & 0xff, (x ^ y) & 0xff));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(noise.save(&buffer, format.constData()));

    QTextDocument document;
    // The ratio is set before decoding starts, because the decoded size depends on it.
    attachments::setDevicePixelRatio(document, ratio);
    QTextCursor cursor(&document);
    // The name has no suffix, so the type has to be recognised from the bytes.
    attachments::insert(cursor, {QStringLiteral("picture"), bytes}, shownPoints);
    const QTextImageFormat image = imageFormats(document).front();
    if (ahead) {
        attachments::decodeAhead(document);
        QThreadPool::globalInstance()->waitForDone();
    }
    // This holds even after the threads have finished: a picture counts as decoded once the
    // document has been asked for it, which the next line does.
    QVERIFY(!attachments::isDecoded(document, image));
    const QImage shownImage = shown(document, image);
    QCOMPARE(shownImage.size(), decoded);
    QVERIFY(attachments::isDecoded(document, image));
    if (ahead) {
        // The very picture the UI thread would have made.
        QTextDocument here;
        attachments::setDevicePixelRatio(here, ratio);
        QTextCursor hereCursor(&here);
        attachments::insert(hereCursor, {QStringLiteral("picture"), bytes}, shownPoints);
        QCOMPARE(shownImage, shown(here, imageFormats(here).front()));
    }
    // The scaled image is for display; the attachment still has the bytes of the full picture.
    QCOMPARE(attachments::all(document).front().bytes, bytes);
}

void TestRichText::plainTextKeepsEveryCharacter()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // QTextDocument::toPlainText() would turn the no-break space into a space and the line
    // separator into a line break, so richtext::plainText() has to read the text another way.
    cursor.insertText(QStringLiteral(u"a\u00a0b\u2028c\td"));
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("x"));
    attachments::insert(cursor, {QStringLiteral("p.png"), pngBytes()});
    attachments::insert(cursor, {QStringLiteral("p.png"), pngBytes()});
    // An empty paragraph shows as two line breaks in a row, and each attachment as one object
    // character, even when two stand side by side.
    QCOMPARE(richtext::plainText(document), QStringLiteral(u"a\u00a0b\u2028c\td\n\nx\ufffc\ufffc"));
    QCOMPARE(richtext::plainText(QTextDocument()), QString());
}

void TestRichText::decodesPlainTextFiles_data()
{
    using E = plaintextfile::Encoding;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<E>("encoding");

    // With no bytes to judge by, the answer is UTF-8 without a byte order mark.
    QTest::newRow("empty") << QByteArray() << QString() << E::Utf8;
    // The "e" is written as \x65 because a hex escape takes in every hex digit that follows; a
    // plain "e" would become part of the one before it.
    QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80")
                           << QStringLiteral(u"Grüße 😀") << E::Utf8;
    // The mark is not part of the text; the encoding records that it was there.
    QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbfhi \xe2\x82\xac")
                               << QStringLiteral(u"hi €") << E::Utf8WithBom;
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The emoji needs two units, each with its low byte first.
    QTest::newRow("utf-16 le") << QByteArray("\xff\xfeh\0\xac\x20=\xd8\0\xde", 10)
                               << QStringLiteral(u"h€😀") << E::Utf16LE;
    QTest::newRow("utf-16 be") << QByteArray("\xfe\xff\0h\x20\xac", 6) << QStringLiteral(u"h€")
                               << E::Utf16BE;
    // The byte for "é" is followed by a space, which cannot continue a UTF-8 sequence, so the
    // whole input is read as Windows-1252.
    QTest::newRow("windows-1252") << QByteArray("caf\xe9 \x80 \x93q\x94 \x9f")
                                  << QStringLiteral(u"café € “q” Ÿ") << E::Windows1252;
    // Windows-1252 has no characters for these bytes. They become control characters of the same
    // number, so decoding does not fail or drop them.
    QTest::newRow("unassigned 1252 bytes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral(u"\u0081\u008d\u008f\u0090\u009d")
        << E::Windows1252;
    // Not UTF-8 after all: each of these falls back to Windows-1252 whole.
    QTest::newRow("overlong") << QByteArray("a\xc0\xaf") << QStringLiteral(u"aÀ¯")
                              << E::Windows1252;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral(u"í\u00a0€")
                               << E::Windows1252;
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QStringLiteral(u"ô\u0090€€") << E::Windows1252;
    // Two bytes of a three-byte sequence at the end of the input are enough to give up UTF-8 for
    // the whole text, not just for the tail.
    QTest::newRow("truncated") << QByteArray("ok \xe2\x82") << QStringLiteral(u"ok â‚")
                               << E::Windows1252;
    // The mark alone does not decide: an invalid byte after it makes the mark itself read as three
    // Windows-1252 characters.
    QTest::newRow("bom then invalid")
        << QByteArray("\xef\xbb\xbf\xff") << QStringLiteral(u"ï»¿ÿ") << E::Windows1252;
}

void TestRichText::decodesPlainTextFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(plaintextfile::Encoding, encoding);
    const plaintextfile::Decoded result = plaintextfile::decode(bytes);
    QCOMPARE(result.text, text);
    QCOMPARE(result.encoding, encoding);
}

void TestRichText::flatRtfdRoundTrip()
{
    QTextDocument original;
    buildRichNote(original);
    const std::optional<QByteArray> flat = richtext::toFlatRtfd(original);
    // The checks from here on read through the optional, so the test must stop here if nothing was
    // written.
    QVERIFY(flat);

    // The flat form holds the text and each attachment's own bytes, not a re-encoding.
    const std::optional<flatrtfd::Node> tree = flatrtfd::parse(*flat);
    QVERIFY(tree);
    QVERIFY(flatrtfd::find(*tree, u"TXT.rtf"));
    // The RTF text and the two attachments, with nothing else stored beside them.
    QCOMPARE(tree->entries.size(), 3u);
    QCOMPARE(flatrtfd::find(*tree, u"photo.png")->contents, pngBytes());
    QCOMPARE(flatrtfd::find(*tree, u"report.pdf")->contents, pdfBytes);

    QTextDocument back;
    QVERIFY(richtext::loadFlatRtfd(*flat, back));
    QCOMPARE(richtext::plainText(back), richtext::plainText(original));
    QCOMPARE(describe(back), describe(original));
    // Covers names, bytes and order; describe() notes just the size of a picture, so it cannot
    // show that the right one came back.
    QCOMPARE(attachments::all(back), attachments::all(original));

    const std::vector<QTextImageFormat> images = imageFormats(back);
    QCOMPARE(images.size(), 2u);
    QCOMPARE(shown(back, images[0]), decoded(pngBytes()));
}

// What a paste brings: lists, a checklist, a table with a picture in a cell whose
// name is not ASCII. All of it survives the store's form.
void TestRichText::flatRtfdKeepsStructureAndNames()
{
    QTextDocument original;
    // A bullet list inside a numbered one, and a table whose second row is a single cell across
    // both columns, so nesting and merged cells are both tried.
    original.setHtml(
        QStringLiteral("<ol><li>Buy milk</li><li>Call bob<ul><li>at noon</li></ul></li></ol>"
                       "<table><tr><td>a</td><td>b</td></tr><tr><td colspan=\"2\">c</td></tr>"
                       "</table><p>end</p>"));
    QTextCursor cursor(&original);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat ticked;
    ticked.setMarker(QTextBlockFormat::MarkerType::Checked);
    cursor.insertBlock(ticked);
    // The new list takes in the current block, which already carries the ticked marker, and so
    // makes a checklist item.
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("done"));
    QTextCursor inCell(original.findBlockByNumber(4));
    // The block number depends on how the HTML is cut into blocks; this makes sure that it really
    // lies in the table before the picture goes in.
    QVERIFY(inCell.currentTable());
    attachments::insert(inCell, {QStringLiteral("M\u00FCll.png"), pngBytes()}, QSizeF(20, 10));

    const std::optional<QByteArray> flat = richtext::toFlatRtfd(original);
    QVERIFY(flat);
    const std::optional<flatrtfd::Node> tree = flatrtfd::parse(*flat);
    QVERIFY(tree);
    // The entry is looked up by the exact name with its umlaut, so a replaced or escaped letter
    // would not be found.
    QCOMPARE(flatrtfd::find(*tree, u"M\u00FCll.png")->contents, pngBytes());

    QTextDocument back;
    QVERIFY(richtext::loadFlatRtfd(*flat, back));
    QCOMPARE(shapeOf(back), shapeOf(original));
    QCOMPARE(attachments::all(back), attachments::all(original));
    const std::vector<QTextImageFormat> images = imageFormats(back);
    QCOMPARE(images.size(), 1u);
    QCOMPARE(shown(back, images[0]), decoded(pngBytes()));
}

void TestRichText::flatRtfdIsStable()
{
    QTextDocument original;
    buildRichNote(original);
    const std::optional<QByteArray> first = richtext::toFlatRtfd(original);
    QVERIFY(first);
    QTextDocument reopened;
    QVERIFY(richtext::loadFlatRtfd(*first, reopened));
    // Written again in another second of the clock: a merge of the store tells
    // edits by bytes, and an untouched note must not count as edited.
    QTest::qSleep(1100);
    const std::optional<QByteArray> second = richtext::toFlatRtfd(reopened);
    QVERIFY(second);

    const std::optional<flatrtfd::Node> a = flatrtfd::parse(*first);
    const std::optional<flatrtfd::Node> b = flatrtfd::parse(*second);
    QVERIFY(a && b);
    // The text is compared first, then the tree, then the raw bytes, so the check that fails shows
    // which layer has changed.
    QCOMPARE(flatrtfd::find(*b, u"TXT.rtf")->contents, flatrtfd::find(*a, u"TXT.rtf")->contents);
    QVERIFY(*a == *b);
    QCOMPARE(*second, *first);
}

void TestRichText::readsMacStyleFlatRtfd()
{
    // TXT.rtf as macOS writes it, with an attachment and its raw 0xAC byte.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n"
        "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
        "{\\colortbl;\\red255\\green255\\blue255;}\n"
        "{\\*\\expandedcolortbl;;}\n"
        "\\pard\\tx720\\tx1440\\pardirnatural\\partightenfactor0\n"
        "\n"
        "\\f0\\fs24 \\cf0 Before\\\n"
        "{{\\NeXTGraphic Pasted Graphic.png \\width900 \\height700 \\appleattachmentpadding0 "
        "\\appleembedtype0 \\appleaqc\n"
        "}\xac}after\\\n"
        "}";
    // The RTF does not mention unused.bin, so it must not turn up among the attachments at the
    // end.
    const flatrtfd::Node root = flatrtfd::directory({
        {QStringLiteral("Pasted Graphic.png"), flatrtfd::file(pngBytes())},
        {QStringLiteral("TXT.rtf"), flatrtfd::file(rtf)},
        {QStringLiteral("unused.bin"), flatrtfd::file("u")},
    });

    QTextDocument document;
    QVERIFY(richtext::loadFlatRtfd(flatrtfd::serialize(root, 0), document));
    // A backslash before a line end is a paragraph break. The raw byte after the graphic stands
    // for the attachment itself and must not appear as a character beside the object character.
    QCOMPARE(richtext::plainText(document), QStringLiteral(u"Before\n\ufffcafter\n"));
    const std::vector<QTextImageFormat> images = imageFormats(document);
    QCOMPARE(images.size(), 1u);
    // RTF gives the size in twentieths of a point: 900 / 20 = 45 and 700 / 20 = 35.
    QCOMPARE(QSizeF(images[0].width(), images[0].height()), QSizeF(45, 35));
    QCOMPARE(attachments::all(document),
             (std::vector<Attachment>{{QStringLiteral("Pasted Graphic.png"), pngBytes()}}));
}

void TestRichText::refusesUnreadableFlatRtfd_data()
{
    QTest::addColumn<QByteArray>("flat");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not flat rtfd") << QByteArray("{\\rtf1 hi}");
    // The name differs from the expected one by a single letter at the end, so a search by prefix
    // would wrongly accept it.
    QTest::newRow("no TXT.rtf") << flatrtfd::serialize(
        flatrtfd::directory({{QStringLiteral("TXT.rtfd"), flatrtfd::file("{\\rtf1 x}")}}), 0);
    // The name is right but the entry has no contents of its own, so the kind of node has to be
    // checked too.
    QTest::newRow("TXT.rtf is a folder") << flatrtfd::serialize(
        flatrtfd::directory({{QStringLiteral("TXT.rtf"), flatrtfd::directory({})}}), 0);
    QTest::newRow("TXT.rtf is not RTF") << flatrtfd::serialize(
        flatrtfd::directory({{QStringLiteral("TXT.rtf"), flatrtfd::file("hello")}}), 0);
}

void TestRichText::refusesUnreadableFlatRtfd()
{
    QFETCH(QByteArray, flat);
    QTextDocument document;
    // The text is there to be kept: a refused load must leave the document as it was, so the input
    // has to be judged before anything is replaced.
    document.setPlainText(QStringLiteral("kept"));
    QVERIFY(!richtext::loadFlatRtfd(flat, document));
    QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
}

void TestRichText::packageRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTextDocument original;
    buildRichNote(original);
    const QString path = dir.filePath("My Note.rtfd");
    QString error;
    QVERIFY2(richtext::writeRtfdPackage(original, path, &error), qPrintable(error));
    // A package is a real folder, and the attachments lie in it as ordinary files under their own
    // names.
    QCOMPARE(readFile(path + "/photo.png"), pngBytes());
    QCOMPARE(readFile(path + "/report.pdf"), pdfBytes);

    // Opening the RTF file inside the package must give the same note as opening the folder,
    // attachments included.
    for (const QString& opened : QStringList{path, path + "/TXT.rtf"}) {
        QTextDocument back;
        QVERIFY2(richtext::readDocumentFile(opened, back), qPrintable(opened));
        QCOMPARE(describe(back), describe(original));
        QCOMPARE(attachments::all(back), attachments::all(original));
    }
}

void TestRichText::rtfFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTextDocument original;
    buildRichNote(original);
    const QString path = dir.filePath("note.rtf");
    QString error;
    QVERIFY2(richtext::writeRtfFile(original, path, &error), qPrintable(error));
    // Hidden files are listed too, so a temporary file left behind by the writer would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"note.rtf"});

    QTextDocument back;
    QVERIFY(richtext::readDocumentFile(path, back));
    // Just the beginning is compared, since the text cannot be equal throughout when an attachment
    // is left out.
    QVERIFY(richtext::plainText(back).startsWith(QStringLiteral("Plain bold and red italic")));
    // The picture travels inside the RTF; the PDF, which cannot, is left out.
    const std::vector<QTextImageFormat> images = imageFormats(back);
    QVERIFY(!images.empty());
    QCOMPARE(shown(back, images[0]), decoded(pngBytes()));

    // The parent folder does not exist, so nothing can be written; the caller must get false and a
    // message.
    QVERIFY(!richtext::writeRtfFile(original, dir.filePath("missing/note.rtf"), &error));
    QVERIFY(!error.isEmpty());
}

void TestRichText::readsDocumentFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("latin.txt"), "caf\xe9\nline two");
    // RTF is recognised by its opening characters in spite of the .txt suffix, while the next file
    // begins with a brace but stays plain text.
    writeFile(dir.filePath("looks.txt"), "{\\rtf1\\ansi {\\b bold} text}");
    writeFile(dir.filePath("brace.txt"), "{not rtf}");
    QVERIFY(QDir(dir.path()).mkdir("folder"));

    // One document serves for all the reads, so each successful one must replace what was there
    // before, not add to it.
    QTextDocument document;
    QVERIFY(richtext::readDocumentFile(dir.filePath("latin.txt"), document));
    QCOMPARE(richtext::plainText(document), QStringLiteral(u"café\nline two"));
    QVERIFY(richtext::readDocumentFile(dir.filePath("looks.txt"), document));
    QCOMPARE(richtext::plainText(document), QStringLiteral("bold text"));
    QVERIFY(richtext::readDocumentFile(dir.filePath("brace.txt"), document));
    QCOMPARE(richtext::plainText(document), QStringLiteral("{not rtf}"));

    for (const QString& name : QStringList{"missing.txt", "folder", "empty.rtfd"}) {
        // Named like a package but empty, so it has no TXT.rtf to read. Like the missing file and
        // the plain folder, it must leave the last good text in place.
        if (name == "empty.rtfd")
            QVERIFY(QDir(dir.path()).mkdir(name));
        QVERIFY2(!richtext::readDocumentFile(dir.filePath(name), document), qPrintable(name));
        QCOMPARE(richtext::plainText(document), QStringLiteral("{not rtf}"));
    }
}

// Supplies the application object that documents and images need; the include after it holds the
// meta-object code of the class above.
QTEST_MAIN(TestRichText)
#include "test_richtext.moc"
