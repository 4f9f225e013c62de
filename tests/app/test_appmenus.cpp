/*
 * Drives the menu commands, the tray icon and the about dialog through their public functions and
 * checks the visible results. Menu rows built from a State are turned into QActions, and
 * triggering one must hand a Command and an integer tag to a handler, which the tests record in a
 * vector. Text commands are instead run on a QTextEdit, whose document is then inspected. Tests
 * with a _data slot run once per row of that slot. The clipboard is shared by the whole process,
 * so tests that paste set it first.
 */
#include "aboutdialog.h"
#include "appmenus.h"
#include "tray.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

using namespace Qt::StringLiterals;
using menumodel::Command;

namespace {

// Looks only at the menu's direct entries, so an action in a submenu must be searched for through
// that submenu. The text has to match exactly, including the ellipsis character, and the first
// match wins. Gives nullptr when nothing matches, and many callers use the result unchecked, so a
// renamed title can crash the test rather than fail it.
QAction* actionTitled(QMenu* menu, const QString& title)
{
    const auto actions = menu->actions();
    const auto it = std::find_if(actions.begin(), actions.end(),
                                 [&](QAction* a) { return a->text() == title; });
    return it == actions.end() ? nullptr : *it;
}

// A text edit holding "small large" with the two words at 12 and 20 points.
void fillTwoSizes(QTextEdit& edit)
{
    QTextCursor cursor(edit.document());
    QTextCharFormat small;
    small.setFontPointSize(12);
    cursor.insertText(u"small "_s, small);
    QTextCharFormat large;
    large.setFontPointSize(20);
    cursor.insertText(u"large"_s, large);
}

// QTextCursor::charFormat() describes the character before the cursor, except at the start of a
// block. In "small large", position 1 therefore reads the first "s" and position 8 reads the "a"
// of "large".
double sizeAt(QTextEdit& edit, int position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    return cursor.charFormat().fontPointSize();
}

} // namespace

