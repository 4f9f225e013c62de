/*
 * Carries out what the user picks for a note, from colours and fonts to reminders and deletion. A
 * change to the note's data is written to m_data, then shown by the view, the text or the window
 * placement, and then reported through changed(). Menus and the reminder window run event loops of
 * their own, during which the note may be destroyed. Their result is therefore kept in a local and
 * acted on only after a guarded pointer has shown that the note still exists.
 */
#include "notecommands.h"

#include "fonts.h"
#include "notecontroller.h"
#include "noteexport.h"
#include "noteplacement.h"
#include "noteview.h"
#include "notewindow.h"
#include "reminderwindow.h"
#include "richtext.h"
#include "textlists.h"
#include "textstyling.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

NoteCommands::NoteCommands(NoteController& note)
    : m_note(note)
{}

// Call it once the change is complete. Without an application the change stays in m_data and
// nobody is told.
void NoteCommands::changed()
{
    if (m_note.m_app)
        m_note.m_app->noteChanged();
}

// --- colour and opacity ---------------------------------------------------

void NoteCommands::pickColor(qint64 index)
{
    m_note.m_data.colorIndex = index;
    m_note.m_view->applyColor();
    changed();
}

void NoteCommands::toggleTranslucent()
{
    // A value that was never set counts as off, so the first toggle turns translucency on.
    m_note.m_data.translucent = !m_note.m_data.translucent.value_or(false);
    m_note.m_view->applyTranslucency();
    changed();
}

void NoteCommands::showColorMenu()
{
    m_note.ensureControls(); // the menu opens under its button
    // Captured by reference, which works because runMenu() returns only after the menu has closed.
    // It stays empty when the menu is dismissed without a choice.
    std::optional<qint64> chosen;
    const qint64 current = m_note.m_data.colorIndex;
    const bool alive = runMenu(*m_note.m_view->colorButton(), [current, &chosen](QMenu& menu) {
        notemenus::fillColorMenu(menu, current, [&chosen](qint64 index) { chosen = index; });
    });
    if (alive && chosen)
        m_note.pickColor(*chosen);
}

// Fills a new menu, shows it under the button and blocks until it closes. False means that the
// note was destroyed meanwhile: the caller must then leave m_note alone and drop any choice.
bool NoteCommands::runMenu(QToolButton& button, const std::function<void(QMenu&)>& fill)
{
    // The menu's loop serves everything else, a second start's --reload or --quit
    // too: the note may be removed before exec returns. The menu belongs to the
    // window and goes with it, so nothing here is touched again when that happens,
    // and a choice is acted on only after the menu has closed.
    const QPointer<NoteController> self(&m_note);
    const QPointer<QMenu> menu = new QMenu(m_note.m_window);
    // When the window has already taken the menu along, the pointer is null and the delete does
    // nothing; otherwise the menu is freed here rather than piling up in the window.
    const auto cleanup = qScopeGuard([&menu] { delete menu.data(); });
    menu->setAccessibleName(button.accessibleName());
    menu->setAccessibleDescription(button.accessibleDescription());
    fill(*menu);
    notemenus::popUnder(*menu, button);
    // Asks the local pointer, since m_note may refer to a destroyed object by now.
    return !self.isNull();
}

// --- fonts ------------------------------------------------------------------

void NoteCommands::showFontMenu()
{
    m_note.ensureControls(); // the menu opens under its button
    std::optional<QString> chosen;
    // A copy, so that the menu's loop does not depend on m_data staying alive.
    const QString current = m_note.m_data.fontName;
    const bool alive = runMenu(*m_note.m_view->fontButton(), [&current, &chosen](QMenu& menu) {
        notemenus::fillFontMenu(menu, current,
                                [&chosen](const QString& family) { chosen = family; });
    });
    if (alive && chosen)
        m_note.pickFont(*chosen);
}

void NoteCommands::pickFont(const QString& family)
{
    // Stored first because restyleAll() builds the note's base font from m_data. The transform
    // hands each font's own size back to restyle(), so text of different sizes is not levelled
    // out.
    m_note.m_data.fontName = family;
    restyleAll(
        [family](const QFont& font) { return Fonts::restyle(font, family, font.pointSizeF()); });
}

// Steps two things: the note's base size, held within 9 … 72, and the sizes in the text, through
// changeSize(). With the base at 72 it stays there, but the text is still passed the step.
void NoteCommands::fontBigger()
{
    m_note.m_data.fontSize = Fonts::steppedSize(m_note.m_data.fontSize, 1);
    m_note.m_view->updateSizeLabel();
    changeSize(1);
}

