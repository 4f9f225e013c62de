// The font and colour tables: font numbers to families, faces and code pages,
// colour numbers to colours.

#include "codepages.h"
#include "rtfreader_p.h"

#include <algorithm>
#include <array>

namespace rtf::reader {
namespace {

// Builds the tables that character formatting looks numbers up in. A table word switches the
// group's destination; from then on, words set the parts of the entry being read, while plain
// bytes go to fontTableByte or colorTableByte. A ';' completes the entry and resets the pending
// parts for the next one. Storing an entry also clears the format cache, because formats already
// built may have used the old meaning of its number.
void defaultFont(Reader& r, const Word& w)
{
    r.m_defaultFont = w.param;
    // A font already chosen in this group wins over the default.
    if (r.top().chr.font < 0)
        r.top().chr.font = w.param;
}

void fontTable(Reader& r, const Word&)
{
    // Waiting text goes out first, before new entries can change what its font number means.
    r.flushText();
    r.top().dest = Dest::FontTable;
    r.m_fontEntryName.clear();
    r.m_fontEntryText.clear();
    r.m_fontEntryNumber = -1;
    r.m_fontEntryCharset.reset();
}

void fontNumber(Reader& r, const Word& w)
{
    // Closes an entry that had no ';' before the next number begins. After a ';' both buffers are
    // empty and nothing happens here.
    if (!r.m_fontEntryName.isEmpty() || !r.m_fontEntryText.isEmpty())
        r.finishFontEntry();
    r.m_fontEntryNumber = w.param;
}

void fontCharset(Reader& r, const Word& w)
{
    r.m_fontEntryCharset = w.param;
}

// A Unicode character in a font name.
void fontNameUnicode(Reader& r, const Word& w)
{
    r.emitChar(static_cast<char16_t>(w.param));
    r.m_ucSkip = r.top().uc;
}

void colorTable(Reader& r, const Word&)
{
    r.top().dest = Dest::ColorTable;
    r.m_colors.clear();
    // -1 means the component was not given, which tells an empty entry from black.
    r.m_red = r.m_green = r.m_blue = -1;
}

void red(Reader& r, const Word& w)
{
    r.m_red = w.param;
}

void green(Reader& r, const Word& w)
{
    r.m_green = w.param;
}

void blue(Reader& r, const Word& w)
{
    r.m_blue = w.param;
}

constexpr KeywordRow kRows[] = {
    {"deff", inText, defaultFont},
    {"fonttbl", inText, fontTable},
    {"f", in(Dest::FontTable), fontNumber},
    {"fcharset", in(Dest::FontTable), fontCharset},
    {"u", in(Dest::FontTable), fontNameUnicode},
    {"colortbl", inText, colorTable},
    {"red", in(Dest::ColorTable), red},
    {"green", in(Dest::ColorTable), green},
    {"blue", in(Dest::ColorTable), blue},
};

} // namespace

std::span<const KeywordRow> fontKeywords()
{
    return kRows;
}

// Splits a PostScript name at its first dash: "Helvetica-BoldOblique" gives the family Helvetica,
// bold and italic. A name containing a space is taken whole as a family name.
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
    // A base missing from the list is used as it is: "Menlo-Regular" gives Menlo, while
    // "TimesNewRomanPS-BoldMT" gives Times New Roman in bold.
    entry.family = base;
    for (const auto& [ps, family] : known) {
        if (base == QLatin1String(ps)) {
            entry.family = QLatin1String(family);
            break;
        }
    }
    return entry;
}

void Reader::fontTableByte(unsigned char b)
{
    if (m_ucSkip > 0)
        --m_ucSkip;
    else if (b == ';')
        finishFontEntry();
    else
        m_fontEntryName.append(static_cast<char>(b));
}

// A ';' ends a colour; one with no components is the automatic colour.
void Reader::colorTableByte(unsigned char b)
{
    if (b != ';')
        return;
    m_formatCache.clear();
    // The empty entry still takes a place, so the numbers after it stay right: in
    // ";\red255\green0\blue0;" red is colour 1. If only some components are given, the others are
    // raised from -1 to 0.
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.emplace_back(std::nullopt);
    else
        m_colors.emplace_back(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                     std::clamp(m_blue, 0, 255)));
    m_red = m_green = m_blue = -1;
}

// The charset decides when it is given and known; otherwise the document's code page does.
int Reader::fontEntryCodePage() const
{
    return m_fontEntryCharset ? codepages::fromCharset(*m_fontEntryCharset).value_or(m_ansiCodePage)
                              : m_ansiCodePage;
}

void Reader::finishFontEntry()
{
    // Without a \f number the name has nowhere to go and is dropped. A number defined twice keeps
    // the later entry.
    if (m_fontEntryNumber >= 0) {
        FontEntry entry =
            fontFromName(m_fontEntryText + codepages::decode(fontEntryCodePage(), m_fontEntryName));
        // Left empty when the entry names no charset, rather than filled with the document's code
        // page.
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

} // namespace rtf::reader
