/*
 * Turns the reminders from m_source into due signals: rearm starts the timer for the earliest one,
 * its timeout runs check, and check ends in rearm. The constructor arms nothing, so the cycle
 * begins with a first call from outside.
 */
#include "reminderscheduler.h"

#include <algorithm>

ReminderScheduler::ReminderScheduler(Source source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReminderScheduler::check);
}

void ReminderScheduler::setClock(Clock clock, QTimeZone zone)
{
    m_clock = std::move(clock);
    m_zone = std::move(zone);
    rearm();
}

QTimeZone ReminderScheduler::zone() const
{
    // Read at each use: the user may have moved to another zone.
    return m_zone ? *m_zone : QTimeZone::systemTimeZone();
}

void ReminderScheduler::rearm()
{
    const QTimeZone here = zone();
    std::optional<QDateTime> earliest;
    for (const Entry& entry : m_source()) {
        const std::optional<QDateTime> fire = reminders::nextFire(entry.reminder, here);
        if (fire && (!earliest || *fire < *earliest))
            earliest = fire;
    }
    if (!earliest) {
        m_timer.stop();
        return;
    }
    // A time already past gives 0 and fires at once; one 300000 ms away waits 60000, then check
    // looks again.
    const qint64 wait = std::clamp<qint64>(m_clock().msecsTo(*earliest), 0, longestWaitMs);
    m_timer.start(int(wait));
}

void ReminderScheduler::check()
{
    const QDateTime now = m_clock();
    const QTimeZone here = zone();
    // The list is a copy, so receivers may change reminders during the loop.
    for (const Entry& entry : m_source()) {
        if (const auto firing = reminders::dueAt(entry.reminder, now, here))
            Q_EMIT due(entry.note, firing->missed);
    }
    rearm();
}
