// Merging notes by their histories: who has seen whose changes decides, with no
// common version, and both computers reach the same notes whichever side merges.
#include "notehistory.h"
#include "storemerge.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Small numbers become fixed ids: 1 gives an id ending in 000000000001, from which describe()
// reads the number back.
QUuid uuid(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0')));
}

// A note made on computer "a", then edited by `edits` ("b:text=x", "a:color=2",
// "b:x=50", "a:rtfd=bold", "a:remind=09:00", "b:remind=done", "b:level=below", "a:all=1",
// "b:lock=1") one after the other, each on the record before it.
NoteData note(int id, const QStringList& edits = {})
{
    NoteData made;
    made.id = uuid(id);
    made.text = u"note"_s;
    made.rtfd = QByteArray("plain");
    // Each note starts with a first version recorded by a, so two notes built from the same id
    // have that part of their history in common.
    NoteData record = notehistory::recordEdit(nullptr, made, u"a"_s);
    for (const QString& edit : edits) {
        // Only the first colon separates the computer, so a:remind=09:00 splits into a, remind and
        // 09:00 with its colon whole.
        const QString computer = edit.section(u':', 0, 0);
        const QString field = edit.section(u':', 1).section(u'=', 0, 0);
        const QString value = edit.section(u'=', 1);
        NoteData next = record;
        if (field == u"text") {
            next.text = value;
            // Typed words change the formatted text as well, while the rtfd field changes the
            // formatting alone. The merge rows need both kinds of change.
            next.rtfd = value.toUtf8();
        } else if (field == u"rtfd") {
            next.rtfd = value.toUtf8();
        } else if (field == u"color") {
            next.colorIndex = value.toLongLong();
        } else if (field == u"x") {
            next.x = value.toDouble();
        } else if (field == u"remind" && value == u"done") {
            // Needs a reminder set by an earlier edit in the list. This branch stands before the
            // general one, which would read done as a time.
            next.reminder->done = true;
        } else if (field == u"remind") {
            next.reminder = Reminder{QDate(2026, 12, 16),
                                     QTime::fromString(value, u"HH:mm"),
                                     "Europe/Berlin",
                                     Repeat::Never,
                                     false,
                                     {}};
        } else if (field == u"level") {
            next.windowLevel = value == u"above"   ? WindowLevel::Above
                               : value == u"below" ? WindowLevel::Below
                                                   : WindowLevel::Normal;
        } else if (field == u"all") {
            next.allWorkspaces = value == u"1";
        } else if (field == u"lock") {
            next.textLocked = value == u"1";
        }
        // Recorded against the previous record, so each edit builds on the history so far and the
        // order of the list matters.
        record = notehistory::recordEdit(&record, next, computer);
    }
    return record;
}

using Notes = std::vector<NoteData>;

// Turns notes into lines the rows can spell out: 1 note #3 @200 plain is note 1 with the text
// note, colour 3, x 200 and plain as its formatted text. Optional parts follow only where they are
// set. The id's last twelve digits are read as a number and checked against uuid(); an id the
// merge made up fails that and shows as beside.
QStringList describe(const Notes& notes)
{
    QStringList out;
    for (const NoteData& n : notes)
        out << u"%1 %2 #%3 @%4 %5"_s
                       .arg(n.id == uuid(n.id.toString().right(13).left(12).toInt())
                                ? QString::number(n.id.toString().right(13).left(12).toInt())
                                : u"beside"_s,
                            n.text)
                       .arg(n.colorIndex)
                       .arg(n.x)
                       .arg(QString::fromUtf8(n.rtfd.value_or(QByteArray()))) +
                   (!n.reminder        ? QString()
                    : n.reminder->done ? u" !done"_s
                                       : u" !"_s + n.reminder->time.toString(u"HH:mm"))
                   // The window choices only where a note has them.
                   + (n.windowLevel == WindowLevel::Above    ? u" above"_s
                      : n.windowLevel == WindowLevel::Below  ? u" below"_s
                      : n.windowLevel == WindowLevel::Normal ? u" normal"_s
                                                             : QString()) +
                   (n.allWorkspaces ? (*n.allWorkspaces ? u" everywhere"_s : u" here"_s)
                                    : QString()) +
                   (n.textLocked ? (*n.textLocked ? u" locked"_s : u" unlocked"_s) : QString());
    out.sort();
    return out;
}

