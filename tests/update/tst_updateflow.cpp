// The whole check against real HTTP and HTTPS servers on 127.0.0.1 that answer
// with canned responses.
#include "brand.h"
#include "updatechecker.h"
#include "updateflow.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using updatecheck::UpdateAlert;
using updatecheck::UpdateChoice;

namespace {

// Reads from the folder that the UPDATE_TEST_DATA macro names at build time. A file that can't be
// opened ends the whole program through qFatal, so callers get the content without checking for
// failure.
QByteArray readData(const char* name)
{
    QFile file(QStringLiteral(UPDATE_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open test data %s", name);
    return file.readAll();
}

// Builds a complete reply. Content-Length is taken from the body, while headers go in unchecked:
// each extra header must bring its own "\r\n", because the blank line that ends the head follows
// directly. Text in headers may still change length later, as %PLAIN% does in check(), since it
// isn't counted in Content-Length.
QByteArray response(const QByteArray& statusLine, const QByteArray& body,
                    const QByteArray& headers = {})
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// Answers each request by its path with a canned response; unknown paths get
// 404. With hang set, the connection is left open after the response.
class CannedServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CannedServer)

public:
    // Takes ownership of the server, so callers can pass a plain new. A QSslServer must already
    // have its configuration, because listening starts here. No port is given, so the system picks
    // a free one, which port() reports.
    explicit CannedServer(QTcpServer* server)
        : m_server(server)
    {
        m_server->setParent(this);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &CannedServer::accept);
        if (!m_server->listen(QHostAddress::LocalHost))
            qFatal("cannot listen on 127.0.0.1");
    }

    QHash<QByteArray, QByteArray> routes;
    // Read at the moment a reply is written, so a test has to set it before its request arrives.
    bool hang = false;
    QList<QByteArray> requests; // request heads, in order

    [[nodiscard]] quint16 port() const { return m_server->serverPort(); }

private:
    // Takes every waiting connection, since one signal may find several in the queue. The sockets
    // become children of this object and live as long as it does, so a pointer used as a key in
    // m_buffers can't come to stand for a different socket.
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    }

    // Collects bytes until the blank line that ends a request head, because a head may arrive in
    // several pieces. Until then nothing is recorded or answered. Anything after the head is
    // dropped with the buffer, which suits GET requests without a body.
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        buffer.clear();
        requests.append(head);
        // "GET /moved.json HTTP/1.1" splits at the spaces into three parts, and part 1 is the
        // path. A malformed head gives an empty path and so the 404 reply.
        const QByteArray path = head.split(' ').value(1);
        // disconnectFromHost() first sends what is still waiting to be written, so the reply isn't
        // cut short.
        socket->write(routes.value(path, response("404 Not Found", "no such feed")));
        if (!hang)
            socket->disconnectFromHost();
    }

    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Keeps in memory what the flow stores. The times are a list and not just the latest value, so
// that a test can tell one recorded check from two or none.
class FakePreferences final : public UpdatePreferences
{
public:
    std::optional<QString> skipped;
    QList<QDateTime> lastChecks;

    std::optional<QString> skippedVersion() const override { return skipped; }
    void setSkippedVersion(const QString& version) override { skipped = version; }
    void setLastUpdateCheck(const QDateTime& when) override { lastChecks.append(when); }
};

// Records every alert and answers with the button at a given index, if any.
class FakeUi final : public UpdateUi
{
public:
    int answerIndex = -1;
    QList<UpdateAlert> shown;
    QList<QUrl> opened;

    // Answers at once, without waiting for a user. An index of -1 or one past the last button
    // gives nullopt, which stands for an alert closed without a choice.
    std::optional<UpdateChoice> present(const UpdateAlert& alert) override
    {
        shown.append(alert);
        if (answerIndex < 0 || answerIndex >= int(alert.buttons.size()))
            return std::nullopt;
        return alert.buttons[std::size_t(answerIndex)];
    }
    void openUrl(const QUrl& url) override { opened.append(url); }
};

const QStringList moduleFolders{QStringLiteral(FETCH_MODULE_DIR)};
const QByteArray feedPath = "/quillmote/version.json";
// 1.10 is newer than the running 1.9 only when the parts are compared as numbers; as text it would
// sort before it. The rows that expect an alert for it therefore check the comparison too.
const QByteArray newer =
    R"({"version":"1.10","url":"https://dl.example/q-1.10","notes":"Faster."})";

} // namespace

class TestUpdateFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void check_data();
    void check();
    void requestBypassesCaches();
    void noAnswerAfterTheFlowIsGone();
    void withoutTheFetchModule_data();
    void withoutTheFetchModule();

