// Spell checking: the Enchant wrapper, the underlines of a note and its
// right-click menu. Rows that need the English dictionary skip without it.
#include "fakehost.h"
#include "notecontroller.h"
#include "notetextedit.h"
#include "speller.h"
#include "spellhighlighter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString english = u"en_US"_s;

// The words of a paragraph that carry a spelling mark.
QStringList markedWords(const QTextBlock& block)
{
    QStringList words;
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            words << block.text().mid(range.start, range.length);
    }
    return words;
}

// Turns the highlighter's findings into text in the same form as markedWords. That lets a test
// compare what is known about a block with what is drawn on it.
QStringList words(const QTextBlock& block, const std::vector<spellwords::Word>& found)
{
    QStringList out;
    for (const spellwords::Word& word : found)
        out << block.text().mid(word.start, word.length);
    return out;
}

NoteData record(const QString& text)
{
    NoteData data;
    data.text = text;
    data.x = 100;
    data.y = 100;
    data.w = 300;
    data.h = 200;
    return data;
}

// A note whose owner offers spell checking.
struct CheckedNote
{
    // The speller is borrowed and has to outlive this object. It is handed to the host before the
    // controller is built, so it is there when the controller first asks.
    CheckedNote(Speller* speller, const QString& text)
    {
        host.spelling = speller;
        note = std::make_unique<NoteController>(record(text), &host);
        edit = static_cast<NoteTextEdit*>(note->textView());
    }
    // Needed by tests that depend on what is in view or on places in the window. Those that call
    // checkAll() themselves work without it.
    bool show()
    {
        note->window()->show();
        return QTest::qWaitForWindowExposed(note->window());
    }

    // Declared before the note because the controller keeps a pointer to it: members are destroyed
    // in reverse order, so the note goes first.
    FakeHost host;
    std::unique_ptr<NoteController> note;
    NoteTextEdit* edit = nullptr;
};

// One entry for each action, separators included, so that an index found here can be used with
// menu.actions().
QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? u"-"_s : action->text());
    return out;
}

} // namespace

class TestSpelling final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaultLanguage_data();
    void defaultLanguage();
    void unknownDictionaryFailsSoftly();
    void checksWords_data();
    void checksWords();
    void personalListThatCannotBeWritten();
    void marksOnlyMisspeltWords();
    void marksNeverReachTheRecord();
    void visibleTextFirstRestWhenIdle();
    void contextMenuOffersSuggestionsFirst();
    void ignoreAndSwitchOffClearMarks();
    void anotherLanguageMarksAfresh();

private:
    void requireEnglish();
    // One speller is shared by the tests, with its language, its switch and its ignored words, so
    // a change made in one test can be seen in the next.
    std::unique_ptr<Speller> m_speller;
};

void TestSpelling::initTestCase()
{
    // Without animations windows reach their state at once and the tests need not wait for them.
    NoteController::setAnimationsEnabled(false);
    // The personal word list lives in the test's own config folder; a file in
    // the way of its folder makes it unwritable for the row that wants that.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    // A plain file named "enchant" stands where the folder would be, so the folder cannot be
    // created. The speller is made after it, so that it never sees a writable place.
    QFile blocker(config + u"/enchant"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    m_speller = std::make_unique<Speller>();
}

// Puts the shared speller back to English and switched on, whatever the test before left behind.
void TestSpelling::requireEnglish()
{
    if (!m_speller->languages().contains(english))
        QSKIP("no en_US dictionary installed");
    QVERIFY(m_speller->setLanguage(english));
    m_speller->setEnabled(true);
}

void TestSpelling::defaultLanguage_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QStringList both{u"de_DE"_s, u"en_US"_s};
    // The choice goes from the exact locale to the same language in another country, then to
    // English, and last to an empty string when none of these is installed.
    QTest::newRow("the locale's own") << both << u"de_DE"_s << u"de_DE"_s;
    QTest::newRow("same language, other country") << both << u"de_AT"_s << u"de_DE"_s;
    QTest::newRow("no dictionary for it: English") << both << u"fr_FR"_s << u"en_US"_s;
    // English of any country will do as the fallback, not just en_US.
    QTest::newRow("English of another country")
        << QStringList{u"en_GB"_s} << u"fr_FR"_s << u"en_GB"_s;
    QTest::newRow("none at all") << QStringList{} << u"en_US"_s << QString();
    QTest::newRow("neither own nor English") << QStringList{u"de_DE"_s} << u"fr_FR"_s << QString();
    // The C locale names no real language, so it goes straight on to English.
    QTest::newRow("C locale") << both << u"C"_s << u"en_US"_s;
}

