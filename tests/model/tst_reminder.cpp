/*
 * Checks the reminder functions against fixed wall-clock times, so no result depends on when the
 * tests run. Times are written as ISO strings and read as Berlin time unless a test names New
 * York: at() turns them into instants and reminderAt() into reminders, and the tests pass both on
 * to the functions under test. The tables cover summer-time changes, repeats after a long absence,
 * the limit between due and missed, and snoozing. The zone passed to a call, not the one stored in
 * the reminder, decides when it fires.
 */
#include "reminder.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets the test tables hold these types as column values, which QFETCH then reads back by type.
Q_DECLARE_METATYPE(Repeat)
Q_DECLARE_METATYPE(Reminder)
Q_DECLARE_METATYPE(reminders::Choice)

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

// Only the date and time of the parsed value are used; the zone comes from the argument. A result
// therefore goes through momentOf(), and a fault there shows up in the other tests too.
QDateTime at(const QString& wall, const QTimeZone& zone = berlin)
{
    const QDateTime naive = QDateTime::fromString(wall, Qt::ISODate);
    return reminders::momentOf(naive.date(), naive.time(), zone);
}

Reminder reminderAt(const QString& wall, Repeat repeat = Repeat::Never)
{
    const QDateTime naive = QDateTime::fromString(wall, Qt::ISODate);
    return reminders::make(naive.date(), naive.time(), repeat, berlin);
}

} // namespace

// QTestLib runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name without the ending then runs once per row.
class TestReminder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void momentOf_data();
    void momentOf();
    void quickChoices_data();
    void quickChoices();
    void afterFiring_data();
    void afterFiring();
    void dueAt_data();
    void dueAt();
    void snoozeFiresAgainOnce();
    void wallClockFollowsZoneChange();
};

void TestReminder::initTestCase()
{
    // A skip here skips the whole class: without zone data the expected UTC times could not come
    // out right.
    if (!berlin.isValid() || !newYork.isValid())
        QSKIP("time zone data is not installed");
}

void TestReminder::momentOf_data()
{
    QTest::addColumn<QString>("wall");
    QTest::addColumn<QString>("utc");

    // Berlin is one hour ahead of UTC in winter and two in summer, so the same 9:00 is 08:00Z here
    // and 07:00Z in the next row.
    QTest::newRow("winter") << u"2026-01-15T09:00:00"_s << u"2026-01-15T08:00:00Z"_s;
    QTest::newRow("summer") << u"2026-07-15T09:00:00"_s << u"2026-07-15T07:00:00Z"_s;
    // 02:00-03:00 does not exist on 29 March: the jump itself.
    QTest::newRow("skipped hour") << u"2026-03-29T02:30:00"_s << u"2026-03-29T01:00:00Z"_s;
    // The same instant as in the row above: a time inside the gap lands where the gap ends.
    QTest::newRow("after the jump") << u"2026-03-29T03:00:00"_s << u"2026-03-29T01:00:00Z"_s;
    // 02:00-03:00 happens twice on 25 October: the first time.
    QTest::newRow("repeated hour") << u"2026-10-25T02:30:00"_s << u"2026-10-25T00:30:00Z"_s;
    // Only half an hour later on the clock than 02:30, but 90 minutes later in UTC, since the hour
    // in between ran twice.
    QTest::newRow("after the repeat") << u"2026-10-25T03:00:00"_s << u"2026-10-25T02:00:00Z"_s;
}

void TestReminder::momentOf()
{
    QFETCH(QString, wall);
    QFETCH(QString, utc);
    QCOMPARE(at(wall).toUTC(), QDateTime::fromString(utc, Qt::ISODate));
}