private:
    std::unique_ptr<CannedServer> m_plain;
    std::unique_ptr<CannedServer> m_tls;
    // A port on which nothing listens, set by initTestCase().
    quint16 m_closedPort = 0;
};

// Runs once before all tests and starts the two servers they share. Without a TLS backend the
// QSKIP here skips every test of the class, the plain HTTP ones included.
void TestUpdateFlow::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    const QSslCertificate cert(readData("localhost-cert.pem"));
    const QSslKey key(readData("localhost-key.pem"), QSsl::Rsa);
    QVERIFY(!cert.isNull() && !key.isNull());

    // The test certificate joins the trusted ones in the process-wide default, which connections
    // without a configuration of their own pick up. This has to happen before the first fetch over
    // TLS.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(client);

    auto* sslServer = new QSslServer;
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(cert);
    serverConfig.setPrivateKey(key);
    // The server asks clients for no certificate. The client's check of the server is not
    // affected.
    serverConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    sslServer->setSslConfiguration(serverConfig);
    m_tls = std::make_unique<CannedServer>(sslServer);
    m_plain = std::make_unique<CannedServer>(new QTcpServer);

    // Listening briefly makes the system assign a free port; once it is closed again, a connection
    // to it is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    m_closedPort = closed.serverPort();
    closed.close();
}

// Each row must give its values in the order of the columns. The answers follow the alert's
// buttons: 0 downloads, 1 puts it off, 2 skips the version. The running version is 1.9 in all
// rows.
void TestUpdateFlow::check_data()
{
    QTest::addColumn<QString>("server"); // plain, tls or refused
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<int>("answer");      // index into the alert's buttons; -1: none
    QTest::addColumn<QString>("message"); // empty: no alert
    QTest::addColumn<QString>("opened");  // empty: nothing opened
    QTest::addColumn<QString>("skipped"); // afterwards; empty: none
    // Counts only what reaches the plain server, so rows for the TLS server expect 0 unless a
    // redirect leads over to plain HTTP.
    QTest::addColumn<int>("plainRequests");

    const QString available = QStringLiteral("Quillmote 1.10 is available");
    const QString upToDate = QStringLiteral("You're up to date");
    const QString failed = QStringLiteral("Couldn't check for updates");
    const QString product = Brand::productPage().toString();
    const QByteArray ok = "200 OK";

    QTest::newRow("newer, on request, download") << "plain" << response(ok, newer) << false << true
                                                 << 0 << available << "https://dl.example/q-1.10"
                                                 << "" << 1;
    QTest::newRow("newer, automatic, skip")
        << "plain" << response(ok, newer) << false << false << 2 << available << ""
        << "1.10" << 1;
    QTest::newRow("newer, automatic, later")
        << "plain" << response(ok, newer) << false << false << 1 << available << ""
        << "" << 1;
    // Only the address to open is replaced: the alert still appears, but the download button leads
    // to the product page instead of the local file.
    QTest::newRow("newer with a file url downloads the product page")
        << "plain" << response(ok, R"({"version":"2","url":"file:///etc/passwd"})") << false << true
        << 0 << "Quillmote 2 is available" << product << "" << 1;
    QTest::newRow("equal, on request")
        << "plain" << response(ok, R"({"version":"1.9"})") << false << true << -1 << upToDate << ""
        << "" << 1;
    QTest::newRow("equal, automatic: silent")
        << "plain" << response(ok, R"({"version":"1.9"})") << false << false << -1 << ""
        << ""
        << "" << 1;
    QTest::newRow("older, on request")
        << "plain" << response(ok, R"({"version":"1.8"})") << false << true << -1 << upToDate << ""
        << "" << 1;
    QTest::newRow("304") << "plain" << response("304 Not Modified", {}) << false << true << -1
                         << failed << ""
                         << "" << 1;
    // The body is a valid feed with a newer version, here and in the 404 rows. A checker that
    // ignored the status would show the update alert instead of the failure.
    QTest::newRow("206 with a feed body")
        << "plain" << response("206 Partial Content", newer) << false << true << -1 << failed << ""
        << "" << 1;
    QTest::newRow("404") << "plain" << response("404 Not Found", newer) << false << true << -1
                         << failed << ""
                         << "" << 1;
    QTest::newRow("404, automatic: silent")
        << "plain" << response("404 Not Found", newer) << false << false << -1 << ""
        << ""
        << "" << 1;
    QTest::newRow("not JSON") << "plain" << response(ok, "<html>maintenance</html>") << false
                              << true << -1 << failed << ""
                              << "" << 1;
    QTest::newRow("empty body") << "plain" << response(ok, {}) << false << true << -1 << failed
                                << ""
                                << "" << 1;
    // Only 17 of the 1000 announced bytes are sent, and hang keeps the connection open, so the
    // check can end only by the transfer timeout and not by a closed connection.
    QTest::newRow("body never ends: timeout")
        << "plain"
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"version\":\"1.10\"")
        << true << true << -1 << failed << ""
        << "" << 1;
    QTest::newRow("connection refused")
        << "refused" << QByteArray() << false << true << -1 << failed << ""
        << "" << 0;
    QTest::newRow("over TLS") << "tls" << response(ok, newer) << false << true << 1 << available
                              << ""
                              << "" << 0;
    // /moved.json exists on the plain server and reports 1.9. If the redirect were followed, the
    // message would be "You're up to date" and the plain server would count one request.
    QTest::newRow("redirect https to http refused")
        << "tls" << response("302 Found", {}, "Location: http://127.0.0.1:%PLAIN%/moved.json\r\n")
        << false << true << -1 << failed << ""
        << "" << 0;
    // Two requests: the feed itself, then /moved.json, whose 1.9 equals the running version.
    QTest::newRow("redirect http to http followed")
        << "plain" << response("302 Found", {}, "Location: http://127.0.0.1:%PLAIN%/moved.json\r\n")
        << false << true << -1 << upToDate << ""
        << "" << 2;
}

