/*
 * Converts between Markdown and a note's QTextDocument. read() lets Qt's Markdown reader fill the
 * document, then reshapes headings, code and lists in place and swaps picture references for
 * attachments. write() walks the frames with a Writer that gathers finished lines, holding back
 * code paragraphs until their block ends and tracking open list levels for indents and markers.
 * Pictures leave through a callback that returns the target to write; writeFile() uses it to
 * collect their bytes, and saves them before the text that refers to them.
 */
#include "markdown.h"

#include "listformats.h"

#include "atomicfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <optional>

namespace markdown {

namespace {

// --- reading ---------------------------------------------------------------------

// The reader loses or nests empty list items: they are written holding a no-break
// space (the character itself: an entity there keeps a first item from being one),
// which reading takes out again.
constexpr QChar emptyItem = QChar::Nbsp;

// Body size times these, for headings of level 1 to 6.
constexpr double headingScale[] = {1.86, 1.57, 1.36, 1.22, 1.15, 1.08};


// A list without a style counts as bulleted; whatever is not named here, letters and Roman
// numerals included, is written as a numbered list.
bool isBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
}

void shapeHeadings(QTextDocument& document, double body)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const int level = format.headingLevel();
        if (level <= 0)
            continue;
        // The note keeps no heading levels: what the eye sees is bold larger text.
        format.clearProperty(QTextFormat::HeadingLevel);
        QTextCursor cursor(block);
        // Setting replaces the whole block format, which is what removes the level; merging can
        // add or change properties but not take one away.
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat look;
        look.setFontWeight(QFont::Bold);
        // With a body of 12 points a level 2 heading becomes 12 * 1.57 = 18.84 points.
        // headingLevel() reads the level back from this size, so both use the same table.
        look.setFontPointSize(body * headingScale[std::min(level, 6) - 1]);
        look.clearProperty(QTextFormat::FontSizeAdjustment);
        cursor.mergeCharFormat(look);
        // The selection covers the text alone. The block keeps a character format of its own,
        // which gets the same look here.
        QTextCharFormat blockLook = cursor.blockCharFormat();
        blockLook.merge(look);
        cursor.setBlockCharFormat(blockLook);
    }
}

// The flag decides first, then the first font family only, as the later ones are substitutes. The
// fixed names catch fonts that this system lacks and the font database cannot judge.
bool isMonospace(const QTextCharFormat& format)
{
    if (format.fontFixedPitch())
        return true;
    const QStringList families = format.fontFamilies().toStringList();
    if (families.isEmpty())
        return false;
    const QString& family = families.first();
    static const QSet<QString> known{
        QStringLiteral("monospace"),       QStringLiteral("Monospace"), QStringLiteral("Courier"),
        QStringLiteral("Courier New"),     QStringLiteral("Menlo"),     QStringLiteral("Monaco"),
        QStringLiteral("DejaVu Sans Mono")};
    return known.contains(family) || QFontDatabase::isFixedPitch(family);
}

// Code comes in at the system's fixed font size; in a note it keeps the note's.
void shapeCode(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() || !isMonospace(format))
                continue;
            format.clearProperty(QTextFormat::FontPointSize);
            // The flag keeps the text recognisable as code for isMonospace() whatever its family.
            // The format is set, not merged, because a merge would leave the old point size in
            // place.
            format.setFontFixedPitch(true);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Bullets change shape with the level, check lists are bulleted lists with a
// box, numbers end in a full stop: the lists the note's own commands make.
void shapeLists(QTextDocument& document)
{
    // A list is met once for each of its items, but is shaped whole at the first one.
    QSet<QTextList*> done;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        if (list == nullptr || done.contains(list))
            continue;
        done.insert(list);
        QTextListFormat format = list->format();
        const int level = std::max(format.indent(), 1);
        for (int i = 0; i < list->count(); ++i) {
            const QTextBlock item = list->item(i);
            // This takes out the placeholder that writeItem() puts into an empty item. An item
            // counts as empty only if the no-break space is its entire text.
            if (item.text() == emptyItem) {
                QTextCursor cursor(item);
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
        }
        format.setIndent(level);
        if (isBulletStyle(format.style())) {
            // The first item speaks for the list: if it has a box, checked or not, the list gets
            // the disc of a check list at whatever level.
            const bool checklist =
                block.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker;
            format.setStyle(checklist ? QTextListFormat::ListDisc : richtext::bulletOfLevel(level));
        } else {
            format.setNumberPrefix(QString());
            format.setNumberSuffix(QStringLiteral("."));
        }
        list->setFormat(format);
    }
}

