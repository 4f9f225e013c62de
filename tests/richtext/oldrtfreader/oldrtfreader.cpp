// The RTF reader as it was before it was split by destination, kept only to
// compare the two readers' documents; it goes once they are shown to agree.

#include "oldrtfreader.h"
#include "codepages.h"
#include "rtf.h"

#include <QColor>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace oldrtf {
using rtf::AttachmentLookup;
using rtf::listStartProperty;
namespace {

// The value of one hexadecimal digit, or -1.
int hexDigit(char c)
{
    // Both letter cases are accepted because RTF writers differ: 'e' and 'E' each give 14. The -1
    // lets callers tell a non-digit from the digit zero; textByte uses it to step over spaces in
    // picture data, and controlSymbol to end a \'xx early.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Deeper groups than this are read as if they held nothing.
constexpr int kMaxDepth = 1000;
// RTF control words have at most 32 letters; longer ones are read whole but unknown.
constexpr int kMaxWordLength = 32;
// A list has nine levels; a table row more cells than this is not a table anyone made.
constexpr int kListLevels = 9;
// Bounds three things: the \cellx edges kept for a row, the cells of a row that get an edge of
// their own, and the distinct edges finishTable turns into columns. Past the last bound the table
// is built without spans.
constexpr int kMaxColumns = 64;

// Where the content of a group goes. A nested group starts with its parent's value and keyword()
// changes it for the current group alone, so closing the group brings the old destination back.
// Skip is inherited the same way, which is how a whole subtree is ignored.
enum class Dest
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    FieldInst,
    Pict,
    NeXTGraphic,
    ListTable,         // \listtable: list definitions
    LevelText,         // \leveltext of one list level
    ListOverrideTable, // \listoverridetable: \ls numbers to list ids
    ListText,          // \listtext: the marker a list paragraph shows
    NestTableProps,    // a nested table's row definition, ending in its \nestrow
};

enum class VAlign
{
    Normal,
    Super,
    Sub,
};

// Character formatting in RTF's own terms; charFormat() turns it into a Qt format. Equality
// decides whether new text joins the pending run and whether a cached format fits, so a field that
// affects the look of text has to take part in the comparison, as the defaulted operator makes it
// do.
struct CharState
{
    // -1 means no font was chosen yet. \deff replaces it in the current group, and a number with
    // no entry in m_fonts gives Helvetica and the document's code page.
    int font = -1;
    // Half points, so the default of 24 is 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Indices into m_colors, for the text and for its background. Index 0, like one past the
    // table's end, sets no colour.
    int fg = 0;
    int bg = 0;
    VAlign valign = VAlign::Normal;
    int field = -1; // index of the enclosing hyperlink's address, if any

    friend bool operator==(const CharState&, const CharState&) = default;
};

// Paragraph formatting with lengths in twips, twentieths of a point. \pard resets all of it, the
// table membership included, which is why a plain \pard takes the next content out of a table.
struct ParaState
{
    Qt::Alignment align = {};
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sa = 0;
    int sb = 0;
    int ls = 0;   // \ls: the list override the paragraph belongs to, 0 for none
    int ilvl = 0; // its level in that list
    bool intbl = false;
    // -1 stands for not given and leaves the answer to intbl. A given value wins even when it is
    // 0: \intbl\itap0 is depth 0, outside tables.
    int itap = -1; // table nesting depth when given

