/*
 * Tests how a second start of the program hands its command to the one already running:
 * InstanceServer listens on a Unix socket, and singleinstance::forward() sends one line to it and
 * returns an Outcome. Both ends live in one process here and forward() blocks, so wherever a
 * server must answer, the call runs on another thread while this one turns the event loop. Calls
 * made straight from the test thread go to paths where nothing listens. Most tests put their
 * socket in one shared temporary folder under a name of their own, so a file left by one cannot
 * disturb the next.
 */
#include "singleinstance.h"

#include "commandline.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The blocking client runs on its own thread while the server's event loop turns here.
singleinstance::Outcome forwardFromThread(const QString& message, const QString& socket)
{
    std::atomic<int> outcome{-1};
    // The lambda borrows message, socket and outcome by reference. That holds because this
    // function does not return before wait() has seen the thread finish.
    std::unique_ptr<QThread> thread(
        QThread::create([&] { outcome = int(singleinstance::forward(message, socket)); }));
    thread->start();
    // Each wait gives up after 10 ms so that the server can accept, read and reply in between. A
    // plain wait() would block the loop the client's answer depends on.
    while (!thread->wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
    return singleinstance::Outcome(outcome.load());
}

// What a killed instance leaves behind: a socket file nobody listens on.
bool makeStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // The bound is one less than the array and the struct starts zeroed, so the path always ends
    // in a zero byte.
    std::memcpy(address.sun_path, bytes.constData(),
                std::min<std::size_t>(bytes.size(), sizeof address.sun_path - 1));
    // bind() creates the file and close() leaves it there. As listen() is never called, a later
    // connect finds the name but is refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesArePrivateToTheUser();
    void secondStartHandsItsCommandOver();
    void aloneWhenNothingListens();
    void staleSocketIsTakenOver();
    void privateFolder_data();
    void privateFolder();
    void idleClientsAreCappedAndTimedOut();
    void listensAgainWhenItsSocketGoes();
    void waitingClientIsSeenWithoutTheLoop();
    void speaksTheWireOfQLocalSocket();
    void liveSocketIsNotTakenOver();
    void tooLongAPathFailsWhole();

private:
    // Lives as long as the test object, so files made by one test or data row are still there for
    // the next.
    QTemporaryDir m_dir;
};

void TestSingleInstance::namesArePrivateToTheUser()
{
    const passwd* entry = ::getpwuid(::getuid());
    QVERIFY(entry != nullptr);
    const QString user = QString::fromLocal8Bit(entry->pw_name);
    QVERIFY(QFileInfo(singleinstance::socketPath()).fileName().contains(user));
    // The test runner gives a private runtime folder: both live in it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The slash matters: without it a sibling folder whose name merely begins with the runtime
    // path would pass.
    QVERIFY(singleinstance::socketPath().startsWith(runtime + u'/'));
    QVERIFY(singleinstance::lockPath().startsWith(runtime + u'/'));
    QVERIFY(singleinstance::lockPath() != singleinstance::socketPath());
}

