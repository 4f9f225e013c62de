/*
 * Checks the conversion between Markdown and QTextDocument in both directions, and the plain text
 * with list markers that searching works on. Documents come from the Markdown reader or from
 * build(), which makes them with cursor commands so that the writer also meets documents the
 * reader did not make. They are then reduced to strings that can be compared: looksOf() for
 * character formats, shapeOf() for lists, tables and paragraphs, richtext::plainText() for the
 * text. A round trip holds when the strings of the document read back equal those expected of the
 * first.
 */
#include "attachments.h"
#include "documenttext.h"
#include "markdown.h"
#include "richtext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace Qt::StringLiterals;

namespace {

// Each block with its looks: "#1 " for a heading-sized bold line, then runs
// marked b (bold), i (italic), s (struck), c (code), l=url (link), and
// "[picture name]" for an attachment.
QString looksOf(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString line;
        // Neighbouring fragments are not joined, even when their marks are equal: a marked run cut
        // in two shows as two brace groups and fails the comparison, while unmarked ones simply
        // run together.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            // The text of a picture is just an object character, so it is told apart before marks
            // are made. The fragment counts as one picture, and an image attachments::find() does
            // not know shows as "?".
            if (format.isImageFormat()) {
                const std::optional<Attachment> a =
                    attachments::find(document, format.toImageFormat());
                line += u"[picture " + (a ? a->fileName : u"?"_s) + u']';
                continue;
            }
            // The marks come in a fixed order, b i s c + l=, on which the expected strings rely:
            // bold italic is {bi:…}, a heading {b+:…}, code inside a link {cl=…}. The link goes
            // last because nothing but the colon before the text ends its target.
            QString marks;
            if (format.fontWeight() >= QFont::DemiBold)
                marks += u'b';
            if (format.fontItalic())
                marks += u'i';
            if (format.fontStrikeOut())
                marks += u's';
            if (format.fontFixedPitch())
                marks += u'c';
            // A size counts when the run sets it itself and it is above bodySize; a run of exactly
            // bodySize gets no "+".
            if (format.hasProperty(QTextFormat::FontPointSize) &&
                format.fontPointSize() > markdown::bodySize)
                marks += u'+';
            if (format.isAnchor())
                marks += u"l=" + format.anchorHref();
            line += marks.isEmpty() ? f.text() : u'{' + marks + u':' + f.text() + u'}';
        }
        lines << line;
    }
    // Empty blocks stay as empty lines. A table therefore starts and ends with one in the expected
    // looks, for the blocks Qt keeps around it.
    return lines.join(u'\n');
}

