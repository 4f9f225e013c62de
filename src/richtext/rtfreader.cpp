// RTF to QTextDocument: a flat tokenizer over the bytes with an explicit stack of
// group states, so neither deep nesting nor long input can exhaust the C++ stack.

#include "codepages.h"
#include "rtf.h"

#include <QColor>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <unordered_map>

namespace rtf {
namespace {

// The value of one hexadecimal digit, or -1.
int hexDigit(char c)
{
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

enum class Dest
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    FieldInst,
    Pict,
    NeXTGraphic,
};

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
    QByteArray name; // \NeXTGraphic file name, UTF-8
    bool nameDone = false;
};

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

struct KwInfo
{
    Kw kw;
    char16_t ch = 0;
};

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
        {"nestcell", {Kw::Cell}},
        {"row", {Kw::Row}},
        {"nestrow", {Kw::Row}},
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
        {"listtable", {Kw::SkipDest}},
        {"listoverridetable", {Kw::SkipDest}},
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
    FontEntry entry;
    name = name.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char(' '))) {
        entry.family = name;
        return entry;
    }
    QString base = name;
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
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
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString address;
    QString anchor;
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
    void finishPicture(const Picture& picture);
    void finishFontEntry();
    [[nodiscard]] int fontEntryCodePage() const;
    [[nodiscard]] QTextCharFormat charFormat(const CharState& s) const;
    [[nodiscard]] const QTextCharFormat& cachedCharFormat(const CharState& s);
    void appendInstruction(int field, const QString& text);
    [[nodiscard]] QTextBlockFormat blockFormat(const ParaState& p) const;
    [[nodiscard]] int codePageFor(const CharState& s) const;
    [[nodiscard]] bool skipping() const { return m_overflow > 0 || top().dest == Dest::Skip; }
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

void Reader::run()
{
    m_document.clear();
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    m_cursor = QTextCursor(&m_document);
    m_cursor.beginEditBlock();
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
            if (m_pos >= m_size)
                break;
            if ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') ||
                (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z'))
                controlWord();
            else
                controlSymbol(m_data[m_pos++]);
            break;
        case '\r':
        case '\n':
            break;
        default:
            if (!m_stack.empty()) {
                textByte(static_cast<unsigned char>(c));
                plainRun();
            }
            break;
        }
    }
    flushText();
    if (!m_stack.empty())
        m_cursor.setBlockFormat(blockFormat(m_stack.back().para));
    m_cursor.endEditBlock();
    m_document.setUndoRedoEnabled(undo);
}

void Reader::openGroup()
{
    m_ucSkip = 0;
    m_dropAc = false;
    if (m_overflow > 0 || static_cast<int>(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    if (m_stack.empty()) {
        m_stack.emplace_back();
    } else {
        Group g = top();
        m_stack.push_back(g);
    }
    m_groupStart = true;
    m_nextStar = false;
}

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
    const bool ownsPict = closing.pict >= 0 &&
                          (m_stack.size() < 2 || m_stack[m_stack.size() - 2].pict != closing.pict);
    if (closing.dest == Dest::FontTable &&
        (!m_fontEntryName.isEmpty() || !m_fontEntryText.isEmpty()))
        finishFontEntry();
    if (ownsPict) {
        flushText();
        finishPicture(m_pictures[static_cast<std::size_t>(closing.pict)]);
        // The picture's data is no longer needed once it is in the document.
        m_pictures[static_cast<std::size_t>(closing.pict)].data = QByteArray();
    }
    if (m_stack.size() == 1) {
        m_done = true;
        return;
    }
    m_stack.pop_back();
    if (ownsPict)
        m_dropAc = m_pictures[static_cast<std::size_t>(closing.pict)].nextGraphic;
}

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
    if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && m_data[m_pos + 1] >= '0' &&
        m_data[m_pos + 1] <= '9') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        hasParam = true;
        if (value <= INT_MAX)
            value = value * 10 + (m_data[m_pos] - '0');
        ++m_pos;
    }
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
        const qsizetype n = std::clamp<qsizetype>(hasParam ? param : 0, 0, m_size - m_pos);
        if (m_overflow == 0 && !m_stack.empty() && !skipping() && top().dest == Dest::Pict &&
            top().pict >= 0)
            m_pictures[static_cast<std::size_t>(top().pict)].data.append(m_data + m_pos, n);
        m_pos += n;
        return;
    }
    if (m_overflow > 0 || m_stack.empty())
        return;

    KwInfo info{Kw::Unknown};
    if (length <= kMaxWordLength) {
        const auto& map = keywords();
        const auto it =
            map.find(std::string_view(m_data + start, static_cast<std::size_t>(length)));
        if (it != map.end())
            info = it->second;
    }

    if (m_nextStar && groupStart) {
        m_nextStar = false;
        // {\* word}: read only the destinations we know.
        switch (info.kw) {
        case Kw::FldInst:
        case Kw::ShpPict:
        case Kw::Pict:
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
    if (c == '*') {
        m_nextStar = groupStart;
        m_groupStart = groupStart;
        return;
    }
    if (c == '\'') {
        int v = 0;
        int digits = 0;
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
    if (m_overflow > 0 || top().dest != Dest::Text || m_ucSkip > 0 || !m_bytes.isEmpty() ||
        m_pendingCellTab || m_text.isEmpty() || !(top().chr == m_textState))
        return;
    qsizetype end = m_pos;
    while (end < m_size) {
        const char c = m_data[end];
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
        m_fontEntryName.append(static_cast<char>(b));
        return;
    case Dest::NeXTGraphic: {
        Picture& p = m_pictures[static_cast<std::size_t>(g.pict)];
        if (!p.nameDone)
            p.name.append(static_cast<char>(b));
        return;
    }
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
    m_dropAc = false;
    beginRun(g.chr);
    const int cp = codePageFor(g.chr);
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    if (m_pendingCellTab) {
        m_pendingCellTab = false;
        flushBytes();
        m_text.append(QLatin1Char('\t'));
    }
    m_bytesCodePage = cp;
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
        if (d < 0)
            return;
        if (p.high < 0) {
            p.high = d;
        } else {
            p.data.append(static_cast<char>(p.high * 16 + d));
            p.high = -1;
        }
        return;
    }
    case Dest::NeXTGraphic: {
        Picture& p = m_pictures[static_cast<std::size_t>(g.pict)];
        if (!p.nameDone)
            p.name.append(static_cast<char>(b));
        return;
    }
    case Dest::Skip:
        return;
    }
}

void Reader::emitChar(char16_t c)
{
    Group& g = top();
    if (g.dest == Dest::FieldInst) {
        if (g.field >= 0)
            appendInstruction(g.field, QString(QChar(c)));
        return;
    }
    if (g.dest == Dest::FontTable) {
        m_fontEntryText += codepages::decode(fontEntryCodePage(), m_fontEntryName) + QChar(c);
        m_fontEntryName.clear();
        return;
    }
    if (g.dest == Dest::NeXTGraphic) {
        Picture& p = m_pictures[static_cast<std::size_t>(g.pict)];
        if (!p.nameDone)
            p.name.append(QString(QChar(c)).toUtf8());
        return;
    }
    if (g.dest != Dest::Text)
        return;
    m_dropAc = false;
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

void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    // A surrogate without its partner cannot be shown or written back.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            m_text[i] = QChar(QChar::ReplacementCharacter);
    }
    m_cursor.insertText(m_text, cachedCharFormat(m_textState));
    m_text.clear();
}

