/*
 * Drives a SaveWriter on a store in a temporary folder and compares the file it leaves, byte for
 * byte, with what storejson::encode gives for the same notes. A test submits jobs, then waits for
 * them by flush(), by turning the event loop, or by letting the writer go out of scope. Where
 * outcomes matter, a QSignalSpy on finished collects them and outcomesOf() unpacks them in the
 * order they were sent. The stamp in a job decides whether a file changed by someone else is left
 * alone, so the conflict test writes to the store past the writer.
 */
#include "savewriter.h"
#include "storefixtures.h"
#include "storejson.h"
#include "storejson_p.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Change = std::function<void(std::vector<NoteData>&)>;

// qFatal ends the whole test program, so an unreadable file can never pass for an empty one in a
// comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Copies the first argument of each recorded signal. The list is a snapshot: outcomes that arrive
// afterwards need another call.
std::vector<SaveOutcome> outcomesOf(const QSignalSpy& spy)
{
    std::vector<SaveOutcome> list;
    for (const QList<QVariant>& arguments : spy)
        list.push_back(arguments.at(0).value<SaveOutcome>());
    return list;
}

// Takes the list by value, so the caller's stays as it was. The round picks the note: round 19 on
// 300 notes adds " typed 19" to note 19 and leaves the others alone. The list must not be empty,
// since its size is the divisor.
std::vector<NoteData> typedInto(std::vector<NoteData> notes, int round)
{
    notes[std::size_t(round) % notes.size()].text += u" typed %1"_s.arg(round);
    return notes;
}

// A change to one member of a note. No default: a member added to the file
// does not build until it is changed here too.
void changeMember(NoteData& note, storejson::detail::NoteMember member)
{
    using storejson::detail::NoteMember;
    switch (member) {
    case NoteMember::AllWorkspaces:
        // An absent flag counts as false: the first change makes it true, the second false. The
        // other optional flags below go the same way.
        note.allWorkspaces = !note.allWorkspaces.value_or(false);
        return;
    case NoteMember::Collapsed:
        note.collapsed = !note.collapsed.value_or(false);
        return;
    case NoteMember::ColorIndex:
        note.colorIndex += 1;
        return;
    case NoteMember::ExpandedHeight:
        // Absent becomes 101 and then 102, so both turns change the number.
        note.expandedHeight = note.expandedHeight.value_or(100) + 1;
        return;
    case NoteMember::FontName:
        note.fontName += u'x';
        return;
    case NoteMember::FontSize:
        note.fontSize += 1;
        return;
    case NoteMember::H:
        note.h += 1;
        return;
    case NoteMember::History:
        // The optional needs a value before its map can be reached; an absent history starts out
        // empty.
        note.history = note.history.value_or(NoteHistory{});
        note.history->versions[u"elsewhere"_s] += 1;
        return;
    case NoteMember::Id:
        note.id = QUuid::createUuid();
        return;
    case NoteMember::Reminder:
        // A present reminder only has done flipped; an absent one is added, still pending.
        if (note.reminder)
            note.reminder->done = !note.reminder->done;
        else
            note.reminder =
                Reminder{QDate(2027, 1, 4), QTime(9, 0), "Europe/Berlin", {}, false, {}};
        return;
    case NoteMember::Rtfd:
        // Flips one bit of the first byte and keeps the size, so present bytes must not be empty.
        // Non-const data() detaches a shared QByteArray, so a copy held in an earlier job keeps
        // its old content.
        if (note.rtfd)
            note.rtfd->data()[0] ^= 1;
        else
            note.rtfd = QByteArray("{\\rtf1 added}");
        return;
    case NoteMember::Text:
        note.text += u'!';
        return;
    case NoteMember::TextLocked:
        note.textLocked = !note.textLocked.value_or(false);
        return;
    case NoteMember::Translucent:
        note.translucent = !note.translucent.value_or(false);
        return;
    case NoteMember::W:
        note.w += 1;
        return;
    case NoteMember::WindowLevel:
        // Absent and any level but Above become Above, so two turns give two different levels.
        note.windowLevel =
            note.windowLevel == WindowLevel::Above ? WindowLevel::Below : WindowLevel::Above;
        return;
    case NoteMember::X:
        note.x += 1;
        return;
    case NoteMember::Y:
        note.y += 1;
        return;
    }
}

} // namespace