// Runs one row through the real flow, with only the preferences and the user interface replaced,
// then compares everything the flow left behind in them and in the servers.
void TestUpdateFlow::check()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, reply);
    QFETCH(bool, hang);
    QFETCH(bool, userInitiated);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(QString, skipped);
    QFETCH(int, plainRequests);

    reply.replace("%PLAIN%", QByteArray::number(m_plain->port()));
    // Both servers outlive the rows, so their requests, routes and hang are set anew each time.
    // Otherwise the counts below would include earlier rows.
    for (CannedServer* s : {m_plain.get(), m_tls.get()}) {
        s->requests.clear();
        s->hang = hang;
        s->routes = {{feedPath, reply},
                     {"/moved.json", response("200 OK", R"({"version":"1.9"})")}};
    }
    // The refused port is the default; the other two kinds of server replace it.
    QString address = QStringLiteral("http://127.0.0.1:") + QString::number(m_closedPort);
    if (server == u"plain")
        address = QStringLiteral("http://127.0.0.1:") + QString::number(m_plain->port());
    else if (server == u"tls")
        address = QStringLiteral("https://127.0.0.1:") + QString::number(m_tls->port());
    const QUrl feed(address + QLatin1String(feedPath));

    FakePreferences preferences;
    FakeUi ui;
    ui.answerIndex = answer;
    UpdateFlow flow(preferences, ui, feed, QStringLiteral("1.9"));
    flow.checker().setModuleFolders(moduleFolders);
    // Keeps the row that times out short, and well below the 10 seconds allowed for the signal.
    flow.checker().setTransferTimeout(std::chrono::milliseconds(1000));
    QSignalSpy handled(&flow, &UpdateFlow::checkHandled);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    flow.checkForUpdates(userInitiated);
    // wait() sees only signals that arrive after it is called, so this also requires the flow to
    // report from the event loop and not from within checkForUpdates().
    QVERIFY(handled.wait(10000));
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QCOMPARE(handled.count(), 1);
    QCOMPARE(handled.first().first().toBool(), userInitiated);
    // Every judged outcome records the time of the check.
    QCOMPARE(preferences.lastChecks.size(), 1);
    QVERIFY(before <= preferences.lastChecks.first() && preferences.lastChecks.first() <= after);

    if (message.isEmpty()) {
        QCOMPARE(ui.shown.size(), 0);
    } else {
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown.first().messageText, message);
    }
    QCOMPARE(ui.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(ui.opened.first().toString(), opened);
    // No skipped version and an empty one compare as equal here.
    QCOMPARE(preferences.skipped.value_or(QString()), skipped);
    QCOMPARE(m_plain->requests.size(), plainRequests);
    if (server == u"tls")
        QCOMPARE(m_tls->requests.size(), 1);
}