// One server takes three commands in turn. The spy keeps adding to its list, so the order of
// arrival is checked along with the text, and the long message is entry 2.
void TestSingleInstance::secondStartHandsItsCommandOver()
{
    const QString socket = m_dir.filePath(QStringLiteral("handover.socket"));
    InstanceServer server;
    QVERIFY(server.listen(socket));
    QSignalSpy received(&server, &InstanceServer::messageReceived);

    QCOMPARE(forwardFromThread(QStringLiteral("new-note"), socket),
             singleinstance::Outcome::Forwarded);
    QCOMPARE(forwardFromThread(QStringLiteral("quit"), socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("new-note"));
    QCOMPARE(received.at(1).at(0).toString(), QStringLiteral("quit"));
    // A new note's text, as long as the command line allows, goes in its one line.
    CommandLine line;
    line.command = AppCommand::NewNote;
    // 'z' is one byte in UTF-8, so the number of characters equals the limit in bytes.
    line.noteText = QString(commandline::maxNoteBytes, u'z');
    const QString big = commandline::message(line);
    QCOMPARE(forwardFromThread(big, socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 3);
    QCOMPARE(received.at(2).at(0).toString(), big);
    // Only the user may connect.
    QCOMPARE(QFileInfo(socket).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
}

void TestSingleInstance::aloneWhenNothingListens()
{
    QCOMPARE(
        singleinstance::forward(QStringLiteral("show"), m_dir.filePath(QStringLiteral("none"))),
        singleinstance::Outcome::Alone);
}

void TestSingleInstance::staleSocketIsTakenOver()
{
    const QString socket = m_dir.filePath(QStringLiteral("stale.socket"));
    QVERIFY(makeStaleSocket(socket));
    QVERIFY(QFileInfo::exists(socket));
    // A refused connection must count as nobody there, just like a missing file.
    QCOMPARE(singleinstance::forward(QStringLiteral("show"), socket),
             singleinstance::Outcome::Alone);

    InstanceServer server;
    QVERIFY(server.listen(socket));
    QSignalSpy received(&server, &InstanceServer::messageReceived);
    // A full round trip shows that the path now leads to the new server; the file existing would
    // prove nothing, since the stale one did too.
    QCOMPARE(forwardFromThread(QStringLiteral("show"), socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 1);
}

void TestSingleInstance::privateFolder_data()
{
    QTest::addColumn<QString>("runtime"); // relative to the test folder; "" for unset
    // The mode given to the folder before the test; -1 means it is not created. The 0 in the row
    // without a runtime folder is never applied, because an empty name skips that step.
    QTest::addColumn<int>("runtimeMode");
    QTest::addColumn<bool>("runtimeUsed");

    QTest::newRow("private runtime folder") << u"run"_s << 0700 << true;
    // Another user could plant a listener in a folder all may write.
    QTest::newRow("runtime folder open to all") << u"run"_s << 0777 << false;
    QTest::newRow("no runtime folder") << QString() << 0 << false;
    QTest::newRow("runtime folder missing") << u"absent"_s << -1 << false;
}

void TestSingleInstance::privateFolder()
{
    QFETCH(QString, runtime);
    QFETCH(int, runtimeMode);
    QFETCH(bool, runtimeUsed);

    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // A guard rather than code at the end, because a failing QVERIFY or QCOMPARE returns from the
    // function at once and later tests would inherit the changed environment.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("XDG_CACHE_HOME", oldCache);
    });
    const QString runtimePath = runtime.isEmpty() ? QString() : m_dir.filePath(runtime);
    if (runtimeMode >= 0 && !runtime.isEmpty()) {
        QVERIFY(QDir().mkpath(runtimePath));
        // Set explicitly because mkpath() is subject to the umask, and because the folder outlives
        // a row: the second row finds "run" at 0700 and opens it to 0777.
        QVERIFY(::chmod(QFile::encodeName(runtimePath).constData(), mode_t(runtimeMode)) == 0);
    }
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimePath));
    // Named after the data row, so that a fallback folder made in one row cannot be found by
    // another.
    const QString cache =
        m_dir.filePath(u"cache-"_s + QString::fromLatin1(QTest::currentDataTag()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    const QString folder = singleinstance::privateFolder();
    QVERIFY(!folder.isEmpty());
    // True for the first row only. With the variable unset runtimePath is empty and the prefix
    // shrinks to "/quillmote", which the folder must not start with either.
    QCOMPARE(folder.startsWith(runtimePath + u"/quillmote"_s), runtimeUsed && !runtime.isEmpty());
    if (!runtimeUsed)
        QVERIFY2(folder.startsWith(cache + u"/quillmote-runtime-"_s), qPrintable(folder));
    // The folder must not lie in the shared temporary folder. The second half is needed because
    // the test's own folder is usually inside it.
    QVERIFY(!folder.startsWith(QDir::tempPath() + u'/') || folder.startsWith(m_dir.path()));
    QVERIFY(singleinstance::socketPath().startsWith(folder + u'/'));
    struct stat info
    {};
    // lstat() does not follow links, so a symbolic link in the folder's place would show its own
    // mode and fail the next check.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    QCOMPARE(info.st_uid, ::geteuid());
}

void TestSingleInstance::idleClientsAreCappedAndTimedOut()
{
    const QString socket = m_dir.filePath(QStringLiteral("busy.socket"));
    InstanceServer server;
    QVERIFY(server.listen(socket));

    // Clients that connect and never send anything.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < InstanceServer::maxClients + 20; ++i) {
        // Kept in the vector so that the connections stay open; a destroyed socket would
        // disconnect and lower the count by itself.
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(socket);
    }
    QTRY_COMPARE(server.clientCount(), InstanceServer::maxClients);
    // The count might only be passing through the cap on its way up, so the loop turns for another
    // 100 ms before it is checked again.
    QTest::qWait(100);
    QCOMPARE(server.clientCount(), InstanceServer::maxClients);

    // They are dropped after a while, and a real command gets through.
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, InstanceServer::clientTimeoutMs * 2);
    QSignalSpy received(&server, &InstanceServer::messageReceived);
    QCOMPARE(forwardFromThread(QStringLiteral("show"), socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 1);
}

void TestSingleInstance::listensAgainWhenItsSocketGoes()
{
    const QString socket = m_dir.filePath(QStringLiteral("removed.socket"));
    InstanceServer server;
    QVERIFY(server.listen(socket));
    // The server's descriptor stays open, but new clients look the name up in the folder and find
    // nothing, so it has to bind the path again.
    QVERIFY(QFile::remove(socket));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
    QSignalSpy received(&server, &InstanceServer::messageReceived);
    QCOMPARE(forwardFromThread(QStringLiteral("show"), socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 1);
}

// Long work asks between its steps whether a second start waits, without
// turning the event loop; the answer follows the client. Asked from inside a
// turn of the loop that has seen the socket readable, it leaves the client to
// the loop, which takes it in and answers it.
void TestSingleInstance::waitingClientIsSeenWithoutTheLoop()
{
    const QString socket = m_dir.filePath(QStringLiteral("waiting.socket"));
    InstanceServer server;
    QVERIFY(server.listen(socket));
    QVERIFY(!server.hasWaitingClient());
    QLocalSocket client;
    client.connectToServer(socket);
    // Succeeds without the server's loop turning, since the kernel completes the connection and
    // queues it until it is accepted.
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(server.hasWaitingClient());
    // Asked twice on purpose: the question must not use up the waiting client.
    QVERIFY(server.hasWaitingClient());

    QSignalSpy received(&server, &InstanceServer::messageReceived);
    bool askedInTurn = false;
    QTimer::singleShot(0, &server, [&] { askedInTurn = server.hasWaitingClient(); });
    QTRY_VERIFY(askedInTurn);
    client.write("show\n");
    QVERIFY(client.waitForBytesWritten(5000));
    QTRY_COMPARE(received.size(), 1);
    // The client has its message delivered but is still connected, so it still counts.
    QTRY_COMPARE(server.clientCount(), 1);
    client.disconnectFromServer();
    QTRY_VERIFY(!server.hasWaitingClient());
    QCOMPARE(forwardFromThread(QStringLiteral("show"), socket), singleinstance::Outcome::Forwarded);

    // Long work that asks at every turn while second starts come and go:
    // each is answered.
    constexpr int starts = 20;
    std::atomic<int> forwarded{0};
    std::unique_ptr<QThread> starter(QThread::create([&] {
        for (int i = 0; i < starts; ++i) {
            if (singleinstance::forward(QStringLiteral("show"), socket) ==
                singleinstance::Outcome::Forwarded)
                ++forwarded;
        }
    }));
    QTimer work;
    work.setInterval(0);
    QObject::connect(&work, &QTimer::timeout, &server, [&server] {
        // Holds the loop back for some 5 ms, 50 naps of 100 µs, unless a client shows up sooner.
        // With a zero interval this happens again on each turn, so clients often arrive while the
        // loop stands still.
        for (int i = 0; i < 50 && !server.hasWaitingClient(); ++i)
            QThread::usleep(100);
    });
    work.start();
    starter->start();
    while (!starter->wait(QDeadlineTimer(1)))
        QCoreApplication::processEvents();
    work.stop();
    QCOMPARE(forwarded.load(), starts);
}

// Releases that used QLocalSocket and QLocalServer on either end still talk
// to this one: one line a command, "ok\n" for each.
void TestSingleInstance::speaksTheWireOfQLocalSocket()
{
    const QString socket = m_dir.filePath(QStringLiteral("wire.socket"));
    {
        InstanceServer server;
        QVERIFY(server.listen(socket));
        QSignalSpy received(&server, &InstanceServer::messageReceived);
        QLocalSocket client;
        client.connectToServer(socket);
        QVERIFY(client.waitForConnected(5000));
        // Two commands in one write, so the server must split at the newline. The second has its
        // outer spaces removed while the double space inside survives.
        client.write("show\n --find  word \n");
        QByteArray reply;
        // The replies may come in pieces, so each retry adds what has arrived until both are in:
        // two times three bytes.
        QTRY_VERIFY((reply += client.readAll()).size() >= 6);
        QCOMPARE(reply, QByteArray("ok\nok\n"));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).toString(), QStringLiteral("--find  word"));
    }
    // The server went out of scope with the block and must have removed its file, or QLocalServer
    // could not listen on the same name below.
    QVERIFY(!QFileInfo::exists(socket));

    QLocalServer old;
    QVERIFY(old.listen(socket));
    QByteArray sent;
    connect(&old, &QLocalServer::newConnection, this, [&] {
        QLocalSocket* peer = old.nextPendingConnection();
        connect(peer, &QLocalSocket::readyRead, peer, [&sent, peer] {
            sent += peer->readAll();
            if (sent.endsWith('\n'))
                peer->write("ok\n");
        });
    });
    QCOMPARE(forwardFromThread(u"new-note"_s, socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(sent, QByteArray("new-note\n"));
}

// A name that answers is never removed as stale, whoever asks.
void TestSingleInstance::liveSocketIsNotTakenOver()
{
    const QString socket = m_dir.filePath(QStringLiteral("live.socket"));
    InstanceServer first;
    QVERIFY(first.listen(socket));
    QSignalSpy received(&first, &InstanceServer::messageReceived);
    {
        InstanceServer second;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"cannot listen on .*live\\.socket"_s));
        QVERIFY(!second.listen(socket));
        QVERIFY(second.serverName().isEmpty());
    }
    // Checked after the second server is destroyed: one that failed to listen must not remove a
    // file belonging to the first.
    QVERIFY(QFileInfo::exists(socket));
    QCOMPARE(forwardFromThread(u"show"_s, socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 1);
}

// A socket address holds 107 bytes of path: a longer one is refused, never
// cut short to a name another file may have.
void TestSingleInstance::tooLongAPathFailsWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // What is left for the file name after the folder and a slash. A folder of 20 bytes leaves 86,
    // as 20 + 1 + 86 = 107; one more character makes 108.
    const qsizetype room = 107 - dir.path().toUtf8().size() - 1;
    QVERIFY(room > 10);
    const QString fits = dir.filePath(QString(room, u'f'));
    const QString tooLong = dir.filePath(QString(room + 1, u'l'));
    {
        InstanceServer server;
        QVERIFY(server.listen(fits));
        QCOMPARE(forwardFromThread(u"show"_s, fits), singleinstance::Outcome::Forwarded);
    }
    InstanceServer server;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"cannot listen on .*longer than the 107 bytes"_s));
    QVERIFY(!server.listen(tooLong));
    QCOMPARE(singleinstance::forward(u"show"_s, tooLong), singleinstance::Outcome::Alone);
    // An empty folder shows both that the first server cleaned up and that no shortened name was
    // created. QDir::System is needed for sockets to be listed at all.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
