/*
 * Turns the command and text rows of menumodel into Qt menus, shortcuts and icons. Two kinds of
 * action run through it: command rows go through fill() to the handler given to AppMenus, while
 * Edit and Format rows become long-lived actions that work on whichever text edit has focus when
 * they fire. Command menus are rebuilt from a fresh state as they open, whereas the text actions
 * are made once in the constructor and shared by the menu bar and the note windows. A window gets
 * the working shortcuts through attachShortcuts(), since the shortcuts shown in command menus are
 * hints. The icons are built on first use and then kept.
 */
#include "appmenus.h"

#include "textlists.h"
#include "textstyling.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFontDialog>
#include <QIconEngine>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <map>
#include <vector>

#ifdef QUILLMOTE_ICON_RESOURCE
#include "quillmoteresources.h"
#endif

namespace appmenus {

using menumodel::Command;
using menumodel::Row;

namespace {

// Tells which commands are switches or choices whose "off" state is worth an empty check box.
// fill() asks this for a row that carries a checked value of false; a setting missing here would
// look like a plain command while it is off.
bool isSetting(Command command)
{
    switch (command) {
    case Command::ToggleOnTop:
    case Command::ToggleKeepBelow:
    case Command::ToggleAllWorkspaces:
    case Command::ToggleMagnet:
    case Command::ToggleSpelling:
    case Command::SetSpellingLanguage:
    case Command::SetGrid:
    case Command::ToggleLogin:
    case Command::ToggleDock:
    case Command::ToggleMenuBar:
    case Command::ToggleAutoUpdate:
        return true;
    default:
        return false;
    }
}

#ifdef QUILLMOTE_ICON_RESOURCE
// The program icon from its embedded PNGs, each read when a size near it is
// first asked for: QIcon's own engine for files reads every size at once
// (some 400 KB kept for the life of the process), mostly never shown.
class EmbeddedIconEngine final : public QIconEngine
{
public:
    explicit EmbeddedIconEngine(std::map<int, QString> files)
        : m_files(std::move(files))
    {}

    QIconEngine* clone() const override { return new EmbeddedIconEngine(*this); }
    QString key() const override { return QStringLiteral("QuillmoteEmbeddedIcon"); }

    // Reports the embedded sizes from the file map alone, so asking for them loads no picture.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& [side, file] : m_files)
            sizes.append(QSize(side, side));
        return sizes;
    }

    // Icons are square, so the shorter side counts: a request for 40x24 gives 24x24, the same side
    // pixmap() works out.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    // The nearest size at least as large as asked for (else the largest),
    // scaled down to the size asked for as an SVG would have been drawn.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0 || m_files.empty())
            return {};
        // The map is ordered by side, so with files of 16, 32 and 48 a request for 24 finds 32 and
        // shrinks it. A request for 64 finds nothing as large and steps back to 48, which is
        // enlarged. The empty map was ruled out above, so stepping back from the end is valid.
        auto it = m_files.lower_bound(side);
        if (it == m_files.end())
            it = std::prev(it);
        // The first request for a side inserts a null pixmap, which is then filled from the file.
        // The cache keeps the picture at its file size, so later requests scale from the full
        // original and not from an already scaled copy.
        QPixmap& loaded = m_loaded[it->first];
        if (loaded.isNull())
            loaded = quillmoteEmbeddedPng(it->second);
        QPixmap pixmap = loaded.width() == side ? loaded
                                                : loaded.scaled(side, side, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation);
        // Disabled or selected looks come from the widget style, which exists only under a
        // QApplication. With another kind of application object the normal picture is returned.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    // The rectangle is in logical units, so the pixmap is asked for in device pixels: 16x16 at
    // ratio 2 needs 32 pixels. Setting the ratio on the result makes it cover 16 units again;
    // without that it would be drawn twice as large.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap scaled = pixmap(rect.size() * ratio, mode, state);
        scaled.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), scaled);
    }

private:
    std::map<int, QString> m_files;
    std::map<int, QPixmap> m_loaded;
};
#endif

