// The RTF reader split into a core and handlers reads every RTF we have into the
// same document as the single-file reader it replaces, and the writer writes the
// same bytes from both: fuzz seeds, the shared samples and the test fixtures.
#include "attachments.h"
#include "flatrtfd.h"
#include "oldrtfreader.h"
#include "rtf.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// The properties come out of a QMap, so they print in key order and equal formats give equal text
// whatever order they were set in. The object index ties a format to its list, table or frame, so
// a change in the order those are created shows too.
QString describe(const QTextFormat& format)
{
    QString s;
    QDebug d(&s);
    d.nospace() << format.type() << ' ' << format.objectIndex();
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        d << ' ' << Qt::hex << it.key() << Qt::dec << '=' << it.value();
    return s;
}

// Every block with its frame, table cell, list and the formats of its fragments:
// a line per block, so that a difference names where it is.
QStringList describe(const QTextDocument& document)
{
    QStringList lines{describe(document.rootFrame()->frameFormat())};
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString line = QStringLiteral("block %1 %2 char %3")
                           .arg(b.blockNumber())
                           .arg(describe(b.blockFormat()), describe(b.charFormat()));
        // currentTable gives the innermost table around the block, or null outside tables. The
        // first position tells apart two tables of the same shape.
        if (const QTextTable* table = QTextCursor(b).currentTable()) {
            const QTextTableCell cell = table->cellAt(b.position());
            line += QStringLiteral(" table@%1 %2x%3 %4 cell %5,%6 span %7x%8 %9")
                        .arg(table->firstPosition())
                        .arg(table->rows())
                        .arg(table->columns())
                        .arg(describe(table->format()))
                        .arg(cell.row())
                        .arg(cell.column())
                        .arg(cell.rowSpan())
                        .arg(cell.columnSpan())
                        .arg(describe(cell.format()));
        }
        // The number of the list's first block serves as its identity, so two lists with equal
        // formats stay distinct.
        if (const QTextList* list = b.textList())
            line += QStringLiteral(" list@%1 item %2 %3")
                        .arg(list->item(0).blockNumber())
                        .arg(list->itemNumber(b))
                        .arg(describe(list->format()));
        // Fragment borders are part of the line, so runs that are split differently show even
        // where the text is equal.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            line += QStringLiteral(" [%1|%2]")
                        .arg(it.fragment().text(), describe(it.fragment().charFormat()));
        lines.append(line);
    }
    return lines;
}

// Attachment URLs are made up afresh for every reading: named by their order instead.
struct Urls
{
    // Kept across calls, so that a URL has the same number in the description, the formats and the
    // HTML of one document. Each document needs a Urls of its own.
    QMap<QString, QString> byUrl;

    QString replaced(QString text)
    {
        // The replacement names have # where the URLs have a colon, so text already replaced never
        // matches again.
        static const QRegularExpression url(QStringLiteral("attachment:[0-9a-f-]+"));
        for (const QRegularExpressionMatch& m : url.globalMatch(text)) {
            // The size before insertion is the number: the first URL met becomes attachment#0, the
            // next new one attachment#1, and a repeated URL keeps what it has.
            if (!byUrl.contains(m.captured()))
                byUrl.insert(m.captured(), QStringLiteral("attachment#%1").arg(byUrl.size()));
        }
        for (auto it = byUrl.begin(); it != byUrl.end(); ++it)
            text.replace(it.key(), it.value());
        return text;
    }

    // Image formats hold the URL as their ImageName property, which would make equal formats
    // differ. The list is taken by value, so the document's own formats stay as they are.
    QList<QTextFormat> replaced(QList<QTextFormat> formats)
    {
        for (QTextFormat& f : formats) {
            if (f.hasProperty(QTextFormat::ImageName))
                f.setProperty(QTextFormat::ImageName,
                              replaced(f.stringProperty(QTextFormat::ImageName)));
        }
        return formats;
    }
};

// One RTF text and the lookup for the files it names; both readers get the same pair.
struct Input
{
    QByteArray rtf;
    rtf::AttachmentLookup lookup;
};

