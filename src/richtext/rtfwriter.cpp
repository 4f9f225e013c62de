// QTextDocument to RTF in the form the macOS text system writes, so that TextEdit
// and NSAttributedString read our notes as their own.

#include "codepages.h"
#include "rtf.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace rtf {
namespace {

// Walks the document once and writes the body first, gathering fonts, colours, list families and
// attachments on the way; run() then sets the header tables, which need the complete collections,
// in front of it. frame() passes blocks to block() and outer tables to table(), which sends cell
// content back through the same two. Format words are written where they differ from m_lastPard
// and m_state, so code that closes a group or starts a row has to restore or clear these. A
// paragraph's mark waits in m_pendingBreak until something follows it.
enum class VAlign
{
    Normal,
    Super,
    Sub,
};

// The character format a reader has after the words written so far. -1 matches no font, size or
// colour index, so the first text writes these three; the other values are what RTF starts with
// and need no word.
struct Emitted
{
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fg = -1;
    int bg = 0;
    VAlign valign = VAlign::Normal;
};

// Twentieths of a point: 12.5 points are 250. The clamp keeps huge values within int, as casting a
// value out of range is undefined.
int twips(qreal points)
{
    const qreal t = std::round(points * 20.0);
    return static_cast<int>(std::clamp<qreal>(t, -1e9, 1e9));
}

void appendInt(QByteArray& out, long long value)
{
    out.append(QByteArray::number(value));
}

// Pictures are told apart by their first bytes, whatever their file name says.
bool isPng(const QByteArray& b)
{
    return b.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray& b)
{
    return b.startsWith("\xFF\xD8\xFF");
}

// Characters outside ASCII: \'xx where Windows-1252 has them, \uN otherwise, each
// UTF-16 unit on its own so that emoji become surrogate pairs.
void appendEscaped(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype size = text.size();
    const QChar* data = text.data();
    qsizetype i = 0;
    while (i < size) {
        // Runs of plain ASCII are the bulk of a note: copied in one go.
        qsizetype end = i;
        while (end < size) {
            const char16_t c = data[end].unicode();
            if (c < 0x20 || c >= 0x80 || c == '\\' || c == '{' || c == '}')
                break;
            ++end;
        }
        if (end > i) {
            const qsizetype at = out.size();
            // The run is plain ASCII, so one UTF-16 unit becomes one byte and the space can be
            // made in a single step.
            out.resize(at + (end - i));
            char* p = out.data() + at;
            for (qsizetype k = i; k < end; ++k)
                *p++ = static_cast<char>(data[k].unicode());
            i = end;
            if (i == size)
                break;
        }
        const char16_t c = data[i++].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out.append('\\');
            out.append(static_cast<char>(c));
        } else if (c == '\t') {
            // The space ends the control word and is not part of the text.
            out.append("\\tab ");
        } else if (c >= 0x80 && c != 0x2028 && codepages::toCp1252(c)) {
            // é is 0xE9 in Windows-1252 and becomes \'e9.
            const unsigned char b = *codepages::toCp1252(c);
            out.append("\\'");
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xF]);
        } else {
            // Other characters, line separators and controls, one UTF-16 unit each
            // so that emoji become surrogate pairs.
            out.append("\\uc0\\u");
            appendInt(out, c);
            out.append(' ');
        }
    }
}

QString familyOf(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    QString family = families.isEmpty() ? QString() : families.first();
    // A semicolon ends an entry of the font table, so one inside a name would cut it short.
    family.remove(QLatin1Char(';'));
    return family.trimmed().isEmpty() ? QStringLiteral("Helvetica") : family.trimmed();
}

// A name for an attachment inside a package: one path component that a reader
// of the \NeXTGraphic word gets back unchanged. Letters and digits of any script
// stay; they are escaped like text.
QString safeName(const QString& wanted)
{
    QString name;
    name.reserve(wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QChar c = wanted.at(i);
        const char16_t u = c.unicode();
        // Slashes, colons, quotes, backslashes and braces are not in this set and become
        // underscores: a/b.txt turns into a_b.txt.
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || QStringView(u" ._-+()&,!@#$%=~[]").contains(c);
        // A surrogate pair is judged as one character: a letter keeps both halves, anything else
        // becomes a single underscore. A half on its own falls through to the line below and is
        // replaced too.
        if (c.isHighSurrogate() && i + 1 < wanted.size() && wanted.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, wanted.at(i + 1));
            const bool letter = QChar::isLetterOrNumber(code);
            name.append(letter ? wanted.mid(i, 2) : QStringLiteral("_"));
            ++i;
            continue;
        }
        name.append(ascii || (u >= 0x80 && c.isLetterOrNumber()) ? c : QLatin1Char('_'));
    }
    // The reader trims the name it gets back, so outer spaces would not survive the round trip.
    name = name.trimmed();
    // Without its leading dots the file is not a hidden one, and a name such as .. becomes empty
    // and falls back to the default.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("attachment");
    return name;
}