// A small picture that really decodes. Its bytes are the same at each call, so a second call can
// serve as the expected value.
QByteArray png()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A document as the note's own commands make it, from lines such as
// "- a" (bullet), "  - b" (level 2), "1. c", "[ ] d", "[x] e", "| a | b |" (a
// table row), "~" (the next item starts a list of its own) or plain text.
void build(QTextDocument& document, const QString& spec)
{
    QTextCursor cursor(&document);
    // The lists a following item may still join. Kind is 0 for bullets, 1 for numbers and 2 for
    // checkboxes; levels start at 1. The document owns the lists, the map just points at them.
    std::map<std::pair<int, int>, QTextList*> lists; // (kind, level)
    QTextTable* table = nullptr;
    bool first = true;
    for (const QString& raw : spec.split(u'\n')) {
        // This makes no block. It forgets the open lists, so "1. a", "~", "1. b" gives two lists
        // of one item each in neighbouring paragraphs.
        if (raw == u"~") {
            lists.clear();
            continue;
        }
        qsizetype indent = 0;
        while (indent < raw.size() && raw.at(indent) == u' ')
            ++indent;
        // Trailing spaces are kept, because "- " or "[ ] " with nothing after it is how a spec
        // asks for an empty item.
        const QString line = raw.mid(indent);
        if (line.startsWith(u'|')) {
            // The outer bars go before the split, or they would give empty cells at both ends. A
            // bar inside a cell is spelled "\!", which the split does not see: "| a | b\!c |"
            // becomes "a" and "b|c".
            QStringList cells = line.trimmed().mid(1, line.trimmed().size() - 2).split(u'|');
            for (QString& cell : cells)
                cell = cell.trimmed().replace(u"\\!"_s, u"|"_s);
            if (!table) {
                if (!first)
                    cursor.insertBlock();
                // The first row fixes the number of columns; later rows are appended and must not
                // have more cells than it.
                table = cursor.insertTable(1, int(cells.size()));
            } else {
                table->appendRows(1);
            }
            for (int c = 0; c < cells.size(); ++c) {
                QTextCursor cell = table->cellAt(table->rows() - 1, c).firstCursorPosition();
                cell.insertText(cells.at(c));
            }
            first = false;
            continue;
        }
        if (table) {
            // The table already has a block after it, so the cursor moves there instead of
            // inserting another one. With table back at null, a later row starts a new table.
            cursor = table->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
            table = nullptr;
        } else if (!first) {
            // The fresh formats matter: insertBlock() without arguments would copy the last
            // block's format, and with it the list membership and the checkbox.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        first = false;
        // Two spaces make a level: 0 gives 1, 2 gives 2, 4 gives 3. An odd space is rounded away.
        const int level = int(indent / 2) + 1;
        int kind = -1;
        QString text = line;
        QTextBlockFormat::MarkerType box = QTextBlockFormat::MarkerType::NoMarker;
        if (line.startsWith(u"- ")) {
            kind = 0;
            text = line.mid(2);
        } else if (line.size() > 2 && line.at(0).isDigit() && line.mid(1, 2) == u". ") {
            // One digit, a dot and a space make a number; the digit is dropped, as the list counts
            // by itself. "10) ten" does not match and stays plain text.
            kind = 1;
            text = line.mid(3);
        } else if (line.startsWith(u"[ ] ") || line.startsWith(u"[x] ")) {
            // Checkboxes have a kind of their own, so they do not join a bullet list of the same
            // level, although both may use the disc style.
            kind = 2;
            box = line.at(1) == u'x' ? QTextBlockFormat::MarkerType::Checked
                                     : QTextBlockFormat::MarkerType::Unchecked;
            text = line.mid(4);
        }
        if (kind >= 0) {
            // A missing key gives a null pointer, filled in below through the reference. The
            // clean-up after it erases deeper levels, not this entry, so "- a", "  - b", "- c", "
            // - d" puts c in the list of a, but d in a new one.
            QTextList*& list = lists[{kind, level}];
            if (list) {
                list->add(cursor.block());
            } else {
                static constexpr QTextListFormat::Style shapes[] = {QTextListFormat::ListDisc,
                                                                    QTextListFormat::ListCircle,
                                                                    QTextListFormat::ListSquare};
                QTextListFormat format;
                // Bullets change shape with depth: level 1 disc, 2 circle, 3 square, 4 disc again.
                // The tests for nested bullets expect the same sequence from the reader.
                format.setStyle(kind == 1   ? QTextListFormat::ListDecimal
                                : kind == 2 ? QTextListFormat::ListDisc
                                            : shapes[(level - 1) % 3]);
                format.setIndent(level);
                list = cursor.createList(format);
            }
            // Deeper lists end where a shallower item comes.
            for (auto it = lists.begin(); it != lists.end();)
                it = it->first.second > level ? lists.erase(it) : std::next(it);
            // The block is in its list by now. Starting from its present format keeps that
            // membership; a new block format with just the marker would drop it.
            if (box != QTextBlockFormat::MarkerType::NoMarker) {
                QTextBlockFormat format = cursor.blockFormat();
                format.setMarker(box);
                cursor.setBlockFormat(format);
            }
        } else {
            // A plain line closes the lists of all levels, so an item after it begins a new one.
            lists.clear();
        }
        cursor.insertText(text);
    }
}

// Drops blank lines anywhere, also at both ends, so a comparison ignores empty paragraphs but
// still sees a lost or moved line of text.
QString withoutEmptyLines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts).join(u'\n');
}

