// A termination signal is reported on the main thread, and long work can see
// that one waits before the event loop has read it.
#include "unixsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestUnixSignals final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalWaitsUntilTheLoopReadsIt_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalWaitsUntilTheLoopReadsIt()
    {
        QFETCH(int, number);
        UnixSignals watcher;
        QVERIFY(watcher.isActive());
        QVERIFY(!watcher.isPending());
        QSignalSpy requested(&watcher, &UnixSignals::terminationRequested);
        QCOMPARE(std::raise(number), 0);
        QVERIFY(watcher.isPending());
        QCOMPARE(requested.size(), 0);
        QTRY_COMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toInt(), number);
        QVERIFY(!watcher.isPending());
    }
};

QTEST_GUILESS_MAIN(TestUnixSignals)
#include "test_unixsignals.moc"
