// Lists: the list table's definitions, the overrides that number them for
// paragraphs (\ls), and \listtext, the marker written for readers without lists.

#include "rtfreader_p.h"

#include <QTextList>

#include <algorithm>

namespace rtf::reader {
namespace {

// Reads list definitions and turns list paragraphs into QTextLists. Words in the list table fill
// m_listDefs, and the override table maps each \ls number to a list id. In the text, \ls and \ilvl
// only mark the paragraph's state; listLevel then follows number, id and definition to a level,
// and finishListItem applies it to the block at the cursor. m_lists remembers the QTextLists
// already made, so that later items can join them.
void listTable(Reader& r, const Word&)
{
    r.top().dest = Dest::ListTable;
}

void listOverrideTable(Reader& r, const Word&)
{
    r.top().dest = Dest::ListOverrideTable;
}

// Without a list table the marker is all there is of the list: kept as text.
void listText(Reader& r, const Word&)
{
    if (!r.m_listDefs.empty()) {
        r.top().dest = Dest::ListText;
        r.m_listText.clear();
    }
}

void listOverride(Reader& r, const Word& w)
{
    r.top().para.ls = w.param;
}

void listLevelNumber(Reader& r, const Word& w)
{
    // Keeps the level within 0 to 8, so it is never negative when used as an index.
    r.top().para.ilvl = std::clamp(w.param, 0, kListLevels - 1);
}

void list(Reader& r, const Word&)
{
    r.m_listDefs.emplace_back();
}

void listLevel(Reader& r, const Word&)
{
    if (!r.m_listDefs.empty() && r.m_listDefs.back().levels.size() < kListLevels)
        r.m_listDefs.back().levels.emplace_back();
    else
        r.m_spareLevel = {};
}

void listId(Reader& r, const Word& w)
{
    // Applies to the newest list, whose levels may already have been read.
    if (!r.m_listDefs.empty())
        r.m_listDefs.back().id = w.param;
}

void levelNumberFormat(Reader& r, const Word& w)
{
    if (ListLevelDef* level = r.definingLevel())
        level->nfc = w.param;
}

void levelStart(Reader& r, const Word& w)
{
    // The limit keeps absurd start values out of the list format.
    if (ListLevelDef* level = r.definingLevel())
        level->start = std::clamp(w.param, 0, 1000000);
}

void levelText(Reader& r, const Word&)
{
    r.top().dest = Dest::LevelText;
    // The text is gathered afresh, so a repeated \leveltext replaces the earlier one instead of
    // adding to it.
    if (ListLevelDef* level = r.definingLevel())
        level->text.clear();
}

void overrideListId(Reader& r, const Word& w)
{
    r.m_overrideListId = w.param;
}

void overrideNumber(Reader& r, const Word& w)
{
    // Pairs the number with the last \listid read, which therefore has to come first: \listid7
    // then \ls1 maps 1 to 7. Once 100000 numbers are held, further pairs are ignored.
    if (r.m_overrides.size() < 100000)
        r.m_overrides[w.param] = r.m_overrideListId;
}

// \pntext, the older marker, is read as text.
constexpr KeywordRow kRows[] = {
    {"listtable", inText, listTable, 0, true},
    {"listoverridetable", inText, listOverrideTable, 0, true},
    {"listtext", inText, listText},
    {"ls", inText, listOverride},
    {"ilvl", inText, listLevelNumber},
    {"list", in(Dest::ListTable), list},
    {"listlevel", in(Dest::ListTable), listLevel},
    {"listid", in(Dest::ListTable), listId},
    {"levelnfc", in(Dest::ListTable), levelNumberFormat},
    {"levelnfcn", in(Dest::ListTable), levelNumberFormat},
    {"levelstartat", in(Dest::ListTable), levelStart},
    {"leveltext", in(Dest::ListTable), levelText},
    {"listid", in(Dest::ListOverrideTable), overrideListId},
    {"ls", in(Dest::ListOverrideTable), overrideNumber},
};

// Chooses Qt's style from the number format. Formats without a Qt counterpart here are shown as
// decimal; 23 and 255 go on to the bullet characters below.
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
    default:
        return QTextListFormat::ListDecimal;
    }
    // A bullet: the character says which.
    for (const QChar c : level.text) {
        const char16_t u = c.unicode();
        // The first character that is recognised decides. Others, such as the length at the front
        // of the text, are passed over, and a text with no match gives a disc.
        if (u == 0x25E6 || u == 0x25CB || u == 'o')
            return QTextListFormat::ListCircle;
        if (u == 0x25AA || u == 0x25A0 || u == 0xF0A7 || u == 0xA7)
            return QTextListFormat::ListSquare;
    }
    return QTextListFormat::ListDisc;
}

} // namespace