// How one level of an RTF list looks; levels alike share a list definition.
struct ListLevel
{
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    int start = 1;
    QTextBlockFormat::MarkerType marker = QTextBlockFormat::MarkerType::NoMarker;

    // listOf() compares levels with this to decide whether two lists can share a place in a
    // family.
    friend bool operator==(const ListLevel&, const ListLevel&) = default;
};

// One RTF list (\ls n): the QTextLists of a run of nested lists, one per level.
struct ListFamily
{
    // Index 0 is the outermost level. A place stays empty until a list uses it.
    std::array<std::optional<ListLevel>, 9> levels;
};

// An undefined style counts as a bullet; paragraphFormat() writes it as a disc.
bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
}

QString bulletOf(const ListLevel& level)
{
    if (level.marker == QTextBlockFormat::MarkerType::Checked)
        return QString(QChar(0x2611));
    if (level.marker == QTextBlockFormat::MarkerType::Unchecked)
        return QString(QChar(0x2610));
    switch (level.style) {
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    default:
        return QString(QChar(0x2022));
    }
}

// \levelnfc and the marker name the platform's text system gives each style.
std::pair<int, const char*> numbering(const ListLevel& level)
{
    // A check box has no marker name, so the caller writes the character from bulletOf() instead.
    // 23 is the RTF number type for bullets. The braces in the names below are escaped because
    // they are text, not groups.
    if (level.marker != QTextBlockFormat::MarkerType::NoMarker)
        return {23, nullptr};
    switch (level.style) {
    case QTextListFormat::ListDecimal:
        return {0, "\\{decimal\\}."};
    case QTextListFormat::ListUpperRoman:
        return {1, "\\{upper-roman\\}."};
    case QTextListFormat::ListLowerRoman:
        return {2, "\\{lower-roman\\}."};
    case QTextListFormat::ListUpperAlpha:
        return {3, "\\{upper-alpha\\}."};
    case QTextListFormat::ListLowerAlpha:
        return {4, "\\{lower-alpha\\}."};
    case QTextListFormat::ListCircle:
        return {23, "\\{circle\\}"};
    case QTextListFormat::ListSquare:
        return {23, "\\{square\\}"};
    default:
        return {23, "\\{disc\\}"};
    }
}

// Counts a to z, then aa: there is no digit for zero, hence the n - 1. For 28, 27 % 26 gives b and
// 27 / 26 leaves 1, which gives a, so the text is ab. Zero and negative numbers give an empty
// text.
QString letters(int n, bool upper)
{
    QString text;
    for (; n > 0; n = (n - 1) / 26)
        text.prepend(QChar(u'a' + (n - 1) % 26));
    return upper ? text.toUpper() : text;
}

QString roman(int n, bool upper)
{
    // Roman numerals of this form end at 3999 and have no zero, so other numbers are shown in
    // decimal digits.
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    // The values fall and include the subtractive pairs, so taking the largest that fits is
    // enough: 14 takes x and then iv. With iv behind i it would come out as xiiii.
    static const std::pair<int, const char*> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    for (const auto& [value, digits] : parts) {
        for (; n >= value; n -= value)
            text.append(QLatin1String(digits));
    }
    return upper ? text.toUpper() : text;
}

// The marker a paragraph of the list shows, for readers that know no lists.
QString markerText(const ListLevel& level, int number)
{
    // The number is the one to show, with the list's start already added.
    switch (level.style) {
    case QTextListFormat::ListDecimal:
        return QString::number(number) + QLatin1Char('.');
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
        return letters(number, level.style == QTextListFormat::ListUpperAlpha) + QLatin1Char('.');
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return roman(number, level.style == QTextListFormat::ListUpperRoman) + QLatin1Char('.');
    default:
        return bulletOf(level);
    }
}

void appendAlignment(QByteArray& pard, const QTextBlockFormat& f)
{
    // alignment() reports left for a block that has none set, so the property is asked for first;
    // otherwise such a block would lose its natural alignment.
    if (!f.hasProperty(QTextFormat::BlockAlignment))
        return;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        pard.append("\\qc");
    else if (a & Qt::AlignRight)
        pard.append("\\qr");
    else if (a & Qt::AlignJustify)
        pard.append("\\qj");
    else if (a & Qt::AlignLeft)
        pard.append("\\ql");
}