// Draws a simple yellow note in code, the last resort of programIcon() when neither embedded nor
// theme pictures are found.
QIcon drawnIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Coordinates below are on a 16-unit grid. For size 32 the scale is 2, so the sheet starts
        // at 2,2 and is 28 pixels wide.
        const double s = size / 16.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF7, 0xD3, 0x4A));
        painter.drawRoundedRect(QRectF(1 * s, 1 * s, 14 * s, 14 * s), 2 * s, 2 * s);
        painter.setBrush(QColor(0xE0, 0xB0, 0x20));
        painter.drawRect(QRectF(1 * s, 1 * s, 14 * s, 3 * s));
        // The line width grows with the size but stays at one pixel or more: 0.8 becomes 1 at size
        // 16, while size 48 gives 2.4.
        painter.setPen(QPen(QColor(0x6B, 0x55, 0x10), std::max(1.0, 0.8 * s)));
        for (const double y : {7.0, 10.0, 13.0})
            painter.drawLine(QPointF(3.5 * s, y * s), QPointF(12.5 * s, y * s));
        // Painting has to end before the pixmap is handed on, as a pixmap should not be copied
        // while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QKeySequence sequence(const QString& portable)
{
    return QKeySequence(portable, QKeySequence::PortableText);
}

// A run without a size of its own takes the document's default font. That font gives no positive
// point size when it was set in pixels, in which case the widget's font decides.
double pointSizeOf(const QTextCharFormat& format, const QTextEdit* edit)
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    const QFont font = edit->document()->defaultFont();
    return font.pointSizeF() > 0 ? font.pointSizeF() : edit->font().pointSizeF();
}

// Bigger and Smaller change every run of the selection by one point, keeping
// the differences between runs.
void stepFontSize(QTextEdit* edit, double step)
{
    if (edit->isReadOnly())
        return;
    auto resized = [&](const QTextCharFormat& format) {
        QTextCharFormat change;
        // The size stops at one point, so repeated Smaller steps cannot reach zero or below. The
        // change holds the size alone, and merging it leaves bold, color and the rest of the run
        // as they were.
        change.setFontPointSize(std::max(1.0, pointSizeOf(format, edit) + step));
        return change;
    };
    QTextCursor cursor = edit->textCursor();
    if (!cursor.hasSelection()) {
        // With nothing selected, the new size applies to what is typed next at the cursor.
        edit->mergeCurrentCharFormat(resized(edit->currentCharFormat()));
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Collect the runs first: merging a format splits and joins fragments, which
    // would invalidate a block iterator still walking them.
    struct Run
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock block = edit->document()->findBlock(start); block.isValid();
         block = block.next()) {
        // The selection's end is exclusive, so a block that starts right at it has no selected
        // text.
        if (block.position() >= end)
            break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the selection: for a selection from 5 to 12, a fragment
            // covering 0 to 8 gives the run 5 to 8. Fragments outside it end up with from not
            // below to and are dropped.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                runs.push_back({from, to, fragment.charFormat()});
        }
    }
    QTextCursor runCursor(edit->document());
    // One edit block makes the whole change a single undo step. Merging formats moves no text, so
    // the positions collected above stay valid from run to run.
    runCursor.beginEditBlock();
    for (const Run& run : runs) {
        runCursor.setPosition(run.from);
        runCursor.setPosition(run.to, QTextCursor::KeepAnchor);
        runCursor.mergeCharFormat(resized(run.format));
    }
    runCursor.endEditBlock();
}

} // namespace

// Picks the icon once, on the first call: embedded PNGs if built in and found, then the icon
// theme, then the drawing. Pixmaps need a running GUI application, so the first call must come
// after that is created.
QIcon programIcon()
{
    static const QIcon icon = [] {
#ifdef QUILLMOTE_ICON_RESOURCE
        quillmoteInitResources();
        // PNGs rendered at build time, one per size (resources/CMakeLists.txt):
        // an SVG here would load Qt SVG at start. Listed without a name filter,
        // which QDir turns into a regular expression compiled for the day.
        std::map<int, QString> files;
        const QDir icons(QStringLiteral(":/icons"));
        const QString prefix = QStringLiteral("quillmote-");
        const QStringList names = icons.entryList(QDir::Files);
        for (const QString& png : names) {
            if (!png.startsWith(prefix) || !png.endsWith(u".png"))
                continue;
            // Takes the side from the file name: "quillmote-32.png" loses its prefix and the four
            // characters of ".png", leaving 32. A name with no number there yields 0 and is
            // skipped.
            const int size = QStringView(png).sliced(prefix.size()).chopped(4).toInt();
            if (size > 0)
                files.emplace(size, icons.filePath(png));
        }
        // The QIcon takes ownership of the engine. With no usable file the code falls through to
        // the theme.
        if (!files.empty())
            return QIcon(new EmbeddedIconEngine(std::move(files)));
#endif
        QIcon themed = QIcon::fromTheme(QStringLiteral("quillmote"));
        return themed.isNull() ? drawnIcon() : themed;
    }();
    return icon;
}

