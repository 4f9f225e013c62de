/*
 * Checks the rows that menumodel builds for the application menu and its shorter launcher form. A
 * State is filled by hand, commandRows turns it into a list of Row values, and the tests look rows
 * up by command, title or fixed position to compare titles, tags, check marks and enabled flags.
 * No menu is ever shown: the rows are plain data, so the whole suite runs without a GUI. The
 * positions 33 to 35 used in several tests refer to the full list spelled out in
 * commandListInOrder.
 */
#include "menumodel.h"

#include <QDir>
#include <QKeySequence>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using menumodel::Command;
using menumodel::Row;
using menumodel::State;

// Makes the type known to Qt's meta-type system, as checkMarks_data uses it for a test column.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Returns the first match among the top-level rows; submenus are not searched. The reference
// points into the given vector, so it is valid only as long as that vector lives. With a
// temporary, as in the last test, it must be used within the same expression.
const Row& rowWithCommand(const std::vector<Row>& rows, Command command)
{
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [command](const Row& r) { return r.command == command; });
    // The row has to exist: Q_ASSERT stops the test in debug builds, but is compiled out when
    // assertions are off.
    Q_ASSERT(it != rows.end());
    return *it;
}

// Needed for rows such as Arrange Notes, Spelling and Grid, which are looked up by their title.
// The comparison is exact, so the wording and any ellipsis count.
const Row& rowTitled(const std::vector<Row>& rows, const QString& title)
{
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&title](const Row& r) { return r.title == title; });
    Q_ASSERT(it != rows.end());
    return *it;
}

// The titles, with "-" for a separator.
QStringList titles(const std::vector<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << (r.kind == Row::Kind::Separator ? QStringLiteral("-") : r.title);
    return out;
}

} // namespace

class TestMenuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandListInOrder_data()
    {
        QTest::addColumn<bool>("forDock");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("separators");
        // The full list has 38 rows, 31 + 7. The launcher form has 33, 27 + 6, because it ends
        // before the three information rows, the last separator and Quit.
        QTest::newRow("menu") << false << 31 << 7;
        QTest::newRow("launcher") << true << 27 << 6;
    }
    void commandListInOrder()
    {
        QFETCH(bool, forDock);
        QFETCH(int, items);
        QFETCH(int, separators);
        State state;
        state.noteCount = 3;
        // The path lies in the home folder, so the row must show it shortened to "~".
        state.backupFolder = QDir::homePath() + u"/.local/share/Quillmote/backups"_s;
        // The platform is passed explicitly, so the expected words do not depend on the system
        // running the test.
        const auto rows = menumodel::commandRows(state, forDock, texts::Platform::Linux);

        const QStringList full{u"About Quillmote"_s,
                               u"-"_s,
                               u"New Note"_s,
                               u"Find in Notes\u2026"_s,
                               u"Hide Notes"_s,
                               u"Bring Notes to Front"_s,
                               u"Collapse All"_s,
                               u"Expand All"_s,
                               u"Arrange Notes"_s,
                               u"-"_s,
                               u"Remind Me\u2026"_s,
                               u"Remove Reminder"_s,
                               u"-"_s,
                               u"Always on Top"_s,
                               u"Keep Below Other Windows"_s,
                               u"Show on All Workspaces"_s,
                               u"Magnetic Edges"_s,
                               u"Spelling"_s,
                               u"Grid"_s,
                               u"Open at Login"_s,
                               u"-"_s,
                               u"Show in Taskbar"_s,
                               u"Show in System Tray"_s,
                               u"-"_s,
                               u"Import Notes\u2026"_s,
                               u"Import from Other Programs\u2026"_s,
                               u"Export All Notes\u2026"_s,
                               u"Reload Notes"_s,
                               u"Restore Notes\u2026"_s,
                               u"Show File in File Manager"_s,
                               u"-"_s,
                               u"Check for Updates\u2026"_s,
                               u"Check for Updates Automatically"_s,
                               u"Saved on this computer"_s,
                               u"Backups in: ~/.local/share/Quillmote/backups"_s,
                               u"Notes: 3"_s,
                               u"-"_s,
                               u"Quit Quillmote"_s};
        // Rows 0 to 32 are common to both forms; the launcher form is a plain prefix of the menu.
        QCOMPARE(titles(rows), forDock ? full.mid(0, 33) : full);
        const auto isSeparator = [](const Row& r) { return r.kind == Row::Kind::Separator; };
        QCOMPARE(std::count_if(rows.begin(), rows.end(), isSeparator), separators);
        // Submenus count as items here, since only separators are subtracted.
        QCOMPARE(qsizetype(rows.size()) - separators, items);

        // Submenus carry no check state; the others an explicit one.
        for (const Row& r : rows) {
            // An item without a check mark must hold false, not an empty optional. Separators fall
            // into the other branch together with submenus.
            if (r.kind == Row::Kind::Item)
                QVERIFY2(r.checked.has_value(), qPrintable(r.title));
            else
                QVERIFY2(!r.checked.has_value(), qPrintable(r.title));
        }
        const Row& arrange = rowTitled(rows, u"Arrange Notes"_s);
        QCOMPARE(arrange.kind, Row::Kind::Submenu);
        QCOMPARE(titles(arrange.submenu), (QStringList{u"Top Left"_s, u"Top Right"_s}));
        // Both choices are told apart by the tag: 0 is top left, 1 is top right.
        QCOMPARE(arrange.submenu.at(0).tag, 0);
        QCOMPARE(arrange.submenu.at(1).tag, 1);
        QCOMPARE(arrange.submenu.at(1).command, Command::ArrangeNotes);
        QCOMPARE(rowWithCommand(rows, Command::NewNote).shortcut, u"Ctrl+N"_s);
        QCOMPARE(rowWithCommand(rows, Command::FindInNotes).shortcut, u"Ctrl+Shift+F"_s);
        // The launcher form has no Quit row, so its last row is a different command.
        if (!forDock) {
            QCOMPARE(rows.back().command, Command::Quit);
            QCOMPARE(rows.back().shortcut, u"Ctrl+Q"_s);
        }
    }

    void spellingSubmenu_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("checkedRows"); // indices with a check mark
        QTest::addColumn<QList<int>>("enabledRows");
        // Checking is switched on in the state, yet the row is neither ticked nor enabled, because
        // there is no language to check with.
        QTest::newRow("no dictionary: the row is there, disabled")
            << QStringList{} << QString() << true << QStringList{u"Check Spelling While Typing"_s}
            << QList<int>{} << QList<int>{};
        // Row 0 is the switch and row 1 the separator, so en_US, second in the list, is row 3.
        QTest::newRow("two languages, the second in use")
            << QStringList{u"de_DE"_s, u"en_US"_s} << u"en_US"_s << true
            << QStringList{u"Check Spelling While Typing"_s, u"-"_s, u"German (Germany)"_s,
                           u"English (United States)"_s}
            << QList<int>{0, 3} << QList<int>{0, 1, 2, 3};
        // The language in use keeps its mark while it is greyed, so only row 2 is checked. Rows 0
        // and 1 stay enabled; the separator is not greyed.
        QTest::newRow("switched off: languages greyed")
            << QStringList{u"en_US"_s} << u"en_US"_s << false
            << QStringList{u"Check Spelling While Typing"_s, u"-"_s, u"English (United States)"_s}
            << QList<int>{2} << QList<int>{0, 1};
    }
    void spellingSubmenu()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, current);
        QFETCH(bool, on);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, checkedRows);
        QFETCH(QList<int>, enabledRows);
        State state;
        state.spellingLanguages = languages;
        state.spellingLanguage = current;
        state.checkSpelling = on;
        const auto rows = menumodel::commandRows(state, false, texts::Platform::Linux);
        const Row& spelling = rowTitled(rows, u"Spelling"_s);
        // The global qualifier is required: the fetched variable titles hides the helper function
        // of that name.
        QCOMPARE(::titles(spelling.submenu), titles);
        for (int i = 0; i < int(spelling.submenu.size()); ++i) {
            const Row& row = spelling.submenu.at(std::size_t(i));
            // A separator has no check state, which counts as unchecked here.
            QCOMPARE(row.checked.value_or(false), checkedRows.contains(i));
            QCOMPARE(row.enabled, enabledRows.contains(i));
        }
        // A language row names its place in the list.
        for (int i = 2; i < int(spelling.submenu.size()); ++i) {
            QCOMPARE(spelling.submenu.at(std::size_t(i)).command, Command::SetSpellingLanguage);
            // The tag is an index into State::spellingLanguages, not a row number: row 2 carries
            // tag 0, row 3 carries tag 1. Another row placed ahead of the languages would shift
            // this difference.
            QCOMPARE(spelling.submenu.at(std::size_t(i)).tag, i - 2);
        }
    }

    void enabledStates_data()
    {
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("front");
        QTest::addColumn<bool>("perNote"); // collapse, expand, arrange, export
        // The notes count as visible here, but with none present there is nothing to bring to the
        // front.
        QTest::newRow("no notes") << 0 << true << false << false;
        QTest::newRow("notes shown") << 2 << true << true << true;
        // Hiding disables only Bring to Front; collapse, expand, arrange and export depend on the
        // number of notes alone.
        QTest::newRow("notes hidden") << 2 << false << false << true;
    }
    void enabledStates()
    {
        QFETCH(int, noteCount);
        QFETCH(bool, visible);
        QFETCH(bool, front);
        QFETCH(bool, perNote);
        State state;
        state.noteCount = noteCount;
        state.visible = visible;
        const auto rows = menumodel::commandRows(state, false);

        // One command serves both directions, and its title names what a click would do next.
        QCOMPARE(rowWithCommand(rows, Command::ToggleVisible).title,
                 visible ? u"Hide Notes"_s : u"Show Notes"_s);
        QCOMPARE(rowWithCommand(rows, Command::BringToFront).enabled, front);
        QCOMPARE(rowWithCommand(rows, Command::CollapseAll).enabled, perNote);
        QCOMPARE(rowWithCommand(rows, Command::ExpandAll).enabled, perNote);
        QCOMPARE(rowTitled(rows, u"Arrange Notes"_s).enabled, perNote);
        QCOMPARE(rowWithCommand(rows, Command::ExportAll).enabled, perNote);
        for (Command always :
             {Command::ShowAbout, Command::NewNote, Command::ToggleVisible, Command::ImportNotes,
              Command::ImportOthers, Command::Reload, Command::RestoreNotes, Command::RevealFile,
              Command::CheckForUpdates, Command::Quit})
            QVERIFY(rowWithCommand(rows, always).enabled);
        // Searching needs at least one note, but not a visible one.
        QCOMPARE(rowWithCommand(rows, Command::FindInNotes).enabled, noteCount > 0);
        QCOMPARE(rows.at(35).title, u"Notes: "_s + QString::number(noteCount));
        // The storage, backup and count rows only inform: they are disabled and carry no command.
        for (int info : {33, 34, 35}) {
            QVERIFY(!rows.at(info).enabled);
            QCOMPARE(rows.at(info).command, Command::None);
        }
    }

    void reminderRowsFollowFocusedNote()
    {
        // No focused note; one without a pending reminder; one with.
        const std::optional<bool> focused[] = {std::nullopt, false, true};
        for (const std::optional<bool>& reminder : focused) {
            State state;
            state.noteCount = 2;
            state.focusedNoteReminder = reminder;
            const auto rows = menumodel::commandRows(state, false);
            // Setting a reminder needs just a focused note, whether or not it has one already.
            QCOMPARE(rowWithCommand(rows, Command::RemindMe).enabled, reminder.has_value());
            // Comparing an empty optional with true gives false, so of the three states only the
            // last enables removal.
            QCOMPARE(rowWithCommand(rows, Command::RemoveReminder).enabled, reminder == true);
        }
    }

    void checkMarks_data()
    {
        QTest::addColumn<std::optional<qint64>>("storedGrid");
        QTest::addColumn<int>("markedTag"); // -1: none
        QTest::addColumn<bool>("flags");
        // An unset grid is not the same as a stored 0: unset falls back to 20, while 0 marks
        // "Off".
        QTest::newRow("grid unset, defaults") << std::optional<qint64>{} << 20 << true;
        QTest::newRow("grid off") << std::optional<qint64>{0} << 0 << false;
        QTest::newRow("grid 40") << std::optional<qint64>{40} << 40 << true;
        // A size that is not on offer marks no choice; it is not rounded to the nearest one.
        QTest::newRow("grid 15 matches none") << std::optional<qint64>{15} << -1 << false;
        QTest::newRow("grid -5 matches none") << std::optional<qint64>{-5} << -1 << true;
        // Not cut down to an int, where it would read as 0 and mark "Off".
        QTest::newRow("grid 2^32 matches none")
            << std::optional<qint64>{qint64(1) << 32} << -1 << true;
    }
    void checkMarks()
    {
        QFETCH(std::optional<qint64>, storedGrid);
        QFETCH(int, markedTag);
        QFETCH(bool, flags);
        State state;
        state.gridSize = storedGrid;
        // Neighbouring switches get opposite values, so a row that read the wrong field of State
        // would show the wrong mark. The data rows use both values of flags, so each switch is
        // seen on and off.
        state.onTop = flags;
        state.keepBelow = !flags;
        state.allWorkspaces = flags;
        state.magneticEdges = !flags;
        state.loginEnabled = flags;
        state.autoUpdateCheck = !flags;
        const auto rows = menumodel::commandRows(state, false);

        const Row& grid = rowTitled(rows, u"Grid"_s);
        QCOMPARE(grid.kind, Row::Kind::Submenu);
        QVERIFY(grid.enabled);
        QCOMPARE(titles(grid.submenu), (QStringList{u"Off"_s, u"Fine (10 pt)"_s,
                                                    u"Normal (20 pt)"_s, u"Coarse (40 pt)"_s}));
        for (const Row& choice : grid.submenu) {
            QCOMPARE(choice.command, Command::SetGrid);
            // Choices that do not match must hold an explicit false; an empty optional would fail.
            // With markedTag -1 no tag matches, so all four have to be false.
            QCOMPARE(choice.checked, std::optional<bool>(choice.tag == markedTag));
        }
        QCOMPARE(rowWithCommand(rows, Command::ToggleOnTop).checked, flags);
        QCOMPARE(rowWithCommand(rows, Command::ToggleKeepBelow).checked, !flags);
        QCOMPARE(rowWithCommand(rows, Command::ToggleAllWorkspaces).checked, flags);
        QCOMPARE(rowWithCommand(rows, Command::ToggleMagnet).checked, !flags);
        QCOMPARE(rowWithCommand(rows, Command::ToggleLogin).checked, flags);
        QCOMPARE(rowWithCommand(rows, Command::ToggleAutoUpdate).checked, !flags);
    }

    // At least one of taskbar presence and tray icon stays on.
    void taskbarAndTray_data()
    {
        QTest::addColumn<bool>("dock");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("dockToggle");
        QTest::addColumn<bool>("trayToggle");
        QTest::newRow("both shown") << true << true << true << true;
        // The tray icon is the only one left, so it cannot be switched off, while the taskbar
        // entry can still be switched on.
        QTest::newRow("taskbar off") << false << true << true << false;
        QTest::newRow("tray off") << true << false << false << true;
        // Such a state can only be left by switching one on, so both toggles are allowed.
        QTest::newRow("both off, stored from outside") << false << false << true << true;
    }
    void taskbarAndTray()
    {
        QFETCH(bool, dock);
        QFETCH(bool, tray);
        QFETCH(bool, dockToggle);
        QFETCH(bool, trayToggle);
        // A toggle is refused only when it would hide the last one shown: with dock on and tray
        // off, canToggleDock gives false and canToggleMenuBar gives true.
        QCOMPARE(menumodel::canToggleDock(dock, tray), dockToggle);
        QCOMPARE(menumodel::canToggleMenuBar(dock, tray), trayToggle);
        State state;
        state.showInDock = dock;
        state.showInMenuBar = tray;
        // The launcher form is used here, as both rows are within its 33.
        const auto rows = menumodel::commandRows(state, true);
        const Row& dockRow = rowWithCommand(rows, Command::ToggleDock);
        const Row& trayRow = rowWithCommand(rows, Command::ToggleMenuBar);
        QCOMPARE(dockRow.checked, dock);
        QCOMPARE(trayRow.checked, tray);
        // The enabled flags have to agree with the two functions checked above.
        QCOMPARE(dockRow.enabled, dockToggle);
        QCOMPARE(trayRow.enabled, trayToggle);
    }

    void platformWords_data()
    {
        QTest::addColumn<texts::Platform>("platform");
        QTest::addColumn<bool>("usingCloud");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("showFile");
        QTest::addColumn<QString>("dock");
        QTest::addColumn<QString>("tray");
        QTest::newRow("linux cloud")
            << texts::Platform::Linux << true << u"Saved in: Nextcloud \u203A Quillmote"_s
            << u"Show File in File Manager"_s << u"Show in Taskbar"_s << u"Show in System Tray"_s;
        QTest::newRow("linux local")
            << texts::Platform::Linux << false << u"Saved on this computer"_s
            << u"Show File in File Manager"_s << u"Show in Taskbar"_s << u"Show in System Tray"_s;
        QTest::newRow("macos local")
            << texts::Platform::MacOS << false << u"Saved on this Mac (iCloud unavailable)"_s
            << u"Show File in Finder"_s << u"Show in Dock"_s << u"Show in Menu Bar"_s;
    }
    void platformWords()
    {
        QFETCH(texts::Platform, platform);
        QFETCH(bool, usingCloud);
        QFETCH(QString, storage);
        QFETCH(QString, showFile);
        QFETCH(QString, dock);
        QFETCH(QString, tray);
        State state;
        state.usingCloud = usingCloud;
        // The cloud name is set for each data row, so the local cases also show that it is ignored
        // while usingCloud is false.
        state.cloudName = u"Nextcloud"_s;
        const auto rows = menumodel::commandRows(state, false, platform);
        // Looked up by position, since this row has no command and its title is the very thing
        // being checked.
        QCOMPARE(rows.at(33).title, storage);
        QCOMPARE(rowWithCommand(rows, Command::RevealFile).title, showFile);
        QCOMPARE(rowWithCommand(rows, Command::ToggleDock).title, dock);
        QCOMPARE(rowWithCommand(rows, Command::ToggleMenuBar).title, tray);
    }

    // Every shortcut parses, and no two commands share one (an ambiguous
    // shortcut fires neither).
    void shortcutsParseAndDiffer()
    {
        std::vector<Row> all = menumodel::commandRows(State{}, false);
        // The three lists are checked together, because a shortcut must be unique across all of
        // them. Only top-level rows are joined.
        for (auto extra : {menumodel::editRows(), menumodel::formatRows()})
            all.insert(all.end(), extra.begin(), extra.end());
        QSet<QString> seen;
        int count = 0;
        for (const Row& r : all) {
            if (r.shortcut.isEmpty())
                continue;
            ++count;
            const QKeySequence sequence(r.shortcut, QKeySequence::PortableText);
            // One key combination is allowed per row, not a sequence of several.
            QVERIFY2(sequence.count() == 1, qPrintable(r.shortcut));
            // The text must already be in Qt's own portable spelling. "Shift+Ctrl+F" would parse
            // too, but comes back as "Ctrl+Shift+F" and fails here.
            QVERIFY2(sequence.toString(QKeySequence::PortableText) == r.shortcut,
                     qPrintable(r.shortcut));
            QVERIFY2(!seen.contains(r.shortcut), qPrintable(r.shortcut));
            seen.insert(r.shortcut);
        }
        // Adding or removing a shortcut in one of the lists changes this total of 20, which then
        // has to be adjusted.
        QCOMPARE(count, 3 + 7 + 10);
        const auto format = menumodel::formatRows();
        QCOMPARE(rowWithCommand(format, Command::ShowColors).shortcut, u"Ctrl+Shift+C"_s);
        QCOMPARE(rowWithCommand(menumodel::editRows(), Command::PasteAndMatchStyle).shortcut,
                 u"Ctrl+Alt+Shift+V"_s);
    }
};

// Starts only a QCoreApplication, so building the rows must not come to depend on widgets or a
// display.
QTEST_GUILESS_MAIN(TestMenuModel)
#include "test_menumodel.moc"
