/*
 * Checks the version comparison functions against a table of string pairs, each with the expected
 * sign of the comparison. Qt Test runs the data function first, then calls the test function once
 * per row, so a new case needs only a new row. Rows list one direction; the reverse is derived by
 * negating the sign.
 */
#include "versionorder.h"

#include <QTest>

class TestVersionOrder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data();
    void compare();
};

void TestVersionOrder::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected"); // sign of a <=> b

    QTest::newRow("equal") << "1.3"
                           << "1.3" << 0;
    QTest::newRow("digit runs by value") << "1.10"
                                         << "1.9" << 1;
    QTest::newRow("prefix orders first") << "1.2.0"
                                         << "1.2" << 1;
    QTest::newRow("major wins") << "2.0"
                                << "1.99.99" << 1;
    QTest::newRow("leading zeros are equal by value") << "1.01"
                                                      << "1.1" << 0;
    QTest::newRow("leading zeros then longer") << "1.01"
                                               << "1.1.1" << -1;
    QTest::newRow("all zeros") << "1.000"
                               << "1.0" << 0;
    QTest::newRow("zero run before more digits") << "1.009"
                                                 << "1.10" << -1;
    // Both digit runs exceed an unsigned 64-bit integer, so converting them to numbers would fail;
    // here 20 digits must sort below 21.
    QTest::newRow("beyond 64 bits") << "1.99999999999999999999"
                                    << "1.100000000000000000000" << -1;
    QTest::newRow("beyond 64 bits, equal length") << "123456789012345678901234567891"
                                                  << "123456789012345678901234567890" << 1;
    QTest::newRow("letters by code point") << "1.0b"
                                           << "1.0a" << 1;
    QTest::newRow("case-sensitive: upper before lower") << "1.0B"
                                                        << "1.0a" << -1;
    QTest::newRow("digit against letter as characters") << "1.0"
                                                        << "1.a" << -1;
    QTest::newRow("suffix after equal numbers") << "1.2beta"
                                                << "1.2" << 1;
    QTest::newRow("empty orders first") << ""
                                        << "0" << -1;
    QTest::newRow("both empty") << ""
                                << "" << 0;
    // In UTF-16, U+1F600 starts with the surrogate 0xD83D, which is below 0xFFFD, so comparing
    // code units would give -1 instead of 1.
    QTest::newRow("beyond the BMP by code point")
        << QString::fromUcs4(U"1\U0001F600") << QString::fromUcs4(U"1\uFFFD") << 1;
}

void TestVersionOrder::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    // std::strong_ordering doesn't convert to int, so it is mapped to -1, 0 or 1 to match the
    // column.
    const auto sign = [](std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
    QCOMPARE(sign(versionorder::compare(a, b)), expected);
    QCOMPARE(sign(versionorder::compare(b, a)), -expected);
    // Equal versions must give false here, in line with expected being 0.
    QCOMPARE(versionorder::isNewer(a, b), expected > 0);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVersionOrder)
#include "tst_versionorder.moc"
