// The spell checker's own words are split by a loop over the characters; it
// must cut where the regular expression it replaced cuts.
#include "wordsplit.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Each row is checked both against the expression itself and against a list written by hand, so a
// slip in either one shows up.
class TestWordSplit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheExpression_data();
    void sameAsTheExpression();
};

void TestWordSplit::sameAsTheExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("only separators") << u" -./ \t\n"_s << QStringList();
    // The ASCII apostrophe counts as a word character wherever it stands, so quotes stay attached
    // and even '' alone is a word.
    QTest::newRow("apostrophes") << u"don't 'quoted' ''"_s
                                 << QStringList{u"don't"_s, u"'quoted'"_s, u"''"_s};
    QTest::newRow("typographic apostrophe cuts")
        << u"l\u2019eau"_s << QStringList{u"l"_s, u"eau"_s};
    // The underscore belongs to \w while the hyphen and dot do not, so "v1.2_" gives "v1" and
    // "2_".
    QTest::newRow("digits and underscores")
        << u"My_Cloud-2024 v1.2_"_s << QStringList{u"My_Cloud"_s, u"2024"_s, u"v1"_s, u"2_"_s};
    // \w without Unicode properties: every other letter and number cuts.
    QTest::newRow("accented Latin")
        << u"Sync\u00e9d caf\u00e9s"_s << QStringList{u"Sync"_s, u"d"_s, u"caf"_s, u"s"_s};
    QTest::newRow("non-Latin letters") << u"Облако 雲/x σύννεφο"_s << QStringList{u"x"_s};
    QTest::newRow("other numbers") << u"1\u00bd \u0663a"_s << QStringList{u"1"_s, u"a"_s};
    // Each of these characters takes two QChars, and both halves must count as separator.
    QTest::newRow("surrogate pairs")
        << u"a\U0001D400b \U0001F600c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("combining marks")
        << u"cafe\u0301 n\u0303o"_s << QStringList{u"cafe"_s, u"n"_s, u"o"_s};
    QTest::newRow("fullwidth letters") << u"\uff21\uff22c"_s << QStringList{u"c"_s};
    QTest::newRow("spaces of all kinds")
        << u"a\u00a0b\u2003c\u3000d"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // The expression finds no match in invalid UTF-16, so split() returns the whole text as one
    // piece, space included.
    QTest::newRow("a lone surrogate")
        << u"ab "_s + QChar(0xd800) + u"cd"_s << QStringList{u"ab "_s + QChar(0xd800) + u"cd"_s};
}

void TestWordSplit::sameAsTheExpression()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    const QStringList words = wordsplit::words(text);
    // SkipEmptyParts drops the empty pieces that separators at either end produce; without it, the
    // row of separators alone would not give an empty list.
    QCOMPARE(words, text.split(QRegularExpression(u"[^\\w']+"_s), Qt::SkipEmptyParts));
    QCOMPARE(words, expected);
}

QTEST_GUILESS_MAIN(TestWordSplit)
#include "test_wordsplit.moc"