// Meant for one run: run() moves the attachments out. The document is held by reference and has to
// outlive the writer.
class Writer
{
public:
    Writer(const QTextDocument& document, Pictures pictures)
        : m_document(document)
        , m_pictures(pictures)
    {
        // White becomes entry 1 of the colour table, since entry 0 is the default colour.
        m_colors.emplace_back(255, 255, 255);
        // An RTFD package keeps its text under this name, so an attachment called txt.rtf is
        // written as txt 2.rtf.
        m_usedNames.insert(QStringLiteral("txt.rtf"));
    }

    Written run();

private:
    void frame(const QTextFrame& frame);
    void table(const QTextTable& table);
    void block(const QTextBlock& block);
    void paragraphFormat(const QTextBlock& block);
    // The \ls number and level of a list paragraph.
    std::pair<int, int> listOf(const QTextBlock& block, const ListLevel& level, int depth);
    void listTables(QByteArray& out) const;
    void charFormat(const QTextCharFormat& format, int index);
    void switchTo(const Emitted& next);
    void picture(const QTextImageFormat& format);
    void openField(const QString& href);
    void closeField();
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    QString uniqueName(const QString& wanted);
    QString attachmentName(const Attachment& attachment);

    const QTextDocument& m_document;
    Pictures m_pictures;
    QByteArray m_body;
    // The position in this list is the \f number, so entries must not be moved once the body uses
    // them.
    QStringList m_fonts;
    std::vector<QColor> m_colors; // entry 0, the default, is not stored
    std::vector<Attachment> m_attachments;
    // The name each written attachment was asked for, beside m_attachments.
    std::vector<QString> m_wantedNames;
    QSet<QString> m_usedNames; // lower-case: packages may live on case-insensitive disks
    // What a reader's character format is at the end of m_body.
    Emitted m_state;
    // A copy of m_state from before the open field, put back when its group closes.
    Emitted m_beforeField;
    std::unordered_map<int, Emitted> m_byFormatIndex;
    QString m_field; // address of the open HYPERLINK field, if any
    // The paragraph words last written. It is cleared where the next paragraph has to write its
    // words even if they are the same.
    QByteArray m_lastPard;
    // The family at index i is written as list i + 1 and named \ls i + 1.
    std::vector<ListFamily> m_families;
    std::map<std::pair<const QTextList*, int>, int> m_familyOf; // (list, marker) to family
    int m_currentFamily = -1; // the family the paragraph before belonged to
    // Above zero while a table's cells are written; paragraphs then get \intbl, and a table met
    // inside a cell is flattened.
    int m_tableDepth = 0;
    bool m_pendingBreak = false; // a paragraph was written and its mark is due
};

Written Writer::run()
{
    m_body.reserve(m_document.characterCount() + 256);
    // This fills the fonts, colours and list families that the header below writes out.
    frame(*m_document.rootFrame());
    // Closes the group that the header opens with {\rtf1.
    m_body.append('}');

    QByteArray out;
    out.reserve(m_body.size() + 512);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n"
               "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl");
    if (m_fonts.isEmpty())
        m_fonts.append(QStringLiteral("Helvetica"));
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out.append("\\f");
        appendInt(out, i);
        out.append(m_fonts[i] == QLatin1String("Helvetica") ? "\\fswiss" : "\\fnil");
        out.append("\\fcharset0 ");
        QByteArray name;
        appendEscaped(name, m_fonts[i]);
        out.append(name);
        out.append(';');
    }
    // The semicolon straight after the word is the empty entry 0, so the first stored colour is
    // number 1, as colorIndex() returns it.
    out.append("}\n{\\colortbl;");
    for (const QColor& c : m_colors) {
        out.append("\\red");
        appendInt(out, c.red());
        out.append("\\green");
        appendInt(out, c.green());
        out.append("\\blue");
        appendInt(out, c.blue());
        out.append(';');
    }
    // This table runs beside \colortbl, so it gets an empty entry for the default and one for each
    // colour.
    out.append("}\n{\\*\\expandedcolortbl;");
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        out.append(';');
    out.append("}\n");
    listTables(out);
    out.append(m_body);
    return Written{out, std::move(m_attachments)};
}

