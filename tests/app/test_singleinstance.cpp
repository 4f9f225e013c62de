#include "singleinstance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The blocking client runs on its own thread while the server's event loop turns here.
singleinstance::Outcome forwardFromThread(const QString& message, const QString& socket)
{
    std::atomic<int> outcome{-1};
    std::unique_ptr<QThread> thread(
        QThread::create([&] { outcome = int(singleinstance::forward(message, socket)); }));
    thread->start();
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
    std::memcpy(address.sun_path, bytes.constData(),
                std::min<std::size_t>(bytes.size(), sizeof address.sun_path - 1));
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

private:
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
    QVERIFY(singleinstance::socketPath().startsWith(runtime + u'/'));
    QVERIFY(singleinstance::lockPath().startsWith(runtime + u'/'));
    QVERIFY(singleinstance::lockPath() != singleinstance::socketPath());
}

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
    QCOMPARE(singleinstance::forward(QStringLiteral("show"), socket),
             singleinstance::Outcome::Alone);

    InstanceServer server;
    QVERIFY(server.listen(socket));
    QSignalSpy received(&server, &InstanceServer::messageReceived);
    QCOMPARE(forwardFromThread(QStringLiteral("show"), socket), singleinstance::Outcome::Forwarded);
    QCOMPARE(received.size(), 1);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
