/*
 * Turns paragraphs into list items and back, moves them between levels and handles ticks, all by
 * rewriting block formats through cursors. A paragraph's state has two parts: the QTextList it
 * belongs to gives level and style, and its own block marker makes it a checklist item. kindOf and
 * levelOf read that state, and the editing functions use them to decide whether to join a list
 * nearby or create one. Functions returning bool give false when they leave the document
 * untouched.
 */
#include "textlists.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <map>
#include <vector>

namespace textlists {

namespace {

constexpr int kMaxLevel = 9;

using richtext::listFormat;

// Removing the property, rather than storing NoMarker in it, leaves a plain item's format without
// any trace of a checklist. The format is copied first because setBlockFormat replaces the whole
// of it.
void setMarker(const QTextBlock& block, QTextBlockFormat::MarkerType marker)
{
    QTextBlockFormat format = block.blockFormat();
    if (marker == QTextBlockFormat::MarkerType::NoMarker)
        format.clearProperty(QTextFormat::BlockMarker);
    else
        format.setMarker(marker);
    QTextCursor(block).setBlockFormat(format);
}

// The object index is what ties a block to its list. The block's own indent is zeroed because it
// would add to the indent of the list.
void joinList(const QTextBlock& block, const QTextList& list)
{
    QTextBlockFormat format = block.blockFormat();
    format.setObjectIndex(list.objectIndex());
    format.setIndent(0);
    QTextCursor(block).setBlockFormat(format);
}

// A plain paragraph again, without the indent Qt gives a block leaving a list.
void makePlain(const QTextBlock& block)
{
    QTextBlockFormat format = block.blockFormat();
    format.setObjectIndex(-1);
    format.setIndent(0);
    format.clearProperty(QTextFormat::BlockMarker);
    QTextCursor(block).setBlockFormat(format);
}

// A paragraph outside any list counts as level 1, so toggle can treat it like a top-level item.
int levelOf(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    return list != nullptr ? std::clamp(list->format().indent(), 1, kMaxLevel) : 1;
}

// The list of the same kind at this level among the items just before block.
QTextList* neighbourList(const QTextBlock& block, Kind kind, int level)
{
    // Items of another level or kind are stepped over, but the first paragraph outside a list ends
    // the search. A level 1 item thus finds its list again across level 2 items in between.
    for (QTextBlock b = block.previous(); b.isValid() && b.textList() != nullptr;
         b = b.previous()) {
        if (levelOf(b) == level && kindOf(b) == kind)
            return b.textList();
    }
    return nullptr;
}

} // namespace

std::optional<Kind> kindOf(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (list == nullptr)
        return std::nullopt;
    // The marker is tested before the style, so an item with a tick box is a checklist item
    // whatever style its list has.
    if (block.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker)
        return Kind::Checklist;
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListStyleUndefined:
        return Kind::Bulleted;
    default:
        return Kind::Numbered;
    }
}

// Removes the lists only if every touched paragraph is already of this kind; a mixed selection is
// converted to the kind as a whole. Paragraphs touched only in part count too, including one where
// the selection merely ends at its start.
void toggle(QTextCursor& cursor, Kind kind)
{
    QTextDocument* document = cursor.document();
    if (document == nullptr)
        return;
    std::vector<QTextBlock> blocks;
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    for (QTextBlock b = document->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last)
            break;
    }
    const bool all = std::all_of(blocks.begin(), blocks.end(),
                                 [kind](const QTextBlock& b) { return kindOf(b) == kind; });

    QTextCursor edit(cursor);
    edit.beginEditBlock();
    if (all) {
        for (const QTextBlock& b : blocks)
            makePlain(b);
    } else {
        // One list per level, continuing a list of this kind just above.
        std::map<int, QTextList*> lists;
        for (const QTextBlock& b : blocks) {
            // Level and tick are read before the block is changed, since makePlain clears both.
            const int level = levelOf(b);
            const bool ticked = b.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked;
            // A reference into the map, so a list found or created here serves later blocks of the
            // same level. Levels 1, 2, 1 use two lists, and the third block joins the first one's.
            QTextList*& list = lists[level];
            if (list == nullptr)
                list = neighbourList(blocks.front(), kind, level);
            if (list == nullptr) {
                makePlain(b);
                list = QTextCursor(b).createList(listFormat(kind, level));
            } else {
                joinList(b, *list);
            }
            setMarker(b, kind != Kind::Checklist ? QTextBlockFormat::MarkerType::NoMarker
                         : ticked                ? QTextBlockFormat::MarkerType::Checked
                                                 : QTextBlockFormat::MarkerType::Unchecked);
        }
    }
    edit.endEditBlock();
}

