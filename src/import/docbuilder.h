// Builds a note's rich text from what another program stored: runs of text
// with their character styles, paragraphs that are list items, and the note
// record made from it all (plain text, flat RTFD, frame, colour).
#pragma once

#include "listformats.h"
#include "notedata.h"

#include <QRectF>
#include <QString>
#include <QTextDocument>

#include <optional>
#include <vector>

class QTextList;

namespace importdoc {

struct Style
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool highlight = false;
    bool monospace = false;
    double scale = 1.0; // of the note's font size
    QString link;       // the address of a link, empty for none

    friend bool operator==(const Style&, const Style&) = default;
};

using ListKind = richtext::ListKind;

struct ListItem
{
    ListKind kind = ListKind::Bulleted;
    int level = 1;
    bool checked = false;
};

// The style of a title line the other program keeps apart from the text.
[[nodiscard]] Style titleStyle();

class Builder final
{
public:
    Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Appends text in the style; '\n' starts a new paragraph, a plain one
    // until setListItem says otherwise.
    void append(const QString& text, const Style& style = {});
    // The current paragraph becomes a list item. Items of the same kind and
    // level that follow each other form one list.
    void setListItem(const ListItem& item);
    // Characters appended so far (paragraph breaks count one each).
    [[nodiscard]] int length() const;
    // Adds a style to [start, end) of what was appended (document positions).
    void applyStyle(int start, int end, const Style& style);

    [[nodiscard]] QString plainText() const;
    [[nodiscard]] QTextDocument& document() { return m_document; }

private:
    struct OpenList
    {
        ListKind kind;
        QTextList* list;
    };

    QTextDocument m_document;
    // The lists the paragraphs just above belong to, by level; cleared by a
    // plain paragraph.
    std::vector<std::optional<OpenList>> m_open;
    bool m_currentIsItem = false;
};

// The note record: plain text and flat RTFD from the document, the colour. The
// frame is set by the caller, which knows the screen.
[[nodiscard]] NoteData toNote(Builder& builder, qint64 colorIndex);

// The first line of the note's plain text, trimmed, for lists of notes.
[[nodiscard]] QString firstLine(const QString& text);

} // namespace importdoc
