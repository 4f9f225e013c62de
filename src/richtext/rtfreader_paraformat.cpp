// Paragraph formatting: alignment, indents and spacing, and the end of a
// paragraph, which gives the finished block its format and list.

#include "rtfreader_p.h"

#include <QTextBlock>

namespace rtf::reader {
namespace {

ParaState& para(Reader& r)
{
    return r.top().para;
}

void resetParagraph(Reader& r, const Word&)
{
    para(r) = ParaState{};
}

void alignLeft(Reader& r, const Word&)
{
    para(r).align = Qt::AlignLeft;
}

void alignCenter(Reader& r, const Word&)
{
    para(r).align = Qt::AlignHCenter;
}

void alignRight(Reader& r, const Word&)
{
    para(r).align = Qt::AlignRight;
}

void justify(Reader& r, const Word&)
{
    para(r).align = Qt::AlignJustify;
}

void naturalAlignment(Reader& r, const Word&)
{
    para(r).align = {};
}

void leftIndent(Reader& r, const Word& w)
{
    para(r).li = w.param;
}

void rightIndent(Reader& r, const Word& w)
{
    para(r).ri = w.param;
}

void firstLineIndent(Reader& r, const Word& w)
{
    para(r).fi = w.param;
}

void spaceAfter(Reader& r, const Word& w)
{
    para(r).sa = w.param;
}

void spaceBefore(Reader& r, const Word& w)
{
    para(r).sb = w.param;
}

// Sections and pages are paragraphs in a note.
void paragraph(Reader& r, const Word&)
{
    r.endParagraph();
}

constexpr KeywordRow kRows[] = {
    {"pard", inText, resetParagraph}, {"ql", inText, alignLeft},
    {"qc", inText, alignCenter},      {"qr", inText, alignRight},
    {"qj", inText, justify},          {"qnatural", inText, naturalAlignment},
    {"li", inText, leftIndent},       {"ri", inText, rightIndent},
    {"fi", inText, firstLineIndent},  {"sa", inText, spaceAfter},
    {"sb", inText, spaceBefore},      {"par", inText, paragraph},
    {"sect", inText, paragraph},      {"page", inText, paragraph},
};

} // namespace

std::span<const KeywordRow> paraFormatKeywords()
{
    return kRows;
}

void Reader::endParagraph()
{
    syncTable();
    flushText();
    m_pendingCellTab = false;
    const Group& g = top();
    finishBlock(g.para);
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
            QTextCursor start(m_cursor.block());
            start.insertText(m_listText, cachedCharFormat(m_textState));
        }
        m_listText.clear();
        return;
    }
    finishListItem(format, p, *level);
}

QTextBlockFormat Reader::blockFormat(const ParaState& p)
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

} // namespace rtf::reader
