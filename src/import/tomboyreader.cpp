// Gnote and Tomboy keep one XML file per note ("<uuid>.note"): a title, the
// text as <note-content> with inline markup, and window metadata.
#include "docbuilder.h"
#include "readers.h"

#include <QDir>
#include <QXmlStreamReader>

#include <vector>

namespace otherstores::detail {

namespace {

// These are compared as exact strings with the namespace the XML reader resolves, so the prefix a
// file chooses does not matter.
constexpr auto tomboyNs = u"http://beatniksoftware.com/tomboy";
constexpr auto sizeNs = u"http://beatniksoftware.com/tomboy/size";
constexpr auto linkNs = u"http://beatniksoftware.com/tomboy/link";

// Applies one markup element to the style; false for elements that carry no style.
bool applyElement(const QXmlStreamReader& xml, importdoc::Style& style, QString* linkElement)
{
    const QStringView ns = xml.namespaceUri();
    const QStringView name = xml.name();
    if (ns == sizeNs) {
        // The scale is replaced, not multiplied: small inside huge gives 0.85. An unknown name in
        // this namespace resets it to 1.0.
        style.scale = name == u"small"   ? 0.85
                      : name == u"large" ? 1.3
                      : name == u"huge"  ? 1.6
                                         : 1.0;
        return true;
    }
    // Only the kind of link is noted here. Its target is the element's text, which has not been
    // read yet.
    if (ns == linkNs) {
        *linkElement = name.toString();
        return true;
    }
    if (name == u"bold")
        style.bold = true;
    else if (name == u"italic")
        style.italic = true;
    else if (name == u"underline")
        style.underline = true;
    else if (name == u"strikethrough")
        style.strike = true;
    else if (name == u"highlight")
        style.highlight = true;
    else if (name == u"monospace")
        style.monospace = true;
    else
        return false;
    return true;
}

// State carried through the markup of one note: parseTomboyNote() drives it as elements open and
// close, and it appends styled text to the builder. The builder is held by reference and must
// outlive it.
struct ContentReader
{
    explicit ContentReader(importdoc::Builder& target)
        : builder(target)
    {}

    importdoc::Builder& builder;
    // A stack with one entry per open style element. The plain style at the bottom is never
    // popped, so back() is always valid.
    std::vector<importdoc::Style> styles{importdoc::Style{}};
    int listDepth = 0;
    bool atParagraphStart = true;
    bool inTitle = true; // the first line is the note's title
    QString linkElement;
    QString linkText;

    void text(const QString& chars)
    {
        // Text inside a link is held back, because it may arrive in several pieces and a url link
        // needs all of it as its target.
        if (!linkElement.isEmpty()) {
            linkText += chars;
            return;
        }
        emit(chars, styles.back());
    }

    void emit(const QString& chars, importdoc::Style style)
    {
        // "Shopping\nmilk" gives a bold, enlarged "Shopping", a line break and a plain "milk". A
        // trailing line break gives an empty last piece, which still ends the line but adds no
        // text.
        const QStringList lines = chars.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                builder.append(QStringLiteral("\n"), style);
                atParagraphStart = true;
                inTitle = false;
            }
            if (lines.at(i).isEmpty())
                continue;
            importdoc::Style shown = style;
            if (inTitle) {
                shown.bold = true;
                // The larger scale wins, so a title marked huge is not shrunk to the title size.
                shown.scale = std::max(shown.scale, importdoc::titleStyle().scale);
            }
            builder.append(lines.at(i), shown);
            atParagraphStart = false;
        }
    }

    // Has to run before the link's own style is popped, since it builds on the top of the stack.
    // The gathered text is emitted in that one style, so markup nested inside the link does not
    // show.
    void endLink()
    {
        importdoc::Style style = styles.back();
        if (linkElement == u"url")
            style.link = linkText.trimmed();
        else if (linkElement == u"internal")
            style.underline = true; // a link to another note: the note may not come along
        const QString chars = linkText;
        linkElement.clear();
        linkText.clear();
        emit(chars, style);
    }
};

} // namespace

