// Words that stand for characters: \uN with its fallback, tabs, line breaks and
// typographic characters, and the document's code page.

#include "rtfreader_p.h"

#include <algorithm>

namespace rtf::reader {
namespace {

void setUc(Reader& r, const Word& w)
{
    r.top().uc = std::clamp(w.param, 0, 16);
}

// \uN, then as many fallback characters as \uc says, which readers that know
// Unicode skip.
void unicode(Reader& r, const Word& w)
{
    r.emitUnicode(w.param);
    r.m_ucSkip = r.top().uc;
}

// A field's instruction has no fallback to skip after \u.
void unicodeInInstruction(Reader& r, const Word& w)
{
    r.emitUnicode(w.param);
}

void character(Reader& r, const Word& w)
{
    r.emitChar(w.ch);
}

void tab(Reader& r, const Word&)
{
    r.emitChar(u'\t');
}

void lineBreak(Reader& r, const Word&)
{
    r.emitChar(0x2028);
}

void macCharset(Reader& r, const Word&)
{
    r.m_ansiCodePage = 10000;
}

void ansiCodePage(Reader& r, const Word& w)
{
    r.m_ansiCodePage = w.param > 0 ? w.param : 1252;
}

constexpr Dests kUnicodeDests =
    in(Dest::Text) | in(Dest::NeXTGraphic) | in(Dest::LevelText) | in(Dest::ListText);

// \rtf1, \ansi, \pc and \pca need nothing: their code pages are the default or
// come with \ansicpg.
constexpr KeywordRow kRows[] = {
    {"mac", inText, macCharset},
    {"ansicpg", inText, ansiCodePage},
    {"u", kUnicodeDests, unicode},
    {"u", in(Dest::FieldInst), unicodeInInstruction},
    {"uc", kUnicodeDests | in(Dest::FontTable), setUc},
    {"line", inText, lineBreak},
    {"tab", inText | in(Dest::LevelText) | in(Dest::ListText), tab},
    {"emdash", inCharacters, character, 0x2014},
    {"endash", inCharacters, character, 0x2013},
    {"emspace", inCharacters, character, 0x2003},
    {"enspace", inCharacters, character, 0x2002},
    {"qmspace", inCharacters, character, 0x2005},
    {"bullet", inCharacters, character, 0x2022},
    {"lquote", inCharacters, character, 0x2018},
    {"rquote", inCharacters, character, 0x2019},
    {"ldblquote", inCharacters, character, 0x201C},
    {"rdblquote", inCharacters, character, 0x201D},
    {"zwj", inCharacters, character, 0x200D},
    {"zwnj", inCharacters, character, 0x200C},
    {"ltrmark", inCharacters, character, 0x200E},
    {"rtlmark", inCharacters, character, 0x200F},
};

} // namespace

std::span<const KeywordRow> characterKeywords()
{
    return kRows;
}

} // namespace rtf::reader