// The record `from` with new words typed on `computer`, whose highest count
// seen anywhere is `lastCount`.
NoteData typed(const NoteData& from, const QString& words, const QString& computer,
               qint64 lastCount = 0)
{
    NoteData next = from;
    next.text = words;
    next.rtfd = words.toUtf8();
    return notehistory::recordEdit(&from, next, computer, lastCount);
}

Tombstone deletion(const NoteData& seen)
{
    return Tombstone{seen.id, seen.history->versions, seen.history->setAside, 1};
}

// One computer's notes and deletions merged with another's, no common version.
storemerge::Result meet(const storemerge::State& ours, const storemerge::State& theirs)
{
    return storemerge::merge({}, ours, theirs, {}, 1);
}

storemerge::State stateOf(const storemerge::Result& merged)
{
    return {merged.notes, merged.tombstones};
}

// Whether two computers reach the same notes, whichever merges the other's.
bool sameEitherWay(const storemerge::State& a, const storemerge::State& b)
{
    return storemerge::sameState(stateOf(meet(a, b)), stateOf(meet(b, a)));
}

// One note made, then typed in on "a" and on "b" before either saw the other.
struct TypedApart
{
    NoteData made = note(1);
    NoteData mine = typed(made, u"mine"_s, u"a"_s);
    NoteData theirs = typed(made, u"theirs"_s, u"b"_s);
};

// How many notes hold exactly these words.
qsizetype holding(const Notes& notes, const QString& words)
{
    return std::count_if(notes.begin(), notes.end(),
                         [&words](const NoteData& n) { return n.text == words; });
}

// Combines by writing both: the formatting's marker and the new words.
std::optional<NoteData> combine(const NoteData& formatted, const NoteData& worded)
{
    NoteData out = worded;
    // The order of the parts shows which note came in as the formatted one: bold and more give
    // bold+more. Both notes must hold an rtfd, as note() ensures.
    out.rtfd = *formatted.rtfd + '+' + *worded.rtfd;
    return out;
}

} // namespace

class TestHistoryMerge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void deletions_data();
    void deletions();
    void orderAloneChangesNothing();
    void besideIsTheSameOnEveryComputer();
    void newerProgramsMembersTravel();
    void wordsSetBesideStayWhenTheNoteComesBack();
    void anOlderVersionStaysDeletedWhereTheDeletionWasMerged();
    void wordsGoneOnFromReplaceTheirCopyWhereverSetAside();
    void threeComputersSettleOneConflictApart();
    void copyOfAVersionItsDeleterHadSeenGoesToo();
    void versionsApartOnlyInWhatWentBesideAgree();
    void wordsListedAsideInPlaceStillReplaceTheirCopy();
    void versionSetBesideStaysThereAfterTheDeletion();
};

