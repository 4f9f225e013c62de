/*
 * Builds the note's menus in two steps: plain Item values are made from the state passed in, then
 * each becomes a QAction connected to the caller's callback. Nothing is kept between openings, so
 * the check marks are only as fresh as the arguments. A caller fills a menu first and then hands
 * it to popUnder, which blocks until the menu closes. Apart from that, a startup hook prepares the
 * menu rows of the whole program once.
 */
#include "notemenus.h"

#include "fonts.h"
#include "menurowaccessible.h"
#include "palette.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace {

// Every menu of the program, the command menu's too, from the start.
void describeMenuRows()
{
    menurowaccessible::install();
}

} // namespace

// Qt runs this while the QCoreApplication is being constructed, so it needs no call from main and
// comes before any menu can be shown.
Q_COREAPP_STARTUP_FUNCTION(describeMenuRows)

namespace notemenus {

namespace {

Item commandItem(const QString& title, Command command, QKeySequence shortcut = {})
{
    Item item;
    item.title = title;
    item.command = command;
    item.shortcut = std::move(shortcut);
    return item;
}

Item separatorItem()
{
    Item item;
    item.separator = true;
    return item;
}

// The key is shown, not bound: the application binds the same keys for every
// note, and a second binding while the menu is open would make both ambiguous.
QAction* addAction(QMenu& menu, const Item& item)
{
    if (item.separator)
        return menu.addSeparator();
    QString text = item.title;
    // QMenu sets whatever follows a tab in its shortcut column; an item without a shortcut gets no
    // tab.
    if (!item.shortcut.isEmpty())
        text += QLatin1Char('\t') + item.shortcut.toString(QKeySequence::NativeText);
    QAction* action = menu.addAction(text);
    // Checkable comes first, because a check mark has no meaning on a plain action.
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    action->setData(item.value);
    return action;
}

} // namespace

std::vector<Item> colorItems(qint64 colorIndex)
{
    std::vector<Item> items;
    const QStringList& names = Palette::names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        Item item;
        item.title = names.at(i);
        item.checkable = true;
        item.checked = colorIndex == i;
        // Kept as qint64, the type fillColorMenu reads back and hands to pick.
        item.value = QVariant::fromValue(qint64(i));
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<Item> fontItems(const QString& fontName)
{
    std::vector<Item> items;
    for (const QString& family : Fonts::list()) {
        Item item;
        item.title = Fonts::label(family);
        item.checkable = true;
        // The family name is compared exactly, not the label the user sees; a name outside the
        // list leaves every item unchecked.
        item.checked = family == fontName;
        item.value = family;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<Item> moreItems(bool translucent, bool collapsed, const Stays& stays,
                            bool reminderPending)
{
    // Sets checkable even when the state is off, so the row still reads as a switch.
    const auto checkItem = [](const QString& title, Command command, bool checked) {
        Item item = commandItem(title, command);
        item.checkable = true;
        item.checked = checked;
        return item;
    };
    // These key sequences are display text only, so a changed binding in the application has to be
    // repeated here by hand.
    std::vector<Item> items{
        commandItem(QCoreApplication::translate("Note", "Bold"), Command::Bold,
                    QKeySequence(Qt::CTRL | Qt::Key_B)),
        commandItem(QCoreApplication::translate("Note", "Italic"), Command::Italic,
                    QKeySequence(Qt::CTRL | Qt::Key_I)),
        commandItem(QCoreApplication::translate("Note", "Underline"), Command::Underline,
                    QKeySequence(Qt::CTRL | Qt::Key_U)),
        commandItem(QCoreApplication::translate("Note", "Bulleted List"), Command::BulletedList,
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8)),
        commandItem(QCoreApplication::translate("Note", "Numbered List"), Command::NumberedList,
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7)),
        commandItem(QCoreApplication::translate("Note", "Checklist"), Command::Checklist,
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)),
        commandItem(QCoreApplication::translate("Note", "Show Fonts…"), Command::ShowFonts,
                    QKeySequence(Qt::CTRL | Qt::Key_T)),
        commandItem(QCoreApplication::translate("Note", "Show Colors…"), Command::ShowColors,
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)),
        separatorItem(),
        checkItem(QCoreApplication::translate("Note", "Translucent"), Command::ToggleTranslucent,
                  translucent),
        commandItem(collapsed ? QCoreApplication::translate("Note", "Expand")
                              : QCoreApplication::translate("Note", "Collapse"),
                    Command::ToggleCollapse),
        separatorItem(),
        checkItem(QCoreApplication::translate("Note", "Always on Top"), Command::ToggleOnTop,
                  stays.onTop),
        checkItem(QCoreApplication::translate("Note", "Keep Below Other Windows"),
                  Command::ToggleKeepBelow, stays.keepBelow),
        checkItem(QCoreApplication::translate("Note", "Show on All Workspaces"),
                  Command::ToggleAllWorkspaces, stays.allWorkspaces),
        checkItem(QCoreApplication::translate("Note", "Lock Text"), Command::ToggleLockText,
                  stays.textLocked),
        separatorItem(),
        commandItem(QCoreApplication::translate("Note", "Export Note…"), Command::ExportNote),
    };
    // Reminders.
    items.push_back(separatorItem());
    items.push_back(
        commandItem(QCoreApplication::translate("Note", "Remind Me…"), Command::RemindMe));
    // Last in the list, so its coming and going moves no other item.
    if (reminderPending) {
        items.push_back(commandItem(QCoreApplication::translate("Note", "Remove Reminder"),
                                    Command::RemoveReminder));
    }
    return items;
}

void fillColorMenu(QMenu& menu, qint64 colorIndex, const std::function<void(qint64)>& pick)
{
    for (const Item& item : colorItems(colorIndex)) {
        QAction* action = addAction(menu, item);
        const qint64 index = item.value.toLongLong();
        action->setIcon(Palette::swatch(Palette::color(index)));
        // The index is captured by value because the item list is gone once the loop ends, while
        // the action lives on. The menu is the context object, so the connection ends with it.
        QObject::connect(action, &QAction::triggered, &menu, [pick, index] { pick(index); });
    }
}

void fillFontMenu(QMenu& menu, const QString& fontName,
                  const std::function<void(const QString&)>& pick)
{
    for (const Item& item : fontItems(fontName)) {
        QAction* action = addAction(menu, item);
        // The callback gets the family name; the label serves only as the title.
        const QString family = item.value.toString();
        action->setFont(Fonts::font(family, 13));
        QObject::connect(action, &QAction::triggered, &menu, [pick, family] { pick(family); });
    }
}

void fillMoreMenu(QMenu& menu, bool translucent, bool collapsed, const Stays& stays,
                  const std::function<void(Command)>& run, bool reminderPending)
{
    for (const Item& item : moreItems(translucent, collapsed, stays, reminderPending)) {
        QAction* action = addAction(menu, item);
        // Empty for separators, which then get no connection.
        if (const std::optional<Command> command = item.command) {
            QObject::connect(action, &QAction::triggered, &menu,
                             [run, command = *command] { run(command); });
        }
    }
}

QPoint popUpPoint(const QWidget& button)
{
    // A button 20 high gives the local point (0, 24) before the mapping.
    return button.mapToGlobal(QPoint(0, button.height() + 4));
}

void popUnder(QMenu& menu, QWidget& button)
{
    // The chosen item's callback runs inside exec, before it returns, so whatever the callback
    // captured must still be alive then.
    menu.exec(popUpPoint(button));
}

} // namespace notemenus