// The build must define the macro as a string literal, since it is joined to the rest of the path
// at compile time.
QString fixture(const QString& name)
{
    return QStringLiteral(QUILLMOTE_TEST_FIXTURES "/markdown/") + name;
}

} // namespace

// Qt Test runs a slot once for each row of the _data function that bears its name, or once if it
// has none. The tests share no fields: each builds its own documents and folders.
class TestMarkdown final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesBack_data();
    void readsAndWritesBack();
    void documentsKeepTheirShape_data();
    void documentsKeepTheirShape();
    void picturesBesideTheFile();
    void importsARealReadme();
    void fixedPitchNotesAreNoCode();
    void writesFilesWithPictures();
    void plainTextCarriesListMarkers_data();
    void plainTextCarriesListMarkers();
    void matchesMapIntoTheDocument();
};

// Markdown → document → Markdown → document: the first read gives the note's
// looks, and writing it out reads back to the same document.
void TestMarkdown::readsAndWritesBack_data()
{
    // The column names and types must match the QFETCH lines of the test. In the shape, "<disc 2
    // o>" is an unticked item at level 2 of a disc list, and "[1,0+1]" starts with the row and the
    // column of a cell.
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("looks");

    QTest::newRow("headings") << u"# Big\n\n### Smaller\n\nbody"_s << u"Big\nSmaller\nbody"_s
                              << u"{b+:Big}\n{b+:Smaller}\nbody"_s;
    QTest::newRow("heading levels") << u"## Two\n\n###### Six\n\nbody"_s << u"Two\nSix\nbody"_s
                                    << u"{b+:Two}\n{b+:Six}\nbody"_s;
    QTest::newRow("emphasis") << u"a **b** *i* ~~s~~ ***bi*** z"_s << u"a b i s bi z"_s
                              << u"a {b:b} {i:i} {s:s} {bi:bi} z"_s;
    QTest::newRow("link") << u"see [the site](https://example.org/a_b) now"_s
                          << u"see the site now"_s
                          << u"see {l=https://example.org/a_b:the site} now"_s;
    QTest::newRow("code as a link")
        << u"in [`lib/a.md`](lib/a.md#x)"_s << u"in lib/a.md"_s << u"in {cl=lib/a.md#x:lib/a.md}"_s;
    // The backslashes keep bare addresses from turning into links. The looks hold no "l=" mark
    // after the second read either, so the writer has to escape such text too.
    QTest::newRow("addresses in text stay text")
        << u"\\[x\\](https\\://a.org) www\\.b.org c\\@d.org"_s
        << u"[x](https://a.org) www.b.org c@d.org"_s << u"[x](https://a.org) www.b.org c@d.org"_s;
    QTest::newRow("inline code keeps the note's size")
        << u"run `make -j2 *` here"_s << u"run make -j2 * here"_s << u"run {c:make -j2 *} here"_s;
    // Every code line becomes a paragraph of its own, with its leading spaces kept.
    QTest::newRow("code block") << u"```\nint x = 1;\n  y *= 2;\n```"_s
                                << u"int x = 1;\n  y *= 2;"_s << u"{c:int x = 1;}\n{c:  y *= 2;}"_s;
    QTest::newRow("nested bullets")
        << u"- one\n- two\n  - nested\n    - deeper\n- three"_s
        << u"<disc 1> one\n<disc 1> two\n<circle 2> nested\n<square 3> deeper\n<disc 1> three"_s
        << u"one\ntwo\nnested\ndeeper\nthree"_s;
    // The sub-item is indented by three spaces, the width of "2. "; under a bullet two are enough.
    QTest::newRow("numbered") << u"1. first\n2. second\n   1. sub\n3. third"_s
                              << u"<decimal 1> first\n<decimal 1> second\n<decimal 2> sub\n"
                                 u"<decimal 1> third"_s
                              << u"first\nsecond\nsub\nthird"_s;
    // The inner item stays a disc at level 2, where a plain bullet would be a circle.
    QTest::newRow("checklist") << u"- [ ] todo\n- [x] done\n  - [ ] inner"_s
                               << u"<disc 1 o> todo\n<disc 1 x> done\n<disc 2 o> inner"_s
                               << u"todo\ndone\ninner"_s;
    // Header cells read as bold without any stars in the source, and "\|" is a bar inside a cell,
    // not the border of one.
    QTest::newRow("table") << u"| A | B |\n|---|---|\n| 1 | x\\|y |\n| **2** | `z` |"_s
                           << u"\n[0,0+1] A\n[0,1+1] B\n[1,0+1] 1\n[1,1+1] x|y\n[2,0+1] 2\n"
                              u"[2,1+1] z\n"_s
                           << u"\n{b:A}\n{b:B}\n1\nx|y\n{b:2}\n{c:z}\n"_s;
    QTest::newRow("characters Markdown would take")
        << u"\\# not a heading\n\n1\\. not a list\n\n\\- nor this\n\na\\*b\\_c\\`d \\<e\\> "
           u"\\[f\\](g) &amp; h\\|i ~j"_s
        << u"# not a heading\n1. not a list\n- nor this\na*b_c`d <e> [f](g) & h|i ~j"_s
        << u"# not a heading\n1. not a list\n- nor this\na*b_c`d <e> [f](g) & h|i ~j"_s;
    // The reader makes a hard line break a paragraph of its own.
    QTest::newRow("hard line break") << u"one\\\ntwo"_s << u"one\ntwo"_s << u"one\ntwo"_s;
}