// The path of a picture referenced from Markdown in folder, when it is a relative
// path that stays inside the folder (no "..", links or absolute paths out).
std::optional<QString> pictureInside(const QString& reference, const QString& folder)
{
    if (reference.isEmpty() || folder.isEmpty() || QDir::isAbsolutePath(reference))
        return std::nullopt;
    const QUrl url(reference);
    // A scheme marks an address rather than a file in the folder, and a query or fragment is no
    // part of a file name.
    if (!url.scheme().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // "my%20picture.png" and "my picture.png" both name the file.
    QString relative = url.isValid() ? url.path(QUrl::FullyDecoded) : reference;
    // Tested again because decoding can produce an absolute path: "%2Fa.png" passes the first test
    // and becomes "/a.png".
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return std::nullopt;
    const QString base = QFileInfo(folder).canonicalFilePath();
    // The canonical path has links and ".." resolved and is empty for a missing file, so the
    // prefix test sees where the file really is. The added slash matters: the folder "/notes/a"
    // must not admit "/notes/ab/x.png".
    const QString path = QFileInfo(QDir(folder).filePath(relative)).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty() || !path.startsWith(base + u'/'))
        return std::nullopt;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// Goes by the bytes and not by the file's suffix, and asks the image reader without decoding the
// picture.
bool isPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).canRead();
}

void attachPictures(QTextDocument& document, const QString& folder)
{
    // Collected first: replacing an object changes the positions after it.
    struct Found
    {
        int position;
        QTextImageFormat format;
    };
    std::vector<Found> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // Neighbouring objects of the same format share one fragment, so a fragment of length
            // 3 stands for three pictures.
            for (int i = 0; i < fragment.length(); ++i)
                found.push_back({fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    }
    // Worked from the end backwards, so the positions still to come stay right even when one
    // character turns into the 11 of "![a](b.png)".
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        // Keeps the look around the picture, such as bold or a link, but drops what makes it an
        // image; otherwise the text inserted below would still be an image object.
        QTextCharFormat plain = it->format;
        plain.setObjectType(QTextFormat::NoObject);
        for (const int property : {int(QTextFormat::ImageName), int(QTextFormat::ImageAltText),
                                   int(QTextFormat::ImageTitle), int(QTextFormat::ImageWidth),
                                   int(QTextFormat::ImageHeight)})
            plain.clearProperty(property);
        const QString reference = it->format.name();
        if (const std::optional<QString> path = pictureInside(reference, folder)) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly)) {
                QByteArray bytes = file.readAll();
                if (file.error() == QFileDevice::NoError && isPicture(bytes)) {
                    // The object is removed only after its file has been read and found to be a
                    // picture. On failure it is still selected, and the text inserted below
                    // replaces it.
                    cursor.removeSelectedText();
                    cursor.setCharFormat(plain);
                    attachments::insert(cursor, {QFileInfo(*path).fileName(), std::move(bytes)});
                    continue;
                }
            }
        }
        // Nothing to show here: the reference stays as it was written.
        const QString alt = it->format.stringProperty(QTextFormat::ImageAltText);
        cursor.insertText(u"![" + alt + u"](" + reference + u')', plain);
    }
}

// --- writing ---------------------------------------------------------------------

struct Style
{
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    QString href;

    friend bool operator==(const Style&, const Style&) = default;
};

