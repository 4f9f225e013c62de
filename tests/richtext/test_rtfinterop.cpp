// Our RTF against LibreOffice's: what we write, Writer reads; what Writer writes,
// we read. Needs soffice (libreoffice-writer-nogui); each conversion takes seconds.

#include "rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

namespace {

// The three channels differ, so swapped red and blue would be noticed.
const QColor kPictureColor(0, 128, 255);

// Encodes a PNG in memory. The sides differ, 8 by 6, so exchanged width and height would show, and
// the single colour lets one pixel stand for the whole picture.
QByteArray pictureBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(kPictureColor);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The common base of the runs in libreOfficeReadsOurs(): each styled run changes one property of
// it.
QTextCharFormat plain()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Helvetica")});
    f.setFontPointSize(12);
    return f;
}

// The format of the first character of word.
QTextCharFormat formatOf(const QTextDocument& document, const QString& word)
{
    const QTextCursor found = document.find(word);
    // A word that is not found gives a default format, which is neither bold nor italic.
    if (found.isNull())
        return {};
    // QTextCursor wants a non-const document; nothing is changed through it here.
    QTextCursor at(const_cast<QTextDocument*>(&document));
    // charFormat() describes the character before the cursor, hence the step of one. For a word
    // starting at position 6, the cursor goes to 7 and reports character 6, the word's first; at 6
    // it would report the space before the word.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

} // namespace

// Each test sends one file through soffice and checks the result. The temporary folder is shared
// by all tests, so their files must not collide: one list test writes lists.rtf and reads
// out/lists.html, the other writes html/lists.html and reads out/lists.rtf.
class TestRtfInterop final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libreOfficeReadsOurs();
    void weReadLibreOffices();
    void libreOfficeReadsOurListsAndTables();
    void weReadLibreOfficesListsAndTables();

private:
    // Runs soffice on input with the given arguments; the converted file is in
    // m_dir's "out" folder.
    bool convert(const QStringList& arguments, const QString& input);

    QString m_soffice;
    QTemporaryDir m_dir;
};

void TestRtfInterop::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Skipping inside initTestCase() skips all the test functions, so they can rely on m_soffice
    // being set.
    if (m_soffice.isEmpty())
        QSKIP("soffice is not installed (Debian package libreoffice-writer-nogui)");
    QVERIFY(m_dir.isValid());
}

bool TestRtfInterop::convert(const QStringList& arguments, const QString& input)
{
    QProcess process;
    // Error output is merged in so that the warning below can show it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A profile of its own, given as a file URL, keeps the run away from the user's settings and
    // from a LibreOffice that is already open, which could otherwise take over the request.
    QStringList all = {QStringLiteral("--headless"),
                       QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("lo"))).toString()};
    all << arguments << QStringLiteral("--outdir") << m_dir.filePath(QStringLiteral("out"))
        << input;
    process.start(m_soffice, all);
    // Four minutes, which stays below Qt Test's default limit of five for a test function. The
    // wait also returns false when the process could not be started.
    if (!process.waitForFinished(240000)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        qWarning("soffice did not finish");
        return false;
    }
    // The exit code means something only after a normal exit, so the status is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("soffice failed: %s", process.readAll().constData());
        return false;
    }
    // True says only that soffice ended with code 0. Callers learn whether there is an output file
    // by opening it.
    return true;
}