// The macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestSaveWriter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // row sees a file left by another.
    void init();
    void writesWhatEncodeWrites_data();
    void writesWhatEncodeWrites();
    void savesAskedForDuringASaveWriteTheNewest();
    void endingDuringASaveLeavesTheNewest();
    void fileChangedMeanwhileIsNotWrittenOver_data();
    void fileChangedMeanwhileIsNotWrittenOver();

private:
    // Needs the folder made by init(); the temporary directory takes the second of the three
    // paths.
    [[nodiscard]] Store store() const
    {
        return Store(StoreFolders{QString(), m_dir->path(), QString()});
    }

    // Held by pointer so that init() can replace it; the old directory object removes its folder
    // as it goes.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSaveWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each row changes the list in place, as the notes do, and saves after each
// change: a note's JSON kept from an earlier save must never hide a change.
void TestSaveWriter::writesWhatEncodeWrites_data()
{
    QTest::addColumn<std::vector<NoteData>>("start");
    QTest::addColumn<QList<Change>>("changes");

    // The rows index notes 0 to 5 and use the rtfd of notes 0 and 1 unchecked, byte 100 included.
    // A smaller fixture would break them.
    const std::vector<NoteData> fixture = storefixtures::notes(6, 2, 4096, 7);
    QTest::newRow("no notes") << std::vector<NoteData>{} << QList<Change>{};
    QTest::newRow("text of one note, then of another")
        << fixture
        << QList<Change>{[](auto& n) { n[1].text += u"ü"_s; },
                         [](auto& n) { n[4].text = u"\U0001F600 \"quoted\"\n"_s; }};
    // 0.0 == -0.0 holds in C++, so comparing the numbers would miss this change. The comparison of
    // the written bytes has to catch it, because comparing the notes by value cannot.
    QTest::newRow("zero turned negative zero")
        << fixture
        << QList<Change>{[](auto& n) { n[2].x = 0.0; }, [](auto& n) { n[2].x = -0.0; },
                         [](auto& n) { n[2].expandedHeight = 0.0; },
                         [](auto& n) { n[2].expandedHeight = -0.0; }};
    QTest::newRow("picture changed in place, same size")
        << fixture << QList<Change>{[](auto& n) { n[0].rtfd->data()[100] ^= 1; }};
    // The new array is a deep copy: another address with equal content, which must give the same
    // JSON as before.
    QTest::newRow("picture replaced by equal bytes, then dropped")
        << fixture
        << QList<Change>{
               [](auto& n) { n[1].rtfd = QByteArray(n[1].rtfd->constData(), n[1].rtfd->size()); },
               [](auto& n) { n[1].rtfd.reset(); }};
    QTest::newRow("optional fields dropped and set")
        << fixture
        << QList<Change>{[](auto& n) {
                             n[0].collapsed.reset();
                             n[0].expandedHeight.reset();
                             // A stored false and an absent value are different records; the next
                             // change goes from one to the other.
                             n[3].translucent = false;
                         },
                         [](auto& n) { n[3].translucent.reset(); }};
    // The list goes from six notes to five, swaps two, grows to six again and ends empty. JSON
    // kept by position alone would land on the wrong note.
    QTest::newRow("notes removed, reordered, added")
        << fixture
        << QList<Change>{[](auto& n) { n.erase(n.begin() + 2); },
                         [](auto& n) { std::swap(n[0], n[3]); },
                         [](auto& n) {
                             NoteData added;
                             added.text = u"new"_s;
                             n.push_back(added);
                         },
                         [](auto& n) { n.clear(); }};
    QList<Change> everyMember;
    for (const auto& m : storejson::detail::noteMembers) {
        // Twice: the first change may only add a member the note lacked.
        for (int turn = 0; turn < 2; ++turn)
            everyMember << [member = m.member](auto& n) { changeMember(n[3], member); };
    }
    // Members outside noteMembers live in otherMembers, which changeMember() does not touch, so
    // they need changes of their own.
    everyMember << [](auto& n) { n[3].otherMembers[u"pinned"_s] = "true"; }
                << [](auto& n) { n[3].otherMembers[u"pinned"_s] = "false"; };
    QTest::newRow("every member in turn") << fixture << everyMember;
    QTest::newRow("frame, colour, font")
        << fixture
        << QList<Change>{[](auto& n) { n[5].w += 0.5; }, [](auto& n) { n[5].colorIndex = 3; },
                         [](auto& n) { n[5].fontName = u"Menlo"_s; },
                         [](auto& n) { n[5].fontSize = 1e300; }};
}

