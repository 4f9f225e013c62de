/*
 * Runs the note search over small hand-made notes and compares the hits with tables of expected
 * results. Each test first folds a note's text with fold(), then gives search() a pointer to the
 * folded form together with the original text and an optional time of change. The three tests look
 * in turn at whether a note is found, in which order the hits come, and which line and ranges a
 * hit reports.
 */
#include "notesearch.h"

#include <QTest>

#include <list>

using namespace Qt::StringLiterals;

// QTest keeps table columns by metatype, so the range list needs one to serve as a column.
Q_DECLARE_METATYPE(std::vector<notesearch::Range>)

class TestNoteSearch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folding_data();
    void folding();
    void ranking_data();
    void ranking();
    void matchLineAndSelection_data();
    void matchLineAndSelection();
};

void TestNoteSearch::folding_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("accent in the note") << u"cafe"_s << u"Café au lait"_s << true;
    QTest::newRow("accent in the query") << u"CAFÉ"_s << u"cafe"_s << true;
    QTest::newRow("combining accent") << u"cafe"_s << u"cafe\u0301"_s << true;
    // U+01D6 decomposes into ü and a macron, and ü again into u and a diaeresis, so one step of
    // decomposition would not reach the plain letter.
    QTest::newRow("nested decomposition") << u"u"_s << u"\u01D6"_s << true;
    QTest::newRow("case") << u"NeEdLe"_s << u"a needle"_s << true;
    // U+FB01 is a single character that only a compatibility decomposition splits into f and i.
    QTest::newRow("ligature") << u"fish"_s << u"\uFB01sh"_s << true;
    QTest::newRow("Greek tonos") << u"\u03B1\u03B8\u03B7\u03BD\u03B1"_s
                                 << u"\u0391\u03B8\u03AE\u03BD\u03B1"_s << true;
    QTest::newRow("every word must appear") << u"milk eggs"_s << u"milk and bread"_s << false;
    QTest::newRow("words in any order") << u"bread milk"_s << u"milk and bread"_s << true;
    QTest::newRow("inside a word") << u"need"_s << u"needles"_s << true;
    // ø has no Unicode decomposition, so removing accents leaves it as it is and it must not match
    // o.
    QTest::newRow("other letters stay apart") << u"o"_s << u"\u00F8"_s << false;
    QTest::newRow("blank query finds nothing") << u"  "_s << u"anything"_s << false;
}

void TestNoteSearch::folding()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(bool, found);
    const notesearch::Folded folded = notesearch::fold(text);
    // One note goes in, so there are no hits or one. The note holds a pointer to the folded text,
    // which therefore must outlive the call.
    const std::vector<notesearch::Hit> hits = notesearch::search(query, {{&folded, text, {}}});
    QCOMPARE(hits.size(), found ? 1u : 0u);
}

void TestNoteSearch::ranking_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("changedDaysAgo"); // -1: not changed in this session
    QTest::addColumn<QString>("query");
    // Indexes into texts, in the order the hits must come; a note that does not match is left out.
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("more matches first")
        << QStringList{u"tea"_s, u"tea tea tea"_s, u"tea tea"_s} << QList<int>{-1, -1, -1}
        << u"tea"_s << QList<int>{1, 2, 0};
    // Changed 5, 1 and 3 days ago, so the order is 1, 3, 5 days: notes 1, 2, 0.
    QTest::newRow("equal matches: most recently changed first")
        << QStringList{u"tea"_s, u"tea"_s, u"tea"_s} << QList<int>{5, 1, 3} << u"tea"_s
        << QList<int>{1, 2, 0};
    QTest::newRow("changed before unchanged, then list order")
        << QStringList{u"tea"_s, u"tea"_s, u"tea"_s} << QList<int>{-1, -1, 9} << u"tea"_s
        << QList<int>{2, 0, 1};
    QTest::newRow("matches outrank recency") << QStringList{u"Tee tea"_s, u"tea TEA"_s}
                                             << QList<int>{0, 9} << u"tea"_s << QList<int>{1, 0};
    // Note 0 has 2 + 1 = 3 matches and note 1 has 1 + 3 = 4, so note 1 leads. Note 2 lacks "bread"
    // and gives no hit.
    QTest::newRow("matches of all words count together")
        << QStringList{u"milk milk bread"_s, u"milk bread bread bread"_s, u"milk"_s}
        << QList<int>{-1, -1, -1} << u"bread milk"_s << QList<int>{1, 0};
}