    // 0 outside tables, 1 in a table, 2 and more in tables inside cells.
    [[nodiscard]] int tableDepth() const { return itap >= 0 ? itap : (intbl ? 1 : 0); }
};

// One level of a list definition. The defaults describe a plain bullet, and listLevel() hands out
// such a default for a list that defines no levels at all.
struct ListLevelDef
{
    int nfc = 23; // \levelnfc: 0 decimal, 1-4 roman and letters, 23 bullet
    int start = 1;
    QString text; // \leveltext: length, then characters and level placeholders
};

// A list as \listtable defines it. Paragraphs do not name the id directly: their \ls number is
// looked up in m_overrides first, and the id found there is matched against this one.
struct ListDef
{
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// A row of a table being read: each cell's content, and the cells' right edges in twips.
struct TableCell
{
    QTextDocumentFragment content;
    QTextBlockFormat first; // the first paragraph's format, which a fragment does not carry
    int blocks = 1;         // paragraphs in content
};

// The two vectors may differ in length, as a file can give more cells than \cellx words or the
// reverse. cellEdges() makes one edge per cell from them.
struct TableRow
{
    std::vector<TableCell> cells;
    std::vector<int> edges;
};

// The state RTF scopes to braces. openGroup() pushes a copy of the top and closeGroup() drops it,
// so changes made inside a group end with it. State that has to outlive a group, such as fonts,
// fields and pictures, is kept in the Reader and referred to by index.
struct Group
{
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int uc = 1;
    int field = -1; // index into fields of the {\field} this group belongs to
    int pict = -1;  // index into the picture being read
};

// A font table entry after its name was split into family and face. codePage is empty when the
// entry gave no charset or one that codepages::fromCharset does not know; its text is then read in
// the document's code page.
struct FontEntry
{
    QString family;
    bool bold = false;
    bool italic = false;
    std::optional<int> codePage;
};

// A picture being read, either an embedded \pict with its bytes or a \NeXTGraphic that names an
// attachment. Both kinds share the goal size and the path through closeGroup() to finishPicture().
struct Picture
{
    enum class Kind
    {
        Unknown,
        Png,
        Jpeg,
        Emf,
        Wmf,
    } kind = Kind::Unknown;
    QByteArray data;
    int high = -1; // pending high nibble of hex data
    int picw = 0;
    int pich = 0;
    // The wanted size in twips. \picwgoal and \pichgoal set it for embedded pictures, \width and
    // \height for attachments; a value of zero or less means no size was given.
    int goalW = 0;
    int goalH = 0;
    // Per cent of the goal size, applied to embedded pictures only; attachments are measured at
    // 100.
    int scaleX = 100;
    int scaleY = 100;
    bool nextGraphic = false;
    // The \NeXTGraphic file name: characters so far, then bytes not yet decoded,
    // raw ones as UTF-8 and \'xx ones in the document's code page.
    QString name;
    QByteArray nameBytes;
    bool nameBytesHex = false;
    bool nameDone = false;
};

// What a control word means to the reader. Spellings that are treated alike share one value: the
// underline styles all become Ul, and \sect and \page end a paragraph just as \par does.
enum class Kw
{
    Unknown,
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    FontTbl,
    ColorTbl,
    Field,
    FldInst,
    FldRslt,
    Pict,
    ShpPict,
    NonShpPict,
    NeXTGraphic,
    Width,
    Height,
    ListText,
    PnText,
    ListTable,
    List,
    ListLevel,
    ListId,
    LevelNfc,
    LevelStartAt,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Ls,
    Ilvl,
    Intbl,
    Itap,
    Trowd,
    Cellx,
    NestCell,
    NestRow,
    NestTableProps,
    F,
    Fs,
    FCharset,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Cb,
    Highlight,
    Super,
    Sub,
    Up,
    Dn,
    NoSuperSub,
    Plain,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    QNatural,
    Li,
    Ri,
    Fi,
    Sa,
    Sb,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    Uc,
    U,
    Bin,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    EmfBlip,
    WMetafile,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Char,     // a control word that stands for one character
    SkipDest, // a destination whose content is not text
};

// What a control word maps to. ch is set for Kw::Char alone and is the UTF-16 unit the word stands
// for.
struct KwInfo
{
    Kw kw;
    char16_t ch = 0;
};

// The table is built on the first call and shared by all readers. Its keys view string literals,
// which live as long as the program, and a lookup can use a view straight into the input without
// copying the word. Lookup is case-sensitive, as RTF words are.
const std::unordered_map<std::string_view, KwInfo>& keywords()
{
    static const std::unordered_map<std::string_view, KwInfo> map = {
        {"rtf", {Kw::Rtf}},
        {"ansi", {Kw::Ansi}},
        {"mac", {Kw::Mac}},
        {"pc", {Kw::Pc}},
        {"pca", {Kw::Pca}},
        {"ansicpg", {Kw::AnsiCpg}},
        {"deff", {Kw::Deff}},
        {"fonttbl", {Kw::FontTbl}},
        {"colortbl", {Kw::ColorTbl}},
        {"field", {Kw::Field}},
        {"fldinst", {Kw::FldInst}},
        {"fldrslt", {Kw::FldRslt}},
        {"pict", {Kw::Pict}},
        {"shppict", {Kw::ShpPict}},
        {"nonshppict", {Kw::NonShpPict}},
        {"NeXTGraphic", {Kw::NeXTGraphic}},
        {"width", {Kw::Width}},
        {"height", {Kw::Height}},
        {"listtext", {Kw::ListText}},
        {"pntext", {Kw::PnText}},
        {"listtable", {Kw::ListTable}},
        {"list", {Kw::List}},
        {"listlevel", {Kw::ListLevel}},
        {"listid", {Kw::ListId}},
        {"levelnfc", {Kw::LevelNfc}},
        {"levelnfcn", {Kw::LevelNfc}},
        {"levelstartat", {Kw::LevelStartAt}},
        {"leveltext", {Kw::LevelText}},
        {"listoverridetable", {Kw::ListOverrideTable}},
        {"listoverride", {Kw::ListOverride}},
        {"ls", {Kw::Ls}},
        {"ilvl", {Kw::Ilvl}},
        {"intbl", {Kw::Intbl}},
        {"itap", {Kw::Itap}},
        {"trowd", {Kw::Trowd}},
        {"cellx", {Kw::Cellx}},
        {"nesttableprops", {Kw::NestTableProps}},
        {"listname", {Kw::SkipDest}},
        {"levelnumbers", {Kw::SkipDest}},
        {"listpicture", {Kw::SkipDest}},
        {"f", {Kw::F}},
        {"fs", {Kw::Fs}},
        {"fcharset", {Kw::FCharset}},
        {"b", {Kw::B}},
        {"i", {Kw::I}},
        {"ul", {Kw::Ul}},
        {"uld", {Kw::Ul}},
        {"uldash", {Kw::Ul}},
        {"uldashd", {Kw::Ul}},
        {"uldashdd", {Kw::Ul}},
        {"uldb", {Kw::Ul}},
        {"ulth", {Kw::Ul}},
        {"ulw", {Kw::Ul}},
        {"ulwave", {Kw::Ul}},
        {"ulnone", {Kw::UlNone}},
        {"strike", {Kw::Strike}},
        {"striked", {Kw::Strike}},
        {"cf", {Kw::Cf}},
        {"cb", {Kw::Cb}},
        {"chcbpat", {Kw::Cb}},
        {"highlight", {Kw::Highlight}},
        {"super", {Kw::Super}},
        {"sub", {Kw::Sub}},
        {"up", {Kw::Up}},
        {"dn", {Kw::Dn}},
        {"nosupersub", {Kw::NoSuperSub}},
        {"plain", {Kw::Plain}},
        {"pard", {Kw::Pard}},
        {"ql", {Kw::Ql}},
        {"qc", {Kw::Qc}},
        {"qr", {Kw::Qr}},
        {"qj", {Kw::Qj}},
        {"qnatural", {Kw::QNatural}},
        {"li", {Kw::Li}},
        {"ri", {Kw::Ri}},
        {"fi", {Kw::Fi}},
        {"sa", {Kw::Sa}},
        {"sb", {Kw::Sb}},
        {"par", {Kw::Par}},
        {"sect", {Kw::Par}},
        {"page", {Kw::Par}},
        {"line", {Kw::Line}},
        {"tab", {Kw::Tab}},
        {"cell", {Kw::Cell}},
        {"nestcell", {Kw::NestCell}},
        {"row", {Kw::Row}},
        {"nestrow", {Kw::NestRow}},
        {"uc", {Kw::Uc}},
        {"u", {Kw::U}},
        {"bin", {Kw::Bin}},
        {"red", {Kw::Red}},
        {"green", {Kw::Green}},
        {"blue", {Kw::Blue}},
        {"pngblip", {Kw::PngBlip}},
        {"jpegblip", {Kw::JpegBlip}},
        {"emfblip", {Kw::EmfBlip}},
        {"wmetafile", {Kw::WMetafile}},
        {"picw", {Kw::PicW}},
        {"pich", {Kw::PicH}},
        {"picwgoal", {Kw::PicWGoal}},
        {"pichgoal", {Kw::PicHGoal}},
        {"picscalex", {Kw::PicScaleX}},
        {"picscaley", {Kw::PicScaleY}},
        {"emdash", {Kw::Char, 0x2014}},
        {"endash", {Kw::Char, 0x2013}},
        {"emspace", {Kw::Char, 0x2003}},
        {"enspace", {Kw::Char, 0x2002}},
        {"qmspace", {Kw::Char, 0x2005}},
        {"bullet", {Kw::Char, 0x2022}},
        {"lquote", {Kw::Char, 0x2018}},
        {"rquote", {Kw::Char, 0x2019}},
        {"ldblquote", {Kw::Char, 0x201C}},
        {"rdblquote", {Kw::Char, 0x201D}},
        {"zwj", {Kw::Char, 0x200D}},
        {"zwnj", {Kw::Char, 0x200C}},
        {"ltrmark", {Kw::Char, 0x200E}},
        {"rtlmark", {Kw::Char, 0x200F}},
        // Destinations that are not marked \* but hold no text of the document.
        {"info", {Kw::SkipDest}},
        {"nonesttables", {Kw::SkipDest}},
        {"stylesheet", {Kw::SkipDest}},
        {"header", {Kw::SkipDest}},
        {"headerl", {Kw::SkipDest}},
        {"headerr", {Kw::SkipDest}},
        {"headerf", {Kw::SkipDest}},
        {"footer", {Kw::SkipDest}},
        {"footerl", {Kw::SkipDest}},
        {"footerr", {Kw::SkipDest}},
        {"footerf", {Kw::SkipDest}},
        {"footnote", {Kw::SkipDest}},
        {"annotation", {Kw::SkipDest}},
        {"author", {Kw::SkipDest}},
        {"operator", {Kw::SkipDest}},
        {"title", {Kw::SkipDest}},
        {"subject", {Kw::SkipDest}},
        {"comment", {Kw::SkipDest}},
        {"keywords", {Kw::SkipDest}},
        {"doccomm", {Kw::SkipDest}},
        {"creatim", {Kw::SkipDest}},
        {"revtim", {Kw::SkipDest}},
        {"printim", {Kw::SkipDest}},
        {"buptim", {Kw::SkipDest}},
        {"object", {Kw::SkipDest}},
        {"revtbl", {Kw::SkipDest}},
        {"filetbl", {Kw::SkipDest}},
        {"rsidtbl", {Kw::SkipDest}},
        {"xmlnstbl", {Kw::SkipDest}},
        {"themedata", {Kw::SkipDest}},
        {"colorschememapping", {Kw::SkipDest}},
        {"latentstyles", {Kw::SkipDest}},
        {"datastore", {Kw::SkipDest}},
        {"generator", {Kw::SkipDest}},
        {"fldtype", {Kw::SkipDest}},
        {"pn", {Kw::SkipDest}},
        {"pnseclvl", {Kw::SkipDest}},
        {"background", {Kw::SkipDest}},
        {"shp", {Kw::SkipDest}},
        {"shpinst", {Kw::SkipDest}},
    };
    return map;
}

// A font table name as macOS writes it is a PostScript name ("Helvetica-Bold",
// "TimesNewRomanPSMT"); a family name with a face makes the family and traits.
FontEntry fontFromName(QString name)
{
    // For example "Helvetica-BoldOblique" splits at the hyphen into the family "Helvetica" and a
    // face that sets both bold and italic. "TimesNewRomanPS-BoldMT" becomes bold "Times New
    // Roman".
    FontEntry entry;
    name = name.trimmed();
    // A space shows that this is already a family name, since PostScript names have none. It is
    // kept whole, hyphens included.
    if (name.isEmpty() || name.contains(QLatin1Char(' '))) {
        entry.family = name;
        return entry;
    }
    QString base = name;
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // A hyphen in first place would leave an empty family, so such a name is not split.
    if (dash > 0) {
        base = name.left(dash);
        const QString face = name.mid(dash + 1);
        entry.bold = face.contains(QLatin1String("Bold"), Qt::CaseInsensitive) ||
                     face.contains(QLatin1String("Black"), Qt::CaseInsensitive) ||
                     face.contains(QLatin1String("Heavy"), Qt::CaseInsensitive);
        entry.italic = face.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
                       face.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
    }
    static const std::array<std::pair<const char*, const char*>, 12> known = {{
        {"ArialMT", "Arial"},
        {"TimesNewRomanPSMT", "Times New Roman"},
        {"TimesNewRomanPS", "Times New Roman"},
        {"CourierNewPSMT", "Courier New"},
        {"CourierNewPS", "Courier New"},
        {"HelveticaNeue", "Helvetica Neue"},
        {"AvenirNext", "Avenir Next"},
        {"MarkerFelt", "Marker Felt"},
        {"ChalkboardSE", "Chalkboard SE"},
        {"GillSans", "Gill Sans"},
        {"AmericanTypewriter", "American Typewriter"},
        {"LucidaGrande", "Lucida Grande"},
    }};
    // A base that is not in the list is used as it stands: "Menlo-Regular" gives "Menlo".
    entry.family = base;
    for (const auto& [ps, family] : known) {
        if (base == QLatin1String(ps)) {
            entry.family = QLatin1String(family);
            break;
        }
    }
    return entry;
}

// The address of a HYPERLINK field instruction: `HYPERLINK "address"`, with
// switches such as \l "anchor" allowed before or after.
QString hyperlinkTarget(const QString& instruction)
{
    // Works through the instruction token by token. HYPERLINK "a.html" \l "top" gives a.html#top,
    // and HYPERLINK \l "top" alone gives #top. Another kind of field gives an empty string, which
    // callers take as no link.
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString address;
    QString anchor;
    // Starts just behind the nine letters of HYPERLINK.
    qsizetype i = 9;
    bool nextIsAnchor = false;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString token;
        bool quoted = false;
        if (c == QLatin1Char('"')) {
            quoted = true;
            // Without a closing quote the rest of the instruction is the token; mid() reads a
            // length of -1 as up to the end.
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            token = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? s.size() : end + 1;
        } else {
            qsizetype end = i;
            while (end < s.size() && !s.at(end).isSpace())
                ++end;
            token = s.mid(i, end - i);
            i = end;
        }
        // Only an unquoted backslash begins a switch, so a quoted address that starts with one
        // stays an address. The flag set here makes the token after \l the anchor.
        if (!quoted && token.startsWith(QLatin1Char('\\'))) {
            nextIsAnchor = token == QLatin1String("\\l");
            continue;
        }
        if (nextIsAnchor)
            anchor = token;
        else if (address.isEmpty())
            address = token;
        nextIsAnchor = false;
    }
    if (!anchor.isEmpty())
        return address + QLatin1Char('#') + anchor;
    return address;
}

// A single pass over the bytes. run() splits them into braces, control words, symbols and text;
// keyword() changes the state on top of the group stack; textByte(), hexByte() and emitChar() send
// characters to the destination that state names. Document text gathers in m_text and m_bytes and
// is written by flushText(), so whatever moves the cursor or ends a paragraph has to flush first.
class Reader
{
public:
    // Keeps a pointer into bytes and references to the document and the lookup, so all three have
    // to outlive the reader. A reader serves for one run(), as its position and tables are not
    // reset.
    Reader(const QByteArray& bytes, QTextDocument& document, const AttachmentLookup& lookup)
        : m_data(bytes.constData())
        , m_size(bytes.size())
        , m_document(document)
        , m_lookup(lookup)
        , m_cursor(&document)
    {}

    void run();

private:
    // Tokenizing
    void controlWord();
    void controlSymbol(char c);
    void openGroup();
    void closeGroup();
    void textByte(unsigned char b);
    void hexByte(unsigned char b);
    void plainRun();