void NoteCommands::fontSmaller()
{
    m_note.m_data.fontSize = Fonts::steppedSize(m_note.m_data.fontSize, -1);
    m_note.m_view->updateSizeLabel();
    changeSize(-1);
}

void NoteCommands::changeSize(double step)
{
    restyleAll([step](const QFont& font) { return textstyling::resized(font, step); });
}

// m_data must hold the new family and size before this is called: the base font handed to
// textstyling is made from them, beside the transform for the fonts in the text.
void NoteCommands::restyleAll(const std::function<QFont(const QFont&)>& transform)
{
    textstyling::restyleAll(*m_note.m_textView,
                            Fonts::font(m_note.m_data.fontName, m_note.m_data.fontSize), transform);
    changed();
}

// --- the More menu ------------------------------------------------------------

void NoteCommands::showMoreMenu()
{
    m_note.ensureControls(); // the menu opens under its button
    // A note kept below stays below: the menu opens where it is.
    if (m_note.windowLevel() != WindowLevel::Below)
        m_note.m_window->raise();
    m_note.m_window->activateWindow();
    m_note.m_textView->setFocus();

    // Read only until the menu opens. The lambda below takes its values as copies, because this
    // reference is dead if the note goes while the menu is up.
    const NoteData& data = m_note.m_data;
    std::optional<notemenus::Command> chosen;
    const bool translucent = data.translucent == true;
    const bool collapsed = m_note.isCollapsed();
    // A reminder that is no longer pending counts as none in the menu.
    const bool pending = data.reminder && reminders::isPending(*data.reminder);
    const notemenus::Stays stays{m_note.windowLevel() == WindowLevel::Above,
                                 m_note.windowLevel() == WindowLevel::Below,
                                 m_note.onAllWorkspaces(), m_note.isTextLocked()};
    const bool alive = runMenu(*m_note.m_view->moreButton(), [translucent, collapsed, stays,
                                                              pending, &chosen](QMenu& menu) {
        notemenus::fillMoreMenu(
            menu, translucent, collapsed, stays,
            [&chosen](notemenus::Command command) { chosen = command; }, pending);
    });
    if (alive && chosen)
        runCommand(*chosen);
}

// Window level, workspaces and the lock itself are handled before the lock is tested; otherwise a
// locked note could not be unlocked from here. The other commands have to pass that test to reach
// runTextCommand().
void NoteCommands::runCommand(notemenus::Command command)
{
    // The dialogs check for the note's removal themselves; nothing of this note
    // is touched after one of them returns.
    using notemenus::Command;
    switch (command) {
    case Command::ToggleOnTop:
        m_note.toggleLevel(WindowLevel::Above);
        return;
    case Command::ToggleKeepBelow:
        m_note.toggleLevel(WindowLevel::Below);
        return;
    case Command::ToggleAllWorkspaces:
        m_note.toggleAllWorkspaces();
        return;
    case Command::ToggleLockText:
        m_note.toggleTextLocked();
        return;
    default:
        break;
    }
    // The rest change the text: nothing of a locked note's.
    if (m_note.isTextLocked() && command != Command::ToggleTranslucent &&
        command != Command::ToggleCollapse && command != Command::ExportNote)
        return;
    runTextCommand(command);
}

// Does not test the lock itself, so commands should come through runCommand().
void NoteCommands::runTextCommand(notemenus::Command command)
{
    using notemenus::Command;
    QTextEdit& textView = *m_note.m_textView;
    switch (command) {
    case Command::Bold:
        textstyling::toggleBold(textView);
        break;
    case Command::Italic:
        textstyling::toggleItalic(textView);
        break;
    case Command::Underline:
        textstyling::toggleUnderline(textView);
        break;
    case Command::BulletedList:
    case Command::NumberedList:
    case Command::Checklist: {
        // textCursor() returns a copy of the cursor, but edits made through it reach the document,
        // so it need not be set back.
        QTextCursor cursor = textView.textCursor();
        textlists::toggle(cursor, command == Command::BulletedList   ? textlists::Kind::Bulleted
                                  : command == Command::NumberedList ? textlists::Kind::Numbered
                                                                     : textlists::Kind::Checklist);
        break;
    }
    case Command::ShowFonts:
        textstyling::showFontDialog(textView);
        break;
    case Command::ShowColors:
        textstyling::showColorDialog(textView);
        break;
    case Command::ToggleTranslucent:
        m_note.toggleTranslucent();
        break;
    case Command::ToggleCollapse:
        m_note.toggleCollapseAction();
        break;
    case Command::ExportNote:
        m_note.exportNote();
        break;
    case Command::RemindMe:
        m_note.showReminderWindow();
        break;
    case Command::RemoveReminder:
        m_note.setReminder(std::nullopt);
    default:
        break;
    }
}

