/*
 * Describes the rows of menus to assistive technology by wrapping a QAction in an accessible
 * interface. install() registers factory() with Qt, which hands it objects by class name; make()
 * then wraps those actions that belong to a menu. Names, states and positions are read from the
 * action and its menu when asked for, not stored, and an action requested by a screen reader is
 * replayed to the menu as a key press.
 */
#include "menurowaccessible.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace menurowaccessible {

namespace {

// Searches the objects the action was added to and passes over those that are not menus. An action
// in several menus counts as a row of the first one found; null means it is in none.
QMenu* owningMenu(const QAction* action)
{
    for (QObject* object : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object))
            return menu;
    }
    return nullptr;
}

// "Bold\tCtrl+B" is shown as a title and a key; "&&" is a shown "&".
QString titleOf(const QString& text)
{
    // "&Bold" gives "Bold" and "Save && Quit\tCtrl+Q" gives "Save & Quit": an "&" is skipped and
    // the character after it taken as it is. One at the very end has nothing after it and is kept.
    QString title = text.section(u'\t', 0, 0);
    QString out;
    out.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title.at(i) == u'&' && i + 1 < title.size())
            ++i;
        out.append(title.at(i));
    }
    return out;
}

class MenuRow final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuRow(QAction* action)
        : m_action(action)
    {}

    // Also false for a living action that was taken out of its menu: it is no row any more.
    [[nodiscard]] bool isValid() const override { return m_action && owningMenu(m_action); }
    [[nodiscard]] QObject* object() const override { return m_action; }
    [[nodiscard]] QWindow* window() const override
    {
        QMenu* menu = owner();
        return menu ? menu->windowHandle() : nullptr;
    }

    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner());
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        // The submenu is the row's one possible child, at index 0; childCount() and indexOfChild()
        // follow the same rule.
        QMenu* sub = m_action ? m_action->menu<QMenu*>() : nullptr;
        return index == 0 && sub ? QAccessible::queryAccessibleInterface(sub) : nullptr;
    }
    [[nodiscard]] int childCount() const override
    {
        return m_action && m_action->menu<QMenu*>() ? 1 : 0;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QMenu* sub = m_action ? m_action->menu<QMenu*>() : nullptr;
        return child && sub && child->object() == sub ? 0 : -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override
    {
        // A submenu opens as a popup of its own, not inside the row's rectangle.
        return nullptr;
    }

    [[nodiscard]] QString text(QAccessible::Text which) const override
    {
        if (!m_action)
            return {};
        switch (which) {
        case QAccessible::Name:
            return titleOf(m_action->text());
        case QAccessible::Accelerator: {
            // What stands after the first tab comes before the action's own shortcut, since it is
            // the key the user sees beside the row.
            const QString shown = m_action->text().section(u'\t', 1);
            return shown.isEmpty() ? m_action->shortcut().toString(QKeySequence::NativeText)
                                   : shown;
        }
        case QAccessible::Description:
            // Said after the name: the bridge passes no "has a popup" state on.
            if (m_action->statusTip().isEmpty() && m_action->menu<QMenu*>())
                return QCoreApplication::translate("Menus", "Opens a submenu.");
            return m_action->statusTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text /*which*/, const QString& /*text*/) override {}

    [[nodiscard]] QRect rect() const override
    {
        QMenu* menu = owner();
        if (!menu)
            return {};
        // The geometry is relative to the menu, while accessibility clients expect screen
        // coordinates, so the corner is mapped and the size kept.
        const QRect row = menu->actionGeometry(m_action);
        return {menu->mapToGlobal(row.topLeft()), row.size()};
    }

    [[nodiscard]] QAccessible::Role role() const override
    {
        if (!m_action)
            return QAccessible::MenuItem;
        if (m_action->isSeparator())
            return QAccessible::Separator;
        // A check box: the desktop's accessibility bridge passes the role on,
        // not a row's "checkable" state.
        if (m_action->isCheckable())
            return QAccessible::CheckBox;
        return QAccessible::MenuItem;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* menu = owner();
        if (!m_action || !menu)
            return state;
        state.invisible = !menu->isVisible() || !m_action->isVisible();
        state.offscreen = state.invisible;
        // A separator carries the visibility flags alone: it can be neither focused nor checked.
        if (m_action->isSeparator())
            return state;
        state.disabled = !m_action->isEnabled();
        state.focusable = !state.disabled;
        state.focused = menu->activeAction() == m_action;
        state.hotTracked = state.focused;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = m_action->menu<QMenu*>() != nullptr;
        return state;
    }

    // Qt reaches actionNames() and doAction() through this pointer. The cast to the base is needed
    // before it becomes void*, because with two base classes the action part may lie at another
    // address than the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Offers one action for a usable row. The submenu is tested before the check mark, so a row
    // with both offers to open its menu.
    [[nodiscard]] QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator() || !m_action->isEnabled())
            return {};
        if (m_action->menu<QMenu*>())
            return {showMenuAction()};
        if (m_action->isCheckable())
            return {toggleAction()};
        return {pressAction()};
    }

    void doAction(const QString& name) override
    {
        // The list is empty for a separator, a disabled row or a destroyed action, so a request
        // that comes too late ends here.
        if (!actionNames().contains(name))
            return;
        // As if the row were chosen with the keyboard: the menu closes (or the
        // submenu opens) as it would. Posted, so that the caller is answered
        // before a menu's loop starts or ends.
        QMenu* menu = owner();
        // Return acts on the menu's active row, so this has to come before the key. The event
        // queue owns the posted event and drops it if the menu is destroyed first.
        menu->setActiveAction(m_action);
        QCoreApplication::postEvent(
            menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString& /*name*/) const override
    {
        const QString key = text(QAccessible::Accelerator);
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

private:
    [[nodiscard]] QMenu* owner() const { return m_action ? owningMenu(m_action) : nullptr; }

    // Becomes null by itself when the action is destroyed; the null checks above rely on that.
    QPointer<QAction> m_action;
};

// Qt asks with the object's class name and then those of its base classes, so a class derived from
// QAction arrives here too and the cast holds. Null lets Qt look further.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className != u"QAction" || !object)
        return nullptr;
    return make(static_cast<QAction*>(object));
}

} // namespace

QAccessibleInterface* make(QAction* action)
{
    if (!action || !owningMenu(action))
        return nullptr;
    return new MenuRow(action);
}

void install()
{
    // Again for each application object: one that ends drops the factories.
    QAccessible::installFactory(factory);
}

} // namespace menurowaccessible