// Keeps what the writer puts into Markdown. Colours, sizes and underlines are left out, so
// fragments that differ in those alone compare equal.
Style styleOf(const QTextCharFormat& format)
{
    Style style;
    style.bold = format.fontWeight() >= QFont::DemiBold;
    style.italic = format.fontItalic();
    style.strike = format.fontStrikeOut();
    style.code = isMonospace(format);
    if (format.isAnchor())
        style.href = format.anchorHref();
    return style;
}

bool isMarkdownPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'[':
    case u']':
    case u'<':
    case u'>':
    case u'|':
    case u'~':
        return true;
    default:
        return false;
    }
}

// Text that the reader gives back as these very characters.
QString escaped(const QString& text, bool atLineStart)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isMarkdownPunctuation(c)) {
            out += u'\\';
        } else if (c == u'&' && i + 1 < text.size() &&
                   (text.at(i + 1).isLetterOrNumber() || text.at(i + 1) == u'#')) {
            out += u'\\'; // else an entity reference
        } else if (atLineStart && i == 0 && (c == u'#' || c == u'-' || c == u'+' || c == u'=')) {
            out += u'\\'; // else a heading, list item or rule
        } else if (c == u'@' || (c == u':' && QStringView(text).mid(i + 1, 2) == u"//") ||
                   (c == u'.' && i >= 3 &&
                    QStringView(text).mid(i - 3, 3).compare(u"www", Qt::CaseInsensitive) == 0)) {
            out += u'\\'; // else the reader makes an address of it a link
        }
        out += c;
    }
    if (atLineStart) {
        // "1." or "1)" at the start would begin a numbered list.
        qsizetype digits = 0;
        while (digits < out.size() && out.at(digits).isDigit())
            ++digits;
        if (digits > 0 && digits < out.size() && (out.at(digits) == u'.' || out.at(digits) == u')'))
            out.insert(digits, u'\\');
    }
    return out;
}

// Backslashes do not escape inside code, so the fence must be longer than the longest run of
// backticks in the text: a run of two needs a fence of three.
QString codeSpan(QString text)
{
    text.replace(u'\n', u' ');
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(longest + 1, u'`');
    // A reader strips one space from both ends when both are there. The added pair is the one it
    // strips, which saves the text's own spaces and keeps a backtick at the edge apart from the
    // fence. Text of spaces alone is not stripped and gets no pair.
    const bool pad = text.startsWith(u'`') || text.endsWith(u'`') ||
                     (text.startsWith(u' ') && text.endsWith(u' ') && !text.trimmed().isEmpty());
    if (pad)
        return fence + u' ' + text + u' ' + fence;
    return fence + text + fence;
}

QString destination(const QString& target)
{
    // Angle brackets let a destination hold spaces and parentheses.
    if (target.contains(u' ') || target.contains(u'(') || target.contains(u')') ||
        target.isEmpty()) {
        QString inner = target;
        // Angle brackets would end the bracketed form early, so they are percent-encoded. An empty
        // target becomes "<>".
        inner.replace(u'<', QStringLiteral("%3C")).replace(u'>', QStringLiteral("%3E"));
        return u'<' + inner + u'>';
    }
    return target;
}

struct Context
{
    const PictureNamer* pictures = nullptr;
    // False when the note's font has a fixed pitch: then its text is no code.
    bool codeByFont = true;
};

// One stretch of a paragraph in the same style.
struct Run
{
    Style style;
    QString text;
    // For a picture the style and text stay unused. An attachment without bytes means that none
    // was found for it, and inlineText() then writes nothing.
    bool picture = false;
    Attachment attachment;
    QString alt;
};

std::vector<Run> runsOf(const QTextBlock& block, const QTextDocument& document,
                        const Context& context)
{
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            for (int i = 0; i < fragment.length(); ++i) {
                Run run;
                run.picture = true;
                if (std::optional<Attachment> found = attachments::find(document, image))
                    run.attachment = std::move(*found);
                run.alt = image.stringProperty(QTextFormat::ImageAltText);
                runs.push_back(std::move(run));
            }
            continue;
        }
        Style style = styleOf(format);
        style.code = style.code && context.codeByFont;
        // Fragments of equal style are joined even if their formats differ otherwise. Written
        // apart, two bold ones would give "**a****b**", whose markers run into each other.
        if (!runs.empty() && !runs.back().picture && runs.back().style == style)
            runs.back().text += fragment.text();
        else
            runs.push_back({style, fragment.text(), false, {}, {}});
    }
    return runs;
}