void Writer::listTables(QByteArray& out) const
{
    if (m_families.empty())
        return;
    out.append("{\\*\\listtable");
    for (std::size_t i = 0; i < m_families.size(); ++i) {
        const ListFamily& family = m_families[i];
        // Levels are known by their position, so a gap below the deepest one used has to be
        // filled, with a plain disc; levels beyond it are left out.
        int deepest = 0;
        for (int l = 0; l < 9; ++l) {
            if (family.levels[static_cast<std::size_t>(l)])
                deepest = l;
        }
        const long long id = static_cast<long long>(i) + 1;
        out.append("{\\list\\listtemplateid");
        appendInt(out, id);
        out.append("\\listhybrid\n");
        for (int l = 0; l <= deepest; ++l) {
            const ListLevel level =
                family.levels[static_cast<std::size_t>(l)].value_or(ListLevel{});
            const auto [nfc, name] = numbering(level);
            out.append("{\\listlevel\\levelnfc");
            appendInt(out, nfc);
            out.append("\\levelnfcn");
            appendInt(out, nfc);
            out.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat");
            appendInt(out, level.start);
            out.append("\\levelspace360\\levelindent0{\\*\\levelmarker ");
            if (name != nullptr)
                out.append(name);
            else
                appendEscaped(out, bulletOf(level));
            out.append("}{\\leveltext\\leveltemplateid");
            // At most nine levels follow each multiple of a hundred, so the numbers differ between
            // lists: list 2 has 201 to 209.
            appendInt(out, id * 100 + l + 1);
            if (nfc == 23) {
                // The level text starts with its length: one character, the bullet itself. No
                // number stands in it, so \levelnumbers is empty.
                out.append("\\'01");
                appendEscaped(out, bulletOf(level));
                out.append(";}{\\levelnumbers;}");
            } else {
                // Two characters: a placeholder holding the level's index, then the full stop.
                // \levelnumbers gives the placeholder's position, 1. Level 2 is written as
                // \'02\'02.
                out.append("\\'02\\'0");
                appendInt(out, l);
                out.append(".;}{\\levelnumbers\\'01;}");
            }
            out.append("\\fi-360\\li");
            // Half an inch per level, the same indent that paragraphFormat() gives the paragraphs.
            appendInt(out, 720LL * (l + 1));
            out.append("\\lin");
            appendInt(out, 720LL * (l + 1));
            out.append(" }");
        }
        out.append("{\\listname ;}\\listid");
        appendInt(out, id);
        out.append("}\n");
    }
    // Paragraphs name an override with \ls, not the list itself; here override n simply points to
    // list n.
    out.append("}\n{\\*\\listoverridetable");
    for (std::size_t i = 0; i < m_families.size(); ++i) {
        out.append("{\\listoverride\\listid");
        appendInt(out, static_cast<long long>(i) + 1);
        out.append("\\listoverridecount0\\ls");
        appendInt(out, static_cast<long long>(i) + 1);
        out.append('}');
    }
    out.append("}\n");
}

// A run of nested lists becomes one RTF list whose levels are the QTextLists; a
// list that meets a level already taken by a different look starts a new one.
std::pair<int, int> Writer::listOf(const QTextBlock& b, const ListLevel& level, int depth)
{
    // The marker is part of the key because checked and unchecked items of one QTextList show
    // different characters and so need different level definitions.
    const std::pair<const QTextList*, int> key{b.textList(), static_cast<int>(level.marker)};
    const auto found = m_familyOf.find(key);
    // A list that goes on after an ordinary paragraph returns to its own family, so it stays one
    // list for the reader.
    if (found != m_familyOf.end()) {
        m_currentFamily = found->second;
        m_families[static_cast<std::size_t>(found->second)]
            .levels[static_cast<std::size_t>(depth)] = level;
        return {found->second + 1, depth};
    }
    // The index is -1 after a paragraph without a list and after a table, so a list not seen
    // before then starts a family of its own.
    if (m_currentFamily >= 0) {
        auto& slot = m_families[static_cast<std::size_t>(m_currentFamily)]
                         .levels[static_cast<std::size_t>(depth)];
        // A bullet list nested in a numbered one finds its deeper level free and joins; a second
        // list of the same look at the same level joins as well.
        if (!slot || *slot == level) {
            slot = level;
            m_familyOf.emplace(key, m_currentFamily);
            return {m_currentFamily + 1, depth};
        }
    }
    m_families.emplace_back();
    m_families.back().levels[static_cast<std::size_t>(depth)] = level;
    m_currentFamily = static_cast<int>(m_families.size()) - 1;
    m_familyOf.emplace(key, m_currentFamily);
    return {m_currentFamily + 1, depth};
}

