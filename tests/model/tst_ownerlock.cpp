#include "ownerlock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestOwnerLock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneOwnerPerHost();
    void staleLockOfADeadProcessIsTakenOver();
    void lockIsTakenAgainInAReplacedFolder();

private:
    QTemporaryDir m_dir;
};

void TestOwnerLock::oneOwnerPerHost()
{
    OwnerLock first(m_dir.path(), u"laptop"_s);
    QCOMPARE(first.take(), OwnerLock::Outcome::Owned);

    // A second process of the same host (here: a second lock object) is kept out
    // and learns who owns the notes.
    OwnerLock second(m_dir.path(), u"laptop"_s);
    QCOMPARE(second.take(), OwnerLock::Outcome::HeldByOther);
    const auto holder = second.holder();
    QVERIFY(holder.has_value());
    QCOMPARE(holder->pid, qint64(::getpid()));
    // ... and where to hand its command over.
    QCOMPARE(second.announcedSocket(), QString());
    first.announce(u"/run/user/1000/quillmote/quillmote-ada.socket"_s);
    QCOMPARE(second.announcedSocket(), u"/run/user/1000/quillmote/quillmote-ada.socket"_s);

    // Another computer sharing the folder has a lock of its own.
    OwnerLock desktop(m_dir.path(), u"desk top/1"_s);
    QCOMPARE(desktop.take(), OwnerLock::Outcome::Owned);
    QCOMPARE(desktop.path(), m_dir.filePath(u".notes.json.owner-desk_top_1.lock"_s));
}

void TestOwnerLock::staleLockOfADeadProcessIsTakenOver()
{
    QProcess gone;
    gone.start(u"true"_s);
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());

    const QString path = OwnerLock::pathFor(m_dir.path(), u"laptop"_s);
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // QLockFile's own form: pid, application name, host name of the holder.
    stale.write(QByteArray::number(deadPid) + "\nquillmote\n" +
                QSysInfo::machineHostName().toUtf8() + '\n');
    stale.close();

    OwnerLock lock(m_dir.path(), u"laptop"_s);
    QCOMPARE(lock.take(), OwnerLock::Outcome::Owned);
    QCOMPARE(lock.holder()->pid, qint64(::getpid()));
}

void TestOwnerLock::lockIsTakenAgainInAReplacedFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Quillmote"_s);
    QVERIFY(QDir().mkpath(folder));
    {
        OwnerLock owner(folder, u"laptop"_s);
        QCOMPARE(owner.take(), OwnerLock::Outcome::Owned);
        // Nothing replaced: the lock stands as it is.
        QCOMPARE(owner.retake(), OwnerLock::Outcome::Owned);

        // Moved away (the lock file with it): until it is taken again another
        // start would become a second owner.
        QVERIFY(QDir().rename(folder, dir.filePath(u"Quillmote.old"_s)));
        QCOMPARE(owner.retake(), OwnerLock::Outcome::Unavailable);
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(owner.retake(), OwnerLock::Outcome::Owned);
        OwnerLock second(folder, u"laptop"_s);
        QCOMPARE(second.take(), OwnerLock::Outcome::HeldByOther);
        QCOMPARE(second.holder()->pid, qint64(::getpid()));
    }
    // Gone with its owner: the next start owns the notes.
    QVERIFY(!QFile::exists(OwnerLock::pathFor(folder, u"laptop"_s)));

    // Taken by another process before we looked again: it stays the one
    // owner, and its lock outlives ours.
    auto owner = std::make_unique<OwnerLock>(folder, u"laptop"_s);
    QCOMPARE(owner->take(), OwnerLock::Outcome::Owned);
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder));
    QProcess other;
    const QString lockPath = OwnerLock::pathFor(folder, u"laptop"_s);
    other.start(u"sleep"_s, {u"30"_s});
    QVERIFY(other.waitForStarted());
    QFile foreign(lockPath);
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray::number(other.processId()) + "\nsleep\n" +
                  QSysInfo::machineHostName().toUtf8() + '\n');
    foreign.close();
    {
        OwnerLock mine(folder, u"laptop"_s);
        QCOMPARE(mine.take(), OwnerLock::Outcome::HeldByOther);
    }
    QCOMPARE(owner->retake(), OwnerLock::Outcome::HeldByOther);
    owner.reset();
    QFile left(lockPath);
    QVERIFY(left.open(QIODevice::ReadOnly));
    QVERIFY(left.readAll().startsWith(QByteArray::number(other.processId()).append('\n')));
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestOwnerLock)
#include "tst_ownerlock.moc"
