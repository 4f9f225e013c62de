// Thousands of seeded schedules of computers typing, deleting, saving step by
// step, syncing through a simulated engine, quitting and restarting: after a
// quiet round nothing typed is lost, nothing deleted comes back unless changed
// concurrently, nothing is doubled unless typed on two computers, every file
// and every running list agree, and nothing is written any more.
#include "syncmodel.h"

#include <QTest>

using syncmodel::Topology;

class TestSyncModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schedules_data();
    void schedules();
};

void TestSyncModel::schedules_data()
{
    QTest::addColumn<Topology>("topology");
    QTest::addColumn<int>("computers");
    QTest::addColumn<int>("schedules");
    QTest::newRow("Syncthing, two computers") << Topology::Syncthing << 2 << 900;
    QTest::newRow("Syncthing, three computers") << Topology::Syncthing << 3 << 400;
    QTest::newRow("Nextcloud, two computers") << Topology::Nextcloud << 2 << 600;
    QTest::newRow("two programs on one folder") << Topology::SharedFolder << 2 << 600;
}

void TestSyncModel::schedules()
{
    QFETCH(Topology, topology);
    QFETCH(int, computers);
    QFETCH(int, schedules);
    // QUILLMOTE_MODEL_SEED replays one schedule.
    const QByteArray only = qgetenv("QUILLMOTE_MODEL_SEED");
    // QUILLMOTE_MODEL_FIRST tries other schedules than the suite's.
    const std::uint64_t first = qgetenv("QUILLMOTE_MODEL_FIRST").toULongLong();
    for (int i = 0; i < schedules; ++i) {
        const std::uint64_t seed =
            only.isEmpty() ? (first + std::uint64_t(i)) * 7919 + 17 : only.toULongLong();
        const syncmodel::Outcome outcome = syncmodel::run(seed, topology, computers, 60);
        if (!outcome.faults.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("seed %1: %2").arg(seed).arg(outcome.faults.join(u"; "))));
        if (!only.isEmpty())
            break;
    }
}

QTEST_GUILESS_MAIN(TestSyncModel)
#include "tst_syncmodel.moc"