void Writer::frame(const QTextFrame& f)
{
    for (auto it = f.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* t = qobject_cast<const QTextTable*>(child); t && m_tableDepth == 0)
                table(*t);
            else
                frame(*child); // tables inside cells become paragraphs of the cell
        } else {
            block(it.currentBlock());
        }
    }
}

// Column edges in twips: fixed widths as they are, percentages of a 5-inch
// table, other columns sharing what is left.
std::vector<int> columnEdges(const QTextTable& t)
{
    const int columns = t.columns();
    const QList<QTextLength> constraints = t.format().columnWidthConstraints();
    constexpr double total = 7200;
    std::vector<double> widths(static_cast<std::size_t>(columns), 0);
    double used = 0;
    int open = 0;
    for (int c = 0; c < columns; ++c) {
        // A column without a constraint gets a variable length, which leaves its width at 0 and
        // counts it as open.
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        double w = 0;
        if (length.type() == QTextLength::FixedLength)
            w = length.rawValue() * 20;
        else if (length.type() == QTextLength::PercentageLength)
            w = length.rawValue() / 100 * total;
        if (w <= 0)
            ++open;
        widths[static_cast<std::size_t>(c)] = w;
        used += w;
    }
    // Open columns get at least half an inch, even when the others have used up the whole width.
    // With three columns and the first at 50 percent, that one takes 3600 and the others 1800
    // each, so the edges are 3600, 5400 and 7200.
    const double share = open > 0 ? std::max(720.0, (total - used) / open) : 0;
    double sum = 0;
    for (double& w : widths) {
        w = w > 0 ? w : share;
        sum += w;
    }
    // Every column keeps a twip of its own, or a reader would join it to its
    // neighbour; and the table fits under the edge readers accept.
    const double room = rtf::maxCellEdge - columns;
    const double scale = sum > room ? room / sum : 1;
    std::vector<int> edges;
    double edge = 0;
    int previous = 0;
    for (const double w : widths) {
        edge += w * scale;
        // Rounding or scaling may put two edges on the same twip; the step of one keeps them
        // rising. room has left out one twip per column for these steps.
        previous = std::max(previous + 1, static_cast<int>(std::lround(edge)));
        edges.push_back(previous);
    }
    return edges;
}

void Writer::table(const QTextTable& t)
{
    // The paragraph before the table needs its mark now, or it would run into the first cell.
    if (m_pendingBreak) {
        m_body.append("\\\n");
        m_pendingBreak = false;
    }
    const std::vector<int> edges = columnEdges(t);
    ++m_tableDepth;
    for (int r = 0; r < t.rows(); ++r) {
        // Cells spanning columns are one cell ending at the last column's edge;
        // a cell spanning rows is written in its first row, empty in the others.
        QByteArray definition = "\\itap1\\trowd \\taflags0 \\trgaph108\\trleft-108 ";
        std::vector<QTextTableCell> cells;
        for (int c = 0; c < t.columns();) {
            const QTextTableCell cell = t.cellAt(r, c);
            // Counted from c to the cell's last column: a cell at column 1 that spans two gives 1
            // + 2 - 1 = 2, and its edge is that of column 2. The lower bound of one keeps the loop
            // moving.
            const int span = std::max(1, cell.column() + cell.columnSpan() - c);
            definition.append("\\clvertalt\\clshdrawnil \\clbrdrt\\brdrs\\brdrw10 "
                              "\\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                              "\\clbrdrr\\brdrs\\brdrw10 \\clpadl100 \\clpadr100 \\gaph\\cellx");
            appendInt(definition,
                      edges[static_cast<std::size_t>(std::min(c + span, t.columns()) - 1)]);
            definition.append('\n');
            cells.push_back(cell.row() == r ? cell : QTextTableCell());
            c += span;
        }
        m_body.append(definition);
        // Makes the first paragraph of the row write its own \pard with \intbl, even if it equals
        // the last one of the row above.
        m_lastPard.clear();
        for (const QTextTableCell& cell : cells) {
            bool any = false;
            if (cell.isValid()) {
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (const QTextFrame* child = it.currentFrame()) {
                        frame(*child);
                    } else {
                        block(it.currentBlock());
                    }
                    any = true;
                }
            }
            // A cell without content, such as the lower part of one that spans rows, still needs a
            // paragraph inside the table for \cell to end.
            if (!any) {
                m_body.append("\\pard\\intbl\\itap1\\pardirnatural\\partightenfactor0\n");
                m_lastPard.clear();
            }
            // \cell itself ends the cell's last paragraph; a mark as well would add an empty line
            // to the cell.
            m_pendingBreak = false;
            m_body.append("\\cell ");
        }
        m_body.append("\\row\n");
    }
    --m_tableDepth;
    // The next paragraph has to write \pard again to leave the table, and a new list after it does
    // not join the family of one inside.
    m_lastPard.clear();
    m_currentFamily = -1;
}