// Makes one pass over the XML, sending content to the builder and the rest to local variables.
// Nothing is returned until the whole file has parsed, so a broken file yields no partial note.
// The caller fills in sourceId, which is not taken from the XML here.
std::optional<ReadNote> parseTomboyNote(const QByteArray& bytes, QString* why)
{
    QXmlStreamReader xml(bytes);
    importdoc::Builder builder;
    ContentReader content(builder);
    bool sawContent = false;
    bool isTemplate = false;
    QString title;
    double x = -1, y = -1, width = 0, height = 0;
    bool sawPosition = false;

    // The path of elements inside <note>, to tell metadata from markup.
    int contentDepth = -1;
    // The root element has depth 1. If note-content opens at depth 3, contentDepth is 3 and its
    // markup starts at 4; -1 means outside the content.
    int depth = 0;
    QString metadata;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && (xml.name() != u"note" || xml.namespaceUri() != tomboyNs)) {
                if (why)
                    *why = QStringLiteral("not a note file");
                return std::nullopt;
            }
            if (contentDepth >= 0) {
                if (xml.name() == u"list" && xml.namespaceUri() == tomboyNs) {
                    ++content.listDepth;
                } else if (xml.name() == u"list-item" && xml.namespaceUri() == tomboyNs) {
                    // The current nesting goes with the item: one in a list inside a list gets
                    // depth 2.
                    builder.setListItem({importdoc::ListKind::Bulleted, content.listDepth, false});
                } else {
                    importdoc::Style style = content.styles.back();
                    QString link;
                    applyElement(xml, style, &link);
                    // Only a link element sets this, so a bold element inside a link does not wipe
                    // out the link being gathered.
                    if (!link.isEmpty())
                        content.linkElement = link;
                    // Pushed even for an unknown element, because its end tag pops one entry
                    // whatever the name was.
                    content.styles.push_back(style);
                }
                continue;
            }
            if (xml.name() == u"note-content") {
                contentDepth = depth;
                sawContent = true;
                continue;
            }
            metadata = xml.name().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            // Strictly deeper than the content element, so this is the end of markup. Lists and
            // list items pushed no style and must not pop one.
            if (contentDepth >= 0 && depth > contentDepth) {
                if (xml.name() == u"list" && xml.namespaceUri() == tomboyNs) {
                    --content.listDepth;
                } else if (xml.name() != u"list-item" || xml.namespaceUri() != tomboyNs) {
                    if (xml.namespaceUri() == linkNs && !content.linkElement.isEmpty())
                        content.endLink();
                    if (content.styles.size() > 1)
                        content.styles.pop_back();
                }
            } else if (depth == contentDepth) {
                contentDepth = -1;
            }
            metadata.clear();
            // Lowered last, as the comparisons above need the depth of the element that is
            // closing.
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            if (contentDepth >= 0) {
                content.text(xml.text().toString());
                continue;
            }
            // The indentation between metadata elements arrives here too, but metadata was cleared
            // at the last end tag or names the enclosing element, so it matches none of the names
            // below.
            const QString value = xml.text().toString().trimmed();
            if (metadata == u"title")
                title = value;
            else if (metadata == u"tag" && value == u"system:template")
                isTemplate = true;
            else if (metadata == u"x")
                x = value.toDouble(&sawPosition);
            else if (metadata == u"y")
                y = value.toDouble();
            else if (metadata == u"width")
                width = value.toDouble();
            else if (metadata == u"height")
                height = value.toDouble();
        }
    }
    if (xml.hasError() || !sawContent) {
        if (why)
            *why = xml.hasError() ? xml.errorString() : QStringLiteral("no note content");
        return std::nullopt;
    }
    // The empty reason tells readNoteFolders() to skip the note without listing it as unreadable.
    if (isTemplate) {
        if (why)
            why->clear();
        return std::nullopt;
    }
    ReadNote note;
    note.note = importdoc::toNote(builder, 0);
    // A note with blank content still shows its title. Otherwise the title is ignored, since the
    // content's first line already serves as one.
    if (note.note.text.trimmed().isEmpty() && !title.isEmpty()) {
        importdoc::Builder titled;
        titled.append(title, importdoc::titleStyle());
        note.note = importdoc::toNote(titled, 0);
    }
    // A width of 300 and height of 200 with x at -1 keeps only the size, and place() then cascades
    // the note. Without a positive width and height, neither is set.
    if (width > 0 && height > 0) {
        if (sawPosition && x >= 0 && y >= 0)
            note.qtFrame = QRectF(x, y, width, height);
        else
            note.size = QSizeF(width, height);
    }
    return note;
}

namespace {

// Shared by both programs. Absent means that no candidate folder exists; a folder without notes
// gives an empty store, which find() treats as none.
std::optional<ReadStore> readNoteFolders(const QStringList& candidates)
{
    const QStringList folders = existingFolders(candidates);
    if (folders.isEmpty())
        return std::nullopt;
    ReadStore store;
    store.stores = folders;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // Sorted by name, so notes are placed in the same order on every run over the same files.
        const QStringList files =
            dir.entryList({QStringLiteral("*.note")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& file : files) {
            // Drops the five characters of ".note": "ab12.note" becomes "ab12". This id ties
            // together copies of a note in different folders.
            const QString id = file.chopped(5);
            QString why;
            const std::optional<QByteArray> bytes = readFile(dir.filePath(file), &why);
            std::optional<ReadNote> note;
            if (bytes)
                note = parseTomboyNote(*bytes, &why);
            if (!note) {
                // One bad file costs only itself: its reason is recorded and the loop goes on.
                if (!why.isEmpty())
                    store.unreadable.push_back({id, why});
                continue;
            }
            note->sourceId = id;
            store.notes.push_back(std::move(*note));
        }
    }
    return store;
}

} // namespace

std::optional<ReadStore> readGnote(const Roots& roots)
{
    // The program's own data folder comes first, so its copy of a note wins over the Flatpak one
    // in place().
    return readNoteFolders(
        {roots.dataHome + u"/gnote",
         flatpakFolder(roots, QStringLiteral("org.gnome.Gnote"), QStringLiteral("data")) +
             u"/gnote"});
}

std::optional<ReadStore> readTomboy(const Roots& roots)
{
    // The second folder lies directly under home, so an XDG_DATA_HOME override affects only the
    // first.
    return readNoteFolders({roots.dataHome + u"/tomboy", roots.home + u"/.tomboy"});
}

} // namespace otherstores::detail
