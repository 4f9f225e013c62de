/*
 * Replays lists of save outcomes into a fresh SaveMonitor and checks what it asks for after each
 * one. The times are plain numbers handed to record(), so long failures are tested without
 * waiting. The question at quit and the last error are checked once, after the last outcome.
 */
#include "savemonitor.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Event
{
    bool ok;
    qint64 atMs;
};

} // namespace

Q_DECLARE_METATYPE(QList<Event>)

class TestSaveMonitor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_data();
    void steps();
};

void TestSaveMonitor::steps_data()
{
    // Each row: save outcomes in time order, then per outcome whether a retry
    // follows and whether the user is told then.
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<QList<bool>>("retries");
    QTest::addColumn<QList<bool>>("tells");
    QTest::addColumn<bool>("askAtQuit");

    // The rows are built from the monitor's own limit, so they stay right when it is changed.
    const qint64 tell = SaveMonitor::tellAfterMs;
    QTest::newRow("saves that succeed")
        << QList<Event>{{true, 0}, {true, 5000}} << QList<bool>{false, false}
        << QList<bool>{false, false} << false;
    QTest::newRow("a short failure: retried, not told")
        << QList<Event>{{false, 0}, {false, 3000}, {true, 6000}} << QList<bool>{true, true, false}
        << QList<bool>{false, false, false} << false;
    // The failure starts at 1000. One millisecond short of the limit nothing is said, at the limit
    // the user is told, and a further full span brings no second message.
    QTest::newRow("told once when it has lasted long enough")
        << QList<Event>{{false, 1000},
                        {false, 1000 + tell - 1},
                        {false, 1000 + tell},
                        {false, 1000 + 2 * tell}}
        << QList<bool>{true, true, true, true} << QList<bool>{false, false, true, false} << true;
    // Counted from the first failure, the limit would be long past at 2 * tell. The success
    // restarts the count, so the message comes at 3 * tell.
    QTest::newRow("a new failure after a success is timed afresh and told again")
        << QList<Event>{{false, 0},        {false, tell},         {true, tell + 1},
                        {false, 2 * tell}, {false, 3 * tell - 1}, {false, 3 * tell}}
        << QList<bool>{true, true, false, true, true, true}
        << QList<bool>{false, true, false, false, false, true} << true;
}

void TestSaveMonitor::steps()
{
    QFETCH(QList<Event>, events);
    QFETCH(QList<bool>, retries);
    QFETCH(QList<bool>, tells);
    QFETCH(bool, askAtQuit);

    // One monitor takes the whole row, since each answer depends on the outcomes before it.
    SaveMonitor monitor;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const SaveResult result{events[i].ok, events[i].ok ? QString() : u"disk full"_s};
        const SaveMonitor::Step step = monitor.record(result, events[i].atMs);
        QCOMPARE(step.retry, retries[i]);
        QCOMPARE(step.tell.has_value(), tells[i]);
        if (step.tell)
            QVERIFY(step.tell->contains(u"disk full"_s));
    }
    QCOMPARE(monitor.askBeforeQuit(), askAtQuit);
    // In these rows askAtQuit is true just where the last save failed, so it also tells whether an
    // error text must remain.
    QCOMPARE(monitor.lastError(), askAtQuit ? u"disk full"_s : QString());
}

QTEST_GUILESS_MAIN(TestSaveMonitor)
#include "tst_savemonitor.moc"