void TestSpelling::defaultLanguage()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(Speller::defaultLanguage(installed, QLocale(locale)), expected);
}

void TestSpelling::unknownDictionaryFailsSoftly()
{
    Speller speller;
    QVERIFY(!speller.setLanguage(u"xx_YY"_s));
    QVERIFY(!speller.isActive());
    QVERIFY(speller.language().isEmpty());
    // With no dictionary every word counts as correct, so that a note is not covered in marks just
    // because nothing is installed.
    QVERIFY(speller.isCorrect(u"asdfgh"_s));
    QVERIFY(speller.suggestions(u"asdfgh"_s).isEmpty());
}

void TestSpelling::checksWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("quick") << u"quick"_s << true;
    QTest::newRow("don't") << u"don't"_s << true;
    QTest::newRow("Teh") << u"Teh"_s << false;
    QTest::newRow("brwn") << u"brwn"_s << false;
    // Even a word of this length has to get an answer. checksWords asks for no suggestions here
    // because of its limit of 100 letters.
    QTest::newRow("10,000 letters") << QString(10000, u'q') << false;
    // The program's own names, which its welcome note shows.
    QTest::newRow("Quillmote") << u"Quillmote"_s << true;
    QTest::newRow("Varnholt") << u"Varnholt"_s << true;
    QTest::newRow("Nextcloud") << u"Nextcloud"_s << true;
    QTest::newRow("Aa") << u"Aa"_s << true;
    // One letter is missing. The names are accepted as whole words only and do not cover words
    // that look like them.
    QTest::newRow("own name misspelt") << u"Quilmote"_s << false;
}

void TestSpelling::checksWords()
{
    requireEnglish();
    QFETCH(QString, word);
    QFETCH(bool, correct);
    QCOMPARE(m_speller->isCorrect(word), correct);
    // Asked twice, the remembered answer is the same.
    QCOMPARE(m_speller->isCorrect(word), correct);
    if (!correct && word.size() < 100) {
        const QStringList suggestions = m_speller->suggestions(word);
        QVERIFY(!suggestions.isEmpty());
        QVERIFY(suggestions.size() <= Speller::maxSuggestions);
    }
}

// The file placed by initTestCase keeps the list from being saved, yet the word has to count as
// correct from now on in this run. It starts out misspelt, which shows that adding it made the
// difference.
void TestSpelling::personalListThatCannotBeWritten()
{
    requireEnglish();
    const QString word = u"Quillmotish"_s;
    QVERIFY(!m_speller->isCorrect(word));
    m_speller->addToDictionary(word);
    QVERIFY(m_speller->isCorrect(word));
}

void TestSpelling::marksOnlyMisspeltWords()
{
    requireEnglish();
    // "exampel" is misspelt too but is part of a web address, and addresses are left out of the
    // check. The plain word after it shows that checking goes on in the same line.
    CheckedNote checked(m_speller.get(), u"Teh quick brwn fox\nsee https://exampel.org wiht"_s);
    NoteTextEdit* edit = checked.edit;
    edit->spellHighlighter()->checkAll();
    const QTextBlock first = edit->document()->begin();
    QCOMPARE(markedWords(first), (QStringList{u"Teh"_s, u"brwn"_s}));
    QCOMPARE(markedWords(first.next()), QStringList{u"wiht"_s});
}