std::span<const KeywordRow> listKeywords()
{
    return kRows;
}

// Returns null when the paragraph has no list, its number has no override, or no definition has
// that id. The result points into m_listDefs, or at a shared default, so it must not be kept while
// definitions are still being added.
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
            // A list defined without levels acts as a plain bullet list, using the defaults of
            // ListLevelDef. Being static, it outlives the call.
            static const ListLevelDef bullet;
            return &bullet;
        }
        // A level deeper than those defined uses the last one: \ilvl3 in a list with two levels
        // takes index 1.
        return &list.levels[std::min<std::size_t>(static_cast<std::size_t>(p.ilvl),
                                                  list.levels.size() - 1)];
    }
    return nullptr;
}

// The level that words such as \levelnfc and \levelstartat fill in. Null when no level has been
// opened yet, and the callers then ignore the word.
ListLevelDef* Reader::definingLevel()
{
    if (m_listDefs.empty() || m_listDefs.back().levels.empty())
        return nullptr;
    return &m_listDefs.back().levels.back();
}

// A list paragraph: its marker, a box for a checklist, and its place in the list.
void Reader::finishListItem(QTextBlockFormat format, const ParaState& p, const ListLevelDef& level)
{
    // The list gives the indent; the paragraph's own only repeats it.
    format.clearProperty(QTextFormat::BlockLeftMargin);
    format.clearProperty(QTextFormat::TextIndent);
    const auto isBox = [](QChar c) {
        return c == QChar(0x2610) || c == QChar(0x2611) || c == QChar(0x2612);
    };
    // The level's text decides whether this is a checklist; the paragraph's own marker tells its
    // state. With U+2610 in the level and U+2611 in \listtext the item is checked. If \listtext
    // holds no box, the level's own box is used.
    if (std::any_of(level.text.begin(), level.text.end(), isBox)) {
        const QString& shown =
            std::any_of(m_listText.begin(), m_listText.end(), isBox) ? m_listText : level.text;
        const bool ticked = shown.contains(QChar(0x2611)) || shown.contains(QChar(0x2612));
        format.setMarker(ticked ? QTextBlockFormat::MarkerType::Checked
                                : QTextBlockFormat::MarkerType::Unchecked);
    }
    // Cleared so that the next item cannot take over this one's tick.
    m_listText.clear();
    // Must come before addToList, which reads the marker back from the block to recognise a
    // checklist.
    m_cursor.setBlockFormat(format);
    addToList(p, level);
}

// Paragraphs of one list and level share one QTextList, so numbering runs on
// across the paragraphs between them; checklists of either state share one too.
void Reader::addToList(const ParaState& p, const ListLevelDef& level)
{
    const bool box = m_cursor.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker;
    // -1 cannot clash with a real list, since listLevel accepts only \ls numbers above 0. Levels
    // stay apart: a checklist at level 0 and one at level 1 are two lists.
    const std::pair<int, int> key{box ? -1 : p.ls, p.ilvl};
    const auto found = m_lists.find(key);
    // A list that exists keeps the style and start it was made with.
    if (found != m_lists.end()) {
        found->second->add(m_cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(listStyle(level));
    // Qt's indent counts from 1 here, so level 0 is indented one step.
    format.setIndent(p.ilvl + 1);
    // A start number is stored only for numbered styles and only when it differs from the usual 1.
    if (level.start != 1 && format.style() != QTextListFormat::ListDisc &&
        format.style() != QTextListFormat::ListCircle &&
        format.style() != QTextListFormat::ListSquare)
        format.setProperty(listStartProperty, level.start);
    // createList also puts the current block into the new list, so this first item needs no add.
    m_lists[key] = m_cursor.createList(format);
}

} // namespace rtf::reader