// Copies the program icon into ready pixmaps of three fixed sizes, so users of this icon see those
// sizes instead of the full range behind programIcon().
QIcon windowIcon()
{
    static const QIcon icon = [] {
        QIcon sized;
        const QIcon drawing = programIcon();
        for (const int side : {16, 32, 48})
            sized.addPixmap(drawing.pixmap(side, side));
        return sized;
    }();
    return icon;
}

// Replaces the menu's content with the rows, calling itself for submenus. The rows are needed just
// during the call, since what an action uses later is copied into its connection.
void fill(QMenu* menu, const std::vector<Row>& rows, const Handler& handler)
{
    menu->clear();
    for (const Row& row : rows) {
        switch (row.kind) {
        case Row::Kind::Separator:
            menu->addSeparator();
            break;
        case Row::Kind::Submenu: {
            QMenu* sub = menu->addMenu(row.title);
            sub->setAccessibleName(row.title);
            sub->menuAction()->setEnabled(row.enabled);
            fill(sub, row.submenu, handler);
            break;
        }
        case Row::Kind::Item: {
            QAction* action = menu->addAction(row.title);
            action->setEnabled(row.enabled);
            // Only settings show a check box; a plain command's "off" state draws nothing.
            if (row.checked && (*row.checked || isSetting(row.command))) {
                action->setCheckable(true);
                action->setChecked(*row.checked);
            }
            if (!row.shortcut.isEmpty()) {
                // Shown as a hint only; the working shortcuts live on the windows.
                action->setShortcut(sequence(row.shortcut));
                // With this context the key would act only while the menu itself has focus, so it
                // does not compete with the same key on a window's action, which Qt would treat as
                // ambiguous.
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            if (row.command != Command::None && handler) {
                const Command command = row.command;
                const int tag = row.tag;
                // The handler, command and tag are captured by value because the rows may be a
                // temporary, as in fillCommandMenu(), and are gone by the time the user clicks.
                QObject::connect(action, &QAction::triggered, menu,
                                 [handler, command, tag] { handler(command, tag); });
            }
            break;
        }
        }
    }
}

// Walks up from the focused widget, so focus on a child inside a text edit also finds that edit.
// Returns null when no text edit encloses the focus.
QTextEdit* focusedTextEdit()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* edit = qobject_cast<QTextEdit*>(w))
            return edit;
    }
    return nullptr;
}

// Runs a text command on the given edit. A null edit is ignored, so callers can pass the result of
// focusedTextEdit() directly, and commands without a case here do nothing.
void performTextCommand(Command command, QTextEdit* edit)
{
    if (!edit)
        return;
    switch (command) {
    case Command::Undo:
        if (!edit->isReadOnly())
            edit->undo();
        break;
    case Command::Redo:
        if (!edit->isReadOnly())
            edit->redo();
        break;
    case Command::Cut:
        edit->cut();
        break;
    case Command::Copy:
        edit->copy();
        break;
    case Command::Paste:
        edit->paste();
        break;
    case Command::PasteAndMatchStyle:
        // insertPlainText() changes a read-only edit too, hence the check. Taking the clipboard's
        // plain text drops the source's styling, and the text gets the format at the cursor.
        if (!edit->isReadOnly())
            edit->insertPlainText(QGuiApplication::clipboard()->text());
        break;
    case Command::SelectAll:
        edit->selectAll();
        break;
    // The same styling commands as the note's own "More" menu.
    case Command::Bold:
        textstyling::toggleBold(*edit);
        break;
    case Command::Italic:
        textstyling::toggleItalic(*edit);
        break;
    case Command::Underline:
        textstyling::toggleUnderline(*edit);
        break;
    case Command::BulletedList:
    case Command::NumberedList:
    case Command::Checklist: {
        if (edit->isReadOnly())
            break;
        // textCursor() returns a copy; edits made through it still reach the document.
        QTextCursor cursor = edit->textCursor();
        textlists::toggle(cursor, command == Command::BulletedList   ? textlists::Kind::Bulleted
                                  : command == Command::NumberedList ? textlists::Kind::Numbered
                                                                     : textlists::Kind::Checklist);
        break;
    }
    case Command::Bigger:
        stepFontSize(edit, +1);
        break;
    case Command::Smaller:
        stepFontSize(edit, -1);
        break;
    case Command::ShowFonts:
        textstyling::showFontDialog(*edit);
        break;
    case Command::ShowColors:
        textstyling::showColorDialog(*edit);
        break;
    default:
        break;
    }
}

} // namespace appmenus