void TestSpelling::marksNeverReachTheRecord()
{
    requireEnglish();
    const NoteData data = record(u"Teh quick brwn fox"_s);
    // This host is given no speller, so its note serves as the measure for the one with marks.
    FakeHost plainHost;
    NoteController plain(data, &plainHost);
    plain.textView()->document()->setModified(true); // the snapshot is made afresh
    CheckedNote checked(m_speller.get(), data.text);
    NoteTextEdit* edit = checked.edit;
    const int changes = checked.host.changes; // placing the window reports its frame
    QVERIFY(checked.show());
    edit->spellHighlighter()->checkAll();
    // Makes sure there are marks at all; without them the comparisons below would prove nothing.
    QVERIFY(!markedWords(edit->document()->begin()).isEmpty());

    // Marking is no edit: nothing to save, nothing to undo, same bytes.
    QCOMPARE(checked.host.changes, changes);
    QCOMPARE(checked.note->textChangedAt(), std::nullopt);
    QVERIFY(!edit->document()->isUndoAvailable());
    const NoteData a = plain.snapshot();
    const NoteData b = checked.note->snapshot();
    // Two empty values would compare equal, so one of them has to be shown to hold something.
    QVERIFY(b.rtfd.has_value());
    QCOMPARE(b.rtfd, a.rtfd);
    QCOMPARE(b.text, a.text);
    // The text's own formats must stay free of underlines, since they are what belongs to the
    // document; the marks live in the layout alone.
    for (auto it = edit->document()->begin().begin(); !it.atEnd(); ++it)
        QCOMPARE(it.fragment().charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
}

void TestSpelling::visibleTextFirstRestWhenIdle()
{
    requireEnglish();
    QStringList lines;
    // 600 lines in a window 200 high leave most of the note out of view, so the first and the last
    // paragraph are treated differently.
    for (int i = 0; i < 600; ++i)
        lines << u"line with a mistaek number"_s;
    CheckedNote checked(m_speller.get(), lines.join(u'\n'));
    NoteTextEdit* edit = checked.edit;
    QVERIFY(checked.show());
    const QTextBlock first = edit->document()->begin();
    const QTextBlock last = edit->document()->lastBlock();
    // Checking happens from the event loop, so the test has to wait for it here. The three checks
    // that follow look at once, before the rest can have been worked through.
    QTRY_COMPARE(markedWords(first), QStringList{u"mistaek"_s});
    QVERIFY(markedWords(last).isEmpty());
    SpellHighlighter* highlighter = edit->spellHighlighter();
    QVERIFY(highlighter->hasUncheckedBlocks());
    // Left alone, the rest is checked a slice at a time, but marked only when it
    // comes into view: each marked paragraph makes Qt lay out all after it again.
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter->hasUncheckedBlocks(), 20000);
    // Known but not drawn: the answer is there for the last paragraph while its layout still has
    // no marks.
    QCOMPARE(words(last, highlighter->knownMisspeltWords(last)), QStringList{u"mistaek"_s});
    QVERIFY(markedWords(last).isEmpty());

    // An edit off screen makes that paragraph's answer stale until checked again.
    const QTextBlock middle = edit->document()->findBlockByNumber(300);
    // A cursor made from a block stands at its start, so the line becomes "wrod line with a
    // mistaek number". No line break is added, so middle still refers to the same paragraph.
    QTextCursor(middle).insertText(u"wrod "_s);
    // Empty here means "not known", not "no mistakes". The old positions would be 5 letters off
    // after the insertion and must not be handed out.
    QVERIFY(highlighter->knownMisspeltWords(middle).empty());
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter->hasUncheckedBlocks(), 20000);
    // Words come in the order of the text, with the new one first.
    QCOMPARE(words(middle, highlighter->knownMisspeltWords(middle)),
             (QStringList{u"wrod"_s, u"mistaek"_s}));

    edit->moveCursor(QTextCursor::End); // lays the note out to its end and scrolls there
    QTRY_COMPARE(markedWords(last), QStringList{u"mistaek"_s});
    // Marks laid on while Qt was still laying the note out in steps once left the
    // paragraphs of a step without lines: blank below the first screenfuls.
    for (QTextBlock block = first; block.isValid(); block = block.next())
        QVERIFY2(block.layout()->lineCount() > 0, qPrintable(QString::number(block.blockNumber())));
}