void TestSaveWriter::writesWhatEncodeWrites()
{
    QFETCH(std::vector<NoteData>, start);
    QFETCH(QList<Change>, changes);
    const Store target = store();
    SaveWriter writer(target);
    QSignalSpy finished(&writer, &SaveWriter::finished);

    std::vector<NoteData> notes = start;
    // Step 0 saves the untouched start list, so a row with two changes makes three saves, and the
    // row without changes still makes one.
    for (qsizetype step = 0; step <= changes.size(); ++step) {
        if (step > 0)
            changes.at(step - 1)(notes);
        writer.submit(SaveJob{notes, std::nullopt, QString(), QDateTime(), {}, {}, {}});
        // Waiting after each submit keeps saves from being merged, which the count at the end
        // relies on; the outcome has been recorded once this returns.
        writer.flush();
        QVERIFY(!writer.busy());
        const QByteArray written = readAll(target.fileURL());
        QCOMPARE(written, *storejson::encode(StoreFile{1, notes}));
        const SaveOutcome outcome = outcomesOf(finished).back();
        QCOMPARE(outcome.state, SaveOutcome::State::Written);
        // The reported hash and stamp must describe the file as it now lies on disk, since the
        // stamp is what later saves are checked against.
        QCOMPARE(outcome.hash, SaveWriter::hashOf(written));
        QCOMPARE(outcome.stamp, FileStamp::of(target.fileURL()));
        QVERIFY(outcome.notes == notes);
    }
    QCOMPARE(finished.size(), changes.size() + 1);
}

// Saves asked for while a large one is written become one more save of the
// newest list; outcomes come in the order of the saves, and the last is the
// newest.
void TestSaveWriter::savesAskedForDuringASaveWriteTheNewest()
{
    const Store target = store();
    SaveWriter writer(target);
    QSignalSpy finished(&writer, &SaveWriter::finished);
    // Large enough that the first save is still running while the other nineteen are asked for.
    const std::vector<NoteData> notes = storefixtures::notes(300, 3, 1 << 20);

    constexpr int asked = 20;
    std::vector<quint64> serials;
    std::vector<NoteData> newest;
    for (int round = 0; round < asked; ++round) {
        // Each round starts again from notes, so the newest list carries the mark of round 19
        // alone and no earlier list equals it.
        newest = typedInto(notes, round);
        serials.push_back(
            writer.submit(SaveJob{newest, std::nullopt, QString(), QDateTime(), {}, {}, {}}));
    }
    QVERIFY(writer.busy());
    // Delivered by the event loop, like any outcome.
    QTRY_VERIFY_WITH_TIMEOUT(!writer.busy(), 60000);

    const std::vector<SaveOutcome> outcomes = outcomesOf(finished);
    QVERIFY(!outcomes.empty());
    QVERIFY2(outcomes.size() < std::size_t(asked), "saves asked for meanwhile were not merged");
    for (std::size_t i = 1; i < outcomes.size(); ++i)
        QVERIFY(outcomes[i - 1].serial < outcomes[i].serial);
    // The merged save answers for the last request: it carries the serial that the last submit()
    // returned.
    QCOMPARE(outcomes.back().serial, serials.back());
    QVERIFY(outcomes.back().notes == newest);
    QCOMPARE(readAll(target.fileURL()), *storejson::encode(StoreFile{1, newest}));
}

