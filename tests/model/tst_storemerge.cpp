/*
 * Checks the three-way merge of note lists. The table in rules_data() feeds rules(), which merges
 * a base, our list and their list and compares a compact text form of the outcome, then repeats
 * the merge with their list reversed. The other tests look at what that text form leaves out: the
 * fresh ids of duplicates, the lists of added, updated and removed notes, ids read from JSON, and
 * merging a copy that comes without a base.
 */
#include "storejson.h"
#include "storemerge.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Notes are written as "id:text" with optional "@x,y" (frame) and "#colour";
// ids are short numbers turned into UUIDs.
QUuid uuid(int n)
{
    // The number is padded with zeros to the twelve digits of the last group, so 1 ends in
    // 000000000001. Equal numbers give equal ids, which is how a note is recognised across the
    // three lists.
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0')));
}

// Notes made with the same arguments compare equal, so a row changes one argument to make one
// difference. The default frame origin, 100,400, is the one seen in most expected strings.
NoteData note(int id, const QString& text, double x = 100, double y = 400, qint64 colour = 0)
{
    NoteData data;
    data.id = uuid(id);
    data.text = text;
    data.x = x;
    data.y = y;
    data.colorIndex = colour;
    return data;
}

using Notes = std::vector<NoteData>;

// The merged list as "text@x,y" in order, with the ids of duplicates left out:
// they are fresh.
QStringList describe(const Notes& notes)
{
    QStringList out;
    // The text form also carries the colour after "#" and a "!" for a note with a reminder. Width,
    // height, font and rich text are left out, so a row cannot show a difference in those.
    for (const NoteData& n : notes)
        out << u"%1@%2,%3#%4"_s.arg(n.text).arg(n.x).arg(n.y).arg(n.colorIndex) +
                   (n.reminder ? u"!"_s : QString());
    return out;
}

} // namespace

class TestStoreMerge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void duplicatesAreNewNotes();
    void updatedAndRemovedNameOurNotes();
    void idsDifferingInCaseAreOneNote();
    void conflictCopy();
};