void Writer::block(const QTextBlock& b)
{
    // The mark is written when the next paragraph comes, so the last one of the document gets none
    // and a reader sees no empty paragraph after it. A backslash before a line break means the
    // same as \par.
    if (m_pendingBreak)
        m_body.append("\\\n");
    paragraphFormat(b);
    bool any = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        any = true;
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        // A link may run over several fragments, for instance when part of it is bold; its field
        // stays open while the address is the same.
        if (href != m_field) {
            closeField();
            if (!href.isEmpty())
                openField(href);
        }
        charFormat(format, fragment.charFormatIndex());
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            // Equal pictures side by side share one fragment, with one character for each of them.
            for (int i = 0; i < fragment.length(); ++i)
                picture(image);
        } else {
            appendEscaped(m_body, fragment.text());
        }
    }
    closeField();
    // An empty paragraph has no fragments, so its own format is written to keep the height of the
    // line.
    if (!any)
        charFormat(b.charFormat(), b.charFormatIndex());
    m_pendingBreak = true;
}

void Writer::paragraphFormat(const QTextBlock& b)
{
    const QTextBlockFormat f = b.blockFormat();
    QByteArray pard = "\\pard";
    if (m_tableDepth > 0)
        pard.append("\\intbl\\itap1");
    const QTextList* list = b.textList();
    if (list == nullptr) {
        m_currentFamily = -1;
    } else {
        ListLevel level;
        const QTextListFormat lf = list->format();
        level.style = lf.style();
        level.marker = f.marker();
        // A check box hides the list's style, so the style is evened out here; lists that look the
        // same then compare equal.
        if (level.marker != QTextBlockFormat::MarkerType::NoMarker)
            level.style = QTextListFormat::ListDisc;
        else if (isBullet(level.style))
            level.style = level.style == QTextListFormat::ListStyleUndefined
                              ? QTextListFormat::ListDisc
                              : level.style;
        // For bullets the start stays 1, since a different start would set apart lists that look
        // alike.
        if (!isBullet(level.style) && lf.hasProperty(listStartProperty))
            level.start = std::clamp(lf.intProperty(listStartProperty), 0, 1000000);
        // Qt counts indents from 1 and RTF levels from 0. Deeper lists than nine levels stay at
        // the last one.
        const int depth = std::clamp(lf.indent() - 1, 0, 8);
        const auto [ls, ilvl] = listOf(b, level, depth);
        // Level 1 gives 1440 with the marker's tab at 1080, so the marker hangs 360 twips to the
        // left of the text.
        const int indent = 720 * (ilvl + 1);
        pard.append("\\tx");
        appendInt(pard, indent - 360);
        pard.append("\\tx");
        appendInt(pard, indent);
        pard.append("\\li");
        appendInt(pard, indent);
        pard.append("\\fi-360\\pardirnatural");
        appendAlignment(pard, f);
        pard.append("\\partightenfactor0\n\\ls");
        appendInt(pard, ls);
        pard.append("\\ilvl");
        appendInt(pard, ilvl);
        pard.append(' ');
        // Items with the same format share one \pard, but the marker text below is written for
        // each of them.
        if (pard != m_lastPard) {
            m_lastPard = pard;
            m_body.append(pard);
        }
        m_body.append("{\\listtext\\tab ");
        // itemNumber() counts from 0: the third item of a list that starts at 5 is 2 + 5 and shows
        // 7.
        appendEscaped(m_body, markerText(level, list->itemNumber(b) + level.start));
        m_body.append("\\tab}");
        return;
    }
    const auto word = [&pard](const char* name, qreal points) {
        const int t = twips(points);
        // \pard has already set these values to zero, so zeros need no word.
        if (t != 0) {
            pard.append(name);
            appendInt(pard, t);
        }
    };
    word("\\li", f.leftMargin());
    word("\\fi", f.textIndent());
    word("\\ri", f.rightMargin());
    word("\\sb", f.topMargin());
    word("\\sa", f.bottomMargin());
    pard.append("\\pardirnatural");
    appendAlignment(pard, f);
    pard.append("\\partightenfactor0\n");
    // Paragraph words hold until the next \pard, so a paragraph like the one before it writes
    // nothing.
    if (pard == m_lastPard)
        return;
    m_lastPard = pard;
    m_body.append(pard);
}

