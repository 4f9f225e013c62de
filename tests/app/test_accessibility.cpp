// What a screen reader and a keyboard user get: names and descriptions on
// the interactive widgets of a note and of the menus, the top bar reached with
// Tab and used with Space, and fold, colour and delete without a mouse.
#include "../note/fakehost.h"
#include "appmenus.h"
#include "notecontroller.h"
#include "notemenus.h"

#include "textlists.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Asks the interface that a screen reader uses, not the widget's own properties, so a name
// supplied by an accessible class counts as well. Without an interface the text is empty, which
// the checks below report as missing.
QString accessibleText(QObject* object, QAccessible::Text which)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QString();
}

// Buttons, text edits and menus count whatever their focus policy, so a button that Tab cannot
// reach is still checked. Other widgets count only when Tab reaches them.
bool interactive(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QMenu*>(widget) || (widget->focusPolicy() & Qt::TabFocus);
}

// Every menu, with its submenus: a name for it, a text for each of its rows.
void checkMenu(QMenu* menu)
{
    QVERIFY2(!accessibleText(menu, QAccessible::Name).isEmpty(), qPrintable(menu->title()));
    // A menu without a description passes on its title, which is the text of its menu action; with
    // neither it fails.
    QVERIFY2(!menu->accessibleDescription().isEmpty() || menu->menuAction()->text().size() > 0,
             qPrintable(menu->title()));
    for (QAction* action : menu->actions()) {
        // Separators need no text and would fail the check below.
        if (action->isSeparator())
            continue;
        QVERIFY2(!action->text().isEmpty(), qPrintable(menu->accessibleName()));
        if (QMenu* sub = action->menu())
            checkMenu(sub);
    }
}

// Requests activation but waits for nothing: a test that needs the window exposed or the top bar
// filled waits for that itself. The host is handed over by address, so the tests declare it before
// the note, which is then destroyed first.
std::unique_ptr<NoteController> shownNote(FakeHost& host)
{
    NoteData data;
    data.text = u"groceries"_s;
    data.x = 100;
    data.y = 300;
    auto note = std::make_unique<NoteController>(data, &host);
    note->window()->show();
    note->window()->activateWindow();
    return note;
}

// A shown note, active, with the keyboard focus in its text; null when the
// window never became active.
std::unique_ptr<NoteController> focusedNote(FakeHost& host)
{
    auto note = shownNote(host);
    // Its top bar's controls come once it has been active for a moment.
    if (!QTest::qWaitForWindowActive(note->window()) ||
        !QTest::qWaitFor([&note] { return note->hasControls(); }))
        return nullptr;
    // The focus is set once the controls exist, so key tests start from the text with the top bar
    // in place.
    note->textView()->setFocus();
    return note;
}

// Runs act (which opens a menu and waits in it), answering the menu that
// opens with the keyboard: Down until `title` is the active row, then Return.
// Returns the menu's accessible name.
QString chooseFromMenu(const std::function<void()>& act, const QString& title)
{
    QString name;
    // The answer is scheduled before act runs, since act does not return until its own wait is
    // over. act must still be processing events after these 50 ms, because the lambda writes to
    // the local name by reference. If no popup is open by then, name stays empty and the caller's
    // comparison fails.
    QTimer::singleShot(50, [&name, title] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        name = menu->accessibleName();
        // At most one Down per action, so a title that is not in the menu cannot loop forever. No
        // active row counts as no match, so the first Down merely enters the menu.
        for (int i = 0; i < menu->actions().size() &&
                        (!menu->activeAction() || menu->activeAction()->text() != title);
             ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        // Escape closes a menu that lacks the title, so it does not stay open over the rest of the
        // test.
        QTest::keyClick(menu, menu->activeAction() && menu->activeAction()->text() == title
                                  ? Qt::Key_Return
                                  : Qt::Key_Escape);
    });
    act();
    return name;
}

} // namespace