void TestStoreMerge::rules_data()
{
    QTest::addColumn<Notes>("base");
    QTest::addColumn<Notes>("ours");
    QTest::addColumn<Notes>("theirs");
    QTest::addColumn<QStringList>("merged");

    const NoteData a = note(1, u"a"_s);
    const NoteData b = note(2, u"b"_s);
    QTest::newRow("nothing changed") << Notes{a, b} << Notes{a, b} << Notes{a, b}
                                     << QStringList{u"a@100,400#0"_s, u"b@100,400#0"_s};
    QTest::newRow("only theirs changed text")
        << Notes{a, b} << Notes{a, b} << Notes{note(1, u"A"_s), b}
        << QStringList{u"A@100,400#0"_s, u"b@100,400#0"_s};
    QTest::newRow("only theirs changed colour and frame")
        << Notes{a} << Notes{a} << Notes{note(1, u"a"_s, 5, 6, 3)} << QStringList{u"a@5,6#3"_s};
    QTest::newRow("only ours changed")
        << Notes{a} << Notes{note(1, u"mine"_s)} << Notes{a} << QStringList{u"mine@100,400#0"_s};
    // Content and frame are merged apart: the text changed there and the frame changed here, so
    // the one merged note takes T from them and 7,8 from us.
    QTest::newRow("theirs text, our frame") << Notes{a} << Notes{note(1, u"a"_s, 7, 8)}
                                            << Notes{note(1, u"T"_s)} << QStringList{u"T@7,8#0"_s};
    // The macOS program keeps no reminders: a file it wrote has none.
    NoteData reminded = a;
    reminded.reminder =
        Reminder{QDate(2026, 12, 16), QTime(9, 0), "Europe/Berlin", Repeat::Never, false, {}};
    QTest::newRow("reminder dropped by another program: kept")
        << Notes{reminded} << Notes{reminded} << Notes{a} << QStringList{u"a@100,400#0!"_s};
    QTest::newRow("text changed by another program: reminder kept")
        << Notes{reminded} << Notes{reminded} << Notes{note(1, u"A"_s)}
        << QStringList{u"A@100,400#0!"_s};
    // Ours keeps its place in the list. Theirs is appended as a further note, moved 30 right and
    // 30 down so that it does not cover ours: 100 + 30 = 130 and 400 - 30 = 370.
    QTest::newRow("both changed content: theirs beside ours")
        << Notes{a, b} << Notes{note(1, u"mine"_s), b} << Notes{note(1, u"theirs"_s), b}
        << QStringList{u"mine@100,400#0"_s, u"b@100,400#0"_s, u"theirs@130,370#0"_s};
    QTest::newRow("both changed to the same content: no duplicate")
        << Notes{a} << Notes{note(1, u"same"_s)} << Notes{note(1, u"same"_s)}
        << QStringList{u"same@100,400#0"_s};
    NoteData rewritten = a;
    // Differs from the base in the rich text alone while the words stay "a". Such a rewrite must
    // yield to an edit of the words on the other side instead of counting as a conflict.
    rewritten.rtfd = QByteArray("{\\rtf1 a}");
    QTest::newRow("rich text rewritten there, words edited here: ours, no duplicate")
        << Notes{a} << Notes{note(1, u"mine"_s)} << Notes{rewritten}
        << QStringList{u"mine@100,400#0"_s};
    QTest::newRow("rich text rewritten here, words edited there: theirs")
        << Notes{a} << Notes{rewritten} << Notes{note(1, u"theirs"_s)}
        << QStringList{u"theirs@100,400#0"_s};
    QTest::newRow("both moved it: ours")
        << Notes{a} << Notes{note(1, u"a"_s, 1, 1)} << Notes{note(1, u"a"_s, 2, 2)}
        << QStringList{u"a@1,1#0"_s};
    QTest::newRow("theirs added") << Notes{a} << Notes{a} << Notes{a, b}
                                  << QStringList{u"a@100,400#0"_s, u"b@100,400#0"_s};
    QTest::newRow("ours added") << Notes{a} << Notes{a, b} << Notes{a}
                                << QStringList{u"a@100,400#0"_s, u"b@100,400#0"_s};
    QTest::newRow("theirs deleted")
        << Notes{a, b} << Notes{a, b} << Notes{b} << QStringList{u"b@100,400#0"_s};
    QTest::newRow("ours deleted") << Notes{a, b} << Notes{b} << Notes{a, b}
                                  << QStringList{u"b@100,400#0"_s};
    QTest::newRow("theirs deleted, ours edited: ours stays")
        << Notes{a, b} << Notes{note(1, u"kept"_s), b} << Notes{b}
        << QStringList{u"kept@100,400#0"_s, u"b@100,400#0"_s};
    // A note that comes back is appended after ours, which is why "edited" follows b here although
    // it stands first in their list.
    QTest::newRow("ours deleted, theirs edited: theirs comes back")
        << Notes{a, b} << Notes{b} << Notes{note(1, u"edited"_s), b}
        << QStringList{u"b@100,400#0"_s, u"edited@100,400#0"_s};
    // With an empty base neither side can be shown to be unchanged, so differing texts under one
    // id are handled like a conflict, with the same shift to 130,370.
    QTest::newRow("no common version, same id, other text: both")
        << Notes{} << Notes{a} << Notes{note(1, u"other"_s)}
        << QStringList{u"a@100,400#0"_s, u"other@130,370#0"_s};
}

void TestStoreMerge::rules()
{
    QFETCH(Notes, base);
    QFETCH(Notes, ours);
    QFETCH(Notes, theirs);
    QFETCH(QStringList, merged);

    const storemerge::Result result = storemerge::merge(base, ours, theirs);
    // The first comparison includes the order of the notes. The second, with their list reversed,
    // sorts both sides, because appended notes may then come in another order.
    QCOMPARE(describe(result.notes), merged);
    // The same notes whichever order theirs come in.
    const Notes reversed(theirs.rbegin(), theirs.rend());
    QStringList again = describe(storemerge::merge(base, ours, reversed).notes);
    again.sort();
    merged.sort();
    QCOMPARE(again, merged);
}