void TestReminder::quickChoices_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<reminders::Choice>("evening");
    QTest::addColumn<QStringList>("expected"); // in an hour, evening, tomorrow, next Monday

    // 2026-12-16 is a Wednesday.
    QTest::newRow("morning") << u"2026-12-16T08:20:45"_s << reminders::Choice::ThisEvening
                             << QStringList{u"2026-12-16T09:20:00"_s, u"2026-12-16T18:00:00"_s,
                                            u"2026-12-17T09:00:00"_s, u"2026-12-21T09:00:00"_s};
    // The limit belongs to the next day: at exactly 18:00 this evening's time is no longer ahead,
    // so the choice changes its kind as well as its date.
    QTest::newRow("at 18:00 the evening is tomorrow's")
        << u"2026-12-16T18:00:00"_s << reminders::Choice::TomorrowEvening
        << QStringList{u"2026-12-16T19:00:00"_s, u"2026-12-17T18:00:00"_s, u"2026-12-17T09:00:00"_s,
                       u"2026-12-21T09:00:00"_s};
    // 20 December is a Sunday, so tomorrow morning and next Monday are the same moment; both
    // choices are still offered.
    QTest::newRow("late evening crosses midnight")
        << u"2026-12-20T23:30:00"_s << reminders::Choice::TomorrowEvening
        << QStringList{u"2026-12-21T00:30:00"_s, u"2026-12-21T18:00:00"_s, u"2026-12-21T09:00:00"_s,
                       u"2026-12-21T09:00:00"_s};
    // The evening is still today's, but Monday 9:00 is not offered for today although it is two
    // hours ahead.
    QTest::newRow("on a Monday, next Monday is in a week")
        << u"2026-12-21T07:00:00"_s << reminders::Choice::ThisEvening
        << QStringList{u"2026-12-21T08:00:00"_s, u"2026-12-21T18:00:00"_s, u"2026-12-22T09:00:00"_s,
                       u"2026-12-28T09:00:00"_s};
    // An hour after 01:30 on the day summer time starts is 03:30 on the clock.
    QTest::newRow("an hour across the jump")
        << u"2026-03-29T01:30:00"_s << reminders::Choice::ThisEvening
        << QStringList{u"2026-03-29T03:30:00"_s, u"2026-03-29T18:00:00"_s, u"2026-03-30T09:00:00"_s,
                       u"2026-03-30T09:00:00"_s};
}

void TestReminder::quickChoices()
{
    QFETCH(QString, now);
    QFETCH(reminders::Choice, evening);
    QFETCH(QStringList, expected);
    const auto choices = reminders::quickChoices(at(now));
    QCOMPARE(choices.size(), std::size_t(4));
    // The evening is the one choice whose kind depends on the time of day, so its kind is checked
    // apart from its date and time.
    QCOMPARE(choices[1].choice, evening);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Seconds are written out so that the comparison shows they were dropped: 08:20:45 plus an
        // hour must give 09:20:00.
        const QString got =
            choices[i].date.toString(Qt::ISODate) + u'T' + choices[i].time.toString(u"HH:mm:ss");
        QCOMPARE(got, expected[qsizetype(i)]);
    }
}

void TestReminder::afterFiring_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<Repeat>("repeat");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("next"); // empty: over

    QTest::newRow("once is over") << u"2026-12-16T09:00:00"_s << Repeat::Never
                                  << u"2026-12-16T09:00:00"_s << QString();
    // Firing exactly on time must move on a whole day: a next time equal to now would fire again
    // at once.
    QTest::newRow("daily") << u"2026-12-16T09:00:00"_s << Repeat::Daily << u"2026-12-16T09:00:00"_s
                           << u"2026-12-17T09:00:00"_s;
    // The next firing is only 23 hours after the last, 08:00Z to 07:00Z; adding 24 hours would
    // give 10:00 on the clock.
    QTest::newRow("daily keeps 9:00 into summer time")
        << u"2026-03-28T09:00:00"_s << Repeat::Daily << u"2026-03-28T09:00:01"_s
        << u"2026-03-29T09:00:00"_s;
    // The missed days are not made up one by one. At 08:00 on the 16th that day's 9:00 is still
    // ahead, so it comes next.
    QTest::newRow("daily after days away fires for today's time")
        << u"2026-12-01T09:00:00"_s << Repeat::Daily << u"2026-12-16T08:00:00"_s
        << u"2026-12-16T09:00:00"_s;
    QTest::newRow("weekdays: Friday to Monday")
        << u"2026-12-18T09:00:00"_s << Repeat::Weekdays << u"2026-12-18T09:00:00"_s
        << u"2026-12-21T09:00:00"_s;
    QTest::newRow("weekly") << u"2026-12-16T09:00:00"_s << Repeat::Weekly
                            << u"2026-12-16T09:00:00"_s << u"2026-12-23T09:00:00"_s;
    // 7 January is a Wednesday, and so is 16 December. At 10:00 that day's 9:00 has passed, which
    // leaves the 23rd.
    QTest::newRow("weekly after months away keeps the weekday")
        << u"2026-01-07T09:00:00"_s << Repeat::Weekly << u"2026-12-16T10:00:00"_s
        << u"2026-12-23T09:00:00"_s;
}