// Quitting waits for the writer: what was asked for last is on disk even when
// the writer goes while a save runs.
void TestSaveWriter::endingDuringASaveLeavesTheNewest()
{
    const Store target = store();
    const std::vector<NoteData> notes = storefixtures::notes(300, 3, 1 << 20);
    const std::vector<NoteData> newest = typedInto(notes, 1);
    {
        // The block ends with no flush() and no event loop, so the destructor alone has to finish
        // both saves.
        SaveWriter writer(target);
        writer.submit(SaveJob{notes, std::nullopt, QString(), QDateTime(), {}, {}, {}});
        writer.submit(SaveJob{newest, std::nullopt, QString(), QDateTime(), {}, {}, {}});
    }
    QCOMPARE(readAll(target.fileURL()), *storejson::encode(StoreFile{1, newest}));
}

// Another program's version that arrives after the owner looked is not written
// over, whether the owner gave the stamp it saw or relies on the writer's last
// save; the next save that gives the new stamp is written.
void TestSaveWriter::fileChangedMeanwhileIsNotWrittenOver_data()
{
    QTest::addColumn<bool>("ownerGivesStamp");
    QTest::newRow("stamp the owner saw") << true;
    QTest::newRow("after the writer's own save") << false;
}

void TestSaveWriter::fileChangedMeanwhileIsNotWrittenOver()
{
    QFETCH(bool, ownerGivesStamp);
    const Store target = store();
    SaveWriter writer(target);
    QSignalSpy finished(&writer, &SaveWriter::finished);
    const std::vector<NoteData> ours = storefixtures::notes(4, 0, 0, 1);
    // The folder is new, so this is the stamp of a file that does not exist yet, and the save must
    // still be written.
    writer.submit(
        SaveJob{ours, FileStamp::of(target.fileURL()), QString(), QDateTime(), {}, {}, {}});
    writer.flush();
    QCOMPARE(outcomesOf(finished).back().state, SaveOutcome::State::Written);
    const FileStamp seen = outcomesOf(finished).back().stamp;

    const QByteArray theirs = *storejson::encode(StoreFile{1, storefixtures::notes(2, 0, 0, 9)});
    // Goes through the store directly, so the writer is told nothing and has to notice the change
    // from the file.
    QVERIFY(target.writeBytes(theirs).ok);
    const std::optional<FileStamp> given =
        ownerGivesStamp ? std::optional<FileStamp>(seen) : std::nullopt;
    writer.submit(SaveJob{typedInto(ours, 0),
                          given,
                          u"unused"_s,
                          QDateTime(QDate(2026, 12, 16), QTime(9, 0)),
                          {},
                          {},
                          {}});
    writer.submit(SaveJob{typedInto(ours, 1), std::nullopt, QString(), QDateTime(), {}, {}, {}});
    writer.flush();
    // The second save may have been merged into the first, or refused after it.
    std::vector<SaveOutcome> refused = outcomesOf(finished);
    // Drops the outcome of the first, successful save; one or two refusals remain.
    refused.erase(refused.begin());
    QVERIFY(!refused.empty());
    for (const SaveOutcome& outcome : refused)
        QCOMPARE(outcome.state, SaveOutcome::State::Conflict);
    // The day's backup was not made: the next save owes it.
    QVERIFY(refused.front().backupOwed);
    QCOMPARE(readAll(target.fileURL()), theirs);
    // A save without a stamp still finds the file unseen.
    writer.submit(SaveJob{ours, std::nullopt, QString(), QDateTime(), {}, {}, {}});
    writer.flush();
    QCOMPARE(outcomesOf(finished).back().state, SaveOutcome::State::Conflict);
    QCOMPARE(readAll(target.fileURL()), theirs);

    // Taking the stamp afresh says that the other version has been seen, which lets this save
    // replace it.
    writer.submit(
        SaveJob{ours, FileStamp::of(target.fileURL()), QString(), QDateTime(), {}, {}, {}});
    writer.flush();
    QCOMPARE(outcomesOf(finished).back().state, SaveOutcome::State::Written);
    QCOMPARE(readAll(target.fileURL()), *storejson::encode(StoreFile{1, ours}));
}

// A QCoreApplication is enough: no widgets are used, but delivering outcomes needs an event loop.
QTEST_GUILESS_MAIN(TestSaveWriter)
#include "tst_savewriter.moc"