void Writer::charFormat(const QTextCharFormat& f, int index)
{
    // Fragments share a few formats; their words are worked out once per format.
    const auto cached = m_byFormatIndex.find(index);
    if (cached != m_byFormatIndex.end()) {
        switchTo(cached->second);
        return;
    }
    Emitted next;
    next.font = fontIndex(familyOf(f));
    // A size that is missing or not positive counts as 12 points.
    const qreal size = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                           ? f.fontPointSize()
                           : 12.0;
    // \fs counts half points: 11.5 points are 23.
    next.halfPoints = static_cast<int>(std::clamp<qreal>(std::round(size * 2), 2, 32766));
    // RTF has one bold word, so weights from demi-bold upwards become bold and lighter ones are
    // written as normal.
    next.bold = f.fontWeight() >= QFont::DemiBold;
    next.italic = f.fontItalic();
    next.underline = f.fontUnderline();
    next.strike = f.fontStrikeOut();
    const QBrush fg = f.foreground();
    // Without a brush the text uses entry 0, the reader's default colour, rather than a fixed
    // black.
    next.fg = fg.style() != Qt::NoBrush ? colorIndex(fg.color()) : 0;
    const QBrush bg = f.background();
    // A fully transparent background is no background; as a table colour it would lose its alpha
    // and become visible.
    next.bg = bg.style() != Qt::NoBrush && bg.color().alpha() > 0 ? colorIndex(bg.color()) : 0;
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        next.valign = VAlign::Super;
        break;
    case QTextCharFormat::AlignSubScript:
        next.valign = VAlign::Sub;
        break;
    default:
        next.valign = VAlign::Normal;
        break;
    }
    m_byFormatIndex.emplace(index, next);
    switchTo(next);
}

void Writer::switchTo(const Emitted& next)
{
    QByteArray words;
    const auto number = [&words](const char* name, int value) {
        words.append(name);
        appendInt(words, value);
    };
    if (next.font != m_state.font)
        number("\\f", next.font);
    if (next.halfPoints != m_state.halfPoints) {
        number("\\fs", next.halfPoints);
        words.append(' ');
    }
    if (next.bold != m_state.bold)
        words.append(next.bold ? "\\b" : "\\b0");
    if (next.italic != m_state.italic)
        words.append(next.italic ? "\\i" : "\\i0");
    if (next.underline != m_state.underline)
        words.append(next.underline ? "\\ul" : "\\ulnone");
    if (next.strike != m_state.strike)
        words.append(next.strike ? "\\strike\\strikec0" : "\\strike0\\striked0");
    if (next.fg != m_state.fg)
        number("\\cf", next.fg);
    if (next.bg != m_state.bg)
        number("\\cb", next.bg);
    if (next.valign != m_state.valign)
        words.append(next.valign == VAlign::Super ? "\\super"
                     : next.valign == VAlign::Sub ? "\\sub"
                                                  : "\\nosupersub");
    m_state = next;
    if (words.isEmpty())
        return;
    // Without the space, text such as old after \b would be read as the word \bold.
    if (!words.endsWith(' '))
        words.append(' ');
    m_body.append(words);
}

void Writer::openField(const QString& href)
{
    m_body.append("{\\field{\\*\\fldinst{HYPERLINK \"");
    QString address = href;
    // A quote inside the address would end it early when the instruction is read.
    address.replace(QLatin1Char('"'), QLatin1String("%22"));
    appendEscaped(m_body, address);
    m_body.append("\"}}{\\fldrslt ");
    // The result stands in a group, and a reader drops that group's format changes at its end; the
    // state from before has to be known by then.
    m_beforeField = m_state;
    // The address as the format gives it, without the replaced quotes, since block() compares it
    // with the next fragment's.
    m_field = href;
}

// Does nothing without an open field, so block() may call it at each change of address and at the
// end of a paragraph.
void Writer::closeField()
{
    if (m_field.isEmpty())
        return;
    m_body.append("}}");
    // If a link turned bold on, the closing braces turned it off again. Keeping the link's state
    // here would leave bold text after it without its \b.
    m_state = m_beforeField;
    m_field.clear();
}

int Writer::fontIndex(const QString& family)
{
    const qsizetype i = m_fonts.indexOf(family);
    if (i >= 0)
        return static_cast<int>(i);
    m_fonts.append(family);
    return static_cast<int>(m_fonts.size() - 1);
}