// QTest runs each private slot as a test, apart from the _data slots, which supply rows to the
// slot of the same name.
class TestAppMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillRealisesRows()
    {
        QMenu menu;
        std::vector<std::pair<Command, int>> calls;
        const appmenus::Handler handler = [&calls](Command c, int tag) {
            calls.emplace_back(c, tag);
        };
        menumodel::State state;
        // The grid size selects which grid entry is checked below, and a note count of zero
        // disables the export and arrange entries.
        state.gridSize = 40;
        state.noteCount = 0;
        appmenus::fill(&menu, menumodel::commandRows(state, false), handler);
        appmenus::fill(&menu, menumodel::commandRows(state, false), handler); // refill replaces
        // Counts top-level actions only, not those inside submenus. Had the second fill appended,
        // there would be 76.
        QCOMPARE(menu.actions().size(), 38);

        QAction* exportAll = actionTitled(&menu, u"Export All Notes\u2026"_s);
        QVERIFY(exportAll);
        QVERIFY(!exportAll->isEnabled());
        QAction* magnet = actionTitled(&menu, u"Magnetic Edges"_s);
        QVERIFY(magnet->isCheckable() && magnet->isChecked());
        QCOMPARE(actionTitled(&menu, u"New Note"_s)->shortcut(), QKeySequence(u"Ctrl+N"_s));

        QMenu* grid = actionTitled(&menu, u"Grid"_s)->menu();
        QVERIFY(grid);
        QAction* coarse = actionTitled(grid, u"Coarse (40 pt)"_s);
        QVERIFY(coarse->isChecked());
        QVERIFY(!actionTitled(grid, u"Normal (20 pt)"_s)->isChecked());
        // The entry is already checked, yet triggering it must still report SetGrid with its size,
        // 40, as the tag.
        coarse->trigger();
        QMenu* arrange = actionTitled(&menu, u"Arrange Notes"_s)->menu();
        // Disabling the submenu's own action does not disable the actions inside it, so "Top
        // Right" can still be triggered from code and reports tag 1.
        QVERIFY(!arrange->menuAction()->isEnabled());
        actionTitled(arrange, u"Top Right"_s)->trigger();
        actionTitled(&menu, u"Reload Notes"_s)->trigger();
        actionTitled(&menu, u"Restore Notes\u2026"_s)->trigger();
        actionTitled(&menu, u"Notes: 0"_s)->trigger(); // an information line does nothing
        const std::vector<std::pair<Command, int>> expected{{Command::SetGrid, 40},
                                                            {Command::ArrangeNotes, 1},
                                                            {Command::Reload, 0},
                                                            {Command::RestoreNotes, 0}};
        // Compares order as well as content, so a duplicate call, or one from the "Notes: 0" line,
        // would fail here.
        QCOMPARE(calls, expected);
    }

    // A read-only text (a locked note) is left as it is by every command that
    // would change it, however it arrives (menu, shortcut, tray).
    void readOnlyTextTakesNoCommand_data()
    {
        QTest::addColumn<Command>("command");
        const std::pair<const char*, Command> rows[] = {
            {"undo", Command::Undo},
            {"redo", Command::Redo},
            {"cut", Command::Cut},
            {"paste", Command::Paste},
            {"paste and match style", Command::PasteAndMatchStyle},
            {"bold", Command::Bold},
            {"italic", Command::Italic},
            {"underline", Command::Underline},
            {"bulleted list", Command::BulletedList},
            {"numbered list", Command::NumberedList},
            {"checklist", Command::Checklist},
            {"bigger", Command::Bigger},
            {"smaller", Command::Smaller},
        };
        for (const auto& [name, command] : rows)
            QTest::newRow(name) << command;
    }
    void readOnlyTextTakesNoCommand()
    {
        QFETCH(Command, command);
        QTextEdit edit;
        edit.setPlainText(u"one two"_s);
        QTextCursor typing(edit.document());
        typing.movePosition(QTextCursor::End);
        for (const QString& words : {u" three"_s, u" four"_s}) {
            // A separate edit block per insertion keeps the two from merging into one undo step.
            // The single undo below then removes only " four", leaving " three" to undo and "
            // four" to redo.
            typing.beginEditBlock();
            typing.insertText(words);
            typing.endEditBlock();
        }
        edit.undo(); // something to undo and something to redo
        QGuiApplication::clipboard()->setText(u"pasted"_s);
        edit.setReadOnly(true);
        // Cut and the style commands need a selection to act on. Selecting does not edit the
        // document, so the redo step survives.
        edit.selectAll();
        // HTML is compared rather than plain text because bold, list and size changes leave the
        // words alone.
        const QString before = edit.toHtml();
        appmenus::performTextCommand(command, &edit);
        QCOMPARE(edit.toHtml(), before);
        // The same command on the editable text does change it.
        edit.setReadOnly(false);
        // This half shows that the first comparison means something: a command that did nothing at
        // all would pass there but fail here.
        edit.selectAll();
        appmenus::performTextCommand(command, &edit);
        QVERIFY(edit.toHtml() != before);
    }

    void styleToggles_data()
    {
        QTest::addColumn<Command>("command");
        QTest::newRow("bold") << Command::Bold;
        QTest::newRow("italic") << Command::Italic;
        QTest::newRow("underline") << Command::Underline;
    }
    void styleToggles()
    {
        QFETCH(Command, command);
        QTextEdit edit;
        edit.setPlainText(u"one two"_s);
        QTextCursor cursor = edit.textCursor();
        // Positions 4 to 7 cover "two" in "one two".
        cursor.setPosition(4);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        // Reads the character before the position: 5 is the "t" and 7 the "o" of "two", while 3 is
        // the "e" of "one".
        const auto styled = [&](int position) {
            QTextCursor c(edit.document());
            c.setPosition(position);
            const QTextCharFormat f = c.charFormat();
            return command == Command::Bold     ? f.fontWeight() == QFont::Bold
                   : command == Command::Italic ? f.fontItalic()
                                                : f.fontUnderline();
        };
        appmenus::performTextCommand(command, &edit);
        QVERIFY(styled(5) && styled(7));
        QVERIFY(!styled(3)); // outside the selection
        // Relies on the selection surviving the first command, so that the same word is toggled
        // back.
        appmenus::performTextCommand(command, &edit);
        QVERIFY(!styled(5) && !styled(7));
    }

    void listCommandsToggleTheSelectedParagraphs_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("box");
        QTest::newRow("bulleted") << Command::BulletedList << int(QTextListFormat::ListDisc)
                                  << false;
        QTest::newRow("numbered") << Command::NumberedList << int(QTextListFormat::ListDecimal)
                                  << false;
        QTest::newRow("checklist") << Command::Checklist << int(QTextListFormat::ListDisc) << true;
    }
    void listCommandsToggleTheSelectedParagraphs()
    {
        QFETCH(Command, command);
        QFETCH(int, style);
        QFETCH(bool, box);
        QTextEdit edit;
        edit.setPlainText(u"one\ntwo\nthree"_s);
        QTextCursor cursor = edit.textCursor();
        // The blocks start at 0, 4 and 8, so selecting 1 to 5 touches only part of "one" and
        // "two". Both paragraphs must still be converted whole, and "three" left out.
        cursor.setPosition(1);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        const auto block = [&](int n) { return edit.document()->findBlockByNumber(n); };
        appmenus::performTextCommand(command, &edit);
        // Comparing the list pointers checks that both paragraphs share one list, rather than each
        // getting its own.
        QVERIFY(block(0).textList() && block(0).textList() == block(1).textList());
        QCOMPARE(int(block(0).textList()->format().style()), style);
        // A checklist has the same disc style as a bulleted list, so only the block marker tells
        // them apart.
        QCOMPARE(block(1).blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker, box);
        QVERIFY(!block(2).textList());
        appmenus::performTextCommand(command, &edit);
        QVERIFY(!block(0).textList() && !block(1).textList());
    }

    void biggerAndSmallerKeepDifferences()
    {
        QTextEdit edit;
        fillTwoSizes(edit);
        edit.selectAll();
        // Each run is raised by one point from its own size, 12 to 13 and 20 to 21, instead of the
        // selection being given a single size.
        appmenus::performTextCommand(Command::Bigger, &edit);
        QCOMPARE(sizeAt(edit, 1), 13.0);
        QCOMPARE(sizeAt(edit, 8), 21.0);
        // One undo step for the whole command.
        edit.undo();
        QCOMPARE(sizeAt(edit, 1), 12.0);
        QCOMPARE(sizeAt(edit, 8), 20.0);
        edit.selectAll();
        // Thirty steps would take 12 to -18 and 20 to -10 without a lower limit. Both stop at 1,
        // so the difference between them is lost there.
        for (int i = 0; i < 30; ++i)
            appmenus::performTextCommand(Command::Smaller, &edit);
        QCOMPARE(sizeAt(edit, 1), 1.0); // never down to nothing
        QCOMPARE(sizeAt(edit, 8), 1.0);
    }

    void pasteAndMatchStyleDropsFormatting()
    {
        QTextEdit edit;
        QGuiApplication::clipboard()->setText(u"plain words"_s);
        // Some platforms do not give back text that was just set, and the paste below could not be
        // judged there.
        if (QGuiApplication::clipboard()->text() != u"plain words"_s)
            QSKIP("no clipboard on this platform");
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // textCursor() returns a copy, but the edit's own cursor also moves past text inserted at
        // its position, so the paste lands after the "x".
        edit.textCursor().insertText(u"x"_s, bold);
        edit.setCurrentCharFormat(QTextCharFormat());
        appmenus::performTextCommand(Command::PasteAndMatchStyle, &edit);
        QCOMPARE(edit.toPlainText(), u"xplain words"_s);
        appmenus::performTextCommand(Command::Copy, nullptr); // no target: nothing
    }

    // The shortcuts work in a window they are attached to, without any menu bar shown.
    void shortcutsWorkInAttachedWindow()
    {
        std::vector<Command> calls;
        AppMenus menus([] { return menumodel::State{}; },
                       [&calls](Command c, int) { calls.push_back(c); });
        QCOMPARE(menus.menuBar()->actions().size(), 3);
        QTextEdit edit;
        edit.setPlainText(u"word"_s);
        menus.attachShortcuts(&edit);
        edit.show();
        edit.activateWindow();
        // Shortcuts are matched against the active window, so keys sent before activation could be
        // missed.
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
        QTextCursor c(edit.document());
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QTest::keyClick(&edit, Qt::Key_N, Qt::ControlModifier);
        // Ctrl+B changed the text without reaching the handler, since NewNote is the only command
        // recorded.
        QCOMPARE(calls, std::vector<Command>{Command::NewNote});

        QMenu* tray = menus.createCommandMenu();
        QCOMPARE(tray->actions().size(), 38);
        // The caller owns the menu that createCommandMenu() returns.
        delete tray;
    }

    void trayWithoutTrayDoesNotShow()
    {
        int fills = 0;
        Tray tray([&fills](QMenu* m) {
            ++fills;
            // No action is triggered in this test, so an empty handler is enough.
            appmenus::fill(m, menumodel::commandRows({}, false), {});
        });
        // The menu must be filled without waiting for the icon to be shown.
        QVERIFY(fills >= 1);
        tray.setWanted(true);
        // The expected value follows the platform: wanting the icon shows it only where a system
        // tray exists.
        QCOMPARE(tray.isShown(), QSystemTrayIcon::isSystemTrayAvailable());
        tray.setWanted(false);
        QVERIFY(!tray.isShown());
    }

    void aboutCredits_data()
    {
        // inOrder holds fragments that must appear in this sequence, and linked says whether the
        // host may appear at all. Without a link, the privacy heading directly follows the name.
        // The escaped angle brackets check that the privacy text is not taken as markup.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<bool>("linked");
        QTest::newRow("real host")
            << u"varnholt.de"_s
            << QStringList{u"Made by Varnholt<br>"_s,
                           u"<a href=\"https://varnholt.de\">varnholt.de</a>"_s,
                           u"<br><br>Privacy<br>"_s, u"No data &lt;ever&gt;."_s}
            << true;
        QTest::newRow("placeholder host")
            << u"varnholt.example"_s
            << QStringList{u"Made by Varnholt<br><br>Privacy<br>"_s, u"No data &lt;ever&gt;."_s}
            << false;
    }

    void aboutCredits()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, inOrder);
        QFETCH(bool, linked);
        const Credits credits{u"Varnholt"_s, host, QUrl(u"https://"_s + host),
                              u"No data <ever>."_s};
        const QString html = about::creditsHtml(credits, u"#808080"_s);
        qsizetype from = 0;
        for (const QString& part : inOrder) {
            const qsizetype at = html.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(part));
            // Searching on from the end of each match enforces the order and keeps fragments from
            // overlapping.
            from = at + part.size();
        }
        QCOMPARE(html.contains(u"<a "_s), linked);
        // An unlinked host must not show up as plain text either.
        QCOMPARE(html.contains(host), linked);
        QVERIFY(html.contains(u"align=\"center\""_s));
        QVERIFY(html.contains(u"color: #808080"_s));
        QCOMPARE(about::displayVersion(QString()), u"0"_s);
        QCOMPARE(about::displayVersion(u"1.2"_s), u"1.2"_s);

        // The empty version has to reach the label as "Version 0", the same fallback
        // displayVersion() gives above.
        AboutDialog dialog(QString(), credits);
        auto* label = dialog.findChild<QLabel*>(u"credits"_s);
        QVERIFY(label && label->openExternalLinks());
        const auto labels = dialog.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == u"Version 0"_s; }));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAppMenus)
#include "test_appmenus.moc"
