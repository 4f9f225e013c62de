// Bulleted, numbered and check lists in a note's text: the list commands, the
// keys that work on list items (Tab, Shift+Tab, Return) and typing "- ", "* "
// or "1. " to start a list. Plain QTextDocument logic on a cursor, no widgets;
// each change is one undoable step.
#pragma once

#include "listformats.h"

#include <QTextCursor>

#include <optional>

class QTextBlock;

namespace textlists {

using Kind = richtext::ListKind;

// The kind of list the block is an item of; absent for a plain paragraph.
[[nodiscard]] std::optional<Kind> kindOf(const QTextBlock& block);

// Makes the paragraphs the cursor touches items of a list of this kind, keeping
// their levels; when all of them already are, makes them plain paragraphs again.
void toggle(QTextCursor& cursor, Kind kind);

// Tab (+1) and Shift+Tab (-1): moves the item at the cursor a level in or out,
// between 1 and 9. False, and nothing changed, when the cursor is not at the
// start of a list item or the level cannot change.
bool changeLevel(QTextCursor& cursor, int step);

// Return in an empty list item ends the list there: the item becomes a plain
// paragraph. False when the cursor is elsewhere.
bool endListAtEmptyItem(QTextCursor& cursor);

// After a space is typed: "- " or "* " at the start of a plain paragraph makes it
// a bulleted item, "1. " a numbered one, the typed characters removed. Its own
// undo step, so undoing it gives the characters back. False when nothing matched.
bool autoFormat(QTextCursor& cursor);

// After Return: a new item made from a ticked one starts unticked, in the same
// undo step as the Return. False when there was nothing to clear.
bool untickNewItem(QTextCursor& cursor);

// Ticks or clears a checklist item. False when the block is no checklist item.
bool toggleChecked(const QTextBlock& block);

} // namespace textlists