// The paragraph's text as inline Markdown; breaks inside it continue at
// `continuation` (the indent of a list item), or become spaces in a table cell.
QString inlineText(const QTextBlock& block, const QTextDocument& document, const Context& context,
                   const QString& continuation, bool inTable)
{
    QString out;
    bool lineStart = true;
    for (Run& run : runsOf(block, document, context)) {
        if (run.picture) {
            // Without a callback pictures are left out. With one, it is called in text order for
            // each picture that has bytes.
            if (context.pictures && *context.pictures && !run.attachment.bytes.isEmpty()) {
                // A picture without alternative text is called after its file, less the last
                // suffix: "trip.2.png" gives "trip.2".
                QString alt = run.alt.isEmpty()
                                  ? QFileInfo(run.attachment.fileName).completeBaseName()
                                  : run.alt;
                out += u"![" + escaped(alt, false) + u"](" +
                       destination((*context.pictures)(run.attachment)) + u')';
                lineStart = false;
            }
            continue;
        }
        // Line separators and soft breaks of the paragraph: hard breaks.
        QString text = run.text;
        text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
        const QStringList lines = text.split(u'\n');
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l > 0) {
                if (inTable) {
                    out += u' ';
                } else {
                    // A backslash before the line end is a hard break. The next line must start at
                    // the item's text column to stay in the item, and it needs the line-start
                    // escapes again.
                    out += u"\\\n" + continuation;
                    lineStart = true;
                }
            }
            const QString& line = lines.at(l);
            if (line.isEmpty())
                continue;
            // In code the text stands literally, so no escapes apply, and bold, italic and
            // strikeout are not written.
            if (run.style.code) {
                out += run.style.href.isEmpty()
                           ? codeSpan(line)
                           : u'[' + codeSpan(line) + u"](" + destination(run.style.href) + u')';
                lineStart = false;
                continue;
            }
            // Spaces stay outside the markers, which must touch the words.
            const qsizetype first =
                std::distance(line.begin(), std::find_if(line.begin(), line.end(),
                                                         [](QChar c) { return !c.isSpace(); }));
            // Emphasis markers around nothing but spaces would show as stars, so such a line goes
            // out bare. It does not end the line start either.
            if (first == line.size()) {
                out += line;
                continue;
            }
            qsizetype last = line.size();
            while (last > first && line.at(last - 1).isSpace())
                --last;
            // The closing markers are put in front of one another so that they mirror the opening
            // ones: bold and struck out gives "**~~" and "~~**".
            QString open;
            QString close;
            if (run.style.bold) {
                open += QStringLiteral("**");
                close.prepend(QStringLiteral("**"));
            }
            if (run.style.italic) {
                open += u'*';
                close.prepend(u'*');
            }
            if (run.style.strike) {
                open += QStringLiteral("~~");
                close.prepend(QStringLiteral("~~"));
            }
            QString core =
                open +
                escaped(line.mid(first, last - first), lineStart && first == 0 && open.isEmpty()) +
                close;
            if (!run.style.href.isEmpty())
                core = u'[' + core + u"](" + destination(run.style.href) + u')';
            // Bold " a b " has first = 1 and last = 4 and becomes " **a b** ", with its outer
            // spaces put back here.
            out += line.left(first) + core + line.mid(last);
            lineStart = false;
        }
    }
    return out;
}

