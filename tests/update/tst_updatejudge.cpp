/*
 * Checks the decisions behind an update check without any network: which alert a result leads to,
 * which address a download opens, when an automatic check is due and how a stored time is read.
 * The installed version, the current time and the stored values are passed in as arguments, so the
 * results don't depend on the clock or on saved settings. The last tests cover the product's
 * addresses, its privacy text and the hosts that count as placeholders. Each slot ending in _data
 * fills the table from which its namesake fetches one row at a time.
 */
#include "brand.h"
#include "updatejudge.h"

#include <QTest>

using namespace updatecheck;

Q_DECLARE_METATYPE(std::optional<UpdateInfo>)
Q_DECLARE_METATYPE(std::vector<UpdateChoice>)

namespace {

// TEST_WEBSITE_HOST is a string literal set by the build and joined in here. This is the expected
// download address whenever a feed offers no usable one.
const QString productPage = QStringLiteral("https://" TEST_WEBSITE_HOST "/quillmote");

} // namespace

class TestUpdateJudge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judging_data();
    void judging();
    void downloadTarget_data();
    void downloadTarget();
    void schedule_data();
    void schedule();
    void storedLastCheck();
    void brand();
    void placeholderHost_data();
    void placeholderHost();
};

// The installed version is 1.9 throughout. A check on request leads to an alert in every case,
// even on failure; an automatic one speaks up only for a newer version that isn't skipped.
void TestUpdateJudge::judging_data()
{
    QTest::addColumn<std::optional<UpdateInfo>>("info");
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<QString>("skipped"); // empty: none stored
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<std::vector<UpdateChoice>>("buttons");

    const std::optional<UpdateInfo> none;
    // Leaves the url absent, so the alerts made from these feeds must fall back to the product
    // page.
    const auto feed = [](const QString& version, std::optional<QString> notes = std::nullopt) {
        return std::optional<UpdateInfo>(UpdateInfo{version, std::nullopt, std::move(notes)});
    };
    const std::vector<UpdateChoice> noButtons;
    const std::vector<UpdateChoice> onRequest{UpdateChoice::Download, UpdateChoice::Later};
    // The order counts: the lists are compared element by element.
    const std::vector<UpdateChoice> automatic{UpdateChoice::Download, UpdateChoice::Later,
                                              UpdateChoice::SkipThisVersion};
    const QString available = QStringLiteral("Quillmote 1.10 is available");
    const QString youHave = QStringLiteral("You have version 1.9.");

    QTest::newRow("failure on request")
        << none << true << QString() << true << QStringLiteral("Couldn't check for updates")
        << QStringLiteral("Please check your internet connection and try again.") << noButtons;
    QTest::newRow("failure, automatic: silent")
        << none << false << QString() << false << QString() << QString() << noButtons;
    QTest::newRow("equal on request")
        << feed("1.9") << true << QString() << true << QStringLiteral("You're up to date")
        << QStringLiteral("Quillmote 1.9 is the latest version.") << noButtons;
    // The text names the installed 1.9, not the 1.8.5 from the feed.
    QTest::newRow("older on request, like equal")
        << feed("1.8.5") << true << QString() << true << QStringLiteral("You're up to date")
        << QStringLiteral("Quillmote 1.9 is the latest version.") << noButtons;
    QTest::newRow("equal, automatic: silent")
        << feed("1.9") << false << QString() << false << QString() << QString() << noButtons;
    QTest::newRow("newer on request: no skip button")
        << feed("1.10") << true << QString() << true << available << youHave << onRequest;
    QTest::newRow("newer, automatic: skip button")
        << feed("1.10") << false << QString() << true << available << youHave << automatic;
    // Notes come after an empty line and a heading, with their own line breaks kept.
    QTest::newRow("notes follow as what's new")
        << feed("1.10", QStringLiteral("Faster.\nFixes.")) << false << QString() << true
        << available << QStringLiteral("You have version 1.9.\n\nWhat's new:\nFaster.\nFixes.")
        << automatic;
    // Notes that are present but empty are treated like absent ones, so no bare heading appears.
    QTest::newRow("empty notes: no what's new") << feed("1.10", QString()) << true << QString()
                                                << true << available << youHave << onRequest;
    QTest::newRow("skipped version, automatic: silent")
        << feed("1.10") << false << QStringLiteral("1.10") << false << QString() << QString()
        << noButtons;
    // The skip only silences automatic checks. Who asks gets the alert, though without a skip
    // button.
    QTest::newRow("skipped version, on request: still shown")
        << feed("1.10") << true << QStringLiteral("1.10") << true << available << youHave
        << onRequest;
    // As numbers, 1.010 and 1.10 would be equal. The skip compares the text, so the alert is
    // shown.
    QTest::newRow("skip matches by exact text only")
        << feed("1.10") << false << QStringLiteral("1.010") << true << available << youHave
        << automatic;
}