void TestMarkdown::readsAndWritesBack()
{
    QFETCH(QString, markdown);
    QFETCH(QString, shape);
    QFETCH(QString, looks);

    QTextDocument first;
    // The second argument is the folder that pictures are looked up in; these rows have none, so
    // it is empty.
    markdown::read(markdown, QString(), first);
    QCOMPARE(shapeOf(first), shape);
    QCOMPARE(looksOf(first), looks);

    const QString written = markdown::write(first);
    // Headings keep their level.
    QCOMPARE(written.startsWith(u'#'), markdown.startsWith(u'#'));
    // The looks mark all headings alike with "b+", so the level is checked on the Markdown: "##"
    // before the first space must come out as "##". This covers the first heading of a row.
    if (markdown.startsWith(u'#'))
        QCOMPARE(written.left(written.indexOf(u' ')), markdown.left(markdown.indexOf(u' ')));
    QTextDocument second;
    markdown::read(written, QString(), second);
    QCOMPARE(shapeOf(second), shape);
    QCOMPARE(looksOf(second), looks);
    // Writing is stable: what is read back writes the same.
    QCOMPARE(markdown::write(second), written);
}

// Document → Markdown → document, for lists the note's commands make.
void TestMarkdown::documentsKeepTheirShape_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("markdown"); // a line the Markdown must hold

    // These rows name one line of the output in which a choice of the writer shows, such as the
    // two spaces a level takes here.
    QTest::newRow("bullets of three levels")
        << u"- a\n  - b\n    - c\n  - d\n- e"_s << u"    - c"_s;
    QTest::newRow("numbered after text") << u"intro\n1. x\n2. y\nafter"_s << u"2. y"_s;
    QTest::newRow("ticked and unticked") << u"[ ] milk\n[x] bread\n  [x] rye"_s << u"- [x] bread"_s;
    // Two bullet lists with the same sign and nothing between them would read back as one, so the
    // second takes "*".
    QTest::newRow("checklist right after bullets") << u"- plain\n[ ] box"_s << u"* [ ] box"_s;
    // As with the bullets, the sign must change: a second "1." would go on counting in the first
    // list, while "1)" starts another.
    QTest::newRow("two numbered lists in a row") << u"1. a\n~\n1. b"_s << u"1) b"_s;
    QTest::newRow("bullets right after numbers") << u"1. a\n- b\n  1. c"_s << u"  1. c"_s;
    // The row that holds "-" and "2" has to stay a row of cells, and the bar in the cell has to be
    // escaped.
    QTest::newRow("table after a paragraph")
        << u"text\n| a | b\\!c |\n| - | 2 |\nend"_s << u"| a | b\\|c |"_s;
    QTest::newRow("text that looks like Markdown")
        << u"- * not emphasis *\n# hash\n+ plus\n10) ten"_s << u"10\\) ten"_s;
    // An empty checkbox item is written with a no-break space after the box. The plain texts are
    // compared as well, so the reader has to take it out again.
    QTest::newRow("empty items") << u"- \n[ ] \n1. "_s << u"* [ ] \u00a0"_s;
}