int headingLevel(const QTextBlock& block, double body)
{
    if (block.textList() != nullptr || block.text().trimmed().isEmpty())
        return 0;
    // All visible text must be bold and neither code, link nor picture; one fragment that differs
    // makes the paragraph ordinary. The smallest size decides, so a single large word does not
    // raise the level.
    double smallest = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text().trimmed().isEmpty())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat() || format.fontWeight() < QFont::DemiBold ||
            isMonospace(format) || format.isAnchor())
            return 0;
        const double size =
            format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : body;
        smallest = smallest == 0 ? size : std::min(smallest, size);
    }
    // The limit lies midway between two scales. With a body of 12, level 1 starts at 20.58 and
    // level 2 at 17.58, so 18 points is level 2. Bold text below 12.48, the limit of level 6,
    // stays a bold paragraph.
    for (int level = 1; level <= 6; ++level) {
        const double lower = level < 6 ? (headingScale[level - 1] + headingScale[level]) / 2 : 1.04;
        if (smallest >= body * lower)
            return level;
    }
    return 0;
}

// The size most of the text that is not bold has: headings are larger than it.
double bodySizeOf(const QTextDocument& document)
{
    // A font whose size is set in pixels reports no positive point size; the constant then stands
    // in.
    const double fallback =
        document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : bodySize;
    std::map<double, qsizetype> characters;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.fontWeight() >= QFont::DemiBold)
                continue; // what could be a heading says nothing of the body
            const double size =
                format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : fallback;
            // Counted in characters, so one long paragraph outweighs many short ones. On a tie the
            // smaller size wins, because the map is sorted and max_element keeps the first. With
            // no text to count, the fallback is used.
            characters[size] += it.fragment().length();
        }
    }
    const auto most =
        std::max_element(characters.begin(), characters.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == characters.end() ? fallback : most->first;
}

// Whether the note's own font has a fixed pitch (a note in Courier New): then
// its text is no code.
bool isMonospaceNote(const QTextDocument& document)
{
    // The default font goes through the same test as the text, so the two cannot disagree on what
    // counts as fixed pitch.
    QTextCharFormat format;
    format.setFont(document.defaultFont());
    return isMonospace(format);
}

// The whole paragraph must be fixed pitch to go into a fenced block; one with mixed fonts gets
// code spans instead. An empty paragraph is no code line and so ends the block before it.
bool isCodeLine(const QTextBlock& block, const Context& context)
{
    if (!context.codeByFont || block.textList() != nullptr || block.text().isEmpty())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.isImageFormat() || !isMonospace(format))
            return false;
    }
    return true;
}

QString cellText(const QTextTableCell& cell, const QTextDocument& document, const Context& context)
{
    QStringList parts;
    // The paragraphs of a cell are joined with spaces. A nested frame has no current block and is
    // passed over.
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (block.isValid())
            parts.append(inlineText(block, document, context, QString(), true));
    }
    // GitHub's tables hold one line a cell.
    QString text = parts.join(u' ').trimmed();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

void writeTable(const QTextTable& table, const QTextDocument& document, const Context& context,
                QStringList& out)
{
    const int rows = table.rows();
    const int columns = table.columns();
    if (rows == 0 || columns == 0)
        return;
    auto rowLine = [&](int row) {
        QString line = QStringLiteral("|");
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // For a merged cell cellAt() returns the same cell at each position it covers. Its
            // text is written at the top left one and the others stay blank, which keeps the
            // number of columns equal in all rows.
            const bool covered = cell.row() != row || cell.column() != column;
            line += u' ' + (covered ? QString() : cellText(cell, document, context)) + u" |";
        }
        return line;
    };
    // The first row becomes the header, since GitHub's tables need one above the rule.
    out.append(rowLine(0));
    QString rule = QStringLiteral("|");
    for (int column = 0; column < columns; ++column)
        rule += QStringLiteral(" --- |");
    out.append(rule);
    for (int row = 1; row < rows; ++row)
        out.append(rowLine(row));
}

enum class Family
{
    Bullets, // bulleted and check lists share the "-" and "*" markers
    Numbers,
};

