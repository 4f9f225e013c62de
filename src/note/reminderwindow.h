// The small window of "Remind Me…": quick choices, a date and time, a repeat.
#pragma once

#include "reminder.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateTimeEdit;

class ReminderWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReminderWindow)

public:
    // `now` in the zone the reminder is set in; `current` fills the fields.
    ReminderWindow(const QDateTime& now, const std::optional<Reminder>& current,
                   QWidget* parent = nullptr);

    // What was set, once accepted.
    [[nodiscard]] std::optional<Reminder> chosen() const { return m_chosen; }
    [[nodiscard]] QDateTimeEdit* dateTimeEdit() const { return m_when; }
    [[nodiscard]] QComboBox* repeatBox() const { return m_repeat; }

    // The label of a quick choice.
    [[nodiscard]] static QString choiceTitle(reminders::Choice choice);

private:
    void choose(QDate date, QTime time);

    QDateTime m_now;
    QDateTimeEdit* m_when = nullptr;
    QComboBox* m_repeat = nullptr;
    std::optional<Reminder> m_chosen;
};
