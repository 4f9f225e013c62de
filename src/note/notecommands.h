// What the user asks of a note: the top bar's menus and buttons, the More
// menu's commands (nothing that changes the text of a locked note), the
// note's own choices of where it stays, reminders and deletion.
#pragma once

#include "notedata.h"
#include "notemenus.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class NoteController;
class QMenu;
class QToolButton;

class NoteCommands final
{
    Q_DISABLE_COPY_MOVE(NoteCommands)
public:
    explicit NoteCommands(NoteController& note);

    void showColorMenu();
    void pickColor(qint64 index);
    void toggleTranslucent();
    void showFontMenu();
    void pickFont(const QString& family);
    void fontBigger();
    void fontSmaller();
    void showMoreMenu();
    void exportNote();
    void deleteNote();

    void toggleLevel(WindowLevel level);
    void toggleAllWorkspaces();
    void toggleTextLocked();

    void setReminder(const std::optional<Reminder>& reminder);
    void showReminderWindow();

private:
    // Runs a top-bar menu under button; false when the note was removed meanwhile.
    [[nodiscard]] bool runMenu(QToolButton& button, const std::function<void(QMenu&)>& fill);
    void runCommand(notemenus::Command command);
    // The commands that change the text.
    void runTextCommand(notemenus::Command command);
    void changeSize(double step);
    void restyleAll(const std::function<QFont(const QFont&)>& transform);
    void changed();

    NoteController& m_note;
};
