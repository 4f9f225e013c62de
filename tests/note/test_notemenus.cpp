/*
 * Checks the rows of a note's colour, font and More menus, and then the real menus made for them.
 * The list functions return plain Item rows, which are compared for title, value, shortcut and
 * check mark without a QMenu. The fill functions are run on real menus, whose actions are
 * triggered to see that the callback receives the right colour index, family or command. The last
 * test opens a menu under a button and needs a running event loop to look at it and close it
 * again.
 */
#include "fonts.h"
#include "notemenus.h"
#include "palette.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using notemenus::Command;
using notemenus::Item;

// Lets a Stays travel through the QVariant that backs a test table. It has to stand at global
// scope and ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(notemenus::Stays)

namespace {

// Row numbers count separators too, since it walks the plain Item list. Returning a list and not
// one number lets a test tell "none checked" from "several checked".
QList<int> checkedRows(const std::vector<Item>& items)
{
    QList<int> rows;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[i].checked)
            rows.append(i);
    }
    return rows;
}

// Drops separators, so positions here are lower than in the Item list once a separator has gone
// by: Translucent is row 9 in moreItems but action 8 here.
QList<QAction*> itemActions(const QMenu& menu)
{
    QList<QAction*> actions;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            actions.append(action);
    }
    return actions;
}

} // namespace

class TestNoteMenus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourMenuChecksTheStoredColour_data();
    void colourMenuChecksTheStoredColour();
    void fontMenuChecksTheExactFamily_data();
    void fontMenuChecksTheExactFamily();
    void moreMenu_data();
    void moreMenu();
    void realisedMenusCallBack();
    void menuOpensBelowTheButton();
};

void TestNoteMenus::colourMenuChecksTheStoredColour_data()
{
    QTest::addColumn<qint64>("colorIndex");
    QTest::addColumn<QList<int>>("checked");

    QTest::newRow("yellow") << qint64(0) << QList<int>{0};
    QTest::newRow("blue") << qint64(2) << QList<int>{2};
    QTest::newRow("gray") << qint64(6) << QList<int>{6};
    // An index outside 0 to 6 checks nothing. The menu must not move it to the nearest colour, or
    // 7 would show Gray as the stored choice.
    QTest::newRow("-1 marks none") << qint64(-1) << QList<int>{};
    QTest::newRow("7 marks none") << qint64(7) << QList<int>{};
    QTest::newRow("100 marks none") << qint64(100) << QList<int>{};
}

void TestNoteMenus::colourMenuChecksTheStoredColour()
{
    QFETCH(qint64, colorIndex);
    QFETCH(QList<int>, checked);

    const std::vector<Item> items = notemenus::colorItems(colorIndex);
    QCOMPARE(int(items.size()), 7);
    // Row i holds colour index i, which is why the expected checked row in the table equals the
    // stored index.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(items[i].title, Palette::names().at(i));
        QCOMPARE(items[i].value.toLongLong(), qint64(i));
    }
    QCOMPARE(checkedRows(items), checked);
}

void TestNoteMenus::fontMenuChecksTheExactFamily_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QList<int>>("checked");

    QTest::newRow("System") << "System" << QList<int>{0};
    QTest::newRow("Menlo") << "Menlo" << QList<int>{5};
    // A family that is not in the list leaves the menu without a check mark; no row is added for
    // it, as the count of 10 below shows.
    QTest::newRow("not offered") << "DejaVu Sans" << QList<int>{};
    // The comparison is case-sensitive: "system" does not check "System" in row 0.
    QTest::newRow("other case") << "system" << QList<int>{};
}

void TestNoteMenus::fontMenuChecksTheExactFamily()
{
    QFETCH(QString, fontName);
    QFETCH(QList<int>, checked);

    const std::vector<Item> items = notemenus::fontItems(fontName);
    QCOMPARE(int(items.size()), 10);
    // The value is the stored family name and the title its label. The two can differ, so a
    // callback has to work with the value.
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(items[i].value.toString(), Fonts::list().at(i));
        QCOMPARE(items[i].title, Fonts::label(Fonts::list().at(i)));
    }
    QCOMPARE(checkedRows(items), checked);
}

void TestNoteMenus::moreMenu_data()
{
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<notemenus::Stays>("stays");
    QTest::addColumn<QString>("foldTitle");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<bool>("reminderPending");

    QTest::newRow("opaque, expanded")
        << false << false << notemenus::Stays{} << "Collapse" << QList<int>{} << false;
    // Translucent is row 9. Collapsing changes the title of row 10 to "Expand" and sets no check
    // mark there.
    QTest::newRow("translucent, collapsed, reminder")
        << true << true << notemenus::Stays{} << "Expand" << QList<int>{9} << true;
    // The four flags of Stays belong to rows 12 to 15 in order, so the first and the last one set
    // give 12 and 15.
    QTest::newRow("on top, locked") << false << false << notemenus::Stays{true, false, false, true}
                                    << "Collapse" << QList<int>{12, 15} << false;
    QTest::newRow("below, on all workspaces")
        << true << false << notemenus::Stays{false, true, true, false} << "Collapse"
        << QList<int>{9, 13, 14} << false;
}