// What a file holds to read: the RTF files of a flat RTFD with their package's
// attachments, or the file itself, whose \NeXTGraphic names resolve to files
// beside it or, as in the fuzzer, to themselves when their length is even.
std::vector<Input> inputsOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<Input> inputs;
    // The lambda holds its own copy of the parsed package, so the lookup still works after this
    // function has returned.
    if (const std::optional<flatrtfd::Node> root = flatrtfd::parse(bytes)) {
        for (const flatrtfd::Entry& entry : root->entries) {
            // Only files at the top level of the package are taken, and the suffix must be in
            // lower case.
            if (entry.node.kind != flatrtfd::Kind::File ||
                !entry.name.endsWith(QLatin1String(".rtf")))
                continue;
            inputs.push_back({entry.node.contents, [root](const QString& name) {
                                  const flatrtfd::Node* node = flatrtfd::find(*root, name);
                                  return node != nullptr ? std::optional<QByteArray>(node->contents)
                                                         : std::nullopt;
                              }});
        }
    }
    const QString dir = QFileInfo(path).absolutePath();
    // The raw bytes are added even when they parsed as a package, so both readers must also agree
    // on input that is not RTF. The result is therefore empty only when the file cannot be opened.
    inputs.push_back({bytes, [dir](const QString& name) -> std::optional<QByteArray> {
                          QFile beside(dir + QLatin1Char('/') + name);
                          // The name is checked before anything is opened, as it comes from the
                          // RTF itself. One that fails goes on to the length rule: "ab.png" has 6
                          // characters and yields its own name as bytes, "a.png" has 5 and yields
                          // nothing.
                          if (attachments::isSafeFileName(name) && beside.open(QIODevice::ReadOnly))
                              return beside.readAll();
                          if (name.size() % 2 == 0)
                              return name.toUtf8();
                          return std::nullopt;
                      }});
    return inputs;
}

// Joins both ways of writing into one byte string, with the attachments' names, bytes and order,
// so that a single comparison covers them all.
QByteArray writtenBytes(const QTextDocument& document)
{
    QByteArray all = rtf::write(document, rtf::Pictures::Embedded).rtf;
    const rtf::Written package = rtf::write(document, rtf::Pictures::AsAttachments);
    all += "\n--\n" + package.rtf;
    for (const Attachment& a : package.attachments)
        all += "\n--" + a.fileName.toUtf8() + "\n" + a.bytes;
    return all;
}

} // namespace

class TestRtfReaderDiff final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameDocument_data();
    void sameDocument();
};

void TestRtfReaderDiff::sameDocument_data()
{
    QTest::addColumn<QString>("path");
    const QStringList roots{QStringLiteral(QUILLMOTE_SOURCE_DIR "/fuzz"),
                            QStringLiteral(QUILLMOTE_SOURCE_DIR "/../shared/rtf-samples"),
                            QStringLiteral(QUILLMOTE_TEST_FIXTURES)};
    int rows = 0;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".cpp")) || path.endsWith(QLatin1String(".txt")) ||
                path.endsWith(QLatin1String("CMakeLists.txt")))
                continue;
            QTest::newRow(
                qPrintable(QDir(QStringLiteral(QUILLMOTE_SOURCE_DIR)).relativeFilePath(path)))
                << path;
            ++rows;
        }
    }
    // The fixtures at least must be there, else the comparison shows nothing.
    if (rows == 0)
        QTest::newRow("no files found") << QString();
}

void TestRtfReaderDiff::sameDocument()
{
    QFETCH(QString, path);
    const std::vector<Input> inputs = inputsOf(path);
    QVERIFY2(!inputs.empty(), qPrintable(path));
    for (const Input& input : inputs) {
        QTextDocument before;
        QTextDocument after;
        const bool oldRead = oldrtf::read(input.rtf, before, input.lookup);
        const bool newRead = rtf::read(input.rtf, after, input.lookup);
        // Both readers must accept or refuse alike. Input refused by both has no document to
        // compare, and the loop goes on to the next.
        QCOMPARE(newRead, oldRead);
        if (!newRead)
            continue;
        Urls beforeUrls;
        Urls afterUrls;
        const QStringList expected = beforeUrls.replaced(describe(before).join(u'\n')).split(u'\n');
        const QStringList actual = afterUrls.replaced(describe(after).join(u'\n')).split(u'\n');
        // The common lines are compared before the counts, so a failure shows the first block that
        // differs rather than just two numbers.
        for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(actual.size(), expected.size());
        // This takes in the whole format table in its order, where describe reaches only the
        // formats in use by frames, blocks, lists, cells and fragments.
        QVERIFY(afterUrls.replaced(after.allFormats()) == beforeUrls.replaced(before.allFormats()));
        QCOMPARE(afterUrls.replaced(after.toHtml()), beforeUrls.replaced(before.toHtml()));
        QVERIFY(attachments::all(after) == attachments::all(before));
        QCOMPARE(writtenBytes(after), writtenBytes(before));
    }
}

QTEST_MAIN(TestRtfReaderDiff)
#include "test_rtfreaderdiff.moc"