void TestNoteSearch::ranking()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, changedDaysAgo);
    QFETCH(QString, query);
    QFETCH(QList<int>, order);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A list and not a vector: the notes point at its elements, and push_back on a list never
    // moves those already there.
    std::list<notesearch::Folded> folded;
    std::vector<notesearch::Note> notes;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        folded.push_back(notesearch::fold(texts.at(i)));
        std::optional<QDateTime> changed;
        if (changedDaysAgo.at(i) >= 0)
            changed = now.addDays(-changedDaysAgo.at(i));
        notes.push_back({&folded.back(), texts.at(i), changed});
    }
    QList<int> found;
    for (const notesearch::Hit& hit : notesearch::search(query, notes))
        found << hit.note;
    QCOMPARE(found, order);
}

void TestNoteSearch::matchLineAndSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("matchLine");
    QTest::addColumn<std::vector<notesearch::Range>>("lineMatches");
    QTest::addColumn<QString>("selected");

    // "Café" starts 6 characters into its own line, hence {6, 4}. The third line matches too, but
    // the hit reports the first line that does.
    QTest::newRow("match on a later line")
        << u"Shopping\nmilk, Café crème\ncafé"_s << u"cafe"_s << u"Shopping"_s
        << u"milk, Café crème"_s << std::vector<notesearch::Range>{{6, 4}} << u"Café"_s;
    QTest::newRow("both words highlighted, earliest selected")
        << u"Note\nthe red fox and the red hen"_s << u"hen red"_s << u"Note"_s
        << u"the red fox and the red hen"_s
        << std::vector<notesearch::Range>{{4, 3}, {20, 3}, {24, 3}} << u"red"_s;
    // The accent is a character of its own, so the range in the original is 5 long although the
    // query has 4 letters.
    QTest::newRow("decomposed original keeps its accent in the selection")
        << u"cafe\u0301!"_s << u"CAFE"_s << u"cafe\u0301!"_s << u"cafe\u0301!"_s
        << std::vector<notesearch::Range>{{0, 5}} << u"cafe\u0301"_s;
    // Ranges count UTF-16 units: the emoji takes two and the space one, so the word starts at 3.
    QTest::newRow("character outside the BMP before the match")
        << u"\U0001F600 needle"_s << u"needle"_s << u"\U0001F600 needle"_s << u"\U0001F600 needle"_s
        << std::vector<notesearch::Range>{{3, 6}} << u"needle"_s;
}

void TestNoteSearch::matchLineAndSelection()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, firstLine);
    QFETCH(QString, matchLine);
    QFETCH(std::vector<notesearch::Range>, lineMatches);
    QFETCH(QString, selected);
    const notesearch::Folded folded = notesearch::fold(text);
    const std::vector<notesearch::Hit> hits = notesearch::search(query, {{&folded, text, {}}});
    // A failed comparison returns from the test, so front() is not reached on an empty list.
    QCOMPARE(hits.size(), 1u);
    const notesearch::Hit& hit = hits.front();
    QCOMPARE(hit.firstLine, firstLine);
    QCOMPARE(hit.matchLine, matchLine);
    QVERIFY(hit.lineMatches == lineMatches);
    // This range counts from the start of the whole text, unlike lineMatches. In the first row it
    // starts at 9 + 6 = 15.
    QCOMPARE(text.mid(hit.first.start, hit.first.length), selected);
}

QTEST_APPLESS_MAIN(TestNoteSearch)
#include "test_notesearch.moc"