// Each row gives two versions of note 1 and what both computers must end with. Both versions grow
// from the same first record by a, so the edits listed are all that sets them apart. An x that no
// edit touched shows as 200.
void TestHistoryMerge::rules_data()
{
    QTest::addColumn<NoteData>("ours");
    QTest::addColumn<NoteData>("theirs");
    QTest::addColumn<QStringList>("merged");
    const NoteData base = note(1);
    QTest::newRow("theirs has seen ours: theirs whole")
        << base << note(1, {u"b:text=new"_s, u"b:x=50"_s}) << QStringList{u"1 new #0 @50 new"_s};
    QTest::newRow("ours has seen theirs: ours whole")
        << note(1, {u"a:color=3"_s}) << base << QStringList{u"1 note #3 @200 plain"_s};
    QTest::newRow("moved here, coloured there: both, no copy")
        << note(1, {u"a:x=70"_s}) << note(1, {u"b:color=2"_s})
        << QStringList{u"1 note #2 @70 plain"_s};
    QTest::newRow("coloured on both: one colour by the fixed order, no copy")
        << note(1, {u"a:color=1"_s}) << note(1, {u"b:color=5"_s})
        << QStringList{u"1 note #5 @200 plain"_s};
    // The losing words move to a note of their own, 30 further right than the original: 200
    // becomes 230. Nothing typed is dropped.
    QTest::newRow("words on both: one in place, the other beside")
        << note(1, {u"a:text=mine"_s}) << note(1, {u"b:text=theirs"_s})
        << QStringList{u"1 theirs #0 @200 theirs"_s, u"beside mine #0 @230 mine"_s};
    QTest::newRow("bold here, words there: both in one note")
        << note(1, {u"a:rtfd=bold"_s}) << note(1, {u"b:text=more"_s})
        << QStringList{u"1 more #0 @200 bold+more"_s};
    QTest::newRow("words here, bold there: both in one note")
        << note(1, {u"a:text=more"_s}) << note(1, {u"b:rtfd=bold"_s})
        << QStringList{u"1 more #0 @200 bold+more"_s};
    // Both sides begin with the same reminder edit by a; only the firing and the move came later
    // and apart.
    QTest::newRow("reminder fired there, moved here: fired and moved")
        << note(1, {u"a:remind=09:00"_s, u"a:x=70"_s})
        << note(1, {u"a:remind=09:00"_s, u"b:remind=done"_s})
        << QStringList{u"1 note #0 @70 plain !done"_s};
    // Counted from the common start, 10:00 is the second edit on its side and 09:00 the first on
    // the other, so 10:00 wins.
    QTest::newRow("reminder set on both: the later change")
        << note(1, {u"a:remind=09:00"_s}) << note(1, {u"b:color=1"_s, u"b:remind=10:00"_s})
        << QStringList{u"1 note #1 @200 plain !10:00"_s};
    QTest::newRow("reminder fired on both: one firing, no copy")
        << note(1, {u"a:remind=09:00"_s, u"a:remind=done"_s})
        << note(1, {u"a:remind=09:00"_s, u"b:remind=done"_s})
        << QStringList{u"1 note #0 @200 plain !done"_s};
    QTest::newRow("kept below here, locked and on all workspaces there: all of it")
        << note(1, {u"a:level=below"_s}) << note(1, {u"b:lock=1"_s, u"b:all=1"_s})
        << QStringList{u"1 note #0 @200 plain below everywhere locked"_s};
    // Here a is ahead with its second edit, so above wins; the next row has one edit on each side,
    // and b wins the tie, as it does for colours.
    QTest::newRow("level on both: the later change")
        << note(1, {u"a:color=1"_s, u"a:level=above"_s}) << note(1, {u"b:level=below"_s})
        << QStringList{u"1 note #1 @200 plain above"_s};
    QTest::newRow("level on both at the same count: the fixed order")
        << note(1, {u"a:level=above"_s}) << note(1, {u"b:level=below"_s})
        << QStringList{u"1 note #0 @200 plain below"_s};
    QTest::newRow("unlocked here after locking, moved there: unlocked and moved")
        << note(1, {u"a:lock=1"_s, u"a:lock=0"_s}) << note(1, {u"b:x=90"_s})
        << QStringList{u"1 note #0 @90 plain unlocked"_s};
}

// The first argument, the common version, stays empty, so the histories alone have to decide.
// combine() joins one side's formatting with the other side's words.
void TestHistoryMerge::rules()
{
    QFETCH(NoteData, ours);
    QFETCH(NoteData, theirs);
    QFETCH(QStringList, merged);
    const storemerge::Result here = storemerge::merge({}, {{ours}, {}}, {{theirs}, {}}, combine);
    QCOMPARE(describe(here.notes), merged);
    // The other computer merging the other way reaches the same notes.
    const storemerge::Result there = storemerge::merge({}, {{theirs}, {}}, {{ours}, {}}, combine);
    QCOMPARE(describe(there.notes), merged);
    // describe() hides the value of a made-up id, so the two states are compared directly as well.
    QVERIFY(storemerge::sameState({here.notes, here.tombstones}, {there.notes, there.tombstones}));
}

