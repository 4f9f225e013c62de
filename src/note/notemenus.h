// The colour, font and "More" menus of a note's top bar: what they hold, as plain
// values, and their realisation as a QMenu wired to callbacks. The menus are built
// anew each time they open.
#pragma once

#include <QKeySequence>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QPoint;
class QWidget;

namespace notemenus {

enum class Command
{
    Bold,
    Italic,
    Underline,
    BulletedList,
    NumberedList,
    Checklist,
    ShowFonts,
    ShowColors,
    ToggleTranslucent,
    ToggleCollapse,
    ToggleOnTop,
    ToggleKeepBelow,
    ToggleAllWorkspaces,
    ToggleLockText,
    ExportNote,
    RemindMe,
    RemoveReminder,
};

// Where the note's window stays and whether its words are locked, as the note
// shows them now (its own choice or the default it follows).
struct Stays
{
    bool onTop = false;
    bool keepBelow = false;
    bool allWorkspaces = false;
    bool textLocked = false;
};

struct Item
{
    bool separator = false;
    QString title;
    QKeySequence shortcut; // shown beside the title
    bool checkable = false;
    bool checked = false;
    QVariant value;                 // colour index (qint64) or family name (QString)
    std::optional<Command> command; // "More" menu items

    friend bool operator==(const Item&, const Item&) = default;
};

// The seven colours in palette order, the one at colorIndex checked (none when the
// stored index lies outside the palette).
[[nodiscard]] std::vector<Item> colorItems(qint64 colorIndex);
// The ten families with their labels, the one equal to fontName checked.
[[nodiscard]] std::vector<Item> fontItems(const QString& fontName);
// reminderPending: "Remove Reminder" is offered beside "Remind Me…".
[[nodiscard]] std::vector<Item> moreItems(bool translucent, bool collapsed, const Stays& stays = {},
                                          bool reminderPending = false);

// Fill an empty menu. The colour items show round swatches, the font items their
// label in their own face at 13 points. Callbacks run when an item is chosen.
void fillColorMenu(QMenu& menu, qint64 colorIndex, const std::function<void(qint64)>& pick);
void fillFontMenu(QMenu& menu, const QString& fontName,
                  const std::function<void(const QString&)>& pick);
void fillMoreMenu(QMenu& menu, bool translucent, bool collapsed, const Stays& stays,
                  const std::function<void(Command)>& run, bool reminderPending = false);

// Where a menu of the top bar opens: 4 points below the button's bottom-left
// corner, in global coordinates.
[[nodiscard]] QPoint popUpPoint(const QWidget& button);
// Runs the menu there, modally, with no item placed under the pointer.
void popUnder(QMenu& menu, QWidget& button);

} // namespace notemenus
