/*
 * Describes the app's menus as plain lists of rows, each with a title, a command and, where
 * needed, a tag, tick, shortcut or nested rows. commandRows() derives what is enabled and ticked
 * from the State passed in, so its result is a snapshot and has to be built again after the state
 * changes. editRows() and formatRows() take no state and give the same commands at each call.
 * Small helpers fill the rows, and they differ in which fields they leave at Row's defaults.
 */
#include "menumodel.h"

#include "speller.h"

#include <QCoreApplication>

namespace menumodel {

namespace {

// The context of the menus' texts in the translations.
class Menu
{
    // Only texts looked up through this class use the "Menu" context; others below name
    // "menumodel" explicitly. Moving a text from one context to the other loses its existing
    // translation.
    Q_DECLARE_TR_FUNCTIONS(Menu)
};

// Stores a value in checked even for commands that are not toggles, so false here means "not
// ticked", not "can be ticked". Use tagged() with std::nullopt or textCommand() to leave the tick
// state out.
Row item(const QString& title, Command command, bool enabled = true, bool checked = false,
         const QString& shortcut = {})
{
    Row row;
    row.title = title;
    row.command = command;
    row.enabled = enabled;
    row.checked = checked;
    row.shortcut = shortcut;
    return row;
}

Row separator()
{
    Row row;
    row.kind = Row::Kind::Separator;
    return row;
}

// Takes the rows by value and moves them in, so a caller that passes its list with std::move must
// not use that list afterwards.
Row submenu(const QString& title, bool enabled, std::vector<Row> rows)
{
    Row row;
    row.kind = Row::Kind::Submenu;
    row.title = title;
    row.enabled = enabled;
    row.submenu = std::move(rows);
    return row;
}

// For commands that need a number to say which choice was made; the meaning of the tag depends on
// the command. It does not set enabled, so a caller that wants the row greyed out does that on the
// result, as the spelling languages do.
Row tagged(const QString& title, Command command, int tag, std::optional<bool> checked)
{
    Row row;
    row.title = title;
    row.command = command;
    row.tag = tag;
    row.checked = checked;
    return row;
}

// Leaves enabled, checked and tag at Row's defaults, unlike item(), which sets the first two.
Row textCommand(const QString& title, Command command, const QString& shortcut)
{
    Row row;
    row.title = title;
    row.command = command;
    row.shortcut = shortcut;
    return row;
}

} // namespace

std::vector<Row> commandRows(const State& state, bool forDock, texts::Platform platform)
{
    using texts::Word;
    const bool anyNote = state.noteCount > 0;

    // The tag names the corner: 0 is top left, 1 is top right. std::nullopt marks these as one-off
    // actions without a tick state.
    std::vector<Row> arrange{
        tagged(Menu::tr("Top Left"), Command::ArrangeNotes, 0, std::nullopt),
        tagged(Menu::tr("Top Right"), Command::ArrangeNotes, 1, std::nullopt),
    };
    std::vector<Row> grid;
    // The tick goes to the choice whose size equals what markedGridSize() returns, not to a direct
    // match with state.gridSize. The tag of each row is the grid size itself.
    const qint64 marked = markedGridSize(state.gridSize);
    for (const auto& choice : gridChoices)
        grid.push_back(
            tagged(Menu::tr(choice.title), Command::SetGrid, choice.size, choice.size == marked));

    // Without any language the spelling switch is both disabled and unticked, even when
    // state.checkSpelling is on.
    const bool canSpell = !state.spellingLanguages.isEmpty();
    std::vector<Row> spelling{
        item(QCoreApplication::translate("menumodel", "Check Spelling While Typing"),
             Command::ToggleSpelling, canSpell, state.checkSpelling && canSpell),
        separator(),
    };
    for (qsizetype i = 0; i < state.spellingLanguages.size(); ++i) {
        const QString& tag = state.spellingLanguages.at(i);
        // The tag is the position in state.spellingLanguages, not the language itself, so it has
        // to be resolved against a list in the same order.
        Row row = tagged(Speller::displayName(tag), Command::SetSpellingLanguage, int(i),
                         tag == state.spellingLanguage);
        // With checking switched off the languages are greyed out, but the current one keeps its
        // tick.
        row.enabled = state.checkSpelling;
        spelling.push_back(std::move(row));
    }
    // Removes the right row only because the loop added nothing, leaving the separator last: no
    // languages gives 1 row, two languages give 4.
    if (!canSpell)
        spelling.pop_back(); // no languages: no separator before them

    // focusedNoteReminder has three cases: no value disables both reminder rows, false enables
    // only "Remind Me…", and true enables "Remove Reminder" as well. "Bring Notes to Front" needs
    // visible notes as well as at least one note, while the other rows tied to anyNote work on
    // hidden notes too.
    std::vector<Row> rows{
        item(Menu::tr("About Quillmote"), Command::ShowAbout),
        separator(),
        item(Menu::tr("New Note"), Command::NewNote, true, false, QStringLiteral("Ctrl+N")),
        item(QCoreApplication::translate("menumodel", "Find in Notes\u2026"), Command::FindInNotes,
             anyNote, false, QStringLiteral("Ctrl+Shift+F")),
        item(state.visible ? Menu::tr("Hide Notes") : Menu::tr("Show Notes"),
             Command::ToggleVisible),
        item(Menu::tr("Bring Notes to Front"), Command::BringToFront, state.visible && anyNote),
        item(Menu::tr("Collapse All"), Command::CollapseAll, anyNote),
        item(Menu::tr("Expand All"), Command::ExpandAll, anyNote),
        submenu(Menu::tr("Arrange Notes"), anyNote, std::move(arrange)),
        separator(),
        item(Menu::tr("Remind Me…"), Command::RemindMe, state.focusedNoteReminder.has_value()),
        item(Menu::tr("Remove Reminder"), Command::RemoveReminder,
             state.focusedNoteReminder.value_or(false)),
        separator(),
        item(Menu::tr("Always on Top"), Command::ToggleOnTop, true, state.onTop),
        item(Menu::tr("Keep Below Other Windows"), Command::ToggleKeepBelow, true, state.keepBelow),
        item(Menu::tr("Show on All Workspaces"), Command::ToggleAllWorkspaces, true,
             state.allWorkspaces),
        item(Menu::tr("Magnetic Edges"), Command::ToggleMagnet, true, state.magneticEdges),
        submenu(QCoreApplication::translate("menumodel", "Spelling"), true, std::move(spelling)),
        submenu(Menu::tr("Grid"), true, std::move(grid)),
        item(Menu::tr("Open at Login"), Command::ToggleLogin, true, state.loginEnabled),
        separator(),
        item(texts::word(Word::ShowInDock, platform), Command::ToggleDock,
             canToggleDock(state.showInDock, state.showInMenuBar), state.showInDock),
        item(texts::word(Word::ShowInMenuBar, platform), Command::ToggleMenuBar,
             canToggleMenuBar(state.showInDock, state.showInMenuBar), state.showInMenuBar),
        separator(),
        item(Menu::tr("Import Notes…"), Command::ImportNotes),
        item(QCoreApplication::translate("menumodel", "Import from Other Programs\u2026"),
             Command::ImportOthers),
        item(Menu::tr("Export All Notes…"), Command::ExportAll, anyNote),
        item(Menu::tr("Reload Notes"), Command::Reload),
        item(QCoreApplication::translate("menumodel", "Restore Notes\u2026"),
             Command::RestoreNotes),
        item(texts::word(Word::ShowFile, platform), Command::RevealFile),
        separator(),
        item(Menu::tr("Check for Updates…"), Command::CheckForUpdates),
        item(Menu::tr("Check for Updates Automatically"), Command::ToggleAutoUpdate, true,
             state.autoUpdateCheck),
    };
    // The dock's menu ends here, without the information lines and Quit. A row meant for both
    // menus belongs in the list above.
    if (forDock)
        return rows;

    // This row and the next two only inform: they are disabled and carry Command::None, so there
    // is nothing to run.
    rows.push_back(item(texts::storageLine(state.usingCloud, state.cloudName, platform),
                        Command::None, false));
    rows.push_back(item(texts::backupLine(state.backupFolder), Command::None, false));
    rows.push_back(item(Menu::tr("Notes: %1").arg(state.noteCount), Command::None, false));
    rows.push_back(separator());
    rows.push_back(
        item(Menu::tr("Quit Quillmote"), Command::Quit, true, false, QStringLiteral("Ctrl+Q")));
    return rows;
}

// Nothing about the text being edited comes in here, so the rows cannot tell whether there is
// something to undo or paste. The shortcuts are fixed strings; only the titles are translated.
std::vector<Row> editRows()
{
    return {
        textCommand(Menu::tr("Undo"), Command::Undo, QStringLiteral("Ctrl+Z")),
        textCommand(Menu::tr("Redo"), Command::Redo, QStringLiteral("Ctrl+Shift+Z")),
        separator(),
        textCommand(Menu::tr("Cut"), Command::Cut, QStringLiteral("Ctrl+X")),
        textCommand(Menu::tr("Copy"), Command::Copy, QStringLiteral("Ctrl+C")),
        textCommand(Menu::tr("Paste"), Command::Paste, QStringLiteral("Ctrl+V")),
        textCommand(Menu::tr("Paste and Match Style"), Command::PasteAndMatchStyle,
                    QStringLiteral("Ctrl+Alt+Shift+V")),
        textCommand(Menu::tr("Select All"), Command::SelectAll, QStringLiteral("Ctrl+A")),
    };
}

// No row says whether the selection is already bold or in a list, as checked is left alone. In
// "Ctrl++" the second plus is the key itself. The shortcuts differ from those of editRows() and
// commandRows(); keep new ones distinct, since Qt treats a key sequence shared by two active
// shortcuts as ambiguous.
std::vector<Row> formatRows()
{
    return {
        textCommand(Menu::tr("Bold"), Command::Bold, QStringLiteral("Ctrl+B")),
        textCommand(Menu::tr("Italic"), Command::Italic, QStringLiteral("Ctrl+I")),
        textCommand(Menu::tr("Underline"), Command::Underline, QStringLiteral("Ctrl+U")),
        separator(),
        textCommand(Menu::tr("Bulleted List"), Command::BulletedList,
                    QStringLiteral("Ctrl+Shift+8")),
        textCommand(Menu::tr("Numbered List"), Command::NumberedList,
                    QStringLiteral("Ctrl+Shift+7")),
        textCommand(Menu::tr("Checklist"), Command::Checklist, QStringLiteral("Ctrl+Shift+L")),
        separator(),
        textCommand(Menu::tr("Bigger"), Command::Bigger, QStringLiteral("Ctrl++")),
        textCommand(Menu::tr("Smaller"), Command::Smaller, QStringLiteral("Ctrl+-")),
        separator(),
        textCommand(Menu::tr("Show Fonts"), Command::ShowFonts, QStringLiteral("Ctrl+T")),
        textCommand(Menu::tr("Show Colors"), Command::ShowColors, QStringLiteral("Ctrl+Shift+C")),
    };
}

} // namespace menumodel