// Builds the menus and shortcut actions up front, but leaves the command menu empty until it opens
// or menuBar() is called. The application menu must be created first, because menuBar() fills the
// front entry of m_barMenus.
AppMenus::AppMenus(StateProvider state, appmenus::Handler handler, QObject* parent)
    : QObject(parent)
    , m_state(std::move(state))
    , m_handler(std::move(handler))
{
    const auto barMenu = [this](const QString& title) {
        // The vector owns the menus through pointers, so the raw pointer returned here stays valid
        // when later menus make the vector grow.
        m_barMenus.push_back(std::make_unique<QMenu>(title));
        return m_barMenus.back().get();
    };
    QMenu* appMenu = barMenu(tr("Quillmote"));
    connect(appMenu, &QMenu::aboutToShow, this, [this, appMenu] { fillCommandMenu(appMenu); });

    appMenu->setAccessibleName(appMenu->title());
    appMenu->setAccessibleDescription(commandMenuDescription());

    QMenu* editMenu = barMenu(tr("Edit"));
    editMenu->setAccessibleName(editMenu->title());
    editMenu->setAccessibleDescription(tr("Undo, clipboard and selection in the focused note."));
    for (const menumodel::Row& row : menumodel::editRows()) {
        if (row.kind == menumodel::Row::Kind::Separator) {
            editMenu->addSeparator();
            continue;
        }
        QAction* action = makeTextAction(row);
        editMenu->addAction(action);
        // Remembered with its command so that updateEditActions() can judge each one. Format
        // actions are not kept this way and stay enabled.
        m_editActions.emplace_back(row.command, action);
    }
    connect(editMenu, &QMenu::aboutToShow, this, &AppMenus::updateEditActions);
    // A disabled action's shortcut does not fire. Without this reset, Copy greyed out for lack of
    // a selection would keep Ctrl+C dead after the menu closed, even once text was selected.
    connect(editMenu, &QMenu::aboutToHide, this, [this] {
        // Leave the shortcuts working; the text edit judges them itself.
        for (auto& [command, action] : m_editActions)
            action->setEnabled(true);
    });

    QMenu* formatMenu = barMenu(tr("Format"));
    formatMenu->setAccessibleName(formatMenu->title());
    formatMenu->setAccessibleDescription(
        tr("Text styles, sizes, fonts and colors in the focused note."));
    for (const menumodel::Row& row : menumodel::formatRows()) {
        if (row.kind == menumodel::Row::Kind::Separator)
            formatMenu->addSeparator();
        else
            formatMenu->addAction(makeTextAction(row));
    }

    // New Note, Find in Notes and Quit work from every note window, like the
    // text commands. Ctrl+F finds what is selected in the note.
    struct Shortcut
    {
        menumodel::Command command;
        const char* portable;
        int tag;
    };
    // The tag tells the two searches apart: Ctrl+Shift+F calls the handler with FindInNotes and 0,
    // Ctrl+F with FindInNotes and 1.
    for (const Shortcut& shortcut : {Shortcut{menumodel::Command::NewNote, "Ctrl+N", 0},
                                     Shortcut{menumodel::Command::FindInNotes, "Ctrl+Shift+F", 0},
                                     Shortcut{menumodel::Command::FindInNotes, "Ctrl+F", 1},
                                     Shortcut{menumodel::Command::Quit, "Ctrl+Q", 0}}) {
        auto* action = new QAction(this);
        action->setShortcut(
            QKeySequence(QString::fromLatin1(shortcut.portable), QKeySequence::PortableText));
        // Acts in whichever window holds the action and is active, so these keys do nothing until
        // attachShortcuts() has added them to a window.
        action->setShortcutContext(Qt::WindowShortcut);
        const menumodel::Command c = shortcut.command;
        const int tag = shortcut.tag;
        connect(action, &QAction::triggered, this, [this, c, tag] {
            if (m_handler)
                m_handler(c, tag);
        });
        m_shortcutActions.push_back(action);
    }

#ifdef Q_OS_MACOS
    m_dockMenu = std::make_unique<QMenu>();
    // Filled before it is handed to the Dock and again whenever it is about to show. This calls
    // the state provider inside the constructor, so on macOS the provider must be ready to answer
    // by then.
    fillCommandMenu(m_dockMenu.get(), true);
    connect(m_dockMenu.get(), &QMenu::aboutToShow, this,
            [this] { fillCommandMenu(m_dockMenu.get(), true); });
    m_dockMenu->setAsDockMenu();
#endif
}

AppMenus::~AppMenus() = default;