// Uses the checker without a flow. The request head is the actual subject; the parsed answer shows
// that the fetch went through.
void TestUpdateFlow::requestBypassesCaches()
{
    m_plain->requests.clear();
    m_plain->hang = false;
    m_plain->routes = {{feedPath, response("200 OK", newer)}};
    UpdateChecker checker;
    checker.setModuleFolders(moduleFolders);
    // Checked before anything sets it, so this is the checker's default.
    QCOMPARE(checker.transferTimeout(), std::chrono::milliseconds(15000));
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // usable answer. A failed fetch therefore ends the wait and is caught by the next check.
    std::optional<std::optional<UpdateInfo>> result;
    const QUrl feed(QStringLiteral("http://127.0.0.1:") + QString::number(m_plain->port()) +
                    QLatin1String(feedPath));
    checker.fetch(feed, [&](std::optional<UpdateInfo> info) { result = std::move(info); });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QVERIFY(result->has_value());
    QCOMPARE((*result)->version, QStringLiteral("1.10"));
    QCOMPARE((*result)->notes, std::optional<QString>(QStringLiteral("Faster.")));

    QCOMPARE(m_plain->requests.size(), 1);
    // Header names are case-insensitive in HTTP, so the head is compared in lower case. The
    // leading "\r\n" in the search below ties the match to the start of a header line.
    const QByteArray head = m_plain->requests.first().toLower();
    QVERIFY(head.startsWith(QByteArray("get " + feedPath.toLower() + " http/1.1")));
    QVERIFY2(head.contains("\r\ncache-control: no-cache"), head.constData());
}

void TestUpdateFlow::noAnswerAfterTheFlowIsGone()
{
    // The server holds the reply open; the flow goes away before it ends.
    m_plain->requests.clear();
    m_plain->hang = true;
    // One byte of the announced 100, so the transfer is still running when the flow is destroyed.
    m_plain->routes = {{feedPath, QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{")}};
    FakePreferences preferences;
    FakeUi ui;
    const QUrl feed(QStringLiteral("http://127.0.0.1:") + QString::number(m_plain->port()) +
                    QLatin1String(feedPath));
    auto flow = std::make_unique<UpdateFlow>(preferences, ui, feed, QStringLiteral("1.9"));
    flow->checker().setModuleFolders(moduleFolders);
    flow->checker().setTransferTimeout(std::chrono::milliseconds(300));
    flow->checkForUpdates(true);
    // Makes sure that the request is really under way; a flow destroyed earlier would prove
    // nothing about a running transfer.
    QTRY_COMPARE_WITH_TIMEOUT(m_plain->requests.size(), 1, 10000);
    flow.reset();
    // The timeout of 300 ms would have fired within this wait, so a late answer would show up in
    // the fakes, which outlive the flow.
    QTest::qWait(600); // past the transfer timeout
    QCOMPARE(preferences.lastChecks.size(), 0);
    QCOMPARE(ui.shown.size(), 0);
}

void TestUpdateFlow::withoutTheFetchModule_data()
{
    QTest::addColumn<QString>("module"); // what lies where the module should be
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<QString>("message");

    const QString failed = QStringLiteral("Couldn't check for updates");
    QTest::newRow("none, on request") << QString() << true << failed;
    QTest::newRow("none, automatic: silent") << QString() << false << QString();
    QTest::newRow("not a library") << QStringLiteral("text") << true << failed;
    QTest::newRow("a folder") << QStringLiteral("folder") << true << failed;
}

// A program whose fetch module is missing or broken judges the check as
// failed, as if the server were unreachable, and asks no server.
void TestUpdateFlow::withoutTheFetchModule()
{
    QFETCH(QString, module);
    QFETCH(bool, userInitiated);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral(FETCH_MODULE_NAME));
    // With an empty module neither branch runs and the folder stays empty, which is the case of
    // the missing module.
    if (module == u"text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a shared object\n");
    } else if (module == u"folder") {
        QVERIFY(QDir().mkdir(path));
    }
    m_plain->requests.clear();
    m_plain->hang = false;
    // The server is ready with a newer version, so a request that got through would show in the
    // alert as well as in the count.
    m_plain->routes = {{feedPath, response("200 OK", newer)}};
    FakePreferences preferences;
    FakeUi ui;
    UpdateFlow flow(preferences, ui,
                    QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_plain->port()) +
                         QLatin1String(feedPath)),
                    QStringLiteral("1.9"));
    // Replaces the folders of the real module, so that only the temporary one is searched.
    flow.checker().setModuleFolders({folder.path()});
    QSignalSpy handled(&flow, &UpdateFlow::checkHandled);
    // ignoreMessage() also makes the test fail if the warning doesn't come, so a file that isn't a
    // library has to be reported. It must be announced before the check starts.
    if (module == u"text")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot load"_s));
    flow.checkForUpdates(userInitiated);
    QVERIFY(handled.wait(10000));
    // A failed check counts as a check too: its time is recorded even though no server was asked.
    QCOMPARE(preferences.lastChecks.size(), 1);
    QCOMPARE(ui.shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(ui.shown.first().messageText, message);
    QCOMPARE(m_plain->requests.size(), 0);
}

QTEST_GUILESS_MAIN(TestUpdateFlow)
#include "tst_updateflow.moc"