void TestUpdateJudge::judging()
{
    QFETCH(std::optional<UpdateInfo>, info);
    QFETCH(bool, userInitiated);
    QFETCH(QString, skipped);
    QFETCH(bool, shows);
    QFETCH(QString, message);
    QFETCH(QString, informative);
    QFETCH(std::vector<UpdateChoice>, buttons);

    // A table cell can't tell "nothing stored" from an empty text, so empty stands for nullopt
    // here.
    const std::optional<QString> stored = skipped.isEmpty() ? std::nullopt : std::optional(skipped);
    const std::optional<UpdateAlert> alert =
        judge(info, QStringLiteral("1.9"), userInitiated, stored);
    QCOMPARE(alert.has_value(), shows);
    if (!alert)
        return;
    QCOMPARE(alert->messageText, message);
    QCOMPARE(alert->informativeText, informative);
    QVERIFY(alert->buttons == buttons);
    // Only alerts for a newer version have buttons, and only their outcome, version and address
    // are compared. Rows with buttons always carry a feed, so info can be dereferenced.
    if (!buttons.empty()) {
        QCOMPARE(alert->outcome, UpdateOutcome::Available);
        QCOMPARE(alert->version, info->version);
        QCOMPARE(alert->downloadUrl.toString(), productPage); // no url in these feeds
    }
}

// Only absolute http and https addresses with a host are kept; everything else becomes the product
// page, so a feed can't make the app open a local file or start another program.
void TestUpdateJudge::downloadTarget_data()
{
    QTest::addColumn<QString>("url"); // "<none>": absent
    QTest::addColumn<QString>("expected");

    QTest::newRow("https") << "https://dl.example/q-1.3.tar.gz"
                           << "https://dl.example/q-1.3.tar.gz";
    QTest::newRow("http") << "http://dl.example/q"
                          << "http://dl.example/q";
    // QUrl lowers the scheme when parsing, so the result differs from the input.
    QTest::newRow("upper-case scheme") << "HTTPS://dl.example/q"
                                       << "https://dl.example/q";
    QTest::newRow("absent") << "<none>" << productPage;
    QTest::newRow("empty") << "" << productPage;
    QTest::newRow("file scheme") << "file:///etc/passwd" << productPage;
    QTest::newRow("javascript") << "javascript:alert(1)" << productPage;
    QTest::newRow("custom handler") << "steam://run/1" << productPage;
    QTest::newRow("relative") << "/downloads/q" << productPage;
    // The scheme is right but the host is empty, so looking at the scheme alone would not be
    // enough.
    QTest::newRow("no host") << "https:///q" << productPage;
    // "port" is not a number, which makes the whole QUrl invalid.
    QTest::newRow("malformed") << "https://dl.example:port/q" << productPage;
    QTest::newRow("space in host") << "https://dl example/q" << productPage;
}

void TestUpdateJudge::downloadTarget()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // Keeps an absent url apart from an empty one, which has a row of its own.
    const std::optional<QString> given = url == u"<none>" ? std::nullopt : std::optional(url);
    QCOMPARE(updatecheck::downloadTarget(given).toString(), expected);
}

void TestUpdateJudge::schedule_data()
{
    QTest::addColumn<bool>("autoUpdateCheck");
    QTest::addColumn<qint64>("agoMs"); // < 0: no last check
    QTest::addColumn<bool>("due");

    // The limit is 24 * 60 * 60 * 1000 = 86400000 ms, and the check is due only beyond it: equal
    // is not enough, one millisecond more is.
    QTest::newRow("exactly a day: not due") << true << qint64(86400000) << false;
    QTest::newRow("a moment more: due") << true << qint64(86400001) << true;
    QTest::newRow("an hour ago") << true << qint64(3600000) << false;
    QTest::newRow("never checked: due") << true << qint64(-1) << true;
    QTest::newRow("preference off, never checked") << false << qint64(-1) << false;
    // Ten days ago, far past the limit, yet the preference wins.
    QTest::newRow("preference off, long ago") << false << qint64(864000000) << false;
}