    // Building
    void keyword(const KwInfo& info, bool hasParam, int param);
    void emitChar(char16_t c);
    void emitUnicode(int value);
    void beginRun(const CharState& state);
    void flushBytes();
    void flushText();
    void endParagraph();
    void finishBlock(const ParaState& p);
    void finishPicture(const Picture& picture);
    void syncTable();
    void startTable();
    void endCell();
    void endRow();
    void finishTable();
    [[nodiscard]] bool takeScratchCell();
    void takeCell();
    void resetScratch();
    [[nodiscard]] const ListLevelDef* listLevel(const ParaState& p) const;
    [[nodiscard]] ListLevelDef* definingLevel();
    void addToList(const ParaState& p, const ListLevelDef& level);
    void appendName(Picture& picture, char byte, bool hex);
    void appendName(Picture& picture, const QString& text);
    [[nodiscard]] QString nameOf(const Picture& picture) const;
    void finishFontEntry();
    [[nodiscard]] int fontEntryCodePage() const;
    [[nodiscard]] QTextCharFormat charFormat(const CharState& s) const;
    [[nodiscard]] const QTextCharFormat& cachedCharFormat(const CharState& s);
    void appendInstruction(int field, const QString& text);
    [[nodiscard]] QTextBlockFormat blockFormat(const ParaState& p) const;
    [[nodiscard]] int codePageFor(const CharState& s) const;
    // Needs a group on the stack unless groups have overflowed, so callers test for an empty stack
    // first.
    [[nodiscard]] bool skipping() const { return m_overflow > 0 || top().dest == Dest::Skip; }
    // The reference is into a vector and holds only until the next group is opened.
    [[nodiscard]] Group& top() { return m_stack.back(); }
    [[nodiscard]] const Group& top() const { return m_stack.back(); }

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QTextDocument& m_document;
    const AttachmentLookup& m_lookup;
    QTextCursor m_cursor;

    std::vector<Group> m_stack;
    int m_overflow = 0;        // groups opened beyond kMaxDepth and not yet closed
    bool m_done = false;       // the outermost group has closed
    bool m_nextStar = false;   // the group just opened started with \*
    bool m_groupStart = false; // no word read yet in the group just opened
    // A new group, the end of one, and most control words set it back to zero, so a fallback that
    // is cut short cannot swallow later text.
    int m_ucSkip = 0;          // fallback characters still to skip after \uN
    bool m_dropAc = false;     // the raw 0xAC after a \NeXTGraphic group is due

    int m_ansiCodePage = 1252;
    int m_defaultFont = -1;
    std::unordered_map<int, FontEntry> m_fonts;
    int m_fontEntryNumber = -1;
    std::optional<int> m_fontEntryCharset;
    QByteArray m_fontEntryName; // bytes in the entry's code page, not yet decoded
    QString m_fontEntryText;    // what was decoded before a \u
    // Indexed by \cf and \cb numbers. An entry without a value is one the file left empty, usually
    // the first, and means the default colour.
    std::vector<std::optional<QColor>> m_colors;
    // Components of the colour being read, -1 while not given, which tells an empty entry from
    // black.
    int m_red = -1, m_green = -1, m_blue = -1;
    // Grows together with m_hrefs and neither shrinks, so an index stored in a Group or a
    // CharState stays good for the whole reading.
    std::vector<QString> m_fields; // instruction text of each field
    std::vector<QString> m_hrefs;  // its link address, parsed once its result starts
    // Groups hold indices into this rather than pointers, as it may grow. An entry stays after its
    // group closes, with its data released.
    std::vector<Picture> m_pictures;
    // Counts the embedded pictures handed on for insertion and numbers their file names.
    int m_pictureCount = 0;

    // Lists: the list table, \ls numbers to list ids, and the QTextList each
    // (list, level) has become in the document being written to.
    std::vector<ListDef> m_listDefs;
    ListLevelDef m_spareLevel; // levels beyond the ninth are read into this and dropped
    std::unordered_map<int, int> m_overrides;
    // The \listid read last in the override table; the \ls that follows it is mapped to this id.
    int m_overrideListId = 0;
    std::map<std::pair<int, int>, QTextList*> m_lists;
    std::map<std::pair<int, int>, QTextList*> m_outerLists; // the main document's, while in a table
    QString m_listText; // the \listtext of the paragraph being read

    // Tables: cells are read into a scratch document, one at a time, and the table
    // is built in the main document once its last row is known.
    bool m_inTable = false;
    std::unique_ptr<QTextDocument> m_scratchDocument; // made for the first table
    QTextDocument& scratch();
    // Where the main document continues, kept while m_cursor writes to the scratch document.
    QTextCursor m_outerCursor;
    std::vector<TableRow> m_rows;
    std::vector<TableCell> m_rowCells;
    std::vector<int> m_rowEdges; // \cellx of the row definition in force

    // Text waiting to be inserted: bytes still in their code page, then characters,
    // all in one format, so that a run costs one insertText.
    QByteArray m_bytes;
    // The code page of m_bytes, meaningful only while that holds something. m_bytes comes after
    // m_text in reading order, so anything appended to m_text has to decode the bytes first.
    int m_bytesCodePage = 1252;
    bool m_expectTrail = false;
    QString m_text;
    // The format shared by m_text and m_bytes. beginRun() sets it while both are empty.
    CharState m_textState;
    // A cell has ended outside a real table. The tab is written when more content follows and
    // dropped at the end of the paragraph, so a line does not end in a tab.
    bool m_pendingCellTab = false;
    // A document switches between a handful of formats; building one is not free.
    std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;
    // The slot to overwrite next once the cache is full.
    std::size_t m_formatCacheNext = 0;
};

// Reads until the outermost group closes or the bytes run out; what follows that group is ignored.
// Input that is cut off still yields the document read so far, as the steps after the loop do not
// depend on the groups being closed.
void Reader::run()
{
    m_document.clear();
    // Recording each insertion for undo would cost time and memory for nothing, so it is off
    // during the reading and put back at the end.
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    m_cursor = QTextCursor(&m_document);
    // One edit block for the document, whichever cursor writes to it.
    QTextCursor batch(&m_document);
    batch.beginEditBlock();
    m_stack.reserve(64);

    while (m_pos < m_size && !m_done) {
        const char c = m_data[m_pos++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            // A backslash as the last byte begins nothing and is dropped.
            if (m_pos >= m_size)
                break;
            if ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') ||
                (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z'))
                controlWord();
            else
                controlSymbol(m_data[m_pos++]);
            break;
        // Line breaks in the file are only layout; paragraphs end with \par or with a backslash
        // before the line break.
        case '\r':
        case '\n':
            break;
        default:
            // Bytes outside any group are not content. This also passes over white space before
            // the first brace, which read() allows.
            if (!m_stack.empty()) {
                textByte(static_cast<unsigned char>(c));
                plainRun();
            }
            break;
        }
    }
    // The order matters: pending text belongs to the table cell or paragraph still open, the table
    // has to be built before the cursor is back in the main document, and only then can the last
    // block be formatted. That block has no \par of its own, so its format comes from the group
    // left on the stack.
    flushText();
    if (m_inTable)
        finishTable();
    if (!m_stack.empty())
        finishBlock(m_stack.back().para);
    batch.endEditBlock();
    m_document.setUndoRedoEnabled(undo);
}

void Reader::openGroup()
{
    m_ucSkip = 0;
    m_dropAc = false;
    // Groups past the limit are counted, not stored, so nesting in the input cannot grow the stack
    // without end. closeGroup() counts them down, which keeps the braces matched with the stored
    // groups.
    if (m_overflow > 0 || static_cast<int>(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    if (m_stack.empty()) {
        m_stack.emplace_back();
    } else {
        // A full copy, so formatting, destination and the field and picture indices carry into the
        // nested group.
        Group g = top();
        m_stack.push_back(g);
    }
    m_groupStart = true;
    m_nextStar = false;
}

// Completes what belongs to the closing group while it is still on the stack, then pops it.
// Finishing a picture needs that order, because syncTable() reads the paragraph state from the
// top.
void Reader::closeGroup()
{
    m_ucSkip = 0;
    m_dropAc = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return;
    const Group closing = top();
    // Groups nested in a picture inherit its index, so a group owns the picture only when its
    // parent has another index. In {\pict{\*\x 1}89} the inner group closes without ending the
    // picture.
    const bool ownsPict = closing.pict >= 0 &&
                          (m_stack.size() < 2 || m_stack[m_stack.size() - 2].pict != closing.pict);
    // The last font entry may lack its semicolon. One that had it leaves both buffers empty and is
    // not finished twice.
    if (closing.dest == Dest::FontTable &&
        (!m_fontEntryName.isEmpty() || !m_fontEntryText.isEmpty()))
        finishFontEntry();
    if (ownsPict) {
        // Text read before the picture has to be in the document first, or the picture would land
        // in front of it.
        flushText();
        finishPicture(m_pictures[static_cast<std::size_t>(closing.pict)]);
        // The picture's data is no longer needed once it is in the document.
        m_pictures[static_cast<std::size_t>(closing.pict)].data = QByteArray();
    }
    // The outermost group stays on the stack, as run() takes the last paragraph's format from it.
    if (m_stack.size() == 1) {
        m_done = true;
        return;
    }
    m_stack.pop_back();
    // Set after the pop, and only for attachments; the byte that follows such a group in the
    // enclosing text is a placeholder for the picture, and textByte() drops it.
    if (ownsPict)
        m_dropAc = m_pictures[static_cast<std::size_t>(closing.pict)].nextGraphic;
}

// Reads a word, an optional signed number and one delimiting space, starting at the first letter
// behind the backslash. The bytes are consumed even when the word is then ignored, so skipped
// groups stay in step with the input.
void Reader::controlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_size && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') ||
                              (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
        ++m_pos;
    const qsizetype length = m_pos - start;
    bool negative = false;
    bool hasParam = false;
    long long value = 0;
    // A hyphen belongs to the number only when a digit follows; in \b-x it is text.
    if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && m_data[m_pos + 1] >= '0' &&
        m_data[m_pos + 1] <= '9') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        hasParam = true;
        // Stops growing once past INT_MAX but goes on consuming digits. For 99999999999 the value
        // stays at 9999999999 after ten digits, far within long long, and the clamp below makes it
        // 2147483647.
        if (value <= INT_MAX)
            value = value * 10 + (m_data[m_pos] - '0');
        ++m_pos;
    }
    // One space ends the word and is part of it; a second one is text.
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;
    if (negative)
        value = -value;
    const int param = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));

