// Fires the notes' reminders on time without a ticking timer: one single-shot
// timer for the earliest pending reminder, re-armed after every change. The
// timer waits at most a minute while a reminder is pending, so that a jump of
// the wall clock or a sleep of the computer (during which the timer's clock
// stands still) is noticed; with none pending nothing runs at all.
#pragma once

#include "reminder.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class ReminderScheduler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReminderScheduler)

public:
    static constexpr int longestWaitMs = 60 * 1000;

    struct Entry
    {
        QUuid note;
        Reminder reminder;
    };
    using Source = std::function<std::vector<Entry>()>;
    using Clock = std::function<QDateTime()>;

    explicit ReminderScheduler(Source source, QObject* parent = nullptr);

    // Tests fix the time and the zone.
    void setClock(Clock clock, QTimeZone zone);
    // After every change of a reminder, a merge, a wake-up.
    void rearm();
    // Fires what is due now, then re-arms.
    void check();
    [[nodiscard]] bool isArmed() const { return m_timer.isActive(); }
    [[nodiscard]] int remainingMs() const { return m_timer.remainingTime(); }
    [[nodiscard]] QDateTime now() const { return m_clock(); }
    [[nodiscard]] QTimeZone zone() const;

Q_SIGNALS:
    // Once per firing; the receiver records it (afterFiring) before the next check.
    void due(const QUuid& note, bool missed);

private:
    Source m_source;
    Clock m_clock;
    std::optional<QTimeZone> m_zone;
    QTimer m_timer;
};