// The first column is the note as its deleter last saw it, the second the note another computer
// still holds, the third whether that note must survive. The deletion covers only versions the
// deleter had seen: in the first row it had seen more than the old copy holds, in the last it knew
// nothing of b's edit.
void TestHistoryMerge::deletions_data()
{
    QTest::addColumn<NoteData>("deleted");
    QTest::addColumn<NoteData>("elsewhere");
    QTest::addColumn<bool>("stays");
    QTest::newRow("an untouched old copy stays deleted")
        << note(1, {u"a:text=x"_s}) << note(1) << false;
    QTest::newRow("the same version stays deleted") << note(1) << note(1) << false;
    QTest::newRow("changed elsewhere meanwhile: kept")
        << note(1) << note(1, {u"b:text=later"_s}) << true;
}

void TestHistoryMerge::deletions()
{
    QFETCH(NoteData, deleted);
    QFETCH(NoteData, elsewhere);
    QFETCH(bool, stays);
    // The tombstone carries the versions from the deleted note's history, which is what the other
    // copy is measured against.
    const Tombstone stone{deleted.id, deleted.history->versions, {}, 1};
    // A new version of the file, and a conflict copy with no common version.
    const storemerge::Result file =
        storemerge::merge({elsewhere}, {{}, {stone}}, {{elsewhere}, {}});
    QCOMPARE(file.notes.size(), stays ? 1u : 0u);
    const storemerge::Result copy = storemerge::merge({}, {{}, {stone}}, {{elsewhere}, {}});
    QCOMPARE(copy.notes.size(), stays ? 1u : 0u);
    // Held here, deleted there.
    const storemerge::Result here = storemerge::merge({}, {{elsewhere}, {}}, {{}, {stone}});
    QCOMPARE(here.notes.size(), stays ? 1u : 0u);
    QCOMPARE(here.removed.size(), stays ? 0u : 1u);
    // One tombstone remains in both cases, also where the note outlives its deletion.
    QCOMPARE(here.tombstones.size(), 1u);
}

void TestHistoryMerge::orderAloneChangesNothing()
{
    const Notes ours{note(1), note(2, {u"b:text=two"_s})};
    const Notes theirs{ours[1], ours[0]};
    const storemerge::Result result =
        storemerge::merge({}, storemerge::State{ours, {}}, storemerge::State{theirs, {}});
    QVERIFY(!result.changesOurs());
    QVERIFY(storemerge::sameState({ours, {}}, {theirs, {}}));
}

void TestHistoryMerge::besideIsTheSameOnEveryComputer()
{
    const NoteData mine = note(1, {u"a:text=mine"_s});
    const NoteData theirs = note(1, {u"b:text=theirs"_s});
    // Both computers changed the words of one note and no combine function is passed, so one
    // version keeps the id and the other gets a new one.
    const storemerge::Result a =
        storemerge::merge({}, storemerge::State{{mine}, {}}, storemerge::State{{theirs}, {}});
    const storemerge::Result b =
        storemerge::merge({}, storemerge::State{{theirs}, {}}, storemerge::State{{mine}, {}});
    // "mine" lost by the fixed order: the computer that typed it keeps it in
    // its window under the id the other computer gives it.
    QCOMPARE(a.rekeyed.size(), 1u);
    // The pair is old id, then new id. Both computers must work out the same new id on their own,
    // or the note would exist twice once they sync.
    QCOMPARE(a.rekeyed.front().first, mine.id);
    QCOMPARE(b.added.size(), 1u);
    QCOMPARE(a.rekeyed.front().second, b.added.front());
    // Merging the results again changes nothing on either side.
    QVERIFY(!storemerge::merge({}, storemerge::State{a.notes, {}}, storemerge::State{b.notes, {}})
                 .changesOurs());
}