void Reader::endParagraph()
{
    flushText();
    m_pendingCellTab = false;
    const Group& g = top();
    m_cursor.setBlockFormat(blockFormat(g.para));
    m_cursor.insertBlock(blockFormat(g.para), charFormat(g.chr));
}

void Reader::appendInstruction(int field, const QString& text)
{
    m_fields[static_cast<std::size_t>(field)].append(text);
    m_formatCache.clear(); // a format may already carry this field's address
}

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

QTextCharFormat Reader::charFormat(const CharState& s) const
{
    QTextCharFormat f;
    const auto it = m_fonts.find(s.font);
    const FontEntry* font = it != m_fonts.end() ? &it->second : nullptr;
    f.setFontFamilies(
        {font != nullptr && !font->family.isEmpty() ? font->family : QStringLiteral("Helvetica")});
    f.setFontPointSize(std::clamp(s.halfPoints, 2, 3276) / 2.0);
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
    const auto size = [](int goal, int scale) {
        return goal > 0 ? goal / 20.0 * std::clamp(scale, 1, 10000) / 100.0 : 0.0;
    };
    if (p.nextGraphic) {
        QString name = QString::fromUtf8(p.name).trimmed();
        if (!m_lookup || !attachments::isSafeFileName(name))
            return;
        const std::optional<QByteArray> bytes = m_lookup(name);
        if (!bytes)
            return;
        const QSizeF display(size(p.goalW, 100), size(p.goalH, 100));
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
    ++m_pictureCount;
    const QString name =
        QStringLiteral("image%1.%2").arg(m_pictureCount).arg(QLatin1String(extension));
    QSizeF display(size(p.goalW, p.scaleX), size(p.goalH, p.scaleY));
    if (display.width() <= 0 || display.height() <= 0)
        display = {};
    attachments::insert(m_cursor, Attachment{name, p.data}, display);
}

void Reader::keyword(const KwInfo& info, bool hasParam, int param)
{
    Group& g = top();
    CharState& c = g.chr;
    ParaState& p = g.para;
    const bool on = !hasParam || param != 0;

    // Words that mean something only inside one destination.
    if (g.dest == Dest::FontTable) {
        switch (info.kw) {
        case Kw::F:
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
        if (info.kw == Kw::U && !pic.nameDone) {
            pic.name.append(QString(QChar(static_cast<char16_t>(param))).toUtf8());
            return;
        }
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
    case Kw::Mac:
        m_ansiCodePage = 10000;
        break;
    case Kw::AnsiCpg:
        m_ansiCodePage = param > 0 ? param : 1252;
        break;
    case Kw::Deff:
        m_defaultFont = param;
        if (c.font < 0)
            c.font = param;
        break;
    case Kw::FontTbl:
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
        g.field = static_cast<int>(m_fields.size()) - 1;
        break;
    case Kw::FldInst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        break;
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
    case Kw::ShpPict:
    case Kw::ListText:
    case Kw::PnText:
        break;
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
        m_pendingCellTab = false;
        endParagraph();
        break;
    case Kw::Line:
        emitChar(0x2028);
        break;
    case Kw::Tab:
        emitChar(u'\t');
        break;
    case Kw::Cell:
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
    m_ucSkip = 0;
}

} // namespace

bool read(const QByteArray& bytes, QTextDocument& document, const AttachmentLookup& lookup)
{
    qsizetype start = 0;
    while (start < bytes.size() && (bytes.at(start) == ' ' || bytes.at(start) == '\t' ||
                                    bytes.at(start) == '\r' || bytes.at(start) == '\n'))
        ++start;
    if (bytes.mid(start, 5) != "{\\rtf")
        return false;
    Reader reader(bytes, document, lookup);
    reader.run();
    return true;
}

} // namespace rtf
