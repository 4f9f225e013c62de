// When a note asks to be shown again: a wall-clock time, how it repeats and
// whether it is over. Plain values and functions of an injected "now", so the
// rules hold whatever the clock or the time zone does.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <optional>
#include <vector>

enum class Repeat
{
    Never,
    Daily,
    Weekdays, // Monday to Friday
    Weekly,
};

struct Reminder
{
    // Local wall-clock time: 9:00 stays 9:00 across daylight saving time and
    // after a move to another time zone, as in a calendar.
    QDate date;
    QTime time;
    // The zone it was set in (IANA id), for telling the user when it differs.
    QByteArray zone;
    Repeat repeat = Repeat::Never;
    // Fired and not repeating: kept so that a merge lets the firing win over
    // an older pending copy.
    bool done = false;
    // Seconds since 1970 (UTC): a snooze is a span of time, not a wall-clock time.
    std::optional<qint64> snoozedUntil;

    friend bool operator==(const Reminder&, const Reminder&) = default;
};

namespace reminders {

// A wall-clock time's moment in a zone. A time the clock skips (the hour
// daylight saving time starts) is the moment the clock jumps; a time that
// happens twice is the first of the two.
[[nodiscard]] QDateTime momentOf(QDate date, QTime time, const QTimeZone& zone);

// The moment the reminder fires next in `zone`; none when it is over.
[[nodiscard]] std::optional<QDateTime> nextFire(const Reminder& reminder, const QTimeZone& zone);
// Pending: it will fire again (its bell shows).
[[nodiscard]] bool isPending(const Reminder& reminder);

// The day after `date` a repeat falls on (Never: none).
[[nodiscard]] std::optional<QDate> nextDate(Repeat repeat, QDate date);

struct Firing
{
    bool missed = false; // its time passed while the program could not fire it
};
// Fired late by more than this, it counts as missed.
inline constexpr qint64 missedAfterSeconds = 60;
// Whether the reminder fires at `now`.
[[nodiscard]] std::optional<Firing> dueAt(const Reminder& reminder, const QDateTime& now,
                                          const QTimeZone& zone);
// The reminder after firing at `now`: over when it does not repeat, else on the
// first of its days whose time is after now (days missed meanwhile fire no more).
[[nodiscard]] Reminder afterFiring(const Reminder& reminder, const QDateTime& now,
                                   const QTimeZone& zone);
// Fires again `minutes` after now, a repeating one keeping its next day too.
[[nodiscard]] Reminder snoozed(const Reminder& reminder, const QDateTime& now, int minutes);

enum class Choice
{
    InAnHour,
    ThisEvening,
    TomorrowEvening, // "this evening" once 18:00 has passed
    TomorrowMorning,
    NextMonday,
};
struct QuickChoice
{
    Choice choice;
    QDate date;
    QTime time;
};
// The quick choices of the reminder window at `now` (in its zone), in menu order.
[[nodiscard]] std::vector<QuickChoice> quickChoices(const QDateTime& now);

// A reminder for a wall-clock time set in `zone`.
[[nodiscard]] Reminder make(QDate date, QTime time, Repeat repeat, const QTimeZone& zone);

} // namespace reminders