// Members only a newer program knows go with the version that has them: kept
// through edits here, joined when two versions were changed apart.
void TestHistoryMerge::newerProgramsMembersTravel()
{
    NoteData known = note(1);
    known.otherMembers = {{u"pin"_s, "true"}};
    NoteData typed = known;
    typed.text = u"typed"_s;
    typed.otherMembers.clear(); // what a window reports knows nothing of them
    const NoteData edited = notehistory::recordEdit(&known, typed, u"a"_s);
    QCOMPARE(edited.text, u"typed"_s);
    QVERIFY(edited.otherMembers == known.otherMembers);

    NoteData ours = note(1, {u"a:color=1"_s});
    // pin is only in ours and due only in theirs, so both are kept; tag is in both, and b's value
    // wins whichever side merges.
    ours.otherMembers = {{u"pin"_s, "true"}, {u"tag"_s, "\"a\""}};
    NoteData theirs = note(1, {u"b:x=5"_s});
    theirs.otherMembers = {{u"tag"_s, "\"b\""}, {u"due"_s, "7"}};
    const OtherMembers joined{{u"pin"_s, "true"}, {u"tag"_s, "\"b\""}, {u"due"_s, "7"}};
    const storemerge::Result here = storemerge::merge({}, {{ours}, {}}, {{theirs}, {}}, combine);
    const storemerge::Result there = storemerge::merge({}, {{theirs}, {}}, {{ours}, {}}, combine);
    QCOMPARE(here.notes.size(), 1u);
    QVERIFY(here.notes.front().otherMembers == joined);
    QVERIFY(there.notes.front() == here.notes.front());

    // A version that has seen the other's is taken whole, its members too.
    NoteData later = notehistory::recordEdit(&ours, note(1, {u"a:color=1"_s, u"b:x=9"_s}), u"b"_s);
    // With pin and tag gone and due set to 8, joining the members would bring the two back; taking
    // the version whole does not.
    later.otherMembers = {{u"due"_s, "8"}};
    const storemerge::Result newer = storemerge::merge({}, {{ours}, {}}, {{later}, {}}, combine);
    QVERIFY(newer.notes.front().otherMembers == later.otherMembers);
}

// "a" loses a conflict of words (they go beside), deletes the note, gets it
// back from "b", who typed on meanwhile, and loses a second conflict: the
// first copy beside is not taken for an older form of the second.
void TestHistoryMerge::wordsSetBesideStayWhenTheNoteComesBack()
{
    const TypedApart apart;
    const NoteData& mine = apart.mine;
    const NoteData& theirs = apart.theirs;
    const storemerge::Result first = meet({{mine}, {}}, {{theirs}, {}});
    QCOMPARE(holding(first.notes, u"mine"_s), 1);
    const auto inPlace = std::find_if(first.notes.begin(), first.notes.end(),
                                      [](const NoteData& n) { return n.id == uuid(1); });
    QVERIFY(inPlace != first.notes.end());
    Notes kept = first.notes;
    std::erase_if(kept, [](const NoteData& n) { return n.id == uuid(1); });
    const Tombstone gone = deletion(*inPlace);

    const NoteData theirsLater = typed(theirs, u"theirs later"_s, u"b"_s);
    const storemerge::Result back = meet({kept, {gone}}, {{theirsLater}, {}});
    QCOMPARE(holding(back.notes, u"theirs later"_s), 1);
    const auto revived = std::find_if(back.notes.begin(), back.notes.end(),
                                      [](const NoteData& n) { return n.id == uuid(1); });
    QVERIFY(revived != back.notes.end());

    // Typed on both sides again; "a" counts past its first words now.
    const NoteData mineAgain = typed(*revived, u"theirs later, mine again"_s, u"a"_s, 10);
    const NoteData theirsAgain = typed(theirsLater, u"theirs later and later"_s, u"b"_s);
    Notes ours = back.notes;
    std::replace_if(
        ours.begin(), ours.end(), [](const NoteData& n) { return n.id == uuid(1); }, mineAgain);
    const storemerge::Result second = meet({ours, back.tombstones}, {{theirsAgain}, {}});
    QCOMPARE(holding(second.notes, u"mine"_s), 1);
    QCOMPARE(holding(second.notes, u"theirs later, mine again"_s), 1);
    QCOMPARE(holding(second.notes, u"theirs later and later"_s), 1);
}

