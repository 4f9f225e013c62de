// Character formatting: the words that change the run's font, size, style,
// colours and position, and the QTextCharFormat a state becomes.

#include "rtfreader_p.h"

#include <algorithm>

namespace rtf::reader {
namespace {

// Turns character words into Qt text formats in two steps. Handlers write raw values, such as font
// and colour numbers, into the CharState of the group on top of the stack. charFormat later
// resolves that state against the font table, the colour table and the link addresses, and
// cachedCharFormat keeps recent results. A cached format goes stale when a table changes, so
// whatever changes a font or colour entry has to clear the cache.
CharState& chr(Reader& r)
{
    return r.top().chr;
}

void font(Reader& r, const Word& w)
{
    chr(r).font = w.param;
}

void fontSize(Reader& r, const Word& w)
{
    // The unit is half a point: \fs25 is 12.5 pt, and a missing, zero or negative size gives 24,
    // which is 12 pt.
    chr(r).halfPoints = w.hasParam && w.param > 0 ? std::min(w.param, 3276) : 24;
}

void bold(Reader& r, const Word& w)
{
    chr(r).bold = w.on();
}

void italic(Reader& r, const Word& w)
{
    chr(r).italic = w.on();
}

void underline(Reader& r, const Word& w)
{
    chr(r).underline = w.on();
}

void noUnderline(Reader& r, const Word&)
{
    chr(r).underline = false;
}

void strike(Reader& r, const Word& w)
{
    chr(r).strike = w.on();
}

void foreground(Reader& r, const Word& w)
{
    chr(r).fg = w.param;
}

void background(Reader& r, const Word& w)
{
    chr(r).bg = w.param;
}

void superscript(Reader& r, const Word&)
{
    chr(r).valign = VAlign::Super;
}

void subscript(Reader& r, const Word&)
{
    chr(r).valign = VAlign::Sub;
}

void up(Reader& r, const Word& w)
{
    chr(r).valign = w.param > 0 ? VAlign::Super : VAlign::Normal;
}

void down(Reader& r, const Word& w)
{
    chr(r).valign = w.param > 0 ? VAlign::Sub : VAlign::Normal;
}

void baseline(Reader& r, const Word&)
{
    chr(r).valign = VAlign::Normal;
}

// Back to the default font and no style; a link stays a link.
void plain(Reader& r, const Word&)
{
    CharState& c = chr(r);
    // Saved across the reset, which would set it to -1 and make charFormat drop the anchor.
    const int field = c.field;
    c = CharState{};
    c.font = r.m_defaultFont;
    c.field = field;
}

// Every underline variant shares one handler, so dashes, waves and double lines all become the
// same plain underline.
constexpr KeywordRow kRows[] = {
    {"f", inText, font},
    {"fs", inText, fontSize},
    {"b", inText, bold},
    {"i", inText, italic},
    {"ul", inText, underline},
    {"uld", inText, underline},
    {"uldash", inText, underline},
    {"uldashd", inText, underline},
    {"uldashdd", inText, underline},
    {"uldb", inText, underline},
    {"ulth", inText, underline},
    {"ulw", inText, underline},
    {"ulwave", inText, underline},
    {"ulnone", inText, noUnderline},
    {"strike", inText, strike},
    {"striked", inText, strike},
    {"cf", inText, foreground},
    {"cb", inText, background},
    {"chcbpat", inText, background},
    {"highlight", inText, background},
    {"super", inText, superscript},
    {"sub", inText, subscript},
    {"up", inText, up},
    {"dn", inText, down},
    {"nosupersub", inText, baseline},
    {"plain", inText, plain},
};

} // namespace

std::span<const KeywordRow> charFormatKeywords()
{
    return kRows;
}

// Finds a format by comparing whole states. The reference is good only until the next call or a
// clearing of the cache, since adding an entry can move the vector's storage and a full cache
// overwrites its slots.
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
    // Slots are replaced in turn, 0 to 15 and round again. Clearing the cache leaves this index
    // alone, which does no harm: it is used again only once all 16 slots are refilled.
    m_formatCacheNext = (m_formatCacheNext + 1) % kCacheSize;
    slot = {s, charFormat(s)};
    return slot.second;
}

QTextCharFormat Reader::charFormat(const CharState& s) const
{
    QTextCharFormat f;
    const auto it = m_fonts.find(s.font);
    const FontEntry* font = it != m_fonts.end() ? &it->second : nullptr;
    // An unknown font number, or an entry with an empty name, falls back to Helvetica.
    f.setFontFamilies(
        {font != nullptr && !font->family.isEmpty() ? font->family : QStringLiteral("Helvetica")});
    f.setFontPointSize(std::clamp(s.halfPoints, 2, 3276) / 2.0);
    // Traits from the font's name add to the run's own, so \b0 does not make text in
    // Helvetica-Bold regular.
    if (s.bold || (font != nullptr && font->bold))
        f.setFontWeight(QFont::Bold);
    if (s.italic || (font != nullptr && font->italic))
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    const auto color = [this](int index) -> std::optional<QColor> {
        // Colour 0 and numbers beyond the table set nothing, leaving the document's default. An
        // entry inside the table can also be empty, with the same result.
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
    // An empty address leaves the field's text unlinked.
    if (s.field >= 0) {
        const QString& href = m_hrefs[static_cast<std::size_t>(s.field)];
        if (!href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(href);
        }
    }
    return f;
}

} // namespace rtf::reader