void NoteCommands::exportNote()
{
    noteexport::exportNote(m_note.m_window, *m_note.m_textView->document(), m_note.firstLine());
}

// --- where the window stays and locking ------------------------------------

void NoteCommands::toggleLevel(WindowLevel level)
{
    // Picking the level the note already has returns it to Normal: Above picked on an Above note
    // gives Normal, on a Below note Above. One field holds the level, so a note cannot be kept
    // above and below at once.
    m_note.m_data.windowLevel = m_note.windowLevel() == level ? WindowLevel::Normal : level;
    m_note.m_placement->applyStays();
    changed();
}

void NoteCommands::toggleAllWorkspaces()
{
    m_note.m_data.allWorkspaces = !m_note.onAllWorkspaces();
    m_note.m_placement->applyStays();
    changed();
}

void NoteCommands::toggleTextLocked()
{
    m_note.m_data.textLocked = !m_note.isTextLocked();
    m_note.m_view->applyTextLock();
    changed();
}

// --- reminders --------------------------------------------------------------

void NoteCommands::setReminder(const std::optional<Reminder>& reminder)
{
    // An equal reminder ends here, so the application is not told of a change that did not happen.
    if (m_note.m_data.reminder == reminder)
        return;
    m_note.m_data.reminder = reminder;
    m_note.m_view->updateBell();
    changed();
}

void NoteCommands::showReminderWindow()
{
    const QPointer<NoteController> self(&m_note);
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone::systemTimeZone());
    std::optional<Reminder> current = m_note.m_data.reminder;
    // A reminder that is over is not offered for editing: the window opens as if none were set.
    // m_data keeps the old one unless a new one is accepted.
    if (current && !reminders::isPending(*current))
        current.reset();
    const QPointer<ReminderWindow> window = new ReminderWindow(now, current, m_note.m_window);
    const auto cleanup = qScopeGuard([&window] { delete window.data(); });
    const bool accepted = window->exec() == QDialog::Accepted;
    // The window is a child of the note's window and may go with it during exec(), so both
    // pointers are tested before either object is used. The choice has to be read before the scope
    // guard deletes the window.
    if (self.isNull() || window.isNull() || !accepted)
        return;
    if (const std::optional<Reminder> chosen = window->chosen())
        m_note.setReminder(chosen);
}

// --- deletion -------------------------------------------------------------------

void NoteCommands::deleteNote()
{
    // The lambdas below capture this pointer rather than this object, as they run after the method
    // has returned.
    NoteController* note = &m_note;
    const QString content = richtext::plainText(*note->m_textView->document()).trimmed();
    // A note with nothing but white space is removed without asking. Nothing of it is touched
    // after remove().
    if (content.isEmpty()) {
        if (note->m_app)
            note->m_app->remove(note);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, QString(), NoteController::tr("Delete this note?"),
                        QMessageBox::NoButton, note->m_window);
    box->setInformativeText(NoteController::tr("This can't be undone."));
    QPushButton* remove = box->addButton(NoteController::tr("Delete"), QMessageBox::AcceptRole);
    box->addButton(NoteController::tr("Cancel"), QMessageBox::RejectRole);
    // Return confirms the deletion; Escape goes to Cancel through its reject role.
    box->setDefaultButton(remove);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is not modal to the application: the note may be removed while it
    // is open, and takes the box along. Only the button's click answers, never the
    // box going away.
    QObject::connect(remove, &QPushButton::clicked, note, [note] {
        // Later: removing the note destroys its window, and the box with it.
        QTimer::singleShot(0, note, [note] {
            // The note is the timer's context as well as the connection's, so this does not run if
            // the note is destroyed before the timer fires.
            if (note->m_app)
                note->m_app->remove(note);
        });
    });
    // Returns at once, unlike exec(): the method ends with the question still on screen, and the
    // box deletes itself when closed.
    box->open();
}