// "b" deletes the note whose words won over "a"'s, then takes in an older
// version of "a"'s that it had not seen. "a" has merged the deletion and set
// its own words beside already: that older version stays deleted there.
void TestHistoryMerge::anOlderVersionStaysDeletedWhereTheDeletionWasMerged()
{
    const NoteData made = note(1);
    const NoteData theirs = typed(made, u"theirs"_s, u"b"_s, 4);
    const NoteData mineOlder = typed(made, u"mine"_s, u"a"_s);
    const NoteData mine = typed(mineOlder, u"mine and more"_s, u"a"_s, 7);
    const storemerge::Result conflict = meet({{mine}, {}}, {{theirs}, {}});
    QCOMPARE(holding(conflict.notes, u"mine and more"_s), 1);
    QCOMPARE(holding(conflict.notes, u"theirs"_s), 1);

    // "b" deletes its version and brings back the older one it had not seen.
    const Tombstone gone = deletion(theirs);
    const storemerge::Result atB = meet({{}, {gone}}, {{mineOlder}, {}});
    QCOMPARE(holding(atB.notes, u"mine"_s), 1);

    // "a" merges the deletion first, then b's file.
    const storemerge::Result deletedAtA = meet(stateOf(conflict), {{}, {gone}});
    QCOMPARE(holding(deletedAtA.notes, u"theirs"_s), 0);
    const storemerge::Result atA = meet(stateOf(deletedAtA), stateOf(atB));
    QCOMPARE(holding(atA.notes, u"mine"_s), 0);
    QCOMPARE(holding(atA.notes, u"mine and more"_s), 1);
    QVERIFY(sameEitherWay(stateOf(deletedAtA), stateOf(atB)));
}

// "c" set b's words beside its own, "a" typed on c's and lost to b, who had
// typed on: b's words in place went on from the copy "c" made, which makes way.
void TestHistoryMerge::wordsGoneOnFromReplaceTheirCopyWhereverSetAside()
{
    const NoteData made = note(1);
    const NoteData fromB = typed(made, u"b's"_s, u"b"_s, 2);
    const NoteData fromC = typed(made, u"c's"_s, u"c"_s, 2);
    const storemerge::Result atC = meet({{fromC}, {}}, {{fromB}, {}});
    QCOMPARE(holding(atC.notes, u"b's"_s), 1);
    Notes atA = atC.notes;
    for (NoteData& n : atA) {
        if (n.id == uuid(1))
            n = typed(n, u"c's and a's"_s, u"a"_s, 4);
    }
    const NoteData laterFromB = typed(fromB, u"b's and more"_s, u"b"_s, 3);
    const storemerge::Result met = meet({atA, atC.tombstones}, {{laterFromB}, {}});
    QCOMPARE(holding(met.notes, u"b's and more"_s), 1);
    QCOMPARE(holding(met.notes, u"c's and a's"_s), 1);
    QCOMPARE(holding(met.notes, u"b's"_s), 0);
    QVERIFY(sameEitherWay({atA, atC.tombstones}, {{laterFromB}, {}}));
}

// Three computers: "a" sets c's line of words beside b's, "c" sets b's beside
// its own. Where both outcomes meet, b's words stand in place once, not also
// in the copy "c" made of them. Later a's words, which went on from c's, take
// the place from c's where "c" had set b's beside: meeting, that and a's
// outcome are a conflict of words again, and b's words are not dropped for
// the copy already gone.
void TestHistoryMerge::threeComputersSettleOneConflictApart()
{
    const NoteData made = note(1);
    const NoteData fromB = typed(made, u"b's"_s, u"b"_s, 3);
    const NoteData fromC = typed(made, u"c's"_s, u"c"_s, 3);
    const NoteData fromA = typed(fromC, u"c's and a's"_s, u"a"_s, 4);
    const storemerge::Result atA = meet({{fromA}, {}}, {{fromB}, {}});
    const storemerge::Result atC = meet({{fromC}, {}}, {{fromB}, {}});
    // "a" takes in c's file: b's words in place, c's copy of them goes.
    const storemerge::Result atAThen = meet(stateOf(atA), stateOf(atC));
    QCOMPARE(holding(atAThen.notes, u"b's"_s), 1);
    QCOMPARE(holding(atAThen.notes, u"c's and a's"_s), 1);
    QVERIFY(sameEitherWay(stateOf(atA), stateOf(atC)));
    // "c" takes in an older file of a's: a's words went on from c's.
    const storemerge::Result atCThen = meet(stateOf(atC), {{fromA}, {}});
    QCOMPARE(holding(atCThen.notes, u"c's and a's"_s), 1);
    QCOMPARE(holding(atCThen.notes, u"b's"_s), 1);

    const storemerge::Result met = meet(stateOf(atAThen), stateOf(atCThen));
    QCOMPARE(holding(met.notes, u"b's"_s), 1);
    QCOMPARE(holding(met.notes, u"c's and a's"_s), 1);
    QVERIFY(sameEitherWay(stateOf(atAThen), stateOf(atCThen)));
}