void TestMarkdown::documentsKeepTheirShape()
{
    QFETCH(QString, spec);
    QFETCH(QString, markdown);

    QTextDocument document;
    build(document, spec);
    const QString written = markdown::write(document);
    // Whole lines are compared, not parts of them, so indentation and list signs count. A failure
    // prints all the Markdown.
    QVERIFY2(written.split(u'\n').contains(markdown), qPrintable(written));
    QTextDocument back;
    markdown::read(written, QString(), back);
    // Markdown has no empty paragraphs: only those may differ.
    QCOMPARE(withoutEmptyLines(shapeOf(back)), withoutEmptyLines(shapeOf(document)));
    // The plain text also holds the markers, so a wrong number or a lost tick fails here.
    QCOMPARE(withoutEmptyLines(richtext::plainText(back)),
             withoutEmptyLines(richtext::plainText(document)));
}

// The reader gets "notes" as its folder: files below it may be attached, while a reference that
// leaves it, cannot be decoded or is missing stays in the text as written.
void TestMarkdown::picturesBesideTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath(u"notes/pics"_s);
    const QByteArray bytes = png();
    for (const QString& name : {u"notes/pics/in side.png"_s, u"outside.png"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The suffix promises a picture but the contents are text, so the reader has to look at the
    // bytes.
    QFile text(dir.filePath(u"notes/pics/not-a-picture.png"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    // The link itself lies inside the folder while its target does not, so a check of the written
    // path alone would let it through.
    QVERIFY(QFile::link(dir.filePath(u"outside.png"_s), dir.filePath(u"notes/link.png"_s)));

    QTextDocument document;
    // The two good references spell the space in the name differently, as %20 and between angle
    // brackets; both must find the same file.
    markdown::read(u"A ![one](pics/in%20side.png) B ![two](<pics/in side.png>)\n\n"
                   u"![up](../outside.png) ![abs](/etc/hostname) ![web](https://x.org/a.png) "
                   u"![lnk](link.png) ![bad](pics/not-a-picture.png) ![gone](pics/no.png)"_s,
                   dir.filePath(u"notes"_s), document);
    QCOMPARE(looksOf(document),
             u"A [picture in side.png] B [picture in side.png]\n"
             u"![up](../outside.png) ![abs](/etc/hostname) ![web](https://x.org/a.png) "
             u"![lnk](link.png) ![bad](pics/not-a-picture.png) ![gone](pics/no.png)"_s);
    QCOMPARE(attachments::all(document).front().bytes, bytes);
}

// The README of a real project: headings, lists, a table, pictures beside it
// and on the web, links and code, through the same path "Import Notes…" takes.
void TestMarkdown::importsARealReadme()
{
    QTextDocument document;
    QVERIFY(richtext::readDocumentFile(fixture(u"zstd/README.md"_s), document));
    // These strings are kept for the end of the test, where the file written out and read again
    // must give the same looks and shape.
    const QString looks = looksOf(document);
    const QString shape = shapeOf(document);
    const QString plain = richtext::plainText(document);

    QVERIFY2(looks.contains(u"{b+:Benchmarks}"_s), qPrintable(looks));
    QVERIFY(looks.contains(u"{b+:Build instructions}"_s));
    QVERIFY(looks.contains(u"{b+:Dictionary compression How To:}"_s));
    QVERIFY(looks.contains(u"{b:Zstandard}"_s));
    QVERIFY(looks.contains(u"{l=https://datatracker.ietf.org/doc/html/rfc8878:RFC8878}"_s));
    QVERIFY(looks.contains(u"{c:make install}"_s));
    // The benchmark table, row by row.
    QVERIFY(shape.contains(u"[0,0+1] Compressor name\n[0,1+1] Ratio"_s));
    QVERIFY(shape.contains(u"[1,0+1] zstd 1.5.1 -1\n[1,1+1] 2.887\n"_s));
    QVERIFY(shape.contains(u"[11,0+1] snappy 1.1.9"_s));
    // Lists.
    QVERIFY(plain.contains(u"\t•\tmake install : create and install zstd cli"_s));
    QVERIFY(plain.contains(u"\t•\tProjects for Visual Studio 2005, 2008 and 2010."_s));
    // The one picture beside it is attached; the missing and remote ones stay text.
    const std::vector<Attachment> pictures = attachments::all(document);
    QCOMPARE(pictures.size(), std::size_t(1));
    QCOMPARE(pictures.front().fileName, u"CSpeed2.png"_s);
    QVERIFY(plain.contains(u"![Decompression Speed](doc/images/DSpeed3.png)"_s));
    QVERIFY(!plain.contains(u"doc/images/CSpeed2.png"_s));

    // Written out and read again, it keeps its shape and its picture.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"README.md"_s);
    QString error;
    // The new folder does not hold the picture beforehand, so it can come back only if writeFile()
    // puts it next to the Markdown.
    QVERIFY2(markdown::writeFile({&document}, path, &error), qPrintable(error));
    QTextDocument back;
    QVERIFY(richtext::readDocumentFile(path, back));
    QCOMPARE(shapeOf(back), shape);
    QCOMPARE(looksOf(back), looks);
}

// A note whose font has a fixed pitch is text, not code; monospace in a note of
// another font is code.
void TestMarkdown::fixedPitchNotesAreNoCode()
{
    QTextDocument note;
    note.setDefaultFont(QFont(u"Courier New"_s, 14));
    QTextCursor cursor(&note);
    // The format names a family and sets no fixed-pitch property, so the writer has to work out
    // from the fonts whether this is code.
    QTextCharFormat courier;
    courier.setFontFamilies({u"Courier New"_s});
    cursor.insertText(u"plain words"_s, courier);
    cursor.insertBlock();
    QTextCharFormat bold = courier;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(u"and bold"_s, bold);
    QCOMPARE(markdown::write(note), u"plain words\n\n**and bold**\n"_s);

    // The same format in a document with its default font: within a sentence it becomes backticks,
    // and a paragraph made wholly of it becomes a fenced block.
    QTextDocument mixed;
    QTextCursor other(&mixed);
    other.insertText(u"to build it, run "_s);
    other.insertText(u"make"_s, courier);
    other.insertBlock();
    other.insertText(u"int x;"_s, courier);
    QCOMPARE(markdown::write(mixed), u"to build it, run `make`\n\n```\nint x;\n```\n"_s);
}

void TestMarkdown::writesFilesWithPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTextDocument one;
    QTextCursor cursor(&one);
    cursor.insertText(u"first "_s);
    attachments::insert(cursor, {u"a.png"_s, png()});
    QTextDocument two;
    QTextCursor other(&two);
    // Same name, different contents: the extra byte keeps the two from sharing one file, so the
    // second is saved as a-2.png.
    attachments::insert(other, {u"a.png"_s, png() + QByteArray(1, 'x')});

    const QString path = dir.filePath(u"My Notes.md"_s);
    QString error;
    QVERIFY(markdown::writeFile({&one, &two}, path, &error));
    QVERIFY(QFile::exists(dir.filePath(u"My Notes files/a.png"_s)));
    QVERIFY(QFile::exists(dir.filePath(u"My Notes files/a-2.png"_s)));

    // Imported again: both notes' pictures come back, a rule between them.
    QTextDocument back;
    QVERIFY(richtext::readDocumentFile(path, back));
    const std::vector<Attachment> pictures = attachments::all(back);
    QCOMPARE(pictures.size(), std::size_t(2));
    QCOMPARE(pictures.at(1).bytes, png() + QByteArray(1, 'x'));
    // Two line breaks make three paragraphs: the first note, the rule and the second note.
    QCOMPARE(richtext::plainText(back).count(u'\n'), 2);

    // A folder that cannot be made: the error names the file.
    QFile blocker(dir.filePath(u"Blocked files"_s));
    // A plain file now has the name the picture folder would need, so creating the folder fails.
    // The checks below also want no Markdown file left behind.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!markdown::writeFile({&one}, dir.filePath(u"Blocked.md"_s), &error));
    QVERIFY(error.contains(u"Blocked.md"_s));
    QVERIFY(!QFile::exists(dir.filePath(u"Blocked.md"_s)));
}

void TestMarkdown::plainTextCarriesListMarkers_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("text");
    // An item reads as tab, marker, tab, text, whatever its level. The marker tells the depth of
    // bullets, and a nested numbered list counts from 1 again.
    QTest::newRow("bullets") << u"- a\n  - b\n    - c"_s << u"\t•\ta\n\t◦\tb\n\t▪\tc"_s;
    QTest::newRow("numbers") << u"intro\n1. x\n2. y\n  1. z"_s
                             << u"intro\n\t1.\tx\n\t2.\ty\n\t1.\tz"_s;
    QTest::newRow("checklist") << u"[ ] milk\n[x] bread\nend"_s << u"\t☐\tmilk\n\t☑\tbread\nend"_s;
    QTest::newRow("table is plain") << u"| a | b |"_s << u"\na\nb\n"_s;
}

void TestMarkdown::plainTextCarriesListMarkers()
{
    QFETCH(QString, spec);
    QFETCH(QString, text);
    QTextDocument document;
    build(document, spec);
    QCOMPARE(richtext::plainText(document), text);

    // Letters and roman numerals as the list says.
    QTextDocument lettered;
    QTextCursor cursor(&lettered);
    cursor.insertText(u"x"_s);
    QTextListFormat format;
    format.setStyle(QTextListFormat::ListLowerAlpha);
    QTextList* list = cursor.createList(format);
    // Called without arguments, insertBlock() copies the list membership, so "y" becomes the
    // second item; the count confirms this before the letters are compared.
    cursor.insertBlock();
    cursor.insertText(u"y"_s);
    QCOMPARE(list->count(), 2);
    QCOMPARE(richtext::plainText(lettered), u"\ta.\tx\n\tb.\ty"_s);
}

// Find works on the text with markers; its matches land on the same words.
void TestMarkdown::matchesMapIntoTheDocument()
{
    QTextDocument document;
    build(document, u"intro\n[x] bread\n- milk\nend"_s);
    // Markers exist in this text but not in the document, so positions drift apart by three for
    // each item passed: "bread" is at 9 here and at 6 in the document, "milk" at 18 and 12, "end"
    // at 23 and 17.
    const QString text = richtext::plainText(document);
    for (const QString& word : {u"intro"_s, u"bread"_s, u"milk"_s, u"end"_s}) {
        const int at = int(text.indexOf(word));
        const int start = richtext::documentPosition(document, at);
        const int end = richtext::documentPosition(document, at + int(word.size()));
        QTextCursor cursor(&document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QCOMPARE(cursor.selectedText(), word);
    }
    // Inside a marker: the start of its item; past the end: the end.
    const int marker = int(text.indexOf(u"☑"_s));
    QCOMPARE(richtext::documentPosition(document, marker),
             document.findBlockByNumber(1).position());
    // characterCount() includes the closing paragraph separator, so one less is the last position
    // a cursor can take: 20 in this document.
    QCOMPARE(richtext::documentPosition(document, 10000), document.characterCount() - 1);
    QCOMPARE(richtext::documentPosition(document, -5), 0);
}

// Sets up the application object that fonts and images need. The .moc file has to be included
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMarkdown)
#include "test_markdown.moc"
