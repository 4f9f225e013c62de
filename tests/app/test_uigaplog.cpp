/*
 * Checks a log of the moments when the event loop was held up: when the environment switches it
 * on, how its lines are read, and whether a real block is recorded. The parser is first tried on
 * fixed text and then used to read the log of a deliberately blocked loop. The environment
 * variable is shared by the whole process, so each test that depends on it sets or clears it
 * first.
 */
#include "uigaplog.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestUiGapLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offUnlessAFileIsNamed()
    {
        qunsetenv("QUILLMOTE_UI_GAP_LOG");
        QVERIFY(!UiGapLog::fromEnvironment());
        qputenv("QUILLMOTE_UI_GAP_LOG", "/nonexistent-folder/gaps.log");
        QVERIFY(!UiGapLog::fromEnvironment());
    }

    void parseSkipsWhatIsNotAGap()
    {
        // Just the first and last lines are gaps. The others have a word for a number, one field,
        // nothing, or three fields.
        const std::vector<UiGapLog::Gap> gaps =
            UiGapLog::parse("1000000 2.50\nx 1\n7\n\n5 6 7\n9000000 4.25\n");
        QCOMPARE(gaps.size(), 2u);
        QCOMPARE(gaps[0].endNs, 1000000);
        // 2.50 ms are 2,500,000 ns, so the start is 1,000,000 - 2,500,000 = -1,500,000. A start
        // before zero is kept as it is.
        QCOMPARE(gaps[0].startNs(), -1500000);
        QCOMPARE(gaps[1].ms, 4.25);
    }

    void aBlockedLoopIsWrittenWithItsEnd()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("gaps.log"));
        qputenv("QUILLMOTE_UI_GAP_LOG", QFile::encodeName(path));
        const std::unique_ptr<UiGapLog> log = UiGapLog::fromEnvironment();
        QVERIFY(log);

        // The loop has to run before the block, so that there is a turn to measure from, and again
        // afterwards, so that the gap is noticed and written.
        QTest::qWait(20);
        const qint64 blockedFrom = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
        QThread::msleep(60);
        const qint64 blockedTo = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
        QTest::qWait(20);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool found = false;
        for (const UiGapLog::Gap& gap : UiGapLog::parse(file.readAll())) {
            QVERIFY(gap.ms > UiGapLog::reportedGapMs);
            // The gap must enclose the whole sleep. This works only if the log takes its times
            // from the same clock as the two readings above.
            if (gap.ms >= 60 && gap.endNs >= blockedTo && gap.startNs() <= blockedFrom)
                found = true;
        }
        QVERIFY2(found, "the 60 ms block is not in the log");
    }
};

QTEST_GUILESS_MAIN(TestUiGapLog)
#include "test_uigaplog.moc"
