// The rows of the menus as plain values: the command list shared by the
// application menu, the tray menu, a note's context menu and the launcher list,
// and the Edit and Format menus. Widgets only turn these rows into QActions.
#pragma once

#include "texts.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace menumodel {

enum class Command
{
    None,
    // Commands over all notes.
    ShowAbout,
    NewNote,
    FindInNotes, // tag 1: start from the focused note's selection
    ToggleVisible,
    BringToFront,
    CollapseAll,
    ExpandAll,
    ArrangeNotes, // the row's tag: 0 top left, 1 top right
    ToggleOnTop,
    ToggleKeepBelow,
    ToggleAllWorkspaces,
    ToggleMagnet,
    ToggleSpelling,
    SetSpellingLanguage, // the row's tag: the index in State::spellingLanguages
    SetGrid,             // the row's tag: the grid size in points
    ToggleLogin,
    ToggleDock,
    ToggleMenuBar,
    ImportNotes,
    ImportOthers,
    ExportAll,
    Reload,
    RestoreNotes,
    RevealFile,
    CheckForUpdates,
    ToggleAutoUpdate,
    Quit,
    // Commands on the focused note.
    RemindMe,
    RemoveReminder,
    // Text commands, acting on the focused note's text.
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    PasteAndMatchStyle,
    SelectAll,
    Bold,
    Italic,
    Underline,
    BulletedList,
    NumberedList,
    Checklist,
    Bigger,
    Smaller,
    ShowFonts,
    ShowColors,
};

struct Row
{
    enum class Kind
    {
        Item,
        Separator,
        Submenu,
    };

    Kind kind = Kind::Item;
    QString title;
    // Portable text for QKeySequence ("Ctrl+N"; Ctrl is Command on macOS); empty for none.
    QString shortcut;
    Command command = Command::None;
    int tag = 0;
    // Absent where no check state is set (submenus, separators).
    std::optional<bool> checked;
    bool enabled = true;
    std::vector<Row> submenu;

    friend bool operator==(const Row&, const Row&) = default;
};

// Everything the command list depends on, read afresh at each opening.
struct State
{
    bool visible = true;
    int noteCount = 0;
    bool onTop = false; // the stored Boolean, false when unset
    bool keepBelow = false;
    bool allWorkspaces = false;
    bool magneticEdges = true;
    std::optional<qint64> gridSize; // the stored value when it is an integer
    bool loginEnabled = false;
    bool showInDock = true;
    bool showInMenuBar = true;
    bool autoUpdateCheck = true;
    bool usingCloud = false;
    QString cloudName;
    bool checkSpelling = true;
    // Installed dictionaries as language tags; empty: no spell checking at all.
    QStringList spellingLanguages;
    QString spellingLanguage;
    QString backupFolder; // where the daily backups are kept
    // The focused note: none when no note has the focus; else whether it has
    // a pending reminder.
    std::optional<bool> focusedNoteReminder;
};

struct GridChoice
{
    const char* title; // English; shown translated
    int size;
};
inline constexpr std::array<GridChoice, 4> gridChoices{{
    {QT_TRANSLATE_NOOP("Menu", "Off"), 0},
    {QT_TRANSLATE_NOOP("Menu", "Fine (10 pt)"), 10},
    {QT_TRANSLATE_NOOP("Menu", "Normal (20 pt)"), 20},
    {QT_TRANSLATE_NOOP("Menu", "Coarse (40 pt)"), 40},
}};
inline constexpr int defaultGridSize = 20;

// The command list; the launcher (forDock) leaves out the last five rows.
[[nodiscard]] std::vector<Row> commandRows(const State& state, bool forDock,
                                           texts::Platform platform = texts::currentPlatform());
[[nodiscard]] std::vector<Row> editRows();
[[nodiscard]] std::vector<Row> formatRows();

// The grid item that carries the check mark: the stored size, 20 when unset.
// A stored size that matches no item marks none.
[[nodiscard]] constexpr qint64 markedGridSize(std::optional<qint64> stored)
{
    return stored.value_or(defaultGridSize);
}

// At least one of taskbar presence and tray icon stays: a toggle that would turn
// off the last one is refused (and its row shown disabled).
[[nodiscard]] constexpr bool canToggleDock(bool showInDock, bool showInMenuBar)
{
    return !showInDock || showInMenuBar;
}
[[nodiscard]] constexpr bool canToggleMenuBar(bool showInDock, bool showInMenuBar)
{
    return !showInMenuBar || showInDock;
}

} // namespace menumodel