    const bool groupStart = m_groupStart;
    m_groupStart = false;

    // \bin data is consumed wherever it stands, skipped groups included, so that
    // braces inside it are not read as groups.
    if (std::string_view(m_data + start, static_cast<std::size_t>(length)) == "bin") {
        // Limited to the bytes left, so a length larger than the file cannot read past its end. A
        // missing or negative length counts as zero.
        const qsizetype n = std::clamp<qsizetype>(hasParam ? param : 0, 0, m_size - m_pos);
        if (m_overflow == 0 && !m_stack.empty() && !skipping() && top().dest == Dest::Pict &&
            top().pict >= 0)
            m_pictures[static_cast<std::size_t>(top().pict)].data.append(m_data + m_pos, n);
        m_pos += n;
        return;
    }
    if (m_overflow > 0 || m_stack.empty())
        return;

    // Stays Unknown for a word that is too long or not in the table. Such a word is ignored and
    // the text of its group is still read, unless \* came before it.
    KwInfo info{Kw::Unknown};
    if (length <= kMaxWordLength) {
        const auto& map = keywords();
        const auto it =
            map.find(std::string_view(m_data + start, static_cast<std::size_t>(length)));
        if (it != map.end())
            info = it->second;
    }

    // Applies to the first word of the group only. {\*\generator x} is skipped, while {\*\fldinst
    // x} goes on to keyword() like the same word without \*.
    if (m_nextStar && groupStart) {
        m_nextStar = false;
        // {\* word}: read only the destinations we know.
        switch (info.kw) {
        case Kw::FldInst:
        case Kw::ShpPict:
        case Kw::Pict:
        case Kw::ListTable:
        case Kw::ListOverrideTable:
        case Kw::NestTableProps:
            break;
        default:
            top().dest = Dest::Skip;
            return;
        }
    }
    m_nextStar = false;
    if (skipping())
        return;
    keyword(info, hasParam, param);
}

void Reader::controlSymbol(char c)
{
    const bool groupStart = m_groupStart;
    m_groupStart = false;
    // \* is not itself the group's first word, so the flag is restored for the word after it. A \*
    // further inside a group has no effect.
    if (c == '*') {
        m_nextStar = groupStart;
        m_groupStart = groupStart;
        return;
    }
    if (c == '\'') {
        int v = 0;
        int digits = 0;
        // Takes up to two digits and leaves anything else for the main loop, so \'e9 is 233 and
        // \'e before a space is 14. The digits are consumed before the test for skipping, or they
        // would be read as text.
        while (digits < 2 && m_pos < m_size) {
            const int d = hexDigit(m_data[m_pos]);
            if (d < 0)
                break;
            v = v * 16 + d;
            ++digits;
            ++m_pos;
        }
        if (digits > 0 && m_overflow == 0 && !m_stack.empty() && !skipping())
            hexByte(static_cast<unsigned char>(v));
        return;
    }
    if (m_overflow > 0 || m_stack.empty() || skipping())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        textByte(static_cast<unsigned char>(c));
        break;
    case '~':
        emitChar(0x00A0);
        break;
    case '-':
        emitChar(0x00AD);
        break;
    case '_':
        emitChar(0x2011);
        break;
    // A backslash before a line break means \par. With CR LF the CR ends the paragraph and run()
    // ignores the LF, so it ends once.
    case '\n':
    case '\r':
        if (top().dest == Dest::Text)
            endParagraph();
        break;
    case '\t':
        emitChar(u'\t');
        break;
    default:
        break; // \: \| and unknown symbols
    }
}

// The common case made cheap: printable ASCII that follows a character just added
// to the pending run joins it in one append.
void Reader::plainRun()
{
    // Whatever needs work per character rules the shortcut out: another destination, fallback
    // still to skip, bytes not yet decoded, a tab that is due, or a change of format. The empty
    // text is ruled out because then beginRun() has not set the run's format. run() calls this
    // only with a group open.
    if (m_overflow > 0 || top().dest != Dest::Text || m_ucSkip > 0 || !m_bytes.isEmpty() ||
        m_pendingCellTab || m_text.isEmpty() || !(top().chr == m_textState))
        return;
    qsizetype end = m_pos;
    while (end < m_size) {
        const char c = m_data[end];
        // Where char is signed, bytes from 0x80 are negative and fail the first test; where it is
        // unsigned they fail the second. Either way they are left to textByte().
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '{' || c == '}')
            break;
        ++end;
    }
    if (end > m_pos) {
        m_text.append(QLatin1StringView(m_data + m_pos, end - m_pos));
        m_pos = end;
    }
}

// A \'xx byte: one fallback character of \uN, else a byte in the current code page.
void Reader::hexByte(unsigned char b)
{
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    Group& g = top();
    switch (g.dest) {
    case Dest::FontTable:
        // Kept undecoded, because \fcharset may still follow and change the code page of the name.
        m_fontEntryName.append(static_cast<char>(b));
        return;
    case Dest::NeXTGraphic:
        appendName(m_pictures[static_cast<std::size_t>(g.pict)], static_cast<char>(b), true);
        return;
    case Dest::LevelText:
        // Bytes below 0x20 are the text's length and the level placeholders.
        if (ListLevelDef* level = definingLevel())
            level->text.append(
                b < 0x20 ? QString(QChar(b))
                         : codepages::decode(m_ansiCodePage,
                                             QByteArrayView(reinterpret_cast<const char*>(&b), 1)));
        return;
    case Dest::ListText:
        m_listText.append(codepages::decode(codePageFor(g.chr),
                                            QByteArrayView(reinterpret_cast<const char*>(&b), 1)));
        return;
    case Dest::FieldInst:
        if (g.field >= 0)
            appendInstruction(
                g.field, codepages::decode(m_ansiCodePage,
                                           QByteArrayView(reinterpret_cast<const char*>(&b), 1)));
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    // Has to come before beginRun(): entering or leaving a table flushes the pending run and moves
    // the cursor to another document.
    syncTable();
    m_dropAc = false;
    beginRun(g.chr);
    const int cp = codePageFor(g.chr);
    // One format normally means one code page, but the font table or \ansicpg may have changed
    // since the pending bytes were read; those still belong to the old page.
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    // The tab goes between the text before the cell's end and this byte, so pending bytes are
    // decoded ahead of it.
    if (m_pendingCellTab) {
        m_pendingCellTab = false;
        flushBytes();
        m_text.append(QLatin1Char('\t'));
    }
    m_bytesCodePage = cp;
    // Bytes are gathered rather than decoded one by one, so both halves of a double-byte character
    // reach the decoder together.
    m_bytes.append(static_cast<char>(b));
    m_expectTrail = !m_expectTrail && codepages::isLeadByte(cp, b);
}

void Reader::textByte(unsigned char b)
{
    if (m_overflow > 0 || skipping())
        return;
    Group& g = top();
    switch (g.dest) {
    case Dest::Text:
        // Only the very next byte after the attachment can be its placeholder. Any other byte
        // clears the flag and is read as usual.
        if (m_dropAc) {
            m_dropAc = false;
            if (b == 0xAC)
                return;
        }
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        // ASCII is the same in every code page we read, so it may join pending bytes.
        if (b < 0x80 && (m_bytes.isEmpty() || !(g.chr == m_textState))) {
            emitChar(b);
        } else {
            hexByte(b);
        }
        return;
    case Dest::FontTable:
        if (m_ucSkip > 0)
            --m_ucSkip;
        else if (b == ';')
            finishFontEntry();
        else
            m_fontEntryName.append(static_cast<char>(b));
        return;
    case Dest::ColorTable:
        // A semicolon closes one colour. In {\colortbl;\red255;} the first has no components and
        // becomes index 0 without a colour; the second becomes index 1, with the missing green and
        // blue clamped from -1 to 0. Cached formats may have resolved an index against the old
        // table and are dropped.
        if (b == ';') {
            m_formatCache.clear();
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.emplace_back(std::nullopt);
            else
                m_colors.emplace_back(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                             std::clamp(m_blue, 0, 255)));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Dest::FieldInst:
        if (g.field >= 0)
            appendInstruction(g.field, QString(QLatin1Char(static_cast<char>(b))));
        return;
    case Dest::Pict: {
        Picture& p = m_pictures[static_cast<std::size_t>(g.pict)];
        const int d = hexDigit(static_cast<char>(b));
        // Spaces and other non-digits within the hex data are passed over without disturbing a
        // pending half byte.
        if (d < 0)
            return;
        // Two digits make a byte, also across a nested group, since the first is kept in the
        // picture: "89" stores 8 and then appends 8 * 16 + 9 = 137.
        if (p.high < 0) {
            p.high = d;
        } else {
            p.data.append(static_cast<char>(p.high * 16 + d));
            p.high = -1;
        }
        return;
    }
    case Dest::NeXTGraphic:
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            appendName(m_pictures[static_cast<std::size_t>(g.pict)], static_cast<char>(b), false);
        return;
    case Dest::LevelText:
    case Dest::ListText:
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            hexByte(b);
        return;
    case Dest::Skip:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
    case Dest::NestTableProps:
        return;
    }
}

// Takes a character whose Unicode value is already known, so no code page applies. It does not
// look at m_ucSkip: textByte() has done so for plain characters, and characters from control words
// or symbols are not skipped as fallback.
void Reader::emitChar(char16_t c)
{
    Group& g = top();
    if (g.dest == Dest::FieldInst) {
        if (g.field >= 0)
            appendInstruction(g.field, QString(QChar(c)));
        return;
    }
    if (g.dest == Dest::FontTable) {
        // The bytes so far are decoded first so that the character lands behind them.
        m_fontEntryText += codepages::decode(fontEntryCodePage(), m_fontEntryName) + QChar(c);
        m_fontEntryName.clear();
        return;
    }
    if (g.dest == Dest::NeXTGraphic) {
        appendName(m_pictures[static_cast<std::size_t>(g.pict)], QString(QChar(c)));
        return;
    }
    if (g.dest == Dest::LevelText) {
        if (ListLevelDef* level = definingLevel())
            level->text.append(QChar(c));
        return;
    }
    if (g.dest == Dest::ListText) {
        m_listText.append(QChar(c));
        return;
    }
    if (g.dest != Dest::Text)
        return;
    syncTable();
    m_dropAc = false;
    // Comes before flushBytes(), since a change of format has to write the pending bytes in the
    // old format. Bytes of the same format are then decoded so that the new character follows
    // them.
    beginRun(g.chr);
    flushBytes();
    if (m_pendingCellTab) {
        m_pendingCellTab = false;
        m_text.append(QLatin1Char('\t'));
    }
    m_text.append(QChar(c));
}

void Reader::emitUnicode(int value)
{
    if (value < 0)
        value += 65536;
    if (value < 0 || value > 0xFFFF)
        value = 0xFFFD;
    emitChar(static_cast<char16_t>(value));
}

// Prepares for an append in the given format: a pending run in another format is written out, and
// an empty one takes the new format. Callers append directly afterwards.
void Reader::beginRun(const CharState& state)
{
    if ((!m_bytes.isEmpty() || !m_text.isEmpty()) && !(state == m_textState))
        flushText();
    if (m_bytes.isEmpty() && m_text.isEmpty())
        m_textState = state;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text.append(codepages::decode(m_bytesCodePage, m_bytes));
    m_bytes.clear();
    m_expectTrail = false;
}

// A surrogate without its partner cannot be shown or written back.
void replaceLoneSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Steps over both halves of a proper pair, so the second is not taken for a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

// Writes the pending run at the cursor and leaves both buffers empty. It has to be called before
// the cursor moves and before a picture or a block goes in.
void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    replaceLoneSurrogates(m_text);
    m_cursor.insertText(m_text, cachedCharFormat(m_textState));
    m_text.clear();
}