void TestUpdateJudge::schedule()
{
    QFETCH(bool, autoUpdateCheck);
    QFETCH(qint64, agoMs);
    QFETCH(bool, due);
    // A fixed moment instead of the real clock, so the rows at the very edge of the limit give the
    // same result on each run.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
    const std::optional<QDateTime> last =
        agoMs < 0 ? std::nullopt : std::optional(now.addMSecs(-agoMs));
    QCOMPARE(isCheckDue(autoUpdateCheck, last, now), due);
}

// Only a QVariant that really holds a valid date counts as a stored check.
void TestUpdateJudge::storedLastCheck()
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
    QCOMPARE(lastCheckFrom(QVariant(when)), std::optional(when));
    // Anything that is not a date counts as the distant past, even text that reads as one.
    QCOMPARE(lastCheckFrom(QVariant()), std::nullopt);
    // QVariant would convert this text to a date if asked, so the type has to be checked, not
    // whether a conversion works.
    QCOMPARE(lastCheckFrom(QVariant(QStringLiteral("2027-01-01T00:00:00Z"))), std::nullopt);
    QCOMPARE(lastCheckFrom(QVariant(12345)), std::nullopt);
    QCOMPARE(lastCheckFrom(QVariant(QDateTime())), std::nullopt);
    const QDateTime now = when.addSecs(10);
    // Follows the value one step further: an unreadable entry leads to a new check instead of
    // blocking checks for good.
    QVERIFY(isCheckDue(true, lastCheckFrom(QVariant(QStringLiteral("yesterday"))), now));
}

// The expected texts are built from the same host the build passes in, so the test holds for a
// real host as well as for a placeholder.
void TestUpdateJudge::brand()
{
    const QString host = QStringLiteral(TEST_WEBSITE_HOST);
    QCOMPARE(Brand::company(), QStringLiteral("Varnholt"));
    QCOMPARE(Brand::hostName(), host);
    QCOMPARE(Brand::website().toString(), QStringLiteral("https://") + host);
    QCOMPARE(Brand::versionFeed().toString(),
             QStringLiteral("https://") + host + QStringLiteral("/quillmote/version.json"));
    QCOMPARE(Brand::productPage().toString(), productPage);
    QVERIFY(!Brand::appVersion().isEmpty());
#ifdef Q_OS_MACOS
    const QString device = QStringLiteral("on your Mac");
#else
    const QString device = QStringLiteral("on your computer");
#endif
    // The privacy text names the host only if there is a real website; with a placeholder it
    // speaks of checking for new versions in general.
    const QString contact = Brand::hasWebsite()
                                ? QStringLiteral("The app only contacts ") + host +
                                      QStringLiteral(" to check for new versions")
                                : QStringLiteral("The app goes online only to check for new "
                                                 "versions");
    QCOMPARE(Brand::privacy(QStringLiteral("Nextcloud")),
             QStringLiteral("Quillmote doesn't collect any data. Your notes are stored only in "
                            "your own Nextcloud (or ") +
                 device + QStringLiteral("). ") + contact +
                 QStringLiteral(", and sends no personal information."));
    // Ties the two together: a website exists exactly when the host is not a placeholder.
    QCOMPARE(Brand::hasWebsite(), !Brand::isPlaceholderHost(host));
}

// Blank hosts and names reserved for examples and tests count as placeholders, in any case and
// also with further labels in front.
void TestUpdateJudge::placeholderHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("spaces") << QStringLiteral("  ") << true;
    QTest::newRow("the build's default") << QStringLiteral("varnholt.example") << true;
    QTest::newRow("upper case") << QStringLiteral("Varnholt.EXAMPLE") << true;
    QTest::newRow("example.org") << QStringLiteral("example.org") << true;
    QTest::newRow("under example.com") << QStringLiteral("www.example.com") << true;
    QTest::newRow("invalid") << QStringLiteral("shop.invalid") << true;
    QTest::newRow("test") << QStringLiteral("varnholt.test") << true;
    QTest::newRow("localhost") << QStringLiteral("localhost") << true;
    QTest::newRow("real") << QStringLiteral("varnholt.de") << false;
    // Only the end of the name decides, so "example" as the first label doesn't matter.
    QTest::newRow("example as a label") << QStringLiteral("example.varnholt.de") << false;
    // Ends in the letters "example.com" but without a dot before them. A plain comparison of
    // endings would wrongly take it for a placeholder.
    QTest::newRow("ends like one") << QStringLiteral("myexample.com") << false;
}

void TestUpdateJudge::placeholderHost()
{
    QFETCH(QString, host);
    QFETCH(bool, placeholder);
    QCOMPARE(Brand::isPlaceholderHost(host), placeholder);
}

QTEST_GUILESS_MAIN(TestUpdateJudge)
#include "tst_updatejudge.moc"