void TestStoreMerge::duplicatesAreNewNotes()
{
    const NoteData a = note(1, u"a"_s);
    const storemerge::Result result =
        storemerge::merge({a}, {note(1, u"mine"_s)}, {note(1, u"theirs"_s)});
    QCOMPARE(result.added.size(), 1u);
    QVERIFY(result.added.front().id != a.id);
    QVERIFY(!result.added.front().id.isNull());
    QVERIFY(result.updated.empty());
    QVERIFY(result.removed.empty());
    // The duplicate reported as added is the very note at the end of the merged list, under the
    // same new id.
    QCOMPARE(result.notes.back().id, result.added.front().id);
}

void TestStoreMerge::updatedAndRemovedNameOurNotes()
{
    const NoteData a = note(1, u"a"_s);
    const NoteData b = note(2, u"b"_s);
    const NoteData c = note(3, u"c"_s);
    // One merge with one case of each kind: a changed there, b is gone there, c is untouched and d
    // is new. The untouched c must turn up in none of the three lists.
    const storemerge::Result result =
        storemerge::merge({a, b, c}, {a, b, c}, {note(1, u"A"_s), c, note(4, u"d"_s)});
    QCOMPARE(result.updated.size(), 1u);
    QCOMPARE(result.updated.front().id, a.id);
    QCOMPARE(result.updated.front().text, u"A"_s);
    QCOMPARE(result.removed, std::vector<QUuid>{b.id});
    QCOMPARE(result.added.size(), 1u);
    QCOMPARE(result.added.front().id, uuid(4));
    QVERIFY(result.changesOurs());
    QVERIFY(!storemerge::merge({a}, {a}, {a}).changesOurs());
}

void TestStoreMerge::idsDifferingInCaseAreOneNote()
{
    // Builds a whole file as JSON, because the case of an id's letters exists only in its written
    // form. The ids need hexadecimal letters for this, which those made by uuid() never contain.
    const auto file = [](const char* id, const char* text) {
        return storejson::decode(QByteArray(R"({"version":1,"notes":[{"id":")") + id +
                                 R"(","text":")" + text +
                                 R"(","x":1,"y":2,"w":240,"h":220,"colorIndex":0,)"
                                 R"("fontName":"System","fontSize":14}]})");
    };
    const auto upper = file("0A0B0C0D-0000-4000-8000-00000000ABCD", "a");
    const auto lower = file("0a0b0c0d-0000-4000-8000-00000000abcd", "changed");
    QVERIFY(upper && lower);
    // The upper-case list serves as base and as ours, so the lower-case one counts as a plain
    // change of text. Were the ids told apart, the result would be a deletion and an added note.
    const storemerge::Result result = storemerge::merge(upper->notes, upper->notes, lower->notes);
    QCOMPARE(result.notes.size(), 1u);
    QCOMPARE(result.notes.front().text, u"changed"_s);
    QVERIFY(result.added.empty());
}

void TestStoreMerge::conflictCopy()
{
    const NoteData a = note(1, u"a"_s);
    const NoteData b = note(2, u"b"_s);
    // There is no base to tell a deletion from an addition, so the result is a union: our notes
    // first, then the note found only in the copy, and last the shifted duplicate of the differing
    // b.
    const storemerge::Result result =
        storemerge::mergeCopy({a, b}, {a, note(2, u"b elsewhere"_s), note(3, u"only there"_s)});
    QCOMPARE(describe(result.notes),
             (QStringList{u"a@100,400#0"_s, u"b@100,400#0"_s, u"only there@100,400#0"_s,
                          u"b elsewhere@130,370#0"_s}));
    QVERIFY(result.removed.empty());
    // A copy missing our notes takes none away.
    QCOMPARE(storemerge::mergeCopy({a, b}, {}).notes.size(), 2u);
}

QTEST_GUILESS_MAIN(TestStoreMerge)
#include "tst_storemerge.moc"