void Reader::endParagraph()
{
    // The order is fixed: first choose the document, then write the paragraph's text, then format
    // its block, then open the next one. RTF states a paragraph's format up to its \par, so the
    // block just finished takes the format in force now.
    syncTable();
    flushText();
    m_pendingCellTab = false;
    const Group& g = top();
    finishBlock(g.para);
    // The new block starts with the same format but in no list; its own finishBlock() sets both
    // when it ends.
    m_cursor.insertBlock(blockFormat(g.para), charFormat(g.chr));
}

// Gives the current block its format and, for a list paragraph, its list. A
// marker written for readers that know no lists stays text when no list is known.
void Reader::finishBlock(const ParaState& p)
{
    const ListLevelDef* level = listLevel(p);
    QTextBlockFormat format = blockFormat(p);
    if (level == nullptr) {
        m_cursor.setBlockFormat(format);
        if (!m_listText.isEmpty()) {
            replaceLoneSurrogates(m_listText);
            // A separate cursor at the start of the block puts the marker before the text already
            // written, while m_cursor stays behind that text.
            QTextCursor start(m_cursor.block());
            start.insertText(m_listText, cachedCharFormat(m_textState));
        }
        m_listText.clear();
        return;
    }
    // The list gives the indent; the paragraph's own only repeats it.
    format.clearProperty(QTextFormat::BlockLeftMargin);
    format.clearProperty(QTextFormat::TextIndent);
    const auto isBox = [](QChar c) {
        return c == QChar(0x2610) || c == QChar(0x2611) || c == QChar(0x2612);
    };
    // The level's text decides whether this is a checklist, the paragraph's own marker whether it
    // is ticked. With U+2610 in the level and U+2611 in the marker the item is Checked; without a
    // box in the marker the level's text answers.
    if (std::any_of(level->text.begin(), level->text.end(), isBox)) {
        const QString& shown =
            std::any_of(m_listText.begin(), m_listText.end(), isBox) ? m_listText : level->text;
        const bool ticked = shown.contains(QChar(0x2611)) || shown.contains(QChar(0x2612));
        format.setMarker(ticked ? QTextBlockFormat::MarkerType::Checked
                                : QTextBlockFormat::MarkerType::Unchecked);
    }
    m_listText.clear();
    // The format goes in before addToList(), which reads the check marker back from the block to
    // choose the list.
    m_cursor.setBlockFormat(format);
    addToList(p, *level);
}

// Follows \ls to a list id, the id to its definition, and \ilvl to a level. Null means the
// paragraph is no list item: \ls is absent or zero, or one of the links is unknown. The pointer is
// into m_listDefs and is meant for use at once.
const ListLevelDef* Reader::listLevel(const ParaState& p) const
{
    if (p.ls <= 0)
        return nullptr;
    const auto id = m_overrides.find(p.ls);
    if (id == m_overrides.end())
        return nullptr;
    for (const ListDef& list : m_listDefs) {
        if (list.id != id->second)
            continue;
        if (list.levels.empty()) {
            static const ListLevelDef bullet;
            return &bullet;
        }
        // A level deeper than those defined uses the last one: \ilvl3 in a list with one level
        // takes min(3, 0) = 0. keyword() keeps ilvl from 0 to 8, so the cast cannot wrap.
        return &list.levels[std::min<std::size_t>(static_cast<std::size_t>(p.ilvl),
                                                  list.levels.size() - 1)];
    }
    return nullptr;
}

// The level definition opened last in the list table, or null before the first list or level, in
// which case callers drop the value. Adding a level may move the storage, so the pointer is not
// kept.
ListLevelDef* Reader::definingLevel()
{
    if (m_listDefs.empty() || m_listDefs.back().levels.empty())
        return nullptr;
    return &m_listDefs.back().levels.back();
}

QTextListFormat::Style listStyle(const ListLevelDef& level)
{
    switch (level.nfc) {
    case 0:
        return QTextListFormat::ListDecimal;
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case 23:
    case 255:
        break;
    // Numbering schemes with no Qt style still count, so they become decimal instead of a bullet.
    default:
        return QTextListFormat::ListDecimal;
    }
    // A bullet: the character says which.
    for (const QChar c : level.text) {
        const char16_t u = c.unicode();
        if (u == 0x25E6 || u == 0x25CB || u == 'o')
            return QTextListFormat::ListCircle;
        if (u == 0x25AA || u == 0x25A0 || u == 0xF0A7 || u == 0xA7)
            return QTextListFormat::ListSquare;
    }
    return QTextListFormat::ListDisc;
}

