/*
 * Works out when a reminder falls due and what it becomes once shown. Dates and times are kept as
 * wall-clock values and turned into moments by momentOf, in the zone the caller passes. nextFire
 * picks the moment, dueAt tests it against now, and afterFiring gives the record to keep
 * afterwards. Each function returns a new value and changes none of its arguments, so the caller
 * has to store the result.
 */
#include "reminder.h"

#include <algorithm>
#include <array>

namespace reminders {

QDateTime momentOf(QDate date, QTime time, const QTimeZone& zone)
{
    // The wall-clock time read as if it were UTC, less each offset the zone has
    // near it: those that give the wall-clock time back are its moments.
    const QDateTime asUtc(date, time, QTimeZone::utc());
    const qint64 wall = asUtc.toSecsSinceEpoch();
    const std::array<int, 3> offsets{zone.offsetFromUtc(asUtc.addDays(-2)),
                                     zone.offsetFromUtc(asUtc),
                                     zone.offsetFromUtc(asUtc.addDays(2))};
    std::optional<qint64> first;
    for (const int offset : offsets) {
        const qint64 moment = wall - offset;
        // When clocks go back from +2h to +1h at 01:00 UTC, 02:30 fits both 00:30 and 01:30 UTC;
        // the earlier one wins.
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(moment, QTimeZone::utc())) == offset)
            first = first ? std::min(*first, moment) : moment;
    }
    if (first)
        return QDateTime::fromSecsSinceEpoch(*first, zone);
    // Skipped by the clock: read with the offset before the jump it lies after
    // the jump; the jump itself is the moment.
    const QDateTime late = QDateTime::fromSecsSinceEpoch(wall - offsets.front(), QTimeZone::utc());
    // previousTransition looks strictly before its argument, so the added second lets a jump
    // exactly at `late` count. With +1h becoming +2h at 01:00 UTC, 02:30 gives 01:30 UTC here, and
    // the result is 03:00 local time.
    const QTimeZone::OffsetData jump = zone.previousTransition(late.addSecs(1));
    if (jump.atUtc.isValid())
        return jump.atUtc.toTimeZone(zone);
    return late.toTimeZone(zone);
}

std::optional<QDateTime> nextFire(const Reminder& reminder, const QTimeZone& zone)
{
    std::optional<QDateTime> fire;
    if (reminder.snoozedUntil)
        fire = QDateTime::fromSecsSinceEpoch(*reminder.snoozedUntil, zone);
    // `done` silences the date but not a snooze, which can still fire.
    if (!reminder.done && reminder.date.isValid() && reminder.time.isValid()) {
        const QDateTime due = momentOf(reminder.date, reminder.time, zone);
        if (!fire || due < *fire)
            fire = due;
    }
    return fire;
}

bool isPending(const Reminder& reminder)
{
    return !reminder.done || reminder.snoozedUntil.has_value();
}

std::optional<QDate> nextDate(Repeat repeat, QDate date)
{
    switch (repeat) {
    case Repeat::Never:
        return std::nullopt;
    case Repeat::Daily:
        return date.addDays(1);
    case Repeat::Weekdays: {
        QDate next = date.addDays(1);
        while (next.dayOfWeek() > 5)
            next = next.addDays(1);
        return next;
    }
    case Repeat::Weekly:
        return date.addDays(7);
    }
    return std::nullopt;
}

std::optional<Firing> dueAt(const Reminder& reminder, const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<QDateTime> fire = nextFire(reminder, zone);
    if (!fire || *fire > now)
        return std::nullopt;
    // A delay of exactly missedAfterSeconds does not set the flag yet.
    return Firing{fire->secsTo(now) > missedAfterSeconds};
}

Reminder afterFiring(const Reminder& reminder, const QDateTime& now, const QTimeZone& zone)
{
    Reminder after = reminder;
    after.snoozedUntil.reset();
    if (reminder.repeat == Repeat::Never) {
        after.done = true;
        return after;
    }
    after.done = false;
    // Weeks away are skipped in whole weeks: the weekday stays.
    const qint64 behind = reminder.date.daysTo(now.toTimeZone(zone).date()) - 8;
    // 30 days behind gives 22 here, so 21 days are skipped and 9 are left for the loop to step
    // through by the repeat rule.
    if (behind > 0)
        after.date = reminder.date.addDays(behind - behind % 7);
    // A moment equal to now counts as due in dueAt, so the next one must be strictly later. If a
    // snooze fired ahead of the date, the date stays. Never has returned above, so nextDate has a
    // value.
    while (momentOf(after.date, after.time, zone) <= now)
        after.date = *nextDate(reminder.repeat, after.date);
    return after;
}

Reminder snoozed(const Reminder& reminder, const QDateTime& now, int minutes)
{
    Reminder later = reminder;
    later.snoozedUntil = now.toSecsSinceEpoch() + qint64(minutes) * 60;
    return later;
}

std::vector<QuickChoice> quickChoices(const QDateTime& now)
{
    const QDateTime inAnHour = now.addSecs(3600);
    const QDate today = now.date();
    const QTime evening(18, 0);
    const QTime morning(9, 0);
    // From 18:00 on, the evening offered is tomorrow's. Monday is always a later day: 7 days on
    // from a Monday, 1 from a Sunday.
    return {
        {Choice::InAnHour, inAnHour.date(),
         QTime(inAnHour.time().hour(), inAnHour.time().minute())},
        now.time() < evening ? QuickChoice{Choice::ThisEvening, today, evening}
                             : QuickChoice{Choice::TomorrowEvening, today.addDays(1), evening},
        {Choice::TomorrowMorning, today.addDays(1), morning},
        {Choice::NextMonday, today.addDays(8 - today.dayOfWeek()), morning},
    };
}

Reminder make(QDate date, QTime time, Repeat repeat, const QTimeZone& zone)
{
    Reminder reminder;
    reminder.date = date;
    reminder.time = QTime(time.hour(), time.minute(), time.second());
    reminder.zone = zone.id();
    reminder.repeat = repeat;
    return reminder;
}

} // namespace reminders