void TestNoteMenus::moreMenu()
{
    QFETCH(bool, translucent);
    QFETCH(bool, collapsed);
    QFETCH(notemenus::Stays, stays);
    QFETCH(QString, foldTitle);
    QFETCH(QList<int>, checked);
    QFETCH(bool, reminderPending);

    const std::vector<Item> items =
        notemenus::moreItems(translucent, collapsed, stays, reminderPending);
    QStringList rows;
    // Each row is flattened to "title|shortcut", with nothing after the bar when there is no
    // shortcut, so that one comparison covers titles, keys, order and separators. PortableText
    // keeps the key names the same on all platforms and in all languages.
    for (const Item& item : items) {
        rows.append(item.separator
                        ? QStringLiteral("-")
                        : item.title + u'|' + item.shortcut.toString(QKeySequence::PortableText));
    }
    QStringList expected{
        "Bold|Ctrl+B",
        "Italic|Ctrl+I",
        "Underline|Ctrl+U",
        "Bulleted List|Ctrl+Shift+8",
        "Numbered List|Ctrl+Shift+7",
        "Checklist|Ctrl+Shift+L",
        QString::fromUtf8("Show Fonts\u2026|Ctrl+T"),
        QString::fromUtf8("Show Colors\u2026|Ctrl+Shift+C"),
        "-",
        "Translucent|",
        foldTitle + '|',
        "-",
        "Always on Top|",
        "Keep Below Other Windows|",
        "Show on All Workspaces|",
        "Lock Text|",
        "-",
        QString::fromUtf8("Export Note\u2026|"),
        "-",
        QString::fromUtf8("Remind Me\u2026|"),
    };
    // The extra row comes last, so the row numbers in the table hold with and without a reminder.
    if (reminderPending)
        expected.append("Remove Reminder|");
    QCOMPARE(rows, expected);
    QCOMPARE(checkedRows(items), checked);
}

void TestNoteMenus::realisedMenusCallBack()
{
    QMenu colours;
    QList<qint64> picked;
    // The callback writes to a local list by reference, so that list has to live for as long as
    // actions can be triggered.
    notemenus::fillColorMenu(colours, 3, [&](qint64 index) { picked.append(index); });
    const QList<QAction*> colourActions = itemActions(colours);
    QCOMPARE(colourActions.size(), 7);
    QVERIFY(colourActions[3]->isChecked());
    QVERIFY(!colourActions[4]->isChecked());
    for (QAction* action : colourActions)
        QVERIFY(!action->icon().isNull());
    // Triggers a row other than the checked one, so the callback has to report the row picked and
    // not the stored colour.
    colourActions[4]->trigger();
    QCOMPARE(picked, QList<qint64>{4});

    QMenu fonts;
    QStringList families;
    notemenus::fillFontMenu(fonts, "Georgia", [&](const QString& f) { families.append(f); });
    const QList<QAction*> fontActions = itemActions(fonts);
    QCOMPARE(fontActions.size(), 10);
    QCOMPARE(fontActions[0]->text(), Fonts::label("System"));
    QVERIFY(fontActions[3]->isChecked());
    // Each entry is shown in its own typeface at 13 points, so the font is compared with the one
    // Fonts builds for the same family.
    for (int i = 0; i < 10; ++i) {
        const QFont face = Fonts::font(Fonts::list().at(i), 13);
        QCOMPARE(fontActions[i]->font().family(), face.family());
        QCOMPARE(fontActions[i]->font().pointSizeF(), 13.0);
    }
    fontActions[5]->trigger();
    QCOMPARE(families, QStringList{"Menlo"});

    QMenu more;
    QList<Command> run;
    // A pending reminder adds the last command: 21 rows less 4 separators leave 17 actions.
    notemenus::fillMoreMenu(
        more, true, false, {}, [&](Command c) { run.append(c); }, true);
    const QList<QAction*> moreActions = itemActions(more);
    QCOMPARE(moreActions.size(), 17);
    // The key is part of the text, after a tab, which QMenu draws in its shortcut column. The
    // action itself has no shortcut, so the menu does not compete for the key with whatever
    // handles it.
    QCOMPARE(moreActions[0]->text(), QString("Bold\tCtrl+B"));
    QVERIFY(moreActions[0]->shortcut().isEmpty());
    QVERIFY(moreActions[8]->isChecked());
    // Triggering all of them in menu order must run one command each, in the order listed below. A
    // swapped or doubled connection shows up as a difference between the lists.
    for (QAction* action : moreActions)
        action->trigger();
    const QList<Command> all{Command::Bold,
                             Command::Italic,
                             Command::Underline,
                             Command::BulletedList,
                             Command::NumberedList,
                             Command::Checklist,
                             Command::ShowFonts,
                             Command::ShowColors,
                             Command::ToggleTranslucent,
                             Command::ToggleCollapse,
                             Command::ToggleOnTop,
                             Command::ToggleKeepBelow,
                             Command::ToggleAllWorkspaces,
                             Command::ToggleLockText,
                             Command::ExportNote,
                             Command::RemindMe,
                             Command::RemoveReminder};
    QCOMPARE(run, all);
}

void TestNoteMenus::menuOpensBelowTheButton()
{
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton(&window);
    button->setGeometry(40, 4, 22, 22);
    window.show();
    // The button's place on the screen is dependable only once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QMenu menu;
    notemenus::fillColorMenu(menu, 0, [](qint64) {});
    QPoint opened;
    // The timer fires from the event loop that runs while popUnder is open. It notes the place
    // first and then closes the menu, without which the test would hang there. With the menu as
    // context, the call is dropped if the menu is destroyed first.
    QTimer::singleShot(0, &menu, [&] {
        opened = menu.geometry().topLeft();
        menu.close();
    });
    notemenus::popUnder(menu, *button);
    // The button is 22 high, so y = 26 in its own coordinates leaves a gap of 4 below its lower
    // edge, with the left edges in line.
    QCOMPARE(opened, button->mapToGlobal(QPoint(0, 26)));
}

QTEST_MAIN(TestNoteMenus)
#include "test_notemenus.moc"