bool changeLevel(QTextCursor& cursor, int step)
{
    const QTextBlock block = cursor.block();
    const std::optional<Kind> kind = kindOf(block);
    if (!kind || cursor.hasSelection() || !cursor.atBlockStart())
        return false;
    const int level = levelOf(block);
    // At the limits the clamp gives the old level back: level 1 with step -1 stays 1 and returns
    // false without an edit.
    const int wanted = std::clamp(level + step, 1, kMaxLevel);
    if (wanted == level)
        return false;
    cursor.beginEditBlock();
    if (QTextList* list = neighbourList(block, *kind, wanted)) {
        joinList(block, *list);
    } else {
        // The new list copies the old format, so numbering keeps its style; only bullets take the
        // style of the new level. The tick is part of the block format and is kept.
        QTextListFormat format = block.textList()->format();
        format.setIndent(wanted);
        if (*kind == Kind::Bulleted)
            format.setStyle(listFormat(Kind::Bulleted, wanted).style());
        QTextCursor(block).createList(format);
    }
    cursor.endEditBlock();
    return true;
}

bool endListAtEmptyItem(QTextCursor& cursor)
{
    const QTextBlock block = cursor.block();
    // A block's length counts its paragraph separator, so an empty item has length 1.
    if (block.textList() == nullptr || block.length() > 1 || cursor.hasSelection())
        return false;
    cursor.beginEditBlock();
    makePlain(block);
    cursor.endEditBlock();
    return true;
}

bool autoFormat(QTextCursor& cursor)
{
    const QTextBlock block = cursor.block();
    if (block.textList() != nullptr || cursor.hasSelection())
        return false;
    // Only the text before the cursor has to match, so typing "- " in front of existing words
    // works too and the words become the item's text.
    const QString typed = block.text().left(cursor.positionInBlock());
    Kind kind = Kind::Bulleted;
    if (typed == QLatin1String("1. "))
        kind = Kind::Numbered;
    else if (typed != QLatin1String("- ") && typed != QLatin1String("* "))
        return false;
    // Its own edit block, apart from the typing before it: undo brings the
    // characters back as a plain paragraph.
    QTextCursor edit(block);
    edit.beginEditBlock();
    // The anchor stays at the block start, so exactly the typed prefix is selected: three
    // characters for "1. ", two for a bullet.
    edit.setPosition(block.position() + static_cast<int>(typed.size()), QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.createList(listFormat(kind, 1));
    edit.endEditBlock();
    return true;
}

bool untickNewItem(QTextCursor& cursor)
{
    const QTextBlock block = cursor.block();
    if (block.textList() == nullptr || block.length() > 1 ||
        block.blockFormat().marker() != QTextBlockFormat::MarkerType::Checked)
        return false;
    // Joining the previous edit makes one undo step of both, so a single undo does not stop at an
    // empty ticked item.
    cursor.joinPreviousEditBlock();
    setMarker(block, QTextBlockFormat::MarkerType::Unchecked);
    cursor.endEditBlock();
    return true;
}

bool toggleChecked(const QTextBlock& block)
{
    const QTextBlockFormat::MarkerType marker = block.blockFormat().marker();
    // Items without a marker are refused; setting one would turn a bulleted or numbered item into
    // a checklist item.
    if (block.textList() == nullptr || marker == QTextBlockFormat::MarkerType::NoMarker)
        return false;
    setMarker(block, marker == QTextBlockFormat::MarkerType::Checked
                         ? QTextBlockFormat::MarkerType::Unchecked
                         : QTextBlockFormat::MarkerType::Checked);
    return true;
}

} // namespace textlists