int Writer::colorIndex(const QColor& color)
{
    const QColor rgb = color.toRgb();
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        // Alpha is not compared or stored, as the table has no place for it. With white alone in
        // the list, a new red is appended and gets the new size, 2, as its number.
        if (m_colors[i].red() == rgb.red() && m_colors[i].green() == rgb.green() &&
            m_colors[i].blue() == rgb.blue())
            return static_cast<int>(i) + 1;
    }
    m_colors.emplace_back(rgb.red(), rgb.green(), rgb.blue());
    return static_cast<int>(m_colors.size());
}

QString Writer::uniqueName(const QString& wanted)
{
    const QString base = safeName(wanted);
    QString name = base;
    // A dot at the very start would not count as the beginning of an extension.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? base.left(dot) : base;
    const QString extension = dot > 0 ? base.mid(dot) : QString();
    // The second photo.png becomes photo 2.png and the third photo 3.png; the number goes before
    // the extension so that the file keeps its type.
    for (int n = 2; m_usedNames.contains(name.toLower()); ++n)
        name = stem + QLatin1Char(' ') + QString::number(n) + extension;
    m_usedNames.insert(name.toLower());
    return name;
}

// A picture standing twice in the text (copied within the note) is one file of
// the package, not two copies of the same bytes.
QString Writer::attachmentName(const Attachment& attachment)
{
    for (std::size_t i = 0; i < m_attachments.size(); ++i) {
        // Compared with the name asked for, since the written one may have been changed by
        // uniqueName(). The two lists have to grow together for the index to fit both.
        if (m_wantedNames[i] == attachment.fileName && m_attachments[i].bytes == attachment.bytes)
            return m_attachments[i].fileName;
    }
    const QString name = uniqueName(attachment.fileName);
    m_attachments.push_back(Attachment{name, attachment.bytes});
    m_wantedNames.push_back(attachment.fileName);
    return name;
}

void Writer::picture(const QTextImageFormat& format)
{
    const std::optional<Attachment> attachment = attachments::find(m_document, format);
    if (!attachment)
        return;
    // 0 stands for no size; the size words below are written when both values are known.
    const int width = format.width() > 0 ? twips(format.width()) : 0;
    const int height = format.height() > 0 ? twips(format.height()) : 0;

    if (m_pictures == Pictures::AsAttachments) {
        const QString name = attachmentName(*attachment);
        m_body.append("{{\\NeXTGraphic ");
        appendEscaped(m_body, name);
        if (width > 0 && height > 0) {
            m_body.append(" \\width");
            appendInt(m_body, width);
            m_body.append(" \\height");
            appendInt(m_body, height);
        }
        m_body.append(" \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xAC}");
        return;
    }

    QByteArray data = attachment->bytes;
    bool png = isPng(data);
    const bool jpeg = !png && isJpeg(data);
    if (!png && !jpeg) {
        // Other pictures are converted; files that are no picture keep their name.
        const QImage image = QImage::fromData(data);
        QBuffer buffer;
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
            appendEscaped(m_body, attachment->fileName);
            return;
        }
        data = buffer.data();
        png = true;
    }
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    // Asks for the size without decoding the whole picture. If it can't be read the size is
    // negative, and 0 is written.
    const QSize pixels = QImageReader(&source).size();

    m_body.append(png ? "{\\pict\\pngblip" : "{\\pict\\jpegblip");
    m_body.append("\\picw");
    appendInt(m_body, std::max(pixels.width(), 0));
    m_body.append("\\pich");
    appendInt(m_body, std::max(pixels.height(), 0));
    if (width > 0 && height > 0) {
        m_body.append("\\picwgoal");
        appendInt(m_body, width);
        m_body.append("\\pichgoal");
        appendInt(m_body, height);
    }
    m_body.append('\n');
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype start = m_body.size();
    // Two digits per byte, a line break per 64 bytes and one byte to spare: 100 bytes get 202
    // places and use 201. The resize below cuts off the rest. The pointer is taken after this
    // step, which may move the buffer.
    m_body.resize(start + data.size() * 2 + data.size() / 64 + 1);
    char* out = m_body.data() + start;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        *out++ = hex[b >> 4];
        *out++ = hex[b & 0xF];
        // Breaks the line after 128 digits; the reader skips what is not a hex digit.
        if (i % 64 == 63)
            *out++ = '\n';
    }
    m_body.resize(out - m_body.data());
    m_body.append("}");
}

} // namespace

Written write(const QTextDocument& document, Pictures pictures)
{
    return Writer(document, pictures).run();
}

} // namespace rtf
