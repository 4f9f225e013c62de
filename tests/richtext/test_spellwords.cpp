/*
 * Checks which stretches of a text wordsToCheck() picks out as words: one text per data row goes
 * in, and the pieces that come back are compared, in order, with the words expected. The function
 * answers with a start and a length for each word, so the test cuts the words out of the original
 * text before comparing. A second pair of slots feeds it very long inputs that hold no word at
 * all. Each data slot fills the table that its test slot reads, one run per row.
 */
#include "spellwords.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSpellWords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
    void hugeInputIsNoWord_data();
    void hugeInputIsNoWord();
};

void TestSpellWords::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    const auto row = [](const char* name, const QString& text, const QStringList& words) {
        QTest::newRow(name) << text << words;
    };
    row("plain words and punctuation", u"Teh quick, brwn fox."_s,
        {u"Teh"_s, u"quick"_s, u"brwn"_s, u"fox"_s});
    row("apostrophes inside stay", u"don't won\u2019t"_s, {u"don't"_s, u"won\u2019t"_s});
    row("quotes around are dropped", u"'quoted' \u2019single\u2019"_s, {u"quoted"_s, u"single"_s});
    row("hyphenated words part by part", u"well-known mother-in-law"_s,
        {u"well"_s, u"known"_s, u"mother"_s, u"in"_s, u"law"_s});
    row("web addresses", u"see https://exampel.org/pathh and www.exampel.com now"_s,
        {u"see"_s, u"and"_s, u"now"_s});
    row("address in brackets", u"(http://exampel.org)"_s, {});
    row("e-mail addresses", u"mail jonh.doe@exampel.org today"_s, {u"mail"_s, u"today"_s});
    row("domain with a path and a file path", u"exampel.org/x /usr/shaare ~/Documnts"_s, {});
    // One digit rules out the whole token: 2nd must not come back as nd, nor abc123 as abc.
    row("digits", u"2nd abc123 r2d2 4x4 plain"_s, {u"plain"_s});
    row("underscores", u"snake_case word"_s, {u"word"_s});
    row("accented and non-Latin letters", u"Café naïve Straße \u0432\u043E\u0434\u0430"_s,
        {u"Café"_s, u"naïve"_s, u"Straße"_s, u"\u0432\u043E\u0434\u0430"_s});
    row("combining marks stay in the word", u"cafe\u0301 ok"_s, {u"cafe\u0301"_s, u"ok"_s});
    // The first letter takes two UTF-16 units, so this word has length 4 though it shows three
    // letters; cutting between the two would break it.
    row("letters outside the BMP", u"\U0001D400bc x"_s, {u"\U0001D400bc"_s, u"x"_s});
    row("scripts without spaces are skipped", u"\u4F60\u597D\u4E16\u754C hello"_s, {u"hello"_s});
    row("Thai phrase skipped", u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 ok"_s, {u"ok"_s});
    // A run of 65 letters is dropped whole, not cut to a shorter word, and the scan goes on to the
    // word after it.
    row("too long to be a word", QString(65, u'a') + u" short"_s, {u"short"_s});
    row("emoji and symbols are not words", u"\U0001F600 \u2192 ** ok"_s, {u"ok"_s});
    row("empty", QString(), {});
}

void TestSpellWords::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QStringList found;
    for (const spellwords::Word& word : spellwords::wordsToCheck(text))
        found << text.mid(word.start, word.length);
    QCOMPARE(found, words);
}

void TestSpellWords::hugeInputIsNoWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a 10,000-letter word") << QString(10000, u'x');
    QTest::newRow("10,000 hyphens and apostrophes") << QString(5000, u'-') + QString(5000, u'\'');
    QTest::newRow("a long run of Han") << QString(100000, QChar(0x4E2D));
}

void TestSpellWords::hugeInputIsNoWord()
{
    // Nothing here is a word; the scan must still come back (the test's
    // time limit catches a scan that does not).
    QFETCH(QString, text);
    QVERIFY(spellwords::wordsToCheck(text).empty());
}

QTEST_APPLESS_MAIN(TestSpellWords)
#include "test_spellwords.moc"
