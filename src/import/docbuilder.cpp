/*
 * Collects styled text runs and list items in a QTextDocument, then reads that document out as a
 * note record. append writes at the end of the document and setListItem turns the last paragraph
 * into an item, so a line feed has to go in before the item it introduces. The two share the open
 * lists and a flag telling whether the last paragraph is an item. applyStyle works later, on
 * positions already filled, and toNote comes last because it takes the document as it stands.
 */
#include "docbuilder.h"

#include "richtext.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>

namespace importdoc {

namespace {

constexpr double noteFontSize = 14;

QTextCharFormat charFormat(const Style& style)
{
    QTextCharFormat format;
    // Just the properties switched on are set, so merging this format in applyStyle adds to the
    // text's look: bold over italic gives both.
    if (style.bold)
        format.setFontWeight(QFont::Bold);
    if (style.italic)
        format.setFontItalic(true);
    if (style.underline)
        format.setFontUnderline(true);
    if (style.strike)
        format.setFontStrikeOut(true);
    if (style.highlight)
        format.setBackground(QColor(255, 235, 59));
    if (style.monospace)
        format.setFontFamilies({QStringLiteral("Menlo"), QStringLiteral("monospace")});
    if (style.scale != 1.0)
        format.setFontPointSize(noteFontSize * style.scale);
    if (!style.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(style.link);
        format.setFontUnderline(true);
        format.setForeground(QColor(0, 102, 204));
    }
    return format;
}

using richtext::listFormat;

} // namespace

Style titleStyle()
{
    Style style;
    style.bold = true;
    style.scale = 1.3;
    return style;
}

Builder::Builder()
{
    m_document.setUndoRedoEnabled(false);
}

void Builder::append(const QString& text, const Style& style)
{
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat format = charFormat(style);
    const QStringList parts = text.split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // The paragraph being left decides: after an item the lists stay open for the next
            // one, after a plain paragraph a new list must start.
            if (!m_currentIsItem)
                m_open.clear();
            cursor.insertBlock(QTextBlockFormat(), format);
            m_currentIsItem = false;
        }
        if (!parts.at(i).isEmpty())
            cursor.insertText(parts.at(i), format);
    }
}

void Builder::setListItem(const ListItem& item)
{
    const int level = std::clamp(item.level, 1, 9);
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    QTextBlock block = cursor.block();

    // Deeper lists end where a shallower item comes.
    if (m_open.size() > std::size_t(level))
        m_open.resize(std::size_t(level));
    // Skipped levels get empty slots: level 3 right after level 1 leaves slot 2 without a list.
    if (m_open.size() < std::size_t(level))
        m_open.resize(std::size_t(level));
    std::optional<OpenList>& open = m_open[std::size_t(level - 1)];
    if (open && open->kind == item.kind) {
        open->list->add(block);
    } else {
        open = OpenList{item.kind, cursor.createList(listFormat(item.kind, level))};
    }
    // Read after the block joined its list, since the format carries the membership and setting an
    // earlier copy would take the block out again.
    QTextBlockFormat format = block.blockFormat();
    if (item.kind == ListKind::Checklist)
        format.setMarker(item.checked ? QTextBlockFormat::MarkerType::Checked
                                      : QTextBlockFormat::MarkerType::Unchecked);
    else
        format.clearProperty(QTextFormat::BlockMarker);
    cursor.setBlockFormat(format);
    m_currentIsItem = true;
}

int Builder::length() const
{
    // Qt counts the final paragraph's end too, so an empty document has 1 character and length 0.
    return m_document.characterCount() - 1;
}

void Builder::applyStyle(int start, int end, const Style& style)
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    if (start == end)
        return;
    QTextCursor cursor(&m_document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(charFormat(style));
}

QString Builder::plainText() const
{
    return richtext::plainText(m_document);
}

NoteData toNote(Builder& builder, qint64 colorIndex)
{
    NoteData note;
    note.text = builder.plainText();
    note.colorIndex = colorIndex;
    // If the conversion fails or gives nothing, the note still has its plain text.
    if (auto rtfd = richtext::toFlatRtfd(builder.document()); rtfd && !rtfd->isEmpty())
        note.rtfd = std::move(*rtfd);
    return note;
}

QString firstLine(const QString& text)
{
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

} // namespace importdoc
