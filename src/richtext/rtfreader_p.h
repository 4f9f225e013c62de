// The RTF reader's insides, shared by its core (tokens, groups, text bytes) and
// the files that handle one kind of destination or family of control words each.
#pragma once

#include "rtf.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTextList;
class QTextTable;

namespace rtf::reader {

// A list has nine levels; a table row more cells than this is not a table anyone made.
inline constexpr int kListLevels = 9;
inline constexpr int kMaxColumns = 64;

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
inline constexpr int kDestCount = static_cast<int>(Dest::NestTableProps) + 1;

// The destinations a control word means something in, as a set.
using Dests = unsigned;
[[nodiscard]] constexpr Dests in(Dest d)
{
    return 1U << static_cast<unsigned>(d);
}
inline constexpr Dests inText = in(Dest::Text);
// Where characters go: the text, a field's instruction and a list's markers.
inline constexpr Dests inCharacters =
    in(Dest::Text) | in(Dest::FieldInst) | in(Dest::LevelText) | in(Dest::ListText);

enum class VAlign
{
    Normal,
    Super,
    Sub,
};

struct CharState
{
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fg = 0;
    int bg = 0;
    VAlign valign = VAlign::Normal;
    int field = -1; // index of the enclosing hyperlink's address, if any

    friend bool operator==(const CharState&, const CharState&) = default;
};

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
    int itap = -1; // table nesting depth when given

    // 0 outside tables, 1 in a table, 2 and more in tables inside cells.
    [[nodiscard]] int tableDepth() const { return itap >= 0 ? itap : (intbl ? 1 : 0); }
};

struct Group
{
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int uc = 1;
    int field = -1; // index into fields of the {\field} this group belongs to
    int pict = -1;  // index into the picture being read
};

struct ListLevelDef
{
    int nfc = 23; // \levelnfc: 0 decimal, 1-4 roman and letters, 23 bullet
    int start = 1;
    QString text; // \leveltext: length, then characters and level placeholders
};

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

struct TableRow
{
    std::vector<TableCell> cells;
    std::vector<int> edges;
};

struct FontEntry
{
    QString family;
    bool bold = false;
    bool italic = false;
    std::optional<int> codePage;
};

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
    int goalW = 0;
    int goalH = 0;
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

// A control word as read: its parameter and, for a word that stands for one
// character, that character.
struct Word
{
    int param = 0;
    bool hasParam = false;
    char16_t ch = 0;

    // A toggle such as \b or \b1 is on, \b0 off.
    [[nodiscard]] bool on() const { return !hasParam || param != 0; }
};

class Reader;
using WordHandler = void (*)(Reader&, const Word&);

// One row of the keyword table: what a control word does in the destinations it
// names. A word may have a row per destination; elsewhere it is ignored.
struct KeywordRow
{
    std::string_view word;
    Dests dests;
    WordHandler handler;
    char16_t ch = 0;
    bool readStarred = false; // {\*\word} is read rather than skipped
};

// Each family's rows; the core joins them into one table.
[[nodiscard]] std::span<const KeywordRow> characterKeywords();
[[nodiscard]] std::span<const KeywordRow> fontKeywords();
[[nodiscard]] std::span<const KeywordRow> charFormatKeywords();
[[nodiscard]] std::span<const KeywordRow> paraFormatKeywords();
[[nodiscard]] std::span<const KeywordRow> listKeywords();
[[nodiscard]] std::span<const KeywordRow> tableKeywords();
[[nodiscard]] std::span<const KeywordRow> pictureKeywords();
[[nodiscard]] std::span<const KeywordRow> skippedKeywords();

// A font table name as macOS writes it is a PostScript name ("Helvetica-Bold",
// "TimesNewRomanPSMT"); a family name with a face makes the family and traits.
[[nodiscard]] FontEntry fontFromName(QString name);
// The address of a HYPERLINK field instruction, with its \l anchor; empty for other fields.
[[nodiscard]] QString hyperlinkTarget(const QString& instruction);
// The value of one hexadecimal digit, or -1.
[[nodiscard]] int hexDigit(char c);
// A surrogate without its partner cannot be shown or written back.
void replaceLoneSurrogates(QString& text);

// The state is open to the handlers of every family: they are the reader's own
// parts, split by what they read rather than hidden from each other.
class Reader
{
public:
    Reader(const QByteArray& bytes, QTextDocument& document, const AttachmentLookup& lookup)
        : m_data(bytes.constData())
        , m_size(bytes.size())
        , m_document(document)
        , m_lookup(lookup)
        , m_cursor(&document)
    {}

    void run();

    // Tokens and groups
    void controlWord();
    void controlSymbol(char c);
    void openGroup();
    void closeGroup();
    [[nodiscard]] Word readParameter();
    [[nodiscard]] bool skipping() const { return m_overflow > 0 || top().dest == Dest::Skip; }
    [[nodiscard]] Group& top() { return m_stack.back(); }
    [[nodiscard]] const Group& top() const { return m_stack.back(); }