void TestSpelling::contextMenuOffersSuggestionsFirst()
{
    requireEnglish();
    CheckedNote checked(m_speller.get(), u"the brwn fox"_s);
    NoteTextEdit* edit = checked.edit;
    QVERIFY(checked.show());

    QTextCursor at(edit->document());
    at.setPosition(6); // inside "brwn"
    // The menu is asked for by place, not by cursor, as with a real right click, so the place is
    // worked out from a position inside the word.
    const QPoint pos = edit->cursorRect(at).center();
    std::unique_ptr<QMenu> menu(edit->createContextMenu(pos));
    const QStringList rows = titles(*menu);
    const qsizetype add = rows.indexOf(u"Add to Dictionary"_s);
    // With n suggestions the separator is row n and this entry row n + 1. At least one suggestion
    // gives 2, and the most allowed gives maxSuggestions + 1.
    QVERIFY2(add >= 2 && add <= Speller::maxSuggestions + 1, qPrintable(rows.join(u'|')));
    QCOMPARE(rows.at(add - 1), u"-"_s);
    QCOMPARE(rows.at(add + 1), u"Ignore Spelling"_s);
    QCOMPARE(rows.at(add + 2), u"-"_s);
    QVERIFY(rows.mid(add + 3).join(u'|').contains(u"Copy"_s)); // the usual items follow
    // Looks just at the suggestions above the separator, and at no fixed row, because their order
    // is up to the dictionary.
    QVERIFY(rows.mid(0, add - 1).contains(u"brown"_s));

    // Choosing a suggestion replaces the whole word, although the position was in the middle of
    // it.
    menu->actions().at(rows.indexOf(u"brown"_s))->trigger();
    QCOMPARE(edit->toPlainText(), u"the brown fox"_s);

    // A correct word gets the usual menu only.
    at.setPosition(1);
    std::unique_ptr<QMenu> plain(edit->createContextMenu(edit->cursorRect(at).center()));
    QVERIFY(!titles(*plain).contains(u"Add to Dictionary"_s));
}

void TestSpelling::ignoreAndSwitchOffClearMarks()
{
    requireEnglish();
    CheckedNote checked(m_speller.get(), u"zorbly and wumpish"_s);
    NoteTextEdit* edit = checked.edit;
    SpellHighlighter* highlighter = edit->spellHighlighter();
    const QTextBlock block = edit->document()->begin();
    highlighter->checkAll();
    QCOMPARE(markedWords(block), (QStringList{u"zorbly"_s, u"wumpish"_s}));

    // Ignoring applies to this one word; "wumpish" has to keep its mark. The word stays ignored in
    // the shared speller after this, so it should not be used as a misspelt word elsewhere.
    m_speller->ignore(u"zorbly"_s);
    highlighter->checkAll();
    QCOMPARE(markedWords(block), QStringList{u"wumpish"_s});

    m_speller->setEnabled(false);
    // A check with the speller switched off has to take away the marks already there, not just add
    // no new ones.
    highlighter->checkAll();
    QVERIFY(markedWords(block).isEmpty());
    m_speller->setEnabled(true);
    highlighter->checkAll();
    // Switching on again brings back the mark but not the ignored word, so the ignore list
    // survives the switch.
    QCOMPARE(markedWords(block), QStringList{u"wumpish"_s});
}

void TestSpelling::anotherLanguageMarksAfresh()
{
    requireEnglish();
    if (!m_speller->languages().contains(u"de_DE"_s))
        QSKIP("no de_DE dictionary installed");
    // Each word is right in one language and wrong in the other, so the mark has to move from the
    // first to the second. A result remembered from English would leave it where it was.
    CheckedNote checked(m_speller.get(), u"Straße house"_s);
    SpellHighlighter* highlighter = checked.edit->spellHighlighter();
    const QTextBlock block = checked.edit->document()->begin();
    highlighter->checkAll();
    QCOMPARE(markedWords(block), QStringList{u"Straße"_s});

    QVERIFY(m_speller->setLanguage(u"de_DE"_s));
    highlighter->checkAll();
    QCOMPARE(markedWords(block), QStringList{u"house"_s});
    // Hands the shared speller back in the language the other tests use.
    QVERIFY(m_speller->setLanguage(english));
}

QTEST_MAIN(TestSpelling)
#include "test_spelling.moc"