void TestReminder::afterFiring()
{
    QFETCH(QString, due);
    QFETCH(Repeat, repeat);
    QFETCH(QString, now);
    QFETCH(QString, next);
    Reminder reminder = reminderAt(due, repeat);
    // Gives every row a snooze, in seconds since the epoch, to show that firing clears it whatever
    // the repeat.
    reminder.snoozedUntil = at(due).toSecsSinceEpoch();
    const Reminder after = reminders::afterFiring(reminder, at(now), berlin);
    QVERIFY(!after.snoozedUntil);
    QCOMPARE(after.done, next.isEmpty());
    QCOMPARE(reminders::isPending(after), !next.isEmpty());
    if (!next.isEmpty()) {
        QCOMPARE(after.date.toString(Qt::ISODate) + u'T' + after.time.toString(u"HH:mm:ss"), next);
        // The new time must lie ahead of now, or the same reminder would fire again on the next
        // look.
        QVERIFY(!reminders::dueAt(after, at(now), berlin));
    }
}

void TestReminder::dueAt_data()
{
    QTest::addColumn<Reminder>("reminder");
    QTest::addColumn<QString>("now");
    // One number stands for both answers of dueAt(): above 0 means it returns a firing, and 2
    // means that firing is marked missed.
    QTest::addColumn<int>("expected"); // 0 not due, 1 due, 2 due and missed

    const Reminder nine = reminderAt(u"2026-12-16T09:00:00"_s);
    Reminder done = nine;
    done.done = true;
    QTest::newRow("before") << nine << u"2026-12-16T08:59:59"_s << 0;
    QTest::newRow("on time") << nine << u"2026-12-16T09:00:00"_s << 1;
    // Up to 60 seconds late still counts as on time; the next row, at 61 seconds, is missed.
    QTest::newRow("a little late") << nine << u"2026-12-16T09:01:00"_s << 1;
    QTest::newRow("missed while away") << nine << u"2026-12-16T09:01:01"_s << 2;
    QTest::newRow("days later, still once") << nine << u"2026-12-20T12:00:00"_s << 2;
    QTest::newRow("done never fires") << done << u"2026-12-20T12:00:00"_s << 0;
}

void TestReminder::dueAt()
{
    QFETCH(Reminder, reminder);
    QFETCH(QString, now);
    QFETCH(int, expected);
    const auto firing = reminders::dueAt(reminder, at(now), berlin);
    QCOMPARE(firing.has_value(), expected > 0);
    if (firing)
        QCOMPARE(firing->missed, expected == 2);
}

void TestReminder::snoozeFiresAgainOnce()
{
    const QDateTime nine = at(u"2026-12-16T09:00:00"_s);
    // With Never the fired reminder is already done, and snoozing must wake it; with Daily it
    // already points at the 17th, and the snooze must come before that.
    for (const Repeat repeat : {Repeat::Never, Repeat::Daily}) {
        const Reminder fired =
            reminders::afterFiring(reminderAt(u"2026-12-16T09:00:00"_s, repeat), nine, berlin);
        const Reminder snoozed = reminders::snoozed(fired, nine.addSecs(5), 10);
        QVERIFY(reminders::isPending(snoozed));
        // The 10 counts minutes from the moment of snoozing, not from the due time: 5 + 10 * 60 =
        // 605 seconds after nine.
        QCOMPARE(reminders::nextFire(snoozed, berlin), nine.addSecs(605));
        QVERIFY(!reminders::dueAt(snoozed, nine.addSecs(604), berlin));
        QVERIFY(reminders::dueAt(snoozed, nine.addSecs(605), berlin));
        const Reminder again = reminders::afterFiring(snoozed, nine.addSecs(605), berlin);
        // The snooze leaves no trace: the single reminder is done again, and the daily one still
        // waits for the 17th, not the 18th.
        QCOMPARE(again, fired);
    }
}

void TestReminder::wallClockFollowsZoneChange()
{
    // Set in Berlin for 9:00; the computer now lives in New York: 9:00 there.
    const Reminder reminder = reminderAt(u"2026-12-16T09:00:00"_s);
    // The stored zone is still Berlin, so the checks below show that it does not fix the instant.
    QCOMPARE(reminder.zone, QByteArray("Europe/Berlin"));
    QCOMPARE(reminders::nextFire(reminder, newYork)->toUTC(),
             QDateTime::fromString(u"2026-12-16T14:00:00Z"_s, Qt::ISODate));
    // 08:59 in New York is 14:59 in Berlin, almost six hours past nine there, and still not due.
    QVERIFY(!reminders::dueAt(reminder, at(u"2026-12-16T08:59:00"_s, newYork), newYork));
    QVERIFY(reminders::dueAt(reminder, at(u"2026-12-16T09:00:00"_s, newYork), newYork));
}

// Runs with a QCoreApplication and no display. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestReminder)
#include "tst_reminder.moc"