// Paragraphs of one list and level share one QTextList, so numbering runs on
// across the paragraphs between them; checklists of either state share one too.
void Reader::addToList(const ParaState& p, const ListLevelDef& level)
{
    const bool box = m_cursor.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker;
    // Ordinary lists are keyed by override number and level. Checklists all use -1, which \ls
    // cannot supply since listLevel() refuses values of zero or less.
    const std::pair<int, int> key{box ? -1 : p.ls, p.ilvl};
    const auto found = m_lists.find(key);
    if (found != m_lists.end()) {
        found->second->add(m_cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(listStyle(level));
    // Qt counts indents from 1, RTF levels from 0.
    format.setIndent(p.ilvl + 1);
    // The start value is stored only where it shows: for a numbered style and when it differs from
    // 1.
    if (level.start != 1 && format.style() != QTextListFormat::ListDisc &&
        format.style() != QTextListFormat::ListCircle &&
        format.style() != QTextListFormat::ListSquare)
        format.setProperty(listStartProperty, level.start);
    // createList() makes the current block the first item. The pointer belongs to the document
    // being written to, which is why the map is swapped on entering a table and emptied with each
    // scratch reset.
    m_lists[key] = m_cursor.createList(format);
}

void Reader::appendName(Picture& picture, char byte, bool hex)
{
    if (picture.nameDone)
        return;
    // Raw and \'xx bytes have different encodings, so those pending are decoded before the first
    // byte of the other kind is stored. Runs of one kind stay together, as a UTF-8 character may
    // take several bytes.
    if (!picture.nameBytes.isEmpty() && picture.nameBytesHex != hex)
        picture.name = nameOf(picture), picture.nameBytes.clear();
    picture.nameBytesHex = hex;
    picture.nameBytes.append(byte);
}

void Reader::appendName(Picture& picture, const QString& text)
{
    if (picture.nameDone)
        return;
    // The text is already Unicode; pending bytes come before it and are decoded first.
    picture.name = nameOf(picture) + text;
    picture.nameBytes.clear();
}

// The name as known so far, without changing the picture. A caller that stores the result also has
// to clear nameBytes, or those bytes would be added twice.
QString Reader::nameOf(const Picture& picture) const
{
    if (picture.nameBytes.isEmpty())
        return picture.name;
    return picture.name + (picture.nameBytesHex
                               ? codepages::decode(m_ansiCodePage, picture.nameBytes)
                               : QString::fromUtf8(picture.nameBytes));
}

// Follows the paragraph state into or out of a table before content is added.
void Reader::syncTable()
{
    // Depths of 1 and more are all one table here, since nested tables are written as text in the
    // outer cell. A table thus ends at the first content whose paragraph is outside, not at the
    // \pard itself.
    const bool wanted = top().para.tableDepth() > 0;
    if (wanted == m_inTable)
        return;
    // The pending run belongs to the document being left, so it is written before the cursor
    // changes.
    flushText();
    if (wanted)
        startTable();
    else
        finishTable();
}

void Reader::startTable()
{
    m_inTable = true;
    // From here m_cursor writes to the scratch document; cursor and lists of the main one are set
    // aside and come back in finishTable(). m_rowEdges is left alone, because \trowd and \cellx
    // usually come before the row's first content and have been read by now.
    m_outerCursor = m_cursor;
    m_outerLists = std::move(m_lists);
    m_lists.clear();
    m_rows.clear();
    m_rowCells.clear();
    resetScratch();
}

QTextDocument& Reader::scratch()
{
    // Most notes hold no table: not every reading pays for a second document.
    if (!m_scratchDocument) {
        m_scratchDocument = std::make_unique<QTextDocument>();
        m_scratchDocument->setUndoRedoEnabled(false);
    }
    return *m_scratchDocument;
}

void Reader::resetScratch()
{
    // Clearing the document destroys its lists, so the pointers in m_lists have to go with it; a
    // new item would otherwise be added to a list that no longer exists.
    scratch().clear();
    m_cursor = QTextCursor(&scratch());
    m_lists.clear();
    m_listText.clear();
}

// Moves what the scratch document holds into a cell of the row; false when it
// holds nothing but white space.
bool Reader::takeScratchCell()
{
    flushText();
    // More than one block counts as content even when blank. A picture counts too, as it stands in
    // the raw text as an object character, which trimmed() keeps.
    if (scratch().blockCount() <= 1 && scratch().toRawText().trimmed().isEmpty())
        return false;
    takeCell();
    return true;
}

void Reader::takeCell()
{
    // Copies the content and then empties the scratch document for the next cell. The object index
    // is removed from the format because it names a list of the scratch document and would mean
    // something else in the main one.
    QTextBlockFormat first = scratch().begin().blockFormat();
    first.setObjectIndex(-1);
    m_rowCells.push_back(
        TableCell{QTextDocumentFragment(&scratch()), first, scratch().blockCount()});
    resetScratch();
}

void Reader::endCell()
{
    // Content without \intbl is not in a table even if \cell ends it. There a\cell b\cell becomes
    // a, a tab and b: the first \cell leaves a tab due, b writes it, and the second leaves one
    // that the end of the paragraph drops.
    syncTable();
    if (!m_inTable) {
        // A cell outside any table: its neighbours are kept apart by a tab.
        flushBytes();
        if (m_pendingCellTab)
            emitChar(u'\t');
        m_pendingCellTab = true;
        return;
    }
    flushText();
    // The last paragraph of a cell ends with \cell and not with \par, so it gets its format and
    // list here, before the content is taken.
    finishBlock(top().para);
    takeCell();
}

void Reader::endRow()
{
    syncTable();
    if (!m_inTable) {
        // Outside a table a row is simply one line of text.
        m_pendingCellTab = false;
        endParagraph();
        return;
    }
    (void)takeScratchCell();
    // A row without its own definition repeats the one before.
    if (m_rowEdges.empty() && !m_rows.empty())
        m_rowEdges = m_rows.back().edges;
    // The edges are copied, not moved: they stay in force for following rows until \trowd clears
    // them. A row without cells is stored as well and removed by finishTable().
    m_rows.push_back(TableRow{std::move(m_rowCells), m_rowEdges});
    m_rowCells.clear();
}

// Counts the blocks that start within the cell; a cell has at least one, so the result is 1 or
// more.
int blockCount(const QTextTableCell& cell)
{
    int count = 0;
    for (QTextBlock b = cell.firstCursorPosition().block();
         b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
        ++count;
    return count;
}

// A fragment that starts with a list item goes in after the cell's empty block
// rather than into it; the item then takes that block's place. A fragment that
// went into the block (its empty paragraphs included) is left whole.
void dropEmptyFirstBlock(const QTextTableCell& cell, int fragmentBlocks)
{
    const QTextBlock first = cell.firstCursorPosition().block();
    const QTextBlock second = first.next();
    // A length of 1 is just the block's separator. Comparing the counts tells the two cases apart:
    // a fragment of two list items inserted behind the empty block leaves three blocks, and 3 > 2
    // drops one, whereas one that went into the block leaves two and nothing is removed.
    if (first.length() > 1 || first.textList() != nullptr || !second.isValid() ||
        second.position() > cell.lastPosition() || blockCount(cell) <= fragmentBlocks)
        return;
    QTextCursor cursor(first);
    // The first block takes over the format and list of the second before the separator between
    // them is deleted, so the merged block is the list item.
    cursor.setBlockFormat(second.blockFormat());
    if (QTextList* list = second.textList())
        list->add(first);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// The cells' right edges as a row gives them, one per cell, rising.
std::vector<int> cellEdges(const TableRow& row)
{
    const std::size_t cells = std::min<std::size_t>(row.cells.size(), kMaxColumns);
    std::vector<int> edges(cells);
    // Far below the edges in use, yet with room to add 1440 or 1 without overflow.
    int previous = INT_MIN / 2;
    for (std::size_t i = 0; i < cells; ++i) {
        // A cell without an edge is given 1440 twips, one inch. Edges {2000} for three cells make
        // 2000, 3440 and 4880; with no edges at all the first is 1440.
        int edge = i < row.edges.size() ? row.edges[i] : previous + 1440;
        if (i == 0 && i >= row.edges.size())
            edge = 1440;
        // Forces the edges to rise by at least one twip, so {3000, 1000} becomes 3000 and 3001.
        // finishTable() relies on this: equal edges would put two cells in one column.
        edges[i] = std::max(edge, previous + 1);
        previous = edges[i];
    }
    return edges;
}

// Builds the table read so far in the main document. Columns are the distinct
// cell edges of all rows, so a cell that spans the edges of its neighbours in
// other rows spans their columns.
void Reader::finishTable()
{
    flushText();
    // A table may end without its last \cell or \row. What is in the scratch document becomes a
    // cell, and cells not yet in a row become the last row.
    if (takeScratchCell() || !m_rowCells.empty()) {
        m_rows.push_back(TableRow{std::move(m_rowCells), m_rowEdges});
        m_rowCells.clear();
    }
    // Back to the main document before anything is built, since the code below writes through
    // m_cursor.
    m_inTable = false;
    m_cursor = m_outerCursor;
    m_lists = std::move(m_outerLists);
    m_outerLists.clear();
    std::vector<TableRow> rows = std::move(m_rows);
    m_rows.clear();
    // Rows without cells would add empty lines to the table. If no row is left there is no table,
    // and only the cursor and lists have been restored.
    std::erase_if(rows, [](const TableRow& row) { return row.cells.empty(); });
    if (rows.empty())
        return;

    // If one row ends its cells at 2000 and 4000 and another has a single cell ending at 4000, the
    // distinct edges are {2000, 4000}: two columns, with the single cell across both.
    std::vector<std::vector<int>> edges;
    std::vector<int> columns;
    std::size_t widest = 0;
    for (const TableRow& row : rows) {
        edges.push_back(cellEdges(row));
        columns.insert(columns.end(), edges.back().begin(), edges.back().end());
        widest = std::max(widest, edges.back().size());
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    // With too many distinct edges the spans are given up: each cell takes one column, and the
    // table is as wide as its widest row.
    const bool spans = columns.size() <= static_cast<std::size_t>(kMaxColumns);
    const int columnCount = static_cast<int>(spans ? columns.size() : widest);

    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    if (spans) {
        // Widths in proportion to the edges, the first column measured from the
        // left margin (or given one inch when its edge is not right of it).
        QList<QTextLength> widths;
        // Edges {2000, 5000} are measured from 0 and give 40 and 60 per cent. For {0, 1440} the
        // start is -1440, the total 2880, and each column gets 50. The start lies left of the
        // first edge in both cases, so the total is positive.
        double previous = columns.front() > 0 ? 0 : columns.front() - 1440;
        const double total = columns.back() - previous;
        for (const int edge : columns) {
            widths.append(
                QTextLength(QTextLength::PercentageLength, (edge - previous) / total * 100));
            previous = edge;
        }
        format.setColumnWidthConstraints(widths);
    }

    // A paragraph mark before the table only separates it from what comes before;
    // the table itself starts a new block.
    const QTextBlock block = m_cursor.block();
    // Applies only to an empty block whose predecessor is in the same frame. After another table
    // the block before lies in that table's cell, and the paragraph between the two tables has to
    // stay.
    if (m_cursor.atBlockStart() && block.length() <= 1 && block.previous().isValid() &&
        QTextCursor(block.previous()).currentFrame() == m_cursor.currentFrame())
        m_cursor.deletePreviousChar();
    QTextTable* table = m_cursor.insertTable(static_cast<int>(rows.size()), columnCount, format);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<int>& rowEdges = edges[r];
        int column = 0;
        for (std::size_t i = 0; i < rows[r].cells.size(); ++i) {
            int span = 1;
            if (i < rowEdges.size()) {
                if (spans) {
                    // The edge is in columns, so this finds its index. With columns {2000, 4000},
                    // a first cell ending at 4000 has index 1 and spans 1 + 1 - 0 = 2.
                    const auto end = std::lower_bound(columns.begin(), columns.end(), rowEdges[i]);
                    span = std::max(1, static_cast<int>(end - columns.begin()) + 1 - column);
                }
            }
            if (column >= columnCount)
                column = columnCount - 1; // cells beyond the widest row join the last
            else if (span > 1)
                table->mergeCells(static_cast<int>(r), column, 1, span);
            const QTextTableCell cell = table->cellAt(static_cast<int>(r), column);
            QTextCursor end = cell.lastCursorPosition();
            // Cells that have run out of columns share the last one and are kept apart by tabs.
            if (!end.block().text().isEmpty() && i >= rowEdges.size())
                end.insertText(QStringLiteral("\t"));
            // Has to be found out before the insertion fills the cell. Only a fragment that opens
            // the cell may set its first block's format or leave an empty block behind.
            const bool empty =
                end.block().length() <= 1 && end.block() == cell.firstCursorPosition().block();
            end.insertFragment(rows[r].cells[i].content);
            if (empty) {
                // Text inserted into an existing block takes on that block's format, so the first
                // paragraph's own is set by hand.
                cell.firstCursorPosition().setBlockFormat(rows[r].cells[i].first);
                dropEmptyFirstBlock(cell, rows[r].cells[i].blocks);
            }
            column += span;
        }
    }
    // One past the table's last position is the block that follows it, where reading goes on.
    m_cursor.setPosition(table->lastPosition() + 1);
    attachments::adopt(m_document);
}

void Reader::appendInstruction(int field, const QString& text)
{
    m_fields[static_cast<std::size_t>(field)].append(text);
    m_formatCache.clear(); // a format may already carry this field's address
}

// A plain search is enough for 16 entries. The reference is good until the next call or clear, so
// use it at once. Fonts, colours and link addresses are resolved when an entry is made, so code
// that changes one of those tables has to clear the cache, as the places that do so now show.
const QTextCharFormat& Reader::cachedCharFormat(const CharState& s)
{
    for (const auto& [state, format] : m_formatCache) {
        if (state == s)
            return format;
    }
    constexpr std::size_t kCacheSize = 16;
    if (m_formatCache.size() < kCacheSize) {
        m_formatCache.emplace_back(s, charFormat(s));
        return m_formatCache.back().second;
    }
    // When full, the oldest slot in turn is overwritten, with no regard to how often it is used.
    auto& slot = m_formatCache[m_formatCacheNext];
    m_formatCacheNext = (m_formatCacheNext + 1) % kCacheSize;
    slot = {s, charFormat(s)};
    return slot.second;
}

int Reader::codePageFor(const CharState& s) const
{
    const auto it = m_fonts.find(s.font);
    if (it != m_fonts.end() && it->second.codePage)
        return *it->second.codePage;
    return m_ansiCodePage;
}

// Resolves the state against the font, colour and link tables as they are now. Properties that are
// off are left unset rather than set to false.
QTextCharFormat Reader::charFormat(const CharState& s) const
{
    QTextCharFormat f;
    const auto it = m_fonts.find(s.font);
    const FontEntry* font = it != m_fonts.end() ? &it->second : nullptr;
    f.setFontFamilies(
        {font != nullptr && !font->family.isEmpty() ? font->family : QStringLiteral("Helvetica")});
    // 24 half points give 12.0. The clamp keeps sizes from 1 to 1638 points whatever \fs said.
    f.setFontPointSize(std::clamp(s.halfPoints, 2, 3276) / 2.0);
    // A face name counts as well, so text in "Helvetica-Bold" is bold even after \b0.
    if (s.bold || (font != nullptr && font->bold))
        f.setFontWeight(QFont::Bold);
    if (s.italic || (font != nullptr && font->italic))
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    const auto color = [this](int index) -> std::optional<QColor> {
        if (index <= 0 || index >= static_cast<int>(m_colors.size()))
            return std::nullopt;
        return m_colors[static_cast<std::size_t>(index)];
    };
    if (const auto fg = color(s.fg))
        f.setForeground(*fg);
    if (const auto bg = color(s.bg))
        f.setBackground(*bg);
    if (s.valign == VAlign::Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.valign == VAlign::Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (s.field >= 0) {
        const QString& href = m_hrefs[static_cast<std::size_t>(s.field)];
        if (!href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(href);
        }
    }
    return f;
}

// Twips become points by the division by 20: \li720 gives a margin of 36. Zero values are left
// unset, so an ordinary paragraph has an empty format.
QTextBlockFormat Reader::blockFormat(const ParaState& p) const
{
    QTextBlockFormat f;
    if (p.align != Qt::Alignment{})
        f.setAlignment(p.align);
    if (p.li != 0)
        f.setLeftMargin(p.li / 20.0);
    if (p.ri != 0)
        f.setRightMargin(p.ri / 20.0);
    if (p.fi != 0)
        f.setTextIndent(p.fi / 20.0);
    if (p.sb != 0)
        f.setTopMargin(p.sb / 20.0);
    if (p.sa != 0)
        f.setBottomMargin(p.sa / 20.0);
    return f;
}

int Reader::fontEntryCodePage() const
{
    return m_fontEntryCharset ? codepages::fromCharset(*m_fontEntryCharset).value_or(m_ansiCodePage)
                              : m_ansiCodePage;
}

// Files the entry under its number and makes ready for the next; without a number it is dropped.
// The name is decoded only here, when its charset is known. The reset matters, or the next entry
// would inherit this one's charset. A repeated number replaces the earlier font.
void Reader::finishFontEntry()
{
    if (m_fontEntryNumber >= 0) {
        FontEntry entry =
            fontFromName(m_fontEntryText + codepages::decode(fontEntryCodePage(), m_fontEntryName));
        if (m_fontEntryCharset)
            entry.codePage = codepages::fromCharset(*m_fontEntryCharset);
        m_fonts[m_fontEntryNumber] = entry;
        m_formatCache.clear();
    }
    m_fontEntryNumber = -1;
    m_fontEntryCharset.reset();
    m_fontEntryName.clear();
    m_fontEntryText.clear();
}

void Reader::finishPicture(const Picture& p)
{
    // Twips to points, then per cent: a goal of 2880 at scale 50 is 144 * 0.5 = 72. Without a goal
    // the result is 0, which stands for no size.
    const auto size = [](int goal, int scale) {
        return goal > 0 ? goal / 20.0 * std::clamp(scale, 1, 10000) / 100.0 : 0.0;
    };
    // Makes sure that m_cursor points into the right document, as a picture may be the first
    // content of a table cell or the first after a table.
    syncTable();
    if (p.nextGraphic) {
        const QString name = nameOf(p).trimmed();
        // An attachment is read through the caller's lookup by its bare name. Without a lookup,
        // with a name attachments::isSafeFileName refuses, or when the lookup finds nothing, the
        // picture is left out and the text goes on.
        if (!m_lookup || !attachments::isSafeFileName(name))
            return;
        const std::optional<QByteArray> bytes = m_lookup(name);
        if (!bytes)
            return;
        const QSizeF display(size(p.goalW, 100), size(p.goalH, 100));
        // A size is passed on only when both sides are known; otherwise an invalid one is given.
        attachments::insert(m_cursor, Attachment{name, *bytes},
                            display.width() > 0 && display.height() > 0 ? display : QSizeF());
        return;
    }
    const char* extension = nullptr;
    switch (p.kind) {
    case Picture::Kind::Png:
        extension = "png";
        break;
    case Picture::Kind::Jpeg:
        extension = "jpg";
        break;
    case Picture::Kind::Emf:
        extension = "emf";
        break;
    case Picture::Kind::Wmf:
        extension = "wmf";
        break;
    case Picture::Kind::Unknown:
        return;
    }
    if (p.data.isEmpty())
        return;
    // Counted after the tests above, so pictures that are dropped leave no gap in image1.png,
    // image2.jpg and so on.
    ++m_pictureCount;
    const QString name =
        QStringLiteral("image%1.%2").arg(m_pictureCount).arg(QLatin1String(extension));
    QSizeF display(size(p.goalW, p.scaleX), size(p.goalH, p.scaleY));
    if (display.width() <= 0 || display.height() <= 0)
        display = {};
    attachments::insert(m_cursor, Attachment{name, p.data}, display);
}

// Applies one control word to the group on top. Destinations with a vocabulary of their own are
// handled first and return, so a word such as \f can number a font table entry there and select a
// font in text. What is left is document text, handled by the large switch.
void Reader::keyword(const KwInfo& info, bool hasParam, int param)
{
    Group& g = top();
    CharState& c = g.chr;
    ParaState& p = g.para;
    // RTF toggles: \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;

    // Words that mean something only inside one destination.
    if (g.dest == Dest::FontTable) {
        switch (info.kw) {
        case Kw::F:
            // A new number begins the next entry, so one whose semicolon is missing is filed
            // first.
            if (!m_fontEntryName.isEmpty() || !m_fontEntryText.isEmpty())
                finishFontEntry();
            m_fontEntryNumber = param;
            return;
        case Kw::FCharset:
            m_fontEntryCharset = param;
            return;
        case Kw::U: // a Unicode character in a font name
            emitChar(static_cast<char16_t>(param));
            m_ucSkip = g.uc;
            return;
        case Kw::Uc:
            g.uc = std::clamp(param, 0, 16);
            return;
        default:
            return;
        }
    }
    if (g.dest == Dest::ColorTable) {
        switch (info.kw) {
        case Kw::Red:
            m_red = param;
            break;
        case Kw::Green:
            m_green = param;
            break;
        case Kw::Blue:
            m_blue = param;
            break;
        default:
            break;
        }
        return;
    }
    if (g.dest == Dest::Pict) {
        Picture& pic = m_pictures[static_cast<std::size_t>(g.pict)];
        switch (info.kw) {
        case Kw::PngBlip:
            pic.kind = Picture::Kind::Png;
            break;
        case Kw::JpegBlip:
            pic.kind = Picture::Kind::Jpeg;
            break;
        case Kw::EmfBlip:
            pic.kind = Picture::Kind::Emf;
            break;
        case Kw::WMetafile:
            pic.kind = Picture::Kind::Wmf;
            break;
        case Kw::PicW:
            pic.picw = param;
            break;
        case Kw::PicH:
            pic.pich = param;
            break;
        case Kw::PicWGoal:
            pic.goalW = param;
            break;
        case Kw::PicHGoal:
            pic.goalH = param;
            break;
        case Kw::PicScaleX:
            pic.scaleX = param;
            break;
        case Kw::PicScaleY:
            pic.scaleY = param;
            break;
        default:
            break;
        }
        return;
    }
    if (g.dest == Dest::NeXTGraphic) {
        Picture& pic = m_pictures[static_cast<std::size_t>(g.pict)];
        // Characters of the name; the fallback after \u is skipped as in text.
        if (info.kw == Kw::U) {
            emitUnicode(param);
            m_ucSkip = g.uc;
            return;
        }
        if (info.kw == Kw::Uc) {
            g.uc = std::clamp(param, 0, 16);
            return;
        }
        if (!pic.nameDone)
            pic.name = nameOf(pic), pic.nameBytes.clear();
        pic.nameDone = true;
        if (info.kw == Kw::Width)
            pic.goalW = param;
        else if (info.kw == Kw::Height)
            pic.goalH = param;
        return;
    }
    if (g.dest == Dest::FieldInst) {
        if (info.kw == Kw::Char)
            emitChar(info.ch);
        else if (info.kw == Kw::U)
            emitUnicode(param);
        return;
    }
    if (g.dest == Dest::ListTable) {
        switch (info.kw) {
        case Kw::List:
            m_listDefs.emplace_back();
            break;
        case Kw::ListLevel:
            if (!m_listDefs.empty() && m_listDefs.back().levels.size() < kListLevels)
                m_listDefs.back().levels.emplace_back();
            else
                m_spareLevel = {};
            break;
        case Kw::ListId:
            if (!m_listDefs.empty())
                m_listDefs.back().id = param;
            break;
        case Kw::LevelNfc:
            if (ListLevelDef* level = definingLevel())
                level->nfc = param;
            break;
        case Kw::LevelStartAt:
            if (ListLevelDef* level = definingLevel())
                level->start = std::clamp(param, 0, 1000000);
            break;
        // Set on the group that \leveltext opens, so its closing brace leads back to the list
        // table and the next word of the level.
        case Kw::LevelText:
            g.dest = Dest::LevelText;
            if (ListLevelDef* level = definingLevel())
                level->text.clear();
            break;
        default:
            break;
        }
        return;
    }
    if (g.dest == Dest::NestTableProps) {
        // Only the row's end matters: the inner table's rows are lines of the cell.
        if (info.kw == Kw::NestRow) {
            m_pendingCellTab = false;
            endParagraph();
        }
        return;
    }
    if (g.dest == Dest::ListOverrideTable) {
        // The id has to come before the \ls it belongs to, as it does in each \listoverride entry.
        // The limit keeps a malformed file from filling the map without bound.
        if (info.kw == Kw::ListId)
            m_overrideListId = param;
        else if (info.kw == Kw::Ls && m_overrides.size() < 100000)
            m_overrides[param] = m_overrideListId;
        return;
    }
    if (g.dest == Dest::LevelText || g.dest == Dest::ListText) {
        switch (info.kw) {
        case Kw::U:
            emitUnicode(param);
            m_ucSkip = g.uc;
            // Returns instead of breaking, because the line after the switch would clear the skip
            // count just set.
            return;
        case Kw::Uc:
            g.uc = std::clamp(param, 0, 16);
            break;
        case Kw::Tab:
            emitChar(u'\t');
            break;
        case Kw::Char:
            emitChar(info.ch);
            break;
        default:
            break;
        }
        m_ucSkip = 0;
        return;
    }

    switch (info.kw) {
    case Kw::Unknown:
    case Kw::Rtf:
    case Kw::Ansi:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::Width:
    case Kw::Height:
    case Kw::Bin:
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::EmfBlip:
    case Kw::WMetafile:
    case Kw::PicW:
    case Kw::PicH:
    case Kw::PicWGoal:
    case Kw::PicHGoal:
    case Kw::PicScaleX:
    case Kw::PicScaleY:
    case Kw::FCharset:
        break;
    // 10000 is the Windows number of the Mac Roman code page.
    case Kw::Mac:
        m_ansiCodePage = 10000;
        break;
    case Kw::AnsiCpg:
        // A missing or zero number falls back to Western European.
        m_ansiCodePage = param > 0 ? param : 1252;
        break;
    case Kw::Deff:
        m_defaultFont = param;
        // Text that comes before any \f uses the default font, in this group and those opened from
        // it.
        if (c.font < 0)
            c.font = param;
        break;
    case Kw::FontTbl:
        // Pending text was read with the fonts known so far, so it is written before the table
        // changes them.
        flushText();
        g.dest = Dest::FontTable;
        m_fontEntryName.clear();
        m_fontEntryText.clear();
        m_fontEntryNumber = -1;
        m_fontEntryCharset.reset();
        break;
    case Kw::ColorTbl:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        break;
    case Kw::Field:
        m_fields.emplace_back();
        m_hrefs.emplace_back();
        // The groups of the instruction and the result are nested in this one and inherit the
        // index, which is how they find each other.
        g.field = static_cast<int>(m_fields.size()) - 1;
        break;
    case Kw::FldInst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        break;
    // By now the instruction group has closed and its text is complete. The link is set in this
    // group's character state, so it covers the result and ends with it. A field that is not a
    // hyperlink leaves its result as ordinary text.
    case Kw::FldRslt:
        if (g.field >= 0) {
            QString& href = m_hrefs[static_cast<std::size_t>(g.field)];
            href = hyperlinkTarget(m_fields[static_cast<std::size_t>(g.field)]);
            m_formatCache.clear();
            if (!href.isEmpty())
                c.field = g.field;
        }
        break;
    case Kw::Pict:
        m_pictures.emplace_back();
        g.dest = Dest::Pict;
        g.pict = static_cast<int>(m_pictures.size()) - 1;
        break;
    case Kw::NeXTGraphic:
        m_pictures.emplace_back();
        m_pictures.back().nextGraphic = true;
        g.dest = Dest::NeXTGraphic;
        g.pict = static_cast<int>(m_pictures.size()) - 1;
        break;
    case Kw::ListTable:
        g.dest = Dest::ListTable;
        break;
    case Kw::NestTableProps:
        g.dest = Dest::NestTableProps;
        break;
    case Kw::ListOverrideTable:
        g.dest = Dest::ListOverrideTable;
        break;
    case Kw::ListText:
        // Without a list table the marker is all there is of the list: kept as text.
        if (!m_listDefs.empty()) {
            g.dest = Dest::ListText;
            m_listText.clear();
        }
        break;
    case Kw::List:
    case Kw::ListLevel:
    case Kw::ListId:
    case Kw::LevelNfc:
    case Kw::LevelStartAt:
    case Kw::LevelText:
    case Kw::ListOverride:
        break;
    case Kw::Ls:
        p.ls = param;
        break;
    case Kw::Ilvl:
        p.ilvl = std::clamp(param, 0, kListLevels - 1);
        break;
    case Kw::Intbl:
        p.intbl = on;
        break;
    case Kw::Itap:
        p.itap = std::clamp(param, 0, 1000);
        break;
    // Begins a new row definition; the \cellx words after it add one right edge each.
    case Kw::Trowd:
        m_rowEdges.clear();
        break;
    case Kw::Cellx:
        if (m_rowEdges.size() < static_cast<std::size_t>(kMaxColumns))
            m_rowEdges.push_back(std::clamp(param, -rtf::maxCellEdge, rtf::maxCellEdge));
        break;
    case Kw::ShpPict:
    case Kw::PnText:
        break;
    // \nonshppict holds a second form of the picture already given in \shppict; reading both would
    // insert it twice.
    case Kw::NonShpPict:
    case Kw::SkipDest:
        g.dest = Dest::Skip;
        break;
    case Kw::F:
        c.font = param;
        break;
    case Kw::Fs:
        c.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24;
        break;
    case Kw::B:
        c.bold = on;
        break;
    case Kw::I:
        c.italic = on;
        break;
    case Kw::Ul:
        c.underline = on;
        break;
    case Kw::UlNone:
        c.underline = false;
        break;
    case Kw::Strike:
        c.strike = on;
        break;
    case Kw::Cf:
        c.fg = param;
        break;
    case Kw::Cb:
    case Kw::Highlight:
        c.bg = param;
        break;
    case Kw::Super:
        c.valign = VAlign::Super;
        break;
    case Kw::Sub:
        c.valign = VAlign::Sub;
        break;
    case Kw::Up:
        c.valign = param > 0 ? VAlign::Super : VAlign::Normal;
        break;
    case Kw::Dn:
        c.valign = param > 0 ? VAlign::Sub : VAlign::Normal;
        break;
    case Kw::NoSuperSub:
        c.valign = VAlign::Normal;
        break;
    // Resets the formatting but keeps the link, which comes from the field around the text and not
    // from formatting words.
    case Kw::Plain: {
        const int field = c.field;
        c = CharState{};
        c.font = m_defaultFont;
        c.field = field;
        break;
    }
    case Kw::Pard:
        p = ParaState{};
        break;
    case Kw::Ql:
        p.align = Qt::AlignLeft;
        break;
    case Kw::Qc:
        p.align = Qt::AlignHCenter;
        break;
    case Kw::Qr:
        p.align = Qt::AlignRight;
        break;
    case Kw::Qj:
        p.align = Qt::AlignJustify;
        break;
    case Kw::QNatural:
        p.align = {};
        break;
    case Kw::Li:
        p.li = param;
        break;
    case Kw::Ri:
        p.ri = param;
        break;
    case Kw::Fi:
        p.fi = param;
        break;
    case Kw::Sa:
        p.sa = param;
        break;
    case Kw::Sb:
        p.sb = param;
        break;
    case Kw::Par:
        endParagraph();
        break;
    case Kw::Row:
        endRow();
        break;
    case Kw::NestRow: // tables inside cells become lines of text in the cell
        m_pendingCellTab = false;
        endParagraph();
        break;
    // A line separator breaks the line within the block, so the paragraph and its list item go on.
    case Kw::Line:
        emitChar(0x2028);
        break;
    case Kw::Tab:
        emitChar(u'\t');
        break;
    case Kw::Cell:
        endCell();
        break;
    case Kw::NestCell:
        flushBytes();
        if (m_pendingCellTab)
            emitChar(u'\t');
        m_pendingCellTab = true;
        break;
    case Kw::Uc:
        g.uc = std::clamp(param, 0, 16);
        break;
    case Kw::U:
        emitUnicode(param);
        m_ucSkip = g.uc;
        return;
    case Kw::Char:
        emitChar(info.ch);
        break;
    }
    // Any other word ends the fallback early, so text after it is read in full.
    m_ucSkip = 0;
}

} // namespace

// Returns false for input that does not begin as RTF, with the document left as it was. Otherwise
// the document's old content is replaced and the result is true, even when the input breaks off in
// the middle.
bool read(const QByteArray& bytes, QTextDocument& document, const AttachmentLookup& lookup)
{
    qsizetype start = 0;
    while (start < bytes.size() && (bytes.at(start) == ' ' || bytes.at(start) == '\t' ||
                                    bytes.at(start) == '\r' || bytes.at(start) == '\n'))
        ++start;
    // Only the opening brace and word are compared, so any version number is accepted. The white
    // space skipped here merely helps the test; the reader is given all the bytes and ignores it
    // again.
    if (bytes.mid(start, 5) != "{\\rtf")
        return false;
    Reader reader(bytes, document, lookup);
    reader.run();
    return true;
}

} // namespace oldrtf
