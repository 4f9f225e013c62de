// Destinations whose content is not the document's text, though not marked \*:
// their groups are read past.

#include "rtfreader_p.h"

namespace rtf::reader {
namespace {

// Marks the current group as Dest::Skip for keywords whose content is not the note's text, such as
// headers, style sheets and document properties. The handler changes nothing but the top group's
// destination, so the text around that group is still read.
void skip(Reader& r, const Word&)
{
    r.top().dest = Dest::Skip;
}

// \nonshppict and \nonesttables repeat, for simpler readers, what \shppict and the nested table
// words already give; reading both forms would put the content into the note twice. A further
// destination to skip needs just a row here.
constexpr KeywordRow kRows[] = {
    {"nonshppict", inText, skip}, // the stand-in for readers without \shppict
    {"listname", inText, skip},     {"levelnumbers", inText, skip},
    {"listpicture", inText, skip},  {"info", inText, skip},
    {"nonesttables", inText, skip}, {"stylesheet", inText, skip},
    {"header", inText, skip},       {"headerl", inText, skip},
    {"headerr", inText, skip},      {"headerf", inText, skip},
    {"footer", inText, skip},       {"footerl", inText, skip},
    {"footerr", inText, skip},      {"footerf", inText, skip},
    {"footnote", inText, skip},     {"annotation", inText, skip},
    {"author", inText, skip},       {"operator", inText, skip},
    {"title", inText, skip},        {"subject", inText, skip},
    {"comment", inText, skip},      {"keywords", inText, skip},
    {"doccomm", inText, skip},      {"creatim", inText, skip},
    {"revtim", inText, skip},       {"printim", inText, skip},
    {"buptim", inText, skip},       {"object", inText, skip},
    {"revtbl", inText, skip},       {"filetbl", inText, skip},
    {"rsidtbl", inText, skip},      {"xmlnstbl", inText, skip},
    {"themedata", inText, skip},    {"colorschememapping", inText, skip},
    {"latentstyles", inText, skip}, {"datastore", inText, skip},
    {"generator", inText, skip},    {"fldtype", inText, skip},
    {"pn", inText, skip},           {"pnseclvl", inText, skip},
    {"background", inText, skip},   {"shp", inText, skip},
    {"shpinst", inText, skip},
};

} // namespace

std::span<const KeywordRow> skippedKeywords()
{
    return kRows;
}

} // namespace rtf::reader