void TestRtfInterop::libreOfficeReadsOurs()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Plain "), plain());
    QTextCharFormat bold = plain();
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("boldword"), bold);
    // The spaces between the words are plain, so the bold run ends exactly with its word, as the
    // search for <b>boldword</b> needs.
    cursor.insertText(QStringLiteral(" "), plain());
    QTextCharFormat italic = plain();
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("italicword"), italic);
    cursor.insertText(QStringLiteral(" "), plain());
    QTextCharFormat red = plain();
    red.setForeground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("redword caf\u00E9 \u20AC \u0394"), red);
    cursor.insertBlock();
    // The size given here differs from the picture's 8 by 6 pixels; the exported file must still
    // have the original pixels.
    attachments::insert(cursor, Attachment{QStringLiteral("p.png"), pictureBytes()},
                        QSizeF(40, 30));

    const QString input = m_dir.filePath(QStringLiteral("ours.rtf"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf::write(document, rtf::Pictures::Embedded).rtf);
    // Closing flushes the data to disk before soffice opens the file.
    file.close();
    QVERIFY(convert({QStringLiteral("--convert-to"), QStringLiteral("html")}, input));

    QFile htmlFile(m_dir.filePath(QStringLiteral("out/ours.html")));
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmlFile.readAll());
    QVERIFY2(html.contains(QLatin1String("<b>boldword</b>")), qPrintable(html));
    // Other tags, such as a font, may stand between <i> and the word.
    QVERIFY2(html.contains(QRegularExpression(QStringLiteral("<i>(<[^>]*>)*italicword"))),
             qPrintable(html));
    // Red 200 is c8 in hex. The lookahead stops the match at the end of the paragraph, so the
    // colour and the word must belong together, and the dot has to match line breaks because the
    // HTML may be wrapped.
    QVERIFY2(
        html.contains(QRegularExpression(QStringLiteral("color=\"#c80000\"(.(?!</p>))*redword"),
                                         QRegularExpression::DotMatchesEverythingOption)),
        qPrintable(html));
    // Characters outside ASCII may come as entities: compare the page's text.
    QTextDocument page;
    // Loading the page decodes entities and turns wrapped lines back into spaces.
    page.setHtml(html);
    QVERIFY2(page.toPlainText().contains(QStringLiteral("redword caf\u00E9 \u20AC \u0394")),
             qPrintable(page.toPlainText()));

    // The picture comes out as a file beside the page, with the same pixels.
    const QRegularExpressionMatch img =
        QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).match(html);
    QVERIFY2(img.hasMatch(), qPrintable(html));
    // The src is relative to the page, which lies in "out".
    const QImage picture(m_dir.filePath(QStringLiteral("out/") + img.captured(1)));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(8, 6));
    QCOMPARE(picture.pixelColor(3, 3), kPictureColor);
}

void TestRtfInterop::weReadLibreOffices()
{
    // The page names its picture by a relative path, so both files go into the same folder.
    QDir(m_dir.path()).mkpath(QStringLiteral("html"));
    QFile png(m_dir.filePath(QStringLiteral("html/pic.png")));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(pictureBytes());
    png.close();
    const QString input = m_dir.filePath(QStringLiteral("html/page.html"));
    QFile html(input);
    QVERIFY(html.open(QIODevice::WriteOnly));
    // The entities spell the same three characters as in libreOfficeReadsOurs(): 8364 is 20AC in
    // hex and 916 is 394. The picture is shown at twice its pixel size, which must not alter its
    // pixels.
    html.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
               "<p>Start <b>strongword</b> <i>slantword</i> "
               "<span style=\"color:#00a000\">greenword</span> caf&eacute; &#8364; &#916;</p>"
               "<p><img src=\"pic.png\" width=\"16\" height=\"12\"></p></body></html>");
    html.close();
    // The named filter loads the page as an ordinary Writer text document, which can be saved as
    // RTF.
    QVERIFY(convert({QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                     QStringLiteral("rtf")},
                    input));

    QFile rtfFile(m_dir.filePath(QStringLiteral("out/page.rtf")));
    QVERIFY(rtfFile.open(QIODevice::ReadOnly));
    QTextDocument document;
    QVERIFY(rtf::read(rtfFile.readAll(), document));
    // The raw text keeps no-break spaces, which toPlainText() would turn into normal ones, so a
    // wrong kind of space fails the comparison.
    const QString text = document.toRawText();
    QVERIFY2(text.contains(
                 QStringLiteral("Start strongword slantword greenword caf\u00E9 \u20AC \u0394")),
             qPrintable(text));
    QCOMPARE(formatOf(document, QStringLiteral("strongword")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatOf(document, QStringLiteral("slantword")).fontItalic());
    // Bold must have ended with the word before.
    QCOMPARE(formatOf(document, QStringLiteral("slantword")).fontWeight(), int(QFont::Normal));
    // Hex a0 is 160.
    QCOMPARE(formatOf(document, QStringLiteral("greenword")).foreground().color(),
             QColor(0, 160, 0));

    std::vector<Attachment> pictures = attachments::all(document);
    // This check also guards front() below, which needs at least one element.
    QCOMPARE(pictures.size(), std::size_t(1)); // the WMF in \nonshppict is not read twice
    const QImage picture = QImage::fromData(pictures.front().bytes);
    QCOMPARE(picture.size(), QSize(8, 6));
    QCOMPARE(picture.pixelColor(3, 3), kPictureColor);
}

