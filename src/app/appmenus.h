// The menus as widgets: the rows of menumodel turned into QMenus and QActions for
// the main menu bar (application, Edit and Format menus), the tray menu, a note's
// context menu and, on macOS, the Dock menu. Menus of commands are refilled from
// fresh state each time they are about to open.
#pragma once

#include "menumodel.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QTextEdit;
class QWidget;

namespace appmenus {

// The program icon: the PNGs rendered from its SVG at build time, else the icon
// theme's, else a drawn one.
[[nodiscard]] QIcon programIcon();
// The program's icon at the few sizes a window manager shows for a window. The
// X11 platform sends each window's icon to the server at every size it has,
// and a drawing without sizes is sent at four, up to 128 × 128: some 90 KB for
// each of hundreds of note windows.
[[nodiscard]] QIcon windowIcon();

using Handler = std::function<void(menumodel::Command command, int tag)>;

// Empties menu and appends the rows; triggering an item calls handler with the
// row's command and tag.
void fill(QMenu* menu, const std::vector<menumodel::Row>& rows, const Handler& handler);

// The text edit that has the keyboard focus, if any.
[[nodiscard]] QTextEdit* focusedTextEdit();

// Applies an Edit or Format command to edit's selection (or typing format).
// Other commands and a null edit do nothing.
void performTextCommand(menumodel::Command command, QTextEdit* edit);

} // namespace appmenus

class AppMenus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppMenus)
public:
    using StateProvider = std::function<menumodel::State()>;

    // state is read each time a command menu opens; handler runs the commands
    // over all notes (text commands are handled here).
    AppMenus(StateProvider state, appmenus::Handler handler, QObject* parent = nullptr);
    ~AppMenus() override;

    // The parentless main menu bar, macOS's global menu. Made on the first call
    // (the program makes it once its notes are shown, where such a bar is
    // shown at all): it costs the start as much as a dozen note windows.
    [[nodiscard]] QMenuBar* menuBar();

    // Empties menu and fills it with the command list of this moment.
    void fillCommandMenu(QMenu* menu, bool forDock = false) const;
    // What the command menu holds, for screen readers.
    [[nodiscard]] static QString commandMenuDescription();
    // A menu that refills itself with the command list each time it opens.
    [[nodiscard]] QMenu* createCommandMenu(QWidget* parent = nullptr) const;
    // Shows the command list at globalPos (a note's right-click).
    void popupCommandMenu(const QPoint& globalPos) const;

    // Makes the keyboard shortcuts (New Note, Quit, Edit and Format) work while
    // window is the active window. Call for every note window.
    void attachShortcuts(QWidget* window) const;

private:
    QAction* makeTextAction(const menumodel::Row& row);
    void updateEditActions();

    StateProvider m_state;
    appmenus::Handler m_handler;
    // The menus of the bar, its own Quillmote menu first; the bar refers to them.
    std::vector<std::unique_ptr<QMenu>> m_barMenus;
    std::unique_ptr<QMenuBar> m_menuBar;
    std::unique_ptr<QMenu> m_dockMenu;
    // Shortcut carriers shared by every note window.
    std::vector<QAction*> m_shortcutActions;
    std::vector<std::pair<menumodel::Command, QAction*>> m_editActions;
};
