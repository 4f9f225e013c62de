/*
 * Holds two strict base64 decoders, a wide one and a plain one, to the same answers. Valid text
 * made by Qt's encoder must come back as the original bytes, while a foreign byte or misplaced
 * padding must give an empty optional. The plain decoder serves as the reference wherever the two
 * are compared directly.
 */
#include "base64.h"

#include <QRandomGenerator>
#include <QTest>

#include <string_view>

class TestBase64 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        // Around the wide decoder's 24-byte steps and the quads it leaves.
        for (int size : {0, 1, 2, 3, 23, 24, 25, 32, 33, 35, 36, 47, 48, 49, 95, 96, 97, 4099})
            QTest::addRow("%d bytes", size) << size;
    }
    void roundTrip()
    {
        // Size 0 matters too: empty text is valid and must give an empty array, not a refusal.
        QFETCH(int, size);
        QByteArray bytes(size, Qt::Uninitialized);
        // Seeded from the size, so a failing row fails with the same bytes on the next run.
        QRandomGenerator random(quint32(size) + 1);
        for (char& b : bytes)
            b = char(random.bounded(256));
        const QByteArray text = bytes.toBase64();
        QCOMPARE(base64::decodeStrict(text), std::optional(bytes));
        QCOMPARE(base64::decodeStrictPlain(text), std::optional(bytes));
    }

    void refusesAnyByteOutsideTheAlphabet()
    {
        // Every byte value at every place of a text long enough for several
        // wide steps, each lane of them, and the plain quads after.
        constexpr std::string_view alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // 104 characters are 26 full quads, or 78 bytes without padding. As 7 and 64 share no
        // factor, the first 64 places use every letter of the alphabet once: A, H, O and so on.
        QByteArray valid;
        for (int i = 0; i < 104; ++i)
            valid.append(alphabet[std::size_t(i * 7 % 64)]);
        const std::optional<QByteArray> decoded = base64::decodeStrictPlain(valid);
        QVERIFY(decoded);
        for (qsizetype at = 0; at < valid.size(); ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                QByteArray text = valid;
                text[at] = char(byte);
                // "=" last is padding.
                const bool inAlphabet = alphabet.find(char(byte)) != std::string_view::npos ||
                                        (byte == '=' && at == valid.size() - 1);
                // With "=" last, the K before it has low bits that belong to no byte and are not
                // zero. Both decoders are expected to accept that.
                const std::optional<QByteArray> wide = base64::decodeStrict(text);
                if (wide.has_value() != inAlphabet)
                    QFAIL(qPrintable(QStringLiteral("byte %1 at %2").arg(byte).arg(at)));
                // Comparing the optionals covers refusals as well as the decoded bytes.
                if (wide != base64::decodeStrictPlain(text))
                    QFAIL(qPrintable(
                        QStringLiteral("byte %1 at %2 decodes otherwise").arg(byte).arg(at)));
            }
        }
    }

    void padding_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        const std::optional<QByteArray> refused;
        QTest::newRow("one") << QByteArray("QUI=") << std::optional<QByteArray>("AB");
        QTest::newRow("two") << QByteArray("QQ==") << std::optional<QByteArray>("A");
        // 84 characters giving 61 bytes, so the padding comes after a stretch long enough for wide
        // steps.
        QTest::newRow("long, two")
            << QByteArray(QByteArray("QUJD").repeated(20) + "QQ==")
            << std::optional(QByteArray(QByteArray("ABC").repeated(20) + "A"));
        QTest::newRow("missing") << QByteArray("QUI") << refused;
        QTest::newRow("inside") << QByteArray("QUI=QUJD") << refused;
        // Here the padding lies within the first 32 characters, where a wide step has to notice
        // it.
        QTest::newRow("inside a long text")
            << QByteArray("QUI=" + QByteArray("QUJD").repeated(20)) << refused;
        QTest::newRow("first") << QByteArray("=QUI") << refused;
        // One letter carries six bits, too few for a byte.
        QTest::newRow("three") << QByteArray("Q===") << refused;
        QTest::newRow("only") << QByteArray("====") << refused;
    }
    void padding()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<QByteArray>, bytes);
        QCOMPARE(base64::decodeStrict(text), bytes);
        QCOMPARE(base64::decodeStrictPlain(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
