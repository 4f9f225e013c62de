#include "ownerlock.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestOwnerLock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneOwnerPerHost();
    void staleLockOfADeadProcessIsTakenOver();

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

QTEST_GUILESS_MAIN(TestOwnerLock)
#include "tst_ownerlock.moc"