// Tests keyboard and screen reader access on real widgets. Each test builds its own note or menus,
// so nothing carries over from one to the next except the application-wide focus and popup state.
// Tests that send keys to a note therefore start from focusedNote, which gives null when the
// window cannot be activated; they verify that before going on.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Some tests check the folded state straight after the call, with no wait, so animations are
    // off for the whole run.
    void initTestCase() { NoteController::setAnimationsEnabled(false); }

    void noteWidgetsAreNamed()
    {
        FakeHost host;
        const auto note = shownNote(host);
        QVERIFY(QTest::qWaitForWindowExposed(note->window()));
        // The loop below takes a snapshot of the child widgets, so the top bar's controls have to
        // exist before it starts.
        QTRY_VERIFY(note->hasControls());
        int buttons = 0;
        for (QWidget* widget : note->window()->findChildren<QWidget*>()) {
            // isVisibleTo leaves out the parts that stay hidden even while the window shows, so
            // only what a user can meet needs a name.
            if (!widget->isVisibleTo(note->window()) || !interactive(widget))
                continue;
            const QString what = QString::fromLatin1(widget->metaObject()->className());
            QVERIFY2(!accessibleText(widget, QAccessible::Name).isEmpty(), qPrintable(what));
            if (qobject_cast<QToolButton*>(widget)) {
                ++buttons;
                QVERIFY2(!accessibleText(widget, QAccessible::Description).isEmpty(),
                         qPrintable(widget->accessibleName()));
            }
        }
        // The loop alone would pass if a button disappeared; the count catches that. Six is also
        // the number of stops Tab makes before it returns to the text.
        QCOMPARE(buttons, 6);
    }

    void tabWalksTheTopBar()
    {
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        QStringList visited;
        // Seven presses make six controls plus the return to the text, which proves that the order
        // is a closed ring.
        for (int i = 0; i < 7; ++i) {
            // Each key goes to the widget that has the focus at that moment, as from a real
            // keyboard, so every step depends on where the last one landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget() == note->textView()
                               ? u"text"_s
                               : QApplication::focusWidget()->accessibleName());
        }
        QCOMPARE(visited, (QStringList{u"Color"_s, u"Font (whole note)"_s, u"Smaller text"_s,
                                       u"Larger text"_s, u"More"_s, u"Delete note"_s, u"text"_s}));
        QVERIFY(note->textView()->toPlainText() == u"groceries"_s); // no tab typed
    }

    // In a list item's first position Tab indents the item instead of leaving the text.
    void tabAtTheStartOfAListItemIndents()
    {
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        QTextCursor cursor = note->textView()->textCursor();
        cursor.movePosition(QTextCursor::StartOfBlock);
        textlists::toggle(cursor, textlists::Kind::Bulleted);
        cursor.movePosition(QTextCursor::StartOfBlock);
        // textCursor() gives a copy, so the moves made on it reach the editor only through this
        // call.
        note->textView()->setTextCursor(cursor);
        QTest::keyClick(note->textView(), Qt::Key_Tab);
        // The focus still being in the text shows that Tab was not taken as a step to the next
        // widget.
        QCOMPARE(QApplication::focusWidget(), note->textView());
        QVERIFY(note->textView()->textCursor().block().textList());
        // The new list starts at indent 1, so one Tab makes it 2 and the Backtab below brings it
        // back to 1.
        QCOMPARE(note->textView()->textCursor().block().textList()->format().indent(), 2);
        QTest::keyClick(note->textView(), Qt::Key_Backtab);
        QCOMPARE(note->textView()->textCursor().block().textList()->format().indent(), 1);
    }

    void spaceOnTheColorButtonColours()
    {
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        // One Tab from the text lands on Color, the first stop of the top bar.
        QTest::keyClick(note->textView(), Qt::Key_Tab);
        QWidget* button = QApplication::focusWidget();
        QCOMPARE(button->accessibleName(), u"Color"_s);
        // The timer in chooseFromMenu answers after 50 ms, well inside the 200 ms wait of this
        // action, so the colour is set by the time the call returns.
        const QString menu = chooseFromMenu(
            [button] {
                QTest::keyClick(button, Qt::Key_Space);
                QTest::qWait(200); // the press is answered first, the menu opens after
            },
            u"Green"_s);
        QCOMPARE(menu, u"Color"_s);
        QCOMPARE(note->data().colorIndex, 3);
    }

    void moreMenuKeyFolds()
    {
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        const QString menu = chooseFromMenu(
            [&note] {
                // The key comes from the controller instead of being spelled out, so a changed
                // shortcut needs no change here. It is sent to the text, where the focus is.
                QTest::keySequence(note->textView(), NoteController::moreMenuKey());
                QTest::qWait(200); // the shortcut opens the menu a moment later
            },
            u"Collapse"_s);
        QCOMPARE(menu, u"More"_s);
        QVERIFY(note->isCollapsed());
    }

    // A press through a screen reader's action returns before the menu opens;
    // the menu then opens under its button.
    void pressingAMenuButtonAnswersFirst_data()
    {
        // QFETCH looks the value up by this column name, and the test runs once for each row.
        QTest::addColumn<QString>("button");
        QTest::newRow("color") << u"Color"_s;
        QTest::newRow("font") << u"Font (whole note)"_s;
        QTest::newRow("more") << u"More"_s;
    }

    void pressingAMenuButtonAnswersFirst()
    {
        QFETCH(QString, button);
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        QToolButton* target = nullptr;
        // The search goes by accessible name, so the test depends on no member or object name.
        // With no match target stays null and the check below ends the test before it is used.
        for (auto* candidate : note->window()->findChildren<QToolButton*>()) {
            if (candidate->accessibleName() == button)
                target = candidate;
        }
        QVERIFY(target);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
        QVERIFY(iface && iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A press that ran the menu inside doAction would return only after the menu closed,
        // leaving a screen reader waiting. No popup may be open yet at this point.
        QVERIFY(!QApplication::activePopupWidget());
        bool opened = false;
        // The lambda runs once events are processed again, in the wait below. It looks a single
        // time, so the menu must be open by then, and it closes the menu to let the test finish.
        QTimer::singleShot(0, [&opened] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                menu->close();
            }
        });
        QTRY_VERIFY(opened);
    }

    void textSizeIsAValue()
    {
        FakeHost host;
        const auto note = shownNote(host);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(note->sizeLabel());
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), u"Text size"_s);
        // The number is read through the value interface, so a screen reader gets a quantity and
        // not just a label's text.
        QAccessibleValueInterface* value = iface->valueInterface();
        QVERIFY(value);
        // A fresh note has size 14. One step up gives 15, and two steps down from there give 13.
        QCOMPARE(value->currentValue().toDouble(), 14.0);
        note->fontBigger();
        // The same interface pointer is read again with no new query, so it must report the live
        // size and not one kept from creation.
        QCOMPARE(value->currentValue().toDouble(), 15.0);
        QCOMPARE(iface->text(QAccessible::Value), u"15"_s);
        note->fontSmaller();
        note->fontSmaller();
        QCOMPARE(value->currentValue().toDouble(), 13.0);
    }

    // A note is a window named by its first line, expanded or collapsed.
    void noteWindowRoleNameAndFolding()
    {
        FakeHost host;
        const auto note = shownNote(host);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(note->window());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), u"groceries"_s);
        QVERIFY(iface->state().expandable);
        // Expanded and collapsed are separate flags, so each step checks the pair: one set, the
        // other clear.
        QVERIFY(iface->state().expanded && !iface->state().collapsed);
        note->setCollapsed(true, false);
        QVERIFY(iface->state().collapsed && !iface->state().expanded);
        note->setCollapsed(false, false);
        QVERIFY(iface->state().expanded && !iface->state().collapsed);
    }

    // Folding from the More menu moves the focus once, to More; Tab then goes
    // between the two buttons a folded note shows, and unfolding brings the
    // keyboard back to the text.
    void foldingMovesTheFocusOnce()
    {
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        QStringList landed;
        // Connected only now, so the focus changes made while setting up the note are not counted.
        const auto record =
            connect(qApp, &QApplication::focusChanged, this, [&landed](QWidget*, QWidget* now) {
                // Losing the focus to no widget is recorded as "-", so even a brief gap adds an
                // entry and fails the comparison below.
                landed.append(now ? now->accessibleName() : u"-"_s);
            });
        note->toggleCollapseAction(); // what the More menu's Collapse runs
        QVERIFY(note->isCollapsed());
        QCOMPARE(landed, QStringList{u"More"_s});
        // The Tab presses that follow move the focus on purpose and are collected in a list of
        // their own.
        disconnect(record);

        QStringList visited;
        // Four presses go twice round the two buttons. Any third stop, such as the hidden text,
        // would break the alternation.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->accessibleName());
        }
        QCOMPARE(visited, (QStringList{u"Delete note"_s, u"More"_s, u"Delete note"_s, u"More"_s}));

        note->setCollapsed(false, false);
        QCOMPARE(QApplication::focusWidget(), note->textView());
    }

    void spaceOnTheDeleteButtonAsksAndDeletes()
    {
        FakeHost host;
        const auto note = focusedNote(host);
        QVERIFY(note);
        // Backtab walks the ring backwards, so from the text it lands on the last control of the
        // top bar.
        QTest::keyClick(note->textView(), Qt::Key_Backtab);
        QWidget* button = QApplication::focusWidget();
        QCOMPARE(button->accessibleName(), u"Delete note"_s);
        QTest::keyClick(button, Qt::Key_Space);
        // The box may appear some time after the key press, so its existence and then its
        // visibility are waited for before Return is sent to it.
        QTRY_VERIFY(note->window()->findChild<QMessageBox*>());
        auto* box = note->window()->findChild<QMessageBox*>();
        QTRY_VERIFY(box->isVisible());
        QTest::keyClick(box, Qt::Key_Return); // the default answer: Delete
        // The fake host's list shows that the deletion got through. The cast is there because
        // QCOMPARE wants both sides to have the same type.
        QTRY_COMPARE(host.removed.size(), std::size_t(1));
    }

    // Rows that can be checked say so while off; rows with a submenu say that
    // they have one; a shown key is the row's shortcut, not part of its name.
    void menuRowsSayWhatTheyAre_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("hasPopup");
        QTest::addColumn<QString>("key");
        QTest::newRow("translucent, off")
            << u"more"_s << u"Translucent"_s << true << false << QString();
        // The expected key is built in the platform's native form, so this row holds both where it
        // reads Ctrl+B and on macOS, where symbols are used.
        QTest::newRow("bold")
            << u"more"_s << u"Bold"_s << false << false
            << QKeySequence(Qt::CTRL | Qt::Key_B).toString(QKeySequence::NativeText);
        QTest::newRow("always on top")
            << u"command"_s << u"Always on Top"_s << true << false << QString();
        QTest::newRow("open at login")
            << u"command"_s << u"Open at Login"_s << true << false << QString();
        QTest::newRow("arrange notes")
            << u"command"_s << u"Arrange Notes"_s << false << true << QString();
        QTest::newRow("grid") << u"command"_s << u"Grid"_s << false << true << QString();
        QTest::newRow("new note")
            << u"command"_s << u"New Note"_s << false << false
            << QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
    }

    void menuRowsSayWhatTheyAre()
    {
        QFETCH(QString, menu);
        QFETCH(QString, row);
        QFETCH(bool, checkable);
        QFETCH(bool, hasPopup);
        QFETCH(QString, key);
        QMenu shown;
        menumodel::State state;
        state.noteCount = 1;
        AppMenus menus([state] { return state; }, {});
        // Both branches fill the same menu, which is never shown: its rows are examined through
        // the accessible interface alone. The empty command callback suffices because no row is
        // triggered.
        if (menu == u"more")
            notemenus::fillMoreMenu(shown, false, false, {}, [](notemenus::Command) {});
        else
            menus.fillCommandMenu(&shown);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&shown);
        QVERIFY(list);
        QAccessibleInterface* found = nullptr;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            // The whole name must match, so a row that read its shortcut aloud as part of its name
            // would not be found.
            if (child && child->text(QAccessible::Name) == row)
                found = child;
        }
        QVERIFY2(found, qPrintable(row));
        QCOMPARE(found->role(), checkable ? QAccessible::CheckBox : QAccessible::MenuItem);
        // Only a row with a submenu carries a description; for the others it must be empty.
        QCOMPARE(found->text(QAccessible::Description).isEmpty(), !hasPopup);
        // The state's flags are bit-fields, to which QCOMPARE cannot bind a reference; bool()
        // makes an ordinary value.
        QCOMPARE(bool(found->state().checkable), checkable);
        QVERIFY(!found->state().checked);
        QCOMPARE(bool(found->state().hasPopup), hasPopup);
        // The single child of such a row stands for its submenu; plain rows have none.
        QCOMPARE(found->childCount(), hasPopup ? 1 : 0);
        QCOMPARE(found->text(QAccessible::Accelerator), key);
        QVERIFY(found->actionInterface());
        QCOMPARE(found->actionInterface()->actionNames().size(), 1);
    }

    void appMenusAreNamed()
    {
        menumodel::State state;
        state.noteCount = 1;
        AppMenus menus([state] { return state; }, {});
        for (QAction* action : menus.menuBar()->actions()) {
            QVERIFY(action->menu());
            checkMenu(action->menu());
            // This is stricter than checkMenu, which accepts a title in place of a description.
            QVERIFY(!action->menu()->accessibleDescription().isEmpty());
        }
        // A bare QMenu has no title, so both its name and its description must come from
        // fillCommandMenu.
        QMenu context;
        menus.fillCommandMenu(&context);
        checkMenu(&context);
        QVERIFY(!context.accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
