/*
 * Builds a dialog that offers two ways to one result: a quick button carries its own date and
 * time, while the accept button reads them from the date field. Both end in choose(), which adds
 * the repeat selected at that moment and the zone of m_now, stores the reminder and accepts the
 * dialog. Cancelling goes straight to reject(), so m_chosen stays empty.
 */
#include "reminderwindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReminderWindow::ReminderWindow(const QDateTime& now, const std::optional<Reminder>& current,
                               QWidget* parent)
    : QDialog(parent)
    , m_now(now)
{
    setWindowTitle(tr("Remind Me"));
    setAccessibleName(tr("Remind Me"));
    setAccessibleDescription(tr("When the note comes back to the front, and how often."));
    auto* layout = new QVBoxLayout(this);

    auto* quickLabel = new QLabel(tr("Remind me:"), this);
    layout->addWidget(quickLabel);
    for (const reminders::QuickChoice& choice : reminders::quickChoices(now)) {
        auto* button = new QPushButton(choiceTitle(choice.choice), this);
        // Push buttons in a dialog are auto-default otherwise, and Enter could then press a
        // focused quick button instead of the default one set below.
        button->setAutoDefault(false);
        button->setAccessibleName(choiceTitle(choice.choice));
        button->setAccessibleDescription(
            tr("Sets the reminder for %1.")
                .arg(
                    QLocale().toString(QDateTime(choice.date, choice.time), QLocale::ShortFormat)));
        // Date and time are captured by value because choice refers to an element of a list that
        // is gone after the loop.
        connect(button, &QPushButton::clicked, this,
                [this, date = choice.date, time = choice.time] { choose(date, time); });
        layout->addWidget(button);
    }

    auto* form = new QFormLayout;
    m_when = new QDateTimeEdit(this);
    m_when->setCalendarPopup(true);
    m_when->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    // The fallback when no reminder exists: an hour ahead with the seconds dropped, so 10:20:45
    // gives 11:20.
    const QDateTime inAnHour = now.addSecs(3600);
    m_when->setDateTime(current ? QDateTime(current->date, current->time)
                                : QDateTime(inAnHour.date(), QTime(inAnHour.time().hour(),
                                                                   inAnHour.time().minute())));
    m_when->setAccessibleName(tr("Date and time"));
    form->addRow(tr("&On:"), m_when);

    m_repeat = new QComboBox(this);
    // Each row carries its enum value as data. Both the preselection below and choose() go by that
    // data, so neither depends on the row order or the translated text.
    m_repeat->addItem(tr("Never"), int(Repeat::Never));
    m_repeat->addItem(tr("Daily"), int(Repeat::Daily));
    m_repeat->addItem(tr("On Weekdays"), int(Repeat::Weekdays));
    m_repeat->addItem(tr("Weekly"), int(Repeat::Weekly));
    m_repeat->setCurrentIndex(m_repeat->findData(int(current ? current->repeat : Repeat::Never)));
    m_repeat->setAccessibleName(tr("Repeat"));
    form->addRow(tr("&Repeat:"), m_repeat);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* set = buttons->addButton(tr("Set Reminder"), QDialogButtonBox::AcceptRole);
    set->setDefault(true);
    set->setAccessibleName(tr("Set Reminder"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QDateTime when = m_when->dateTime();
        choose(when.date(), when.time());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString ReminderWindow::choiceTitle(reminders::Choice choice)
{
    switch (choice) {
    case reminders::Choice::InAnHour:
        return tr("In an Hour");
    case reminders::Choice::ThisEvening:
        return tr("This Evening at 18:00");
    case reminders::Choice::TomorrowEvening:
        return tr("Tomorrow Evening at 18:00");
    case reminders::Choice::TomorrowMorning:
        return tr("Tomorrow at 9:00");
    case reminders::Choice::NextMonday:
        return tr("Next Monday at 9:00");
    }
    return {};
}

// The repeat box is read here rather than passed in, so a quick button also honours a repeat
// picked before the click. m_chosen must be set before accept(), since code reacting to the
// accepted dialog may ask for it at once.
void ReminderWindow::choose(QDate date, QTime time)
{
    const auto repeat = Repeat(m_repeat->currentData().toInt());
    m_chosen = reminders::make(date, QTime(time.hour(), time.minute()), repeat, m_now.timeZone());
    accept();
}