// The three vectors change length together in writeItem(), and that length is how many levels are
// open: the next item can be at most one deeper.
struct ListState
{
    // Per level, from 1: the column an item's text starts at, and the list and
    // marker character last used there.
    std::vector<int> contentColumn;
    std::vector<const QTextList*> list;
    std::vector<QChar> bullet;
    void clear()
    {
        contentColumn.clear();
        list.clear();
        bullet.clear();
    }
};

// Holds references to the document and the callback, which must both outlive it. Output collects
// in m_lines, where an empty string is a blank line. The order of calls matters: code and lists
// still open must be ended before other content is added.
class Writer
{
public:
    Writer(const QTextDocument& document, const PictureNamer& pictures)
        : m_document(document)
    {
        m_context.pictures = &pictures;
        m_body = bodySizeOf(document);
        m_context.codeByFont = !isMonospaceNote(document);
    }

    QString run()
    {
        writeFrame(m_document.rootFrame());
        // A note that ends in code still has its last lines waiting, as no later paragraph has
        // flushed them.
        endCode();
        while (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
        return m_lines.isEmpty() ? QString() : m_lines.join(u'\n') + u'\n';
    }

private:
    // Adds nothing at the very start or after a blank line, so callers may ask for a gap without
    // doubling it.
    void blankLine()
    {
        if (!m_lines.isEmpty() && !m_lines.last().isEmpty())
            m_lines.append(QString());
    }

    void endCode()
    {
        if (m_code.isEmpty())
            return;
        // Starting at 2 gives a fence of at least three backticks; a line holding three of them
        // raises it to four.
        int longest = 2;
        for (const QString& line : m_code) {
            int run = 0;
            for (const QChar c : line) {
                run = c == u'`' ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        const QString fence(longest + 1, u'`');
        blankLine();
        m_lines.append(fence);
        m_lines.append(m_code);
        m_lines.append(fence);
        m_lines.append(QString());
        m_code.clear();
    }

    void endList()
    {
        if (m_inList) {
            m_lines.append(QString());
            m_inList = false;
        }
        // Cleared so that the next list starts at the outermost level and is not indented under an
        // item from before.
        m_lists.clear();
    }

    void writeFrame(const QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame* child = it.currentFrame()) {
                // What is still pending stands before the child frame in the text, so it must be
                // written first. Tables are written as one piece; other frames are flattened into
                // the surrounding paragraphs.
                endCode();
                endList();
                if (const auto* table = qobject_cast<const QTextTable*>(child)) {
                    blankLine();
                    writeTable(*table, m_document, m_context, m_lines);
                    m_lines.append(QString());
                } else {
                    writeFrame(child);
                }
                continue;
            }
            writeBlock(it.currentBlock());
        }
    }

    void writeBlock(const QTextBlock& block)
    {
        if (!block.isValid())
            return;
        // Code lines are only collected here, so that consecutive ones share one fence. Ending the
        // list first puts the block after the list's closing blank line.
        if (isCodeLine(block, m_context)) {
            endList();
            m_code.append(block.text().replace(QChar::LineSeparator, u'\n'));
            return;
        }
        endCode();
        if (const QTextList* list = block.textList()) {
            writeItem(block, *list);
            return;
        }
        endList();
        QString text = inlineText(block, m_document, m_context, QString(), false);
        // Tested after endCode() and endList(), so an empty paragraph still separates two lists or
        // two blocks of code.
        if (text.trimmed().isEmpty())
            return; // empty paragraphs only space the text out
        if (const int level = headingLevel(block, m_body)) {
            // A heading holds one line; strip the bold its look already says.
            QString plain = text;
            plain.replace(QStringLiteral("\\\n"), QStringLiteral(" "));
            // A count of 2 means that one bold pair wraps the whole line: "**Title**" becomes
            // "Title". Two bold stretches count 4 and keep their markers, as cutting the outer
            // ends would leave unpaired ones inside.
            if (plain.startsWith(QStringLiteral("**")) && plain.endsWith(QStringLiteral("**")) &&
                plain.count(QStringLiteral("**")) == 2)
                plain = plain.mid(2, plain.size() - 4);
            blankLine();
            m_lines.append(QString(level, u'#') + u' ' + plain);
            m_lines.append(QString());
            return;
        }
        blankLine();
        m_lines.append(text);
        m_lines.append(QString());
    }

    void writeItem(const QTextBlock& block, const QTextList& list)
    {
        const int level = std::clamp(list.format().indent(), 1, 9);
        const bool numbered = !isBulletStyle(list.format().style());
        const QTextBlockFormat::MarkerType box = block.blockFormat().marker();
        if (!m_inList) {
            blankLine();
            m_inList = true;
        }
        // Items deeper than their parent allows come in one level below it.
        const int depth = std::min<int>(level, int(m_lists.contentColumn.size()) + 1);
        // Markdown nests an item by starting it at its parent's text column: 2 below "- ", 4 below
        // "10. ". For a level 3 item right after a level 1 item the depth is 2, so it goes below
        // that one.
        const int indent = depth > 1 ? m_lists.contentColumn[std::size_t(depth - 2)] : 0;
        // Shrinking closes the levels deeper than this item; growing adds an empty one, whose null
        // list means that nothing came before at this level.
        m_lists.contentColumn.resize(std::size_t(depth));
        m_lists.list.resize(std::size_t(depth), nullptr);
        m_lists.bullet.resize(std::size_t(depth), QChar());

        // A new list right after another of the same family would join it: it
        // takes the other marker character.
        const std::size_t at = std::size_t(depth - 1);
        QChar mark = numbered ? QChar(u'.') : QChar(u'-');
        // An item of the same list must repeat its marker, or a reader would start a new list
        // there.
        if (m_lists.list[at] == &list) {
            mark = m_lists.bullet[at];
        } else if (m_lists.list[at] != nullptr) {
            // Two adjoining numbered lists come out as "1." and "1)", two bulleted ones as "-" and
            // "*". A change between numbers and bullets separates the lists by itself.
            const bool previousNumbered = !isBulletStyle(m_lists.list[at]->format().style());
            if (previousNumbered == numbered)
                mark = numbered ? (m_lists.bullet[at] == u'.' ? u')' : u'.')
                                : (m_lists.bullet[at] == u'-' ? u'*' : u'-');
        }
        m_lists.list[at] = &list;
        m_lists.bullet[at] = mark;

        QString marker;
        if (numbered)
            marker = QString::number(list.itemNumber(block) + 1) + mark + u' ';
        else
            marker = QString(mark) + u' ';
        // Taken before the box is added, because the box belongs to the item's text: below "- [x]
        // a" continued lines and deeper items start at column 2, not 6.
        const int column = indent + int(marker.size());
        if (box == QTextBlockFormat::MarkerType::Checked)
            marker += QStringLiteral("[x] ");
        else if (box == QTextBlockFormat::MarkerType::Unchecked)
            marker += QStringLiteral("[ ] ");
        m_lists.contentColumn[at] = column;
        // Deeper levels belong to this item from now on.
        m_lists.contentColumn.resize(at + 1);
        m_lists.list.resize(at + 1);
        m_lists.bullet.resize(at + 1);

        const QString text = inlineText(block, m_document, m_context, QString(column, u' '), false);
        // An empty item gets the no-break space that shapeLists() removes on reading.
        m_lines.append(QString(indent, u' ') + marker +
                       (text.isEmpty() ? QString(emptyItem) : text));
    }

    const QTextDocument& m_document;
    Context m_context;
    double m_body = bodySize;
    QStringList m_lines;
    // Code lines as they stand, unescaped, until endCode() fences them. One entry may itself
    // contain line breaks.
    QStringList m_code;
    ListState m_lists;
    bool m_inList = false;
};

// Names are compared in lower case, as some file systems ignore case: after "Photo.png",
// "photo.png" becomes "photo-2.png". A name without a stem, such as ".png", becomes "picture.png".
QString uniqueName(const QString& wanted, QSet<QString>& used)
{
    const QFileInfo info(wanted.isEmpty() ? QStringLiteral("picture") : wanted);
    const QString stem =
        info.completeBaseName().isEmpty() ? QStringLiteral("picture") : info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString name = stem + suffix;
    for (int n = 2; used.contains(name.toLower()); ++n)
        name = stem + u'-' + QString::number(n) + suffix;
    used.insert(name.toLower());
    return name;
}

} // namespace