void TestRtfInterop::libreOfficeReadsOurListsAndTables()
{
    QTextDocument document;
    document.setHtml(
        QStringLiteral("<p>Shopping</p><ul><li>bulletone</li><li>bullettwo</li></ul>"
                       "<ol><li>numberone</li><li>numbertwo</li></ol>"
                       "<table><tr><td>c11</td><td>c12</td><td>c13</td></tr>"
                       "<tr><td>c21</td><td>c22</td><td>c23</td></tr></table><p>end</p>"));
    const QString input = m_dir.filePath(QStringLiteral("lists.rtf"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf::write(document, rtf::Pictures::Embedded).rtf);
    file.close();
    QVERIFY(convert({QStringLiteral("--convert-to"), QStringLiteral("html")}, input));

    QFile htmlFile(m_dir.filePath(QStringLiteral("out/lists.html")));
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmlFile.readAll());
    // Tells whether word follows an opening tag with no matching closing tag between them. For
    // "<ul>..bullettwo..</ul><ol>..numbertwo", the pair ul and numbertwo fails at </ul>, while ol
    // and numbertwo matches.
    const auto inside = [&html](const QString& tag, const QString& word) {
        return QRegularExpression(QStringLiteral("<%1[ >]((?!</%1>).)*%2").arg(tag, word),
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(html)
            .hasMatch();
    };
    QVERIFY2(inside(QStringLiteral("ul"), QStringLiteral("bullettwo")), qPrintable(html));
    QVERIFY2(inside(QStringLiteral("ol"), QStringLiteral("numbertwo")), qPrintable(html));
    // Fails if the bullets come out as a numbered list, or if the two lists are merged into one.
    QVERIFY2(!inside(QStringLiteral("ol"), QStringLiteral("bulletone")), qPrintable(html));
    const QRegularExpressionMatch table =
        QRegularExpression(QStringLiteral("<table.*?</table>"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(html);
    QVERIFY2(table.hasMatch(), qPrintable(html));
    // Counts opening row tags, with or without attributes, in the first table alone.
    QCOMPARE(table.captured(0).count(QRegularExpression(QStringLiteral("<tr[ >]"))), 2);
    // The last cell is there, so the second row was not cut short.
    QVERIFY2(table.captured(0).contains(QLatin1String("c23")), qPrintable(html));
    // The markers are LibreOffice's own, not our \listtext repeated as text.
    QVERIFY2(!html.contains(QStringLiteral("\u2022")), qPrintable(html));
}

void TestRtfInterop::weReadLibreOfficesListsAndTables()
{
    const QString input = m_dir.filePath(QStringLiteral("html/lists.html"));
    // Made here as well, so this test can run without weReadLibreOffices(); mkpath() succeeds if
    // the folder exists.
    QDir(m_dir.path()).mkpath(QStringLiteral("html"));
    QFile html(input);
    QVERIFY(html.open(QIODevice::WriteOnly));
    html.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
               "<p>Start</p><ol><li>Buy milk</li><li>Call bob<ul><li>at noon</li></ul></li></ol>"
               "<table border=\"1\"><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr>"
               "</table><p>End</p></body></html>");
    html.close();
    QVERIFY(convert({QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                     QStringLiteral("rtf")},
                    input));

    QFile rtfFile(m_dir.filePath(QStringLiteral("out/lists.rtf")));
    QVERIFY(rtfFile.open(QIODevice::ReadOnly));
    QTextDocument document;
    QVERIFY(rtf::read(rtfFile.readAll(), document));
    // Looks for the first match from the start of the document, ignoring case, so the words in the
    // page must be distinct.
    const auto blockOf = [&document](const QString& word) { return document.find(word).block(); };
    const QTextList* numbered = blockOf(QStringLiteral("Buy milk")).textList();
    QVERIFY(numbered);
    QCOMPARE(numbered->format().style(), QTextListFormat::ListDecimal);
    // Compares pointers: both items must belong to one list object, or the second would start
    // counting anew.
    QCOMPARE(blockOf(QStringLiteral("Call bob")).textList(), numbered);
    // RTF can carry the marker as text beside the list itself. It must not stay in the paragraph,
    // as in "1. Buy milk".
    QVERIFY2(!blockOf(QStringLiteral("Buy milk")).text().startsWith(QLatin1Char('1')),
             qPrintable(blockOf(QStringLiteral("Buy milk")).text()));
    const QTextList* nested = blockOf(QStringLiteral("at noon")).textList();
    QVERIFY(nested);
    // Indent 2 is the second level: the bullet sits below "Call bob" and in a list of its own.
    QCOMPARE(nested->format().indent(), 2);
    QVERIFY(!blockOf(QStringLiteral("Start")).textList());

    QTextCursor inTable(blockOf(QStringLiteral("b2")));
    const QTextTable* table = inTable.currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    // The first and the last cell together show that the texts landed in their places in the grid.
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("a1"));
    QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("b2"));
    // The paragraph after the table must not be drawn into it.
    QVERIFY(!QTextCursor(blockOf(QStringLiteral("End"))).currentTable());
}

// Runs on QCoreApplication, so no display is needed. The class is declared in this .cpp, which is
// why moc's output is included after it.
QTEST_GUILESS_MAIN(TestRtfInterop)
#include "test_rtfinterop.moc"