// Creates the bar on the first call and returns the same one afterwards. AppMenus owns both the
// bar and its menus, as QMenuBar::addMenu() takes no ownership of a menu passed to it.
QMenuBar* AppMenus::menuBar()
{
    if (!m_menuBar) {
        // Filled anew whenever it opens; a global menu bar may read it before.
        // Not earlier: its rows ask for the spelling languages.
        fillCommandMenu(m_barMenus.front().get());
        m_menuBar = std::make_unique<QMenuBar>();
        for (const auto& menu : m_barMenus)
            m_menuBar->addMenu(menu.get());
    }
    return m_menuBar.get();
}

// Makes one action that serves the menu and all attached windows. It looks up the focused edit
// when triggered, not when created, so it follows the user from note to note.
QAction* AppMenus::makeTextAction(const menumodel::Row& row)
{
    auto* action = new QAction(row.title, this);
    // The row's own shortcut goes first because Qt shows the first of the list in menus; the extra
    // key for Bigger works without being shown.
    QList<QKeySequence> shortcuts{QKeySequence(row.shortcut, QKeySequence::PortableText)};
    // "+" needs Shift on most layouts; Ctrl+= is the usual way to type it.
    if (row.command == menumodel::Command::Bigger)
        shortcuts.append(QKeySequence(QStringLiteral("Ctrl+="), QKeySequence::PortableText));
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::WindowShortcut);
    const menumodel::Command command = row.command;
    connect(action, &QAction::triggered, this,
            [command] { appmenus::performTextCommand(command, appmenus::focusedTextEdit()); });
    m_shortcutActions.push_back(action);
    return action;
}

// Matches the Edit menu to the focused note just before it opens. In a read-only note with text
// selected, Copy is enabled while Undo, Cut and Paste are not.
void AppMenus::updateEditActions()
{
    QTextEdit* edit = appmenus::focusedTextEdit();
    const bool editable = edit && !edit->isReadOnly();
    const bool selection = edit && edit->textCursor().hasSelection();
    for (auto& [command, action] : m_editActions) {
        // Starting value for commands without a case below, such as SelectAll: having a focused
        // edit is enough.
        bool enabled = edit != nullptr;
        switch (command) {
        case menumodel::Command::Undo:
            enabled = editable && edit->document()->isUndoAvailable();
            break;
        case menumodel::Command::Redo:
            enabled = editable && edit->document()->isRedoAvailable();
            break;
        case menumodel::Command::Cut:
            enabled = editable && selection;
            break;
        case menumodel::Command::Copy:
            enabled = selection;
            break;
        case menumodel::Command::Paste:
            enabled = editable && edit->canPaste();
            break;
        case menumodel::Command::PasteAndMatchStyle:
            enabled = editable && !QGuiApplication::clipboard()->text().isEmpty();
            break;
        default:
            break;
        }
        action->setEnabled(enabled);
    }
}

QString AppMenus::commandMenuDescription()
{
    return tr("Commands for all notes: new note, show or hide, arrange, preferences, import and "
              "export.");
}

// Rebuilds a command menu from the current state. Name and description are set once, when the menu
// has no accessible name yet, so they survive the later refills.
void AppMenus::fillCommandMenu(QMenu* menu, bool forDock) const
{
    if (menu->accessibleName().isEmpty()) {
        menu->setAccessibleName(tr("Quillmote"));
        menu->setAccessibleDescription(commandMenuDescription());
    }
    // Without a provider the rows are built from a default state.
    const menumodel::State state = m_state ? m_state() : menumodel::State{};
    appmenus::fill(menu, menumodel::commandRows(state, forDock), m_handler);
}

// The menu is filled at once so it is not empty before its first opening, then refilled each time
// it is about to show. It belongs to the parent; with a null parent the caller has to delete it.
QMenu* AppMenus::createCommandMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    fillCommandMenu(menu);
    // Using this object as the context drops the connection when AppMenus is destroyed, so a menu
    // that outlives it is not refilled through a dangling pointer.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillCommandMenu(menu); });
    return menu;
}

void AppMenus::popupCommandMenu(const QPoint& globalPos) const
{
    // popup() returns while the menu is still open, so the menu must live on the heap; the
    // attribute deletes it once it closes. It is used for one showing and needs no refill
    // connection.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillCommandMenu(menu);
    menu->popup(globalPos);
}

// Call this for each window that should answer to the shortcuts. The window does not take
// ownership: the actions belong to this object and leave the window when they are destroyed.
void AppMenus::attachShortcuts(QWidget* window) const
{
    for (QAction* action : m_shortcutActions)
        window->addAction(action);
}
