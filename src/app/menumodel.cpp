#include "menumodel.h"

#include "speller.h"

#include <QCoreApplication>

namespace menumodel {

namespace {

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

Row submenu(const QString& title, bool enabled, std::vector<Row> rows)
{
    Row row;
    row.kind = Row::Kind::Submenu;
    row.title = title;
    row.enabled = enabled;
    row.submenu = std::move(rows);
    return row;
}

Row tagged(const QString& title, Command command, int tag, std::optional<bool> checked)
{
    Row row;
    row.title = title;
    row.command = command;
    row.tag = tag;
    row.checked = checked;
    return row;
}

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

    std::vector<Row> arrange{
        tagged(QStringLiteral("Top Left"), Command::ArrangeNotes, 0, std::nullopt),
        tagged(QStringLiteral("Top Right"), Command::ArrangeNotes, 1, std::nullopt),
    };
    std::vector<Row> grid;
    const qint64 marked = markedGridSize(state.gridSize);
    for (const auto& choice : gridChoices)
        grid.push_back(tagged(QString::fromUtf16(choice.title), Command::SetGrid, choice.size,
                              choice.size == marked));

    const bool canSpell = !state.spellingLanguages.isEmpty();
    std::vector<Row> spelling{
        item(QCoreApplication::translate("menumodel", "Check Spelling While Typing"),
             Command::ToggleSpelling, canSpell, state.checkSpelling && canSpell),
        separator(),
    };
    for (qsizetype i = 0; i < state.spellingLanguages.size(); ++i) {
        const QString& tag = state.spellingLanguages.at(i);
        Row row = tagged(Speller::displayName(tag), Command::SetSpellingLanguage, int(i),
                         tag == state.spellingLanguage);
        row.enabled = state.checkSpelling;
        spelling.push_back(std::move(row));
    }
    if (!canSpell)
        spelling.pop_back(); // no languages: no separator before them

    std::vector<Row> rows{
        item(QStringLiteral("About Quillmote"), Command::ShowAbout),
        separator(),
        item(QStringLiteral("New Note"), Command::NewNote, true, false, QStringLiteral("Ctrl+N")),
        item(QCoreApplication::translate("menumodel", "Find in Notes\u2026"), Command::FindInNotes,
             anyNote, false, QStringLiteral("Ctrl+Shift+F")),
        item(state.visible ? QStringLiteral("Hide Notes") : QStringLiteral("Show Notes"),
             Command::ToggleVisible),
        item(QStringLiteral("Bring Notes to Front"), Command::BringToFront,
             state.visible && anyNote),
        item(QStringLiteral("Collapse All"), Command::CollapseAll, anyNote),
        item(QStringLiteral("Expand All"), Command::ExpandAll, anyNote),
        submenu(QStringLiteral("Arrange Notes"), anyNote, std::move(arrange)),
        separator(),
        item(QStringLiteral("Always on Top"), Command::ToggleOnTop, true, state.onTop),
        item(QStringLiteral("Magnetic Edges"), Command::ToggleMagnet, true, state.magneticEdges),
        submenu(QCoreApplication::translate("menumodel", "Spelling"), true, std::move(spelling)),
        submenu(QStringLiteral("Grid"), true, std::move(grid)),
        item(QStringLiteral("Open at Login"), Command::ToggleLogin, true, state.loginEnabled),
        separator(),
        item(texts::word(Word::ShowInDock, platform), Command::ToggleDock,
             canToggleDock(state.showInDock, state.showInMenuBar), state.showInDock),
        item(texts::word(Word::ShowInMenuBar, platform), Command::ToggleMenuBar,
             canToggleMenuBar(state.showInDock, state.showInMenuBar), state.showInMenuBar),
        separator(),
        item(QStringLiteral("Import Notes\u2026"), Command::ImportNotes),
        item(QStringLiteral("Export All Notes\u2026"), Command::ExportAll, anyNote),
        item(QStringLiteral("Reload Notes"), Command::Reload),
        item(QCoreApplication::translate("menumodel", "Restore Notes\u2026"),
             Command::RestoreNotes),
        item(texts::word(Word::ShowFile, platform), Command::RevealFile),
        separator(),
        item(QStringLiteral("Check for Updates\u2026"), Command::CheckForUpdates),
        item(QStringLiteral("Check for Updates Automatically"), Command::ToggleAutoUpdate, true,
             state.autoUpdateCheck),
    };
    if (forDock)
        return rows;

    rows.push_back(item(texts::storageLine(state.usingCloud, state.cloudName, platform),
                        Command::None, false));
    rows.push_back(item(texts::backupLine(state.backupFolder), Command::None, false));
    rows.push_back(item(u"Notes: " + QString::number(state.noteCount), Command::None, false));
    rows.push_back(separator());
    rows.push_back(item(QStringLiteral("Quit Quillmote"), Command::Quit, true, false,
                        QStringLiteral("Ctrl+Q")));
    return rows;
}

std::vector<Row> editRows()
{
    return {
        textCommand(QStringLiteral("Undo"), Command::Undo, QStringLiteral("Ctrl+Z")),
        textCommand(QStringLiteral("Redo"), Command::Redo, QStringLiteral("Ctrl+Shift+Z")),
        separator(),
        textCommand(QStringLiteral("Cut"), Command::Cut, QStringLiteral("Ctrl+X")),
        textCommand(QStringLiteral("Copy"), Command::Copy, QStringLiteral("Ctrl+C")),
        textCommand(QStringLiteral("Paste"), Command::Paste, QStringLiteral("Ctrl+V")),
        textCommand(QStringLiteral("Paste and Match Style"), Command::PasteAndMatchStyle,
                    QStringLiteral("Ctrl+Alt+Shift+V")),
        textCommand(QStringLiteral("Select All"), Command::SelectAll, QStringLiteral("Ctrl+A")),
    };
}

std::vector<Row> formatRows()
{
    return {
        textCommand(QStringLiteral("Bold"), Command::Bold, QStringLiteral("Ctrl+B")),
        textCommand(QStringLiteral("Italic"), Command::Italic, QStringLiteral("Ctrl+I")),
        textCommand(QStringLiteral("Underline"), Command::Underline, QStringLiteral("Ctrl+U")),
        separator(),
        textCommand(QCoreApplication::translate("menumodel", "Bulleted List"),
                    Command::BulletedList, QStringLiteral("Ctrl+Shift+8")),
        textCommand(QCoreApplication::translate("menumodel", "Numbered List"),
                    Command::NumberedList, QStringLiteral("Ctrl+Shift+7")),
        textCommand(QCoreApplication::translate("menumodel", "Checklist"), Command::Checklist,
                    QStringLiteral("Ctrl+Shift+L")),
        separator(),
        textCommand(QStringLiteral("Bigger"), Command::Bigger, QStringLiteral("Ctrl++")),
        textCommand(QStringLiteral("Smaller"), Command::Smaller, QStringLiteral("Ctrl+-")),
        separator(),
        textCommand(QStringLiteral("Show Fonts"), Command::ShowFonts, QStringLiteral("Ctrl+T")),
        textCommand(QStringLiteral("Show Colors"), Command::ShowColors,
                    QStringLiteral("Ctrl+Shift+C")),
    };
}

} // namespace menumodel