    // Text bytes and characters
    void textByte(unsigned char b);
    void hexByte(unsigned char b);
    void plainRun();
    void emitChar(char16_t c);
    void emitUnicode(int value);
    void beginRun(const CharState& state);
    void flushBytes();
    void flushText();
    [[nodiscard]] int codePageFor(const CharState& s) const;

    // Font and colour tables
    void fontTableByte(unsigned char b);
    void colorTableByte(unsigned char b);
    void finishFontEntry();
    [[nodiscard]] int fontEntryCodePage() const;

    // Character and paragraph formats
    [[nodiscard]] QTextCharFormat charFormat(const CharState& s) const;
    [[nodiscard]] const QTextCharFormat& cachedCharFormat(const CharState& s);
    [[nodiscard]] static QTextBlockFormat blockFormat(const ParaState& p);
    void endParagraph();
    void finishBlock(const ParaState& p);

    // Lists
    [[nodiscard]] const ListLevelDef* listLevel(const ParaState& p) const;
    [[nodiscard]] ListLevelDef* definingLevel();
    void finishListItem(QTextBlockFormat format, const ParaState& p, const ListLevelDef& level);
    void addToList(const ParaState& p, const ListLevelDef& level);

    // Tables
    void syncTable();
    void startTable();
    void endCell();
    void endRow();
    void finishTable();
    void fillTable(QTextTable& table, const std::vector<TableRow>& rows,
                   const std::vector<std::vector<int>>& edges, const std::vector<int>& columns,
                   bool spans);
    [[nodiscard]] bool takeScratchCell();
    void takeCell();
    void resetScratch();
    QTextDocument& scratch();

    // Pictures, attachments and fields
    void pictureByte(unsigned char b);
    void appendName(Picture& picture, char byte, bool hex);
    void appendName(Picture& picture, const QString& text);
    void endName(Picture& picture);
    [[nodiscard]] QString nameOf(const Picture& picture) const;
    void finishPicture(const Picture& picture);
    void appendInstruction(int field, const QString& text);
    [[nodiscard]] Picture& picture() { return m_pictures[static_cast<std::size_t>(top().pict)]; }

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QTextDocument& m_document;
    const AttachmentLookup& m_lookup;
    QTextCursor m_cursor;

    std::vector<Group> m_stack;
    int m_overflow = 0;        // groups opened beyond the deepest we read and not yet closed
    bool m_done = false;       // the outermost group has closed
    bool m_nextStar = false;   // the group just opened started with \*
    bool m_groupStart = false; // no word read yet in the group just opened
    int m_ucSkip = 0;          // fallback characters still to skip after \uN
    bool m_dropAc = false;     // the raw 0xAC after a \NeXTGraphic group is due

    int m_ansiCodePage = 1252;
    int m_defaultFont = -1;
    std::unordered_map<int, FontEntry> m_fonts;
    int m_fontEntryNumber = -1;
    std::optional<int> m_fontEntryCharset;
    QByteArray m_fontEntryName; // bytes in the entry's code page, not yet decoded
    QString m_fontEntryText;    // what was decoded before a \u
    std::vector<std::optional<QColor>> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    std::vector<QString> m_fields; // instruction text of each field
    std::vector<QString> m_hrefs;  // its link address, parsed once its result starts
    std::vector<Picture> m_pictures;
    int m_pictureCount = 0;

    // Lists: the list table, \ls numbers to list ids, and the QTextList each
    // (list, level) has become in the document being written to.
    std::vector<ListDef> m_listDefs;
    ListLevelDef m_spareLevel; // levels beyond the ninth are read into this and dropped
    std::unordered_map<int, int> m_overrides;
    int m_overrideListId = 0;
    std::map<std::pair<int, int>, QTextList*> m_lists;
    std::map<std::pair<int, int>, QTextList*> m_outerLists; // the main document's, while in a table
    QString m_listText; // the \listtext of the paragraph being read

    // Tables: cells are read into a scratch document, one at a time, and the table
    // is built in the main document once its last row is known.
    bool m_inTable = false;
    std::unique_ptr<QTextDocument> m_scratchDocument; // made for the first table
    QTextCursor m_outerCursor;
    std::vector<TableRow> m_rows;
    std::vector<TableCell> m_rowCells;
    std::vector<int> m_rowEdges; // \cellx of the row definition in force

    // Text waiting to be inserted: bytes still in their code page, then characters,
    // all in one format, so that a run costs one insertText.
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    bool m_expectTrail = false;
    QString m_text;
    CharState m_textState;
    bool m_pendingCellTab = false;
    // A document switches between a handful of formats; building one is not free.
    std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;
    std::size_t m_formatCacheNext = 0;
};

} // namespace rtf::reader