// "b" sets a's words beside its own; "a", not knowing, types on and deletes
// the note. The copy holds words its deleter had seen: it goes with the note,
// while b's words, which "a" never saw, stay.
void TestHistoryMerge::copyOfAVersionItsDeleterHadSeenGoesToo()
{
    const TypedApart apart;
    const NoteData& mine = apart.mine;
    const NoteData& theirs = apart.theirs;
    const storemerge::Result atB = meet({{theirs}, {}}, {{mine}, {}});
    QCOMPARE(holding(atB.notes, u"mine"_s), 1);
    const Tombstone gone = deletion(typed(mine, u"mine and more"_s, u"a"_s));
    const storemerge::Result atA = meet({{}, {gone}}, stateOf(atB));
    QCOMPARE(holding(atA.notes, u"mine"_s), 0);
    QCOMPARE(holding(atA.notes, u"theirs"_s), 1);
    QVERIFY(sameEitherWay({{}, {gone}}, stateOf(atB)));
    // Typed in since it went beside, the copy stays.
    Notes edited = atB.notes;
    for (NoteData& n : edited) {
        if (n.text == u"mine"_s)
            n = typed(n, u"mine, edited there"_s, u"b"_s, 5);
    }
    QCOMPARE(holding(meet({{}, {gone}}, {edited, atB.tombstones}).notes, u"mine, edited there"_s),
             1);
}

// The same version reached by two ways of merging, apart only in which words
// it lists as set beside: every computer ends with the same.
void TestHistoryMerge::versionsApartOnlyInWhatWentBesideAgree()
{
    NoteData one = typed(note(1), u"words"_s, u"b"_s, 3);
    NoteData other = one;
    one.history->setAside = {Dot{u"a"_s, 1}};
    other.history->setAside = {Dot{u"a"_s, 1}, Dot{u"b"_s, 2}};
    QVERIFY(sameEitherWay({{one}, {}}, {{other}, {}}));
}

// An older file can list the words in place as set beside: a copy of them
// still makes way.
void TestHistoryMerge::wordsListedAsideInPlaceStillReplaceTheirCopy()
{
    NoteData inPlace = typed(note(1), u"words"_s, u"b"_s, 3);
    const NoteData copy = storemerge::duplicateBeside(inPlace);
    inPlace.history->setAside = {inPlace.history->changes.at(notehistory::textGroup)};
    const storemerge::Result merged = meet({{inPlace, copy}, {}}, {{inPlace}, {}});
    QCOMPARE(holding(merged.notes, u"words"_s), 1);
}

// "a" lost its words to b's, deleted the note and kept the copy of its own:
// its old version, arriving again, stays in the copy and does not come back.
void TestHistoryMerge::versionSetBesideStaysThereAfterTheDeletion()
{
    const TypedApart apart;
    const storemerge::Result atA = meet({{apart.mine}, {}}, {{apart.theirs}, {}});
    Notes kept;
    std::optional<Tombstone> gone;
    for (const NoteData& n : atA.notes) {
        if (n.id == uuid(1))
            gone = deletion(n);
        else
            kept.push_back(n);
    }
    QVERIFY(gone);
    const storemerge::Result again = meet({kept, {*gone}}, {{apart.mine}, {}});
    QCOMPARE(holding(again.notes, u"mine"_s), 1);
    QCOMPARE(again.notes.size(), 1u);
    QVERIFY(again.notes.front().id != uuid(1));
}

QTEST_GUILESS_MAIN(TestHistoryMerge)
#include "tst_historymerge.moc"
