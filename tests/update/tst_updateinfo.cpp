/*
 * Passes feed bodies to UpdateInfo::decode and compares the result with the expected value or with
 * a rejection. Only the version is required; url and notes may be missing or null, which means the
 * same. A wrong type in one of these three keys rejects the whole feed, while unknown keys are
 * ignored.
 */
#include "updateinfo.h"

#include <QTest>

// Lets QTest carry the optional in a column and hand it back through QFETCH.
Q_DECLARE_METATYPE(std::optional<UpdateInfo>)

class TestUpdateInfo final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
};

void TestUpdateInfo::decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<UpdateInfo>>("expected");

    const auto info = [](const QString& v, std::optional<QString> url,
                         std::optional<QString> notes) {
        return std::optional<UpdateInfo>(UpdateInfo{v, std::move(url), std::move(notes)});
    };
    // Stays empty: the expected value of the rows that must not decode.
    const std::optional<UpdateInfo> rejected;

    QTest::newRow("all fields")
        << QByteArray(R"({"version":"1.3","url":"https://x.example/d","notes":"Fixes"})")
        << info("1.3", QStringLiteral("https://x.example/d"), QStringLiteral("Fixes"));
    QTest::newRow("version only") << QByteArray(R"({"version":"1.3"})")
                                  << info("1.3", std::nullopt, std::nullopt);
    QTest::newRow("nulls give none") << QByteArray(R"({"notes":null,"version":"2","url":null})")
                                     << info("2", std::nullopt, std::nullopt);
    QTest::newRow("other keys ignored")
        << QByteArray(R"({"version":"2","build":7,"extra":{"a":[1]}})")
        << info("2", std::nullopt, std::nullopt);
    // Empty notes remain present and differ from absent ones; leaving them out of the alert is
    // left to judge().
    QTest::newRow("empty notes kept")
        << QByteArray(R"({"version":"2","notes":""})") << info("2", std::nullopt, QString());
    QTest::newRow("keys are exact") << QByteArray(R"({"Version":"2"})") << rejected;
    QTest::newRow("missing version") << QByteArray(R"({"url":"https://x.example"})") << rejected;
    // A number is not turned into text, even though 1.3 would read as a version.
    QTest::newRow("numeric version") << QByteArray(R"({"version":1.3})") << rejected;
    QTest::newRow("null version") << QByteArray(R"({"version":null})") << rejected;
    QTest::newRow("numeric url") << QByteArray(R"({"version":"2","url":5})") << rejected;
    QTest::newRow("object notes") << QByteArray(R"({"version":"2","notes":{}})") << rejected;
    QTest::newRow("boolean notes") << QByteArray(R"({"version":"2","notes":false})") << rejected;
    QTest::newRow("array at top") << QByteArray(R"([{"version":"2"}])") << rejected;
    QTest::newRow("not JSON") << QByteArray("<html>Not here</html>") << rejected;
    QTest::newRow("truncated") << QByteArray(R"({"version":"2")") << rejected;
    QTest::newRow("empty") << QByteArray() << rejected;
}

void TestUpdateInfo::decode()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<UpdateInfo>, expected);
    const std::optional<UpdateInfo> actual = UpdateInfo::decode(body);
    // Compared first, because a mismatch leaves the function here; below, actual is sure to hold a
    // value whenever expected does.
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->version, expected->version);
        QCOMPARE(actual->url, expected->url);
        QCOMPARE(actual->notes, expected->notes);
    }
}

QTEST_GUILESS_MAIN(TestUpdateInfo)
#include "tst_updateinfo.moc"