void read(const QString& markdown, const QString& folder, QTextDocument& document)
{
    // Body text at the size headings are made larger than.
    QFont font = document.defaultFont();
    font.setPointSizeF(bodySize);
    document.setDefaultFont(font);
    // HTML stays text: a note shows no HTML, and the reader loses the text
    // around an HTML block.
    // "__" is strong emphasis as on GitHub, not the reader's own underline.
    constexpr int underline = 0x4000;
    document.setMarkdown(
        markdown,
        QTextDocument::MarkdownFeatures(
            (QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML) & ~underline));
    // The order matters: code in a heading first gets the heading's size and then loses it in
    // shapeCode(). Pictures come last, so references left as text are not reshaped.
    shapeHeadings(document, bodySize);
    shapeCode(document);
    shapeLists(document);
    attachPictures(document, folder);
}

QString write(const QTextDocument& document, const PictureNamer& pictures)
{
    return Writer(document, pictures).run();
}

bool writeFile(const std::vector<const QTextDocument*>& documents, const QString& path,
               QString* error)
{
    const QFileInfo info(path);
    const QString folderName = info.completeBaseName() + QStringLiteral(" files");
    const QDir folder(info.absoluteDir().filePath(folderName));
    // Shared by all the documents, since their pictures end up in one folder.
    QSet<QString> used;
    std::vector<std::pair<QString, QByteArray>> files;
    // Runs while the text is being written and only collects, so nothing touches the disk until
    // every section is ready. For "Trip.md" it returns "Trip files/photo.png", a path relative to
    // the document that read() can follow from the same folder.
    const PictureNamer namer = [&](const Attachment& attachment) -> QString {
        const QString name = uniqueName(attachment.fileName, used);
        files.emplace_back(name, attachment.bytes);
        return folderName + u'/' + name;
    };
    QStringList sections;
    for (const QTextDocument* document : documents)
        sections.append(write(*document, namer));
    // Returns false so that callers can report and leave in one statement; the message is skipped
    // when error is null.
    auto fail = [&](const QString& reason) {
        if (error) {
            *error =
                QCoreApplication::translate("richtext", "The document “%1” could not be saved: %2")
                    .arg(info.fileName(), reason);
        }
        return false;
    };
    if (!info.absoluteDir().exists()) {
        if (error) {
            *error = QCoreApplication::translate(
                         "rtfdpackage",
                         "The document “%1” could not be saved because its folder does not exist.")
                         .arg(info.fileName());
        }
        return false;
    }
    // A pictures folder made here goes again when the export fails.
    bool madeFolder = false;
    // Reads the flag when the function is left, so each early return below undoes the folder. One
    // that was there before is not removed.
    const auto cleanup = qScopeGuard([&] {
        if (madeFolder)
            QDir(folder.path()).removeRecursively();
    });
    if (!files.empty()) {
        if (!folder.exists()) {
            if (!QDir().mkdir(folder.path()))
                return fail(
                    QCoreApplication::translate("richtext", "the folder “%1” cannot be made.")
                        .arg(folderName));
            madeFolder = true;
        }
        // Pictures go first: if one cannot be saved, the document at path has not been touched
        // yet.
        for (const auto& [name, bytes] : files) {
            if (const std::optional<QString> failure =
                    atomicfile::write(folder.filePath(name), bytes))
                return fail(*failure);
        }
    }
    // A rule between the notes, each note's text its own section.
    const QString text = sections.join(QStringLiteral("\n---\n\n"));
    if (const std::optional<QString> failure = atomicfile::write(path, text.toUtf8()))
        return fail(*failure);
    // From here on the folder belongs to the finished export and must outlast the guard.
    madeFolder = false;
    return true;
}

} // namespace markdown
