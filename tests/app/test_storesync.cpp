/*
 * Runs the whole application controller on a store in a temporary folder and plays the other
 * computer by writing notes files there itself. launch() writes the first file and starts the
 * controller; a test then replaces or adds files, waits for the watcher to bring about a merge,
 * and compares three things: the number of merges, the texts in the open windows, and the notes
 * read back from the disk. Each test starts from an empty folder made by init(). The controller is
 * local to the test, so it is gone before cleanup() deletes that folder.
 */
#include "appcontroller.h"
#include "backups.h"
#include "restorewindow.h"
#include "storejson.h"
#include "storewatcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// From a change on disk to the merge: the watcher's longest wait and a margin
// for a loaded machine. The program's own promise is 2 s.
constexpr int mergeTimeoutMs = 4000;

// The id follows from n, padded to 12 digits, so record(2, ...) is the same note wherever it is
// written, and two calls with different texts make two versions of one note. The x position is 140
// for note 1 and 180 for note 2.
NoteData record(int n, const QString& text)
{
    NoteData data;
    data.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0')));
    data.text = text;
    data.x = 100 + 40 * n;
    data.y = 500;
    return data;
}

// Keeps the order of the notes, so comparisons of these lists check the order as well as the
// texts.
QStringList textsOf(const std::vector<NoteData>& notes)
{
    QStringList texts;
    for (const NoteData& note : notes)
        texts << note.text;
    return texts;
}

// Reads the text widgets and not the notes' data, so a merge that did not reach the open windows
// is noticed.
QStringList shownTexts(const AppController& app)
{
    QStringList texts;
    for (NoteController* note : app.noteList())
        texts << note->textView()->toPlainText();
    return texts;
}

// Written the way sync clients do: a temporary file renamed over the old one.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// The result of encode() is dereferenced unchecked, so the notes passed in must be ones it can
// encode.
QByteArray encoded(const std::vector<NoteData>& notes, const OtherMembers& fileMembers = {})
{
    return *storejson::encode(StoreFile{1, notes, {}, fileMembers});
}

} // namespace

class TestStoreSync final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ownSavesAreNotMerged();
    void anotherComputersVersionShowsInOpenWindows();
    void versionWrittenInPiecesIsMergedOnce();
    void brokenVersionsAreNotMerged_data();
    void brokenVersionsAreNotMerged();
    void versionWrittenBeforeOurSaveIsMergedFirst();
    void conflictCopiesAreMergedAndMoved();
    void replacedFolderIsWatchedAgain_data();
    void replacedFolderIsWatchedAgain();
    void deletedNoteComesBackFromTodaysBackup();
    void newerProgramsMembersSurviveOurSaves();
    void framesFromLargerScreensAreShownWhole();
    void localNotesJoinANewCloudFolder_data();
    void localNotesJoinANewCloudFolder();

private:
    [[nodiscard]] std::unique_ptr<AppController> launch(const std::vector<NoteData>& stored,
                                                        const OtherMembers& fileMembers = {});
    [[nodiscard]] std::vector<NoteData> storedNotes() const { return storedNotesIn(folder()); }
    [[nodiscard]] static std::vector<NoteData> storedNotesIn(const QString& folder);
    [[nodiscard]] StoreFile storedFile() const { return storedFileIn(folder()); }
    [[nodiscard]] static StoreFile storedFileIn(const QString& folder);
    // launch() gives the store the folder "local"; the notes file is expected one level down, in
    // this one.
    [[nodiscard]] QString folder() const { return m_dir->filePath(u"local/Quillmote"_s); }
    [[nodiscard]] QString notesFile() const { return folder() + u"/notes.json"_s; }
    [[nodiscard]] QString backupFolder() const { return m_dir->filePath(u"backups"_s); }

    // Held by pointer so that init() can make a new folder for each test and cleanup() can delete
    // it at a set moment.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTest calls this before each test function and again for each row of a table, so rows do not
// share files.
void TestStoreSync::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestStoreSync::cleanup()
{
    // Objects given to deleteLater() are destroyed here, while their folder still exists. No event
    // loop runs between tests that would do it otherwise.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

// Starts the controller on a file holding these notes. The file is closed before the controller is
// made, and the backup folder is set before launch(). Failures end in qFatal() because QVERIFY
// returns without a value and cannot be used in a function that has to return one.
std::unique_ptr<AppController> TestStoreSync::launch(const std::vector<NoteData>& stored,
                                                     const OtherMembers& fileMembers)
{
    if (!QDir().mkpath(folder()))
        qFatal("cannot make the store folder");
    QFile file(notesFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded(stored, fileMembers)) < 0)
        qFatal("cannot write the store");
    file.close();
    StoreFolders folders;
    folders.local = m_dir->filePath(u"local"_s);
    auto app = std::make_unique<AppController>(Store(folders), m_dir->filePath(u"prefs.json"_s));
    app->setBackupFolder(backupFolder());
    app->launch();
    return app;
}

std::vector<NoteData> TestStoreSync::storedNotesIn(const QString& folder)
{
    return storedFileIn(folder).notes;
}

// A file that is missing or cannot be decoded gives an empty store and no failure, so the polling
// comparisons can simply try again while the file is being replaced.
StoreFile TestStoreSync::storedFileIn(const QString& folder)
{
    QFile in(folder + u"/notes.json"_s);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return storejson::decode(in.readAll()).value_or(StoreFile{});
}

void TestStoreSync::ownSavesAreNotMerged()
{
    auto app = launch({record(1, u"one"_s), record(2, u"two"_s)});
    QSignalSpy saved(app.get(), &AppController::notesSaved);
    app->noteList().front()->textView()->insertPlainText(u"typed "_s);
    // Nothing here asks for a save: typing alone must lead to one within 3 s.
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 3000);
    app->noteList().back()->pickColor(3);
    app->saveNow();
    // Long enough for the watcher to report both writes.
    QTest::qWait(StoreWatcher::longestWaitMs + 500);
    QCOMPARE(app->externalMerges(), 0);
    // One save came after the typing and one from saveNow(). A merge of our own writes would show
    // in the count above, or as a further save here.
    QCOMPARE(saved.size(), 2);

    // The same bytes rewritten by someone else (a sync client touching the
    // file) are not a new version either.
    replaceFile(notesFile(), encoded(storedNotes()));
    QTest::qWait(StoreWatcher::longestWaitMs + 500);
    QCOMPARE(app->externalMerges(), 0);
    QCOMPARE(saved.size(), 2);
}

void TestStoreSync::anotherComputersVersionShowsInOpenWindows()
{
    auto app = launch(
        {record(1, u"one"_s), record(2, u"two"_s), record(3, u"three"_s), record(4, u"four"_s)});
    // A collapsed note with a hidden window is the hard case: its data, title and state have to be
    // right without the window being shown.
    NoteController* folded = app->noteList().at(1);
    folded->setCollapsed(true, false);
    app->saveNow();
    folded->window()->hide();
    // Typed here and not saved yet.
    app->noteList().at(3)->textView()->setPlainText(u"four, edited here"_s);

    // Written by a program that keeps no histories.
    std::vector<NoteData> theirs = storedNotes();
    for (NoteData& note : theirs)
        note.history.reset();
    theirs.at(1).text = u"two, edited there"_s;
    theirs.at(1).rtfd.reset(); // the text alone, as a plain writer leaves it
    theirs.at(1).colorIndex = 4;
    // Position 2 still is "three", as nothing before it was removed. The note was not touched
    // here, so its deletion must be accepted.
    theirs.erase(theirs.begin() + 2); // "three" deleted there
    theirs.push_back(record(5, u"five, new there"_s));
    replaceFile(notesFile(), encoded(theirs));

    QTRY_COMPARE_WITH_TIMEOUT(app->externalMerges(), 1, mergeTimeoutMs);
    // Note 1 is unchanged, note 2 has their text, note 3 is gone, note 4 keeps the edit that was
    // not yet saved here, and note 5 is added at the end.
    QCOMPARE(shownTexts(*app), (QStringList{u"one"_s, u"two, edited there"_s,
                                            u"four, edited here"_s, u"five, new there"_s}));
    QCOMPARE(folded->data().colorIndex, 4);
    QVERIFY(folded->isCollapsed());
    QCOMPARE(folded->window()->windowTitle(), u"two, edited there"_s);
    QVERIFY(app->noteList().back()->window()->isVisible());
    // Written back with both sides' changes.
    QTRY_COMPARE_WITH_TIMEOUT(textsOf(storedNotes()), shownTexts(*app), 3000);
    // The merged result was written back in the meantime; that write must not be taken for yet
    // another version from outside.
    QCOMPARE(app->externalMerges(), 1);
}

void TestStoreSync::versionWrittenInPiecesIsMergedOnce()
{
    auto app = launch({record(1, u"one"_s)});
    const QByteArray bytes = encoded({record(1, u"one"_s), record(2, u"two, in pieces"_s)});
    // In place, a piece every 50 ms: every version but the last is cut off.
    QFile file(notesFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An eighth of the size plus one byte gives at most 8 pieces. With 800 bytes a piece is 101:
    // seven full ones and a last one of 93.
    const qsizetype piece = bytes.size() / 8 + 1;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        file.write(bytes.mid(at, piece));
        // Pushes the piece out of QFile's buffer, so that the cut-off version really is on the
        // disk during the pause.
        file.flush();
        QTest::qWait(50);
    }
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(app->externalMerges(), 1, mergeTimeoutMs);
    // Waits once more as long as the watcher may take, so that a late second merge would be
    // counted.
    QTest::qWait(StoreWatcher::longestWaitMs);
    QCOMPARE(app->externalMerges(), 1);
    QCOMPARE(shownTexts(*app), (QStringList{u"one"_s, u"two, in pieces"_s}));
    // The versions in between could not be decoded, but they were not final, so none of them may
    // have been set aside as a backup.
    QCOMPARE(QDir(folder()).entryList({u"notes-backup-*.json"_s}), QStringList());
}

void TestStoreSync::brokenVersionsAreNotMerged_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::newRow("not JSON") << QByteArray("this is not a notes file");
    QTest::newRow("cut off mid-write") << encoded({record(1, u"one"_s)}).left(40);
    QTest::newRow("zero bytes") << QByteArray();
    // Valid JSON with a string where a number belongs. The replacement depends on how encode()
    // writes the default font size.
    QTest::newRow("a bad field")
        << encoded({record(1, u"one"_s)}).replace("\"fontSize\": 14", "\"fontSize\": \"big\"");
}

void TestStoreSync::brokenVersionsAreNotMerged()
{
    QFETCH(QByteArray, broken);
    // Guards the table itself: if the replacement above matched nothing, the data would still
    // decode and the test would stop here.
    QVERIFY(!storejson::decode(broken));
    auto app = launch({record(1, u"one"_s), record(2, u"two"_s)});
    replaceFile(notesFile(), broken);
    // There is no event to wait for when nothing should happen, so the test sits out the watcher's
    // longest wait and a margin.
    QTest::qWait(StoreWatcher::longestWaitMs + 500);
    QCOMPARE(app->externalMerges(), 0);
    QCOMPARE(shownTexts(*app), (QStringList{u"one"_s, u"two"_s}));

    // The next whole version is merged.
    replaceFile(notesFile(), encoded({record(1, u"one, whole again"_s), record(2, u"two"_s)}));
    QTRY_COMPARE_WITH_TIMEOUT(app->externalMerges(), 1, mergeTimeoutMs);
    QCOMPARE(shownTexts(*app), (QStringList{u"one, whole again"_s, u"two"_s}));

    // One that stays broken is set aside whole before ours replaces it.
    replaceFile(notesFile(), broken);
    QTest::qWait(StoreWatcher::longestWaitMs + 500);
    // The save finds a file it cannot merge at its own path. It must first keep that file under
    // another name and then write our notes.
    app->saveNow();
    QCOMPARE(textsOf(storedNotes()), (QStringList{u"one, whole again"_s, u"two"_s}));
    const QStringList aside = QDir(folder()).entryList({u"notes-backup-*.json"_s});
    // An empty file has no content to keep, so that row leaves no copy.
    QCOMPARE(aside.size(), broken.isEmpty() ? 0 : 1);
    if (!aside.isEmpty()) {
        QFile kept(folder() + u'/' + aside.front());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), broken);
    }
}

void TestStoreSync::versionWrittenBeforeOurSaveIsMergedFirst()
{
    auto app = launch({record(1, u"one"_s)});
    // Written and saved over at once, before the watcher has reported it.
    replaceFile(notesFile(), encoded({record(1, u"one"_s), record(2, u"two, from there"_s)}));
    app->noteList().front()->textView()->setPlainText(u"one, edited here"_s);
    // No event loop has run since the file was replaced, so the save itself has to look at the
    // disk before writing. Otherwise "two, from there" would be overwritten. The edit to note 1
    // stays, as the other version did not change that note.
    app->saveNow();
    QCOMPARE(textsOf(storedNotes()), (QStringList{u"one, edited here"_s, u"two, from there"_s}));
}

void TestStoreSync::conflictCopiesAreMergedAndMoved()
{
    const QString copy = folder() + u"/notes.sync-conflict-20261216-101010-ABCDEFG.json"_s;
    const QString unreadable = folder() + u"/notes_conflict-20261216-101010.json"_s;
    QVERIFY(QDir().mkpath(folder()));
    // This copy is there before the start and cannot be decoded. It must stay where it is to the
    // end, as its content has not been merged.
    replaceFile(unreadable, "{ not json");
    auto app = launch({record(1, u"one"_s), record(2, u"two"_s)});

    replaceFile(copy, encoded({record(1, u"one"_s), record(2, u"two, other text"_s),
                               record(3, u"three, only in the copy"_s)}));
    // The copy leaving its place is the sign that the merge is done. The windows and the file are
    // compared right after, so both must be up to date by then.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), mergeTimeoutMs);
    QVERIFY(
        QFile::exists(folder() + u"/merged/notes.sync-conflict-20261216-101010-ABCDEFG.json"_s));
    // Note 2 has different texts in the two files, and neither may be lost: ours stays in place
    // and the other one becomes a further note at the end.
    const QStringList all{u"one"_s, u"two"_s, u"three, only in the copy"_s, u"two, other text"_s};
    QCOMPARE(shownTexts(*app), all);
    QCOMPARE(textsOf(storedNotes()), all);
    QVERIFY(QFile::exists(unreadable));
}

void TestStoreSync::replacedFolderIsWatchedAgain_data()
{
    QTest::addColumn<bool>("movedAway");
    QTest::newRow("moved away and made again") << true;
    QTest::newRow("deleted and made again") << false;
}

void TestStoreSync::replacedFolderIsWatchedAgain()
{
    QFETCH(bool, movedAway);
    auto app = launch({record(1, u"one"_s), record(2, u"two"_s)});
    int replaced = 0;
    app->setFolderReplacedHandler([&replaced] { ++replaced; });
    if (movedAway)
        QVERIFY(QDir().rename(folder(), folder() + u".old"_s));
    else
        QVERIFY(QDir(folder()).removeRecursively());
    QVERIFY(QDir().mkpath(folder()));
    // Waits until the controller has reported the replaced folder, so the files written below test
    // the watch on the new one.
    QTRY_VERIFY_WITH_TIMEOUT(replaced > 0, mergeTimeoutMs);

    // Another computer's version and a sync client's conflict copy, both
    // written into the new folder, are merged.
    replaceFile(notesFile(), encoded({record(1, u"one"_s), record(2, u"two, from there"_s)}));
    // Polls the shown texts and not a merge count, so the check does not depend on how many merges
    // the change of folder itself brings.
    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(*app), (QStringList{u"one"_s, u"two, from there"_s}),
                              mergeTimeoutMs);
    // Named in another style than the copies in the test above; both styles have to be recognised.
    const QString copy = folder() + u"/notes (conflicted copy anna 2026-12-16 101010).json"_s;
    replaceFile(copy, encoded({record(1, u"one"_s), record(2, u"two, from there"_s),
                               record(3, u"three, in the copy"_s)}));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), mergeTimeoutMs);
    const QStringList all{u"one"_s, u"two, from there"_s, u"three, in the copy"_s};
    QCOMPARE(shownTexts(*app), all);
    QTRY_COMPARE_WITH_TIMEOUT(textsOf(storedNotes()), all, 3000);
}

void TestStoreSync::deletedNoteComesBackFromTodaysBackup()
{
    auto app = launch({record(1, u"one"_s), record(2, u"two"_s)});
    // The first save of the day keeps the file as it was.
    app->remove(app->noteList().back());
    // Compared at once, so removing a note must have written the file before the call returns.
    QCOMPARE(textsOf(storedNotes()), QStringList{u"one"_s});
    app->noteList().front()->textView()->setPlainText(u"one, edited"_s);
    app->saveNow();
    const std::vector<backups::Entry> list = backups::list(backupFolder());
    // Two saves have happened, but the second one makes no further backup on the same day. The one
    // entry still holds both notes.
    QCOMPARE(list.size(), 1u);

    RestoreWindow window(backupFolder(),
                         [&app](const QString& path) { return app->restoreFrom(path); });
    QCOMPARE(window.list()->count(), 1);
    QVERIFY(window.list()->item(0)->text().contains(u"one\n"_s));
    window.restoreSelected();
    // Two notes come back: the older text of the edited note and the deleted note.
    QVERIFY(window.status()->text().contains(u'2'));
    // The older text beside the edited note; the deleted note under its own id.
    QCOMPARE(shownTexts(*app), (QStringList{u"one, edited"_s, u"one"_s, u"two"_s}));
    // The edited note still has its id, so its older text needs a new one, or two notes would
    // share an id.
    QVERIFY(app->noteList().at(1)->data().id != record(1, {}).id);
    QCOMPARE(app->noteList().at(2)->data().id, record(2, {}).id);
    QVERIFY(app->noteList().at(2)->window()->isVisible());
    QCOMPARE(textsOf(storedNotes()), shownTexts(*app));
    // Restoring again brings nothing more.
    window.restoreSelected();
    // The older text and the deleted note are both present by now, so a second restore has nothing
    // to add.
    QCOMPARE(app->noteList().size(), 3u);
}

// What a newer Quillmote wrote beside the notes goes back into the file with
// our saves: through an edit here and through a merge of its next version.
void TestStoreSync::newerProgramsMembersSurviveOurSaves()
{
    NoteData one = record(1, u"one"_s);
    // Members that this program does not know are kept as a name and the raw JSON text of the
    // value.
    one.otherMembers = {{u"alarm"_s, "{\"at\": \"2026-12-24T09:00\"}"}};
    auto app = launch({one, record(2, u"two"_s)}, {{u"layout"_s, "[1, 2]"}});
    app->noteList().front()->textView()->insertPlainText(u"typed "_s);
    app->saveNow();
    StoreFile stored = storedFile();
    QCOMPARE(textsOf(stored.notes), (QStringList{u"typed one"_s, u"two"_s}));
    QVERIFY(stored.notes.front().otherMembers == one.otherMembers);
    QVERIFY(stored.otherMembers == (OtherMembers{{u"layout"_s, "[1, 2]"}}));

    // Its next version, with a member more on the second note and on the file.
    std::vector<NoteData> theirs = stored.notes;
    theirs.at(1).otherMembers = {{u"pinned"_s, "true"}};
    // Adds a version entry that our own history of the note lacks, which marks the note as changed
    // on the other side. The history is dereferenced, so the file saved above must contain one.
    theirs.at(1).history->versions[u"newer"_s] = 1;
    replaceFile(notesFile(), encoded(theirs, {{u"layout"_s, "[3]"}, {u"theme"_s, "\"dark\""}}));
    QTRY_COMPARE_WITH_TIMEOUT(app->externalMerges(), 1, mergeTimeoutMs);
    app->noteList().front()->textView()->insertPlainText(u"more "_s);
    app->saveNow();
    stored = storedFile();
    // The second insertion lands after the first, which also shows that the merge left the text
    // cursor where it was.
    QCOMPARE(textsOf(stored.notes), (QStringList{u"typed more one"_s, u"two"_s}));
    QVERIFY(stored.notes.front().otherMembers == one.otherMembers);
    QVERIFY(stored.notes.back().otherMembers == theirs.at(1).otherMembers);
    // On the file's own members the newer side wins: "layout" has their value and "theme" has been
    // added.
    QVERIFY(stored.otherMembers == (OtherMembers{{u"layout"_s, "[3]"}, {u"theme"_s, "\"dark\""}}));
}

// Moved on a computer with a larger screen, or made there: seen whole here,
// while the file keeps the frames as they were written there.
void TestStoreSync::framesFromLargerScreensAreShownWhole()
{
    auto app = launch({record(1, u"one"_s)});
    // Saved first, because the version entry below is added to the history read back from this
    // file.
    app->saveNow();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<NoteData> theirs = storedNotes();
    // QRect::right() is the last column inside, so adding 1 gives the edge, and 24 pixels of the
    // note stay visible. On a screen 800 wide starting at 0, x is 799 + 1 - 24 = 776.
    theirs.at(0).x = screen.right() + 1 - 24;
    theirs.at(0).history->versions[u"larger"_s] = 1;
    NoteData made = record(2, u"two"_s);
    // This one lies wholly beyond the right edge, so it would not be seen at all without being
    // moved.
    made.x = screen.right() + 100;
    theirs.push_back(made);
    replaceFile(notesFile(), encoded(theirs));
    QTRY_COMPARE_WITH_TIMEOUT(app->externalMerges(), 1, mergeTimeoutMs);
    QCOMPARE(app->noteList().size(), 2u);
    for (NoteController* note : app->noteList())
        QVERIFY2(screen.contains(note->window()->geometry()), qPrintable(note->data().text));

    app->noteList().front()->textView()->insertPlainText(u"typed "_s);
    app->saveNow();
    const std::vector<NoteData> stored = storedNotes();
    QCOMPARE(textsOf(stored), (QStringList{u"typed one"_s, u"two"_s}));
    // The windows were moved for display, and one note was even edited and saved, yet the file
    // must keep the positions written on the other computer.
    QCOMPARE(stored.at(0).x, theirs.at(0).x);
    QCOMPARE(stored.at(1).x, made.x);
}

void TestStoreSync::localNotesJoinANewCloudFolder_data()
{
    QTest::addColumn<QList<int>>("inCloud"); // the notes the cloud folder holds already
    QTest::newRow("empty cloud folder") << QList<int>{};
    QTest::newRow("cloud notes of another computer") << QList<int>{3};
    QTest::newRow("one note in both") << QList<int>{2, 3};
}

// Notes kept in the local data folder until ~/Nextcloud appeared are not left
// behind: merged into the cloud store once, the local file kept beside itself.
void TestStoreSync::localNotesJoinANewCloudFolder()
{
    QFETCH(QList<int>, inCloud);
    const QString localFile = folder() + u"/notes.json"_s;
    QVERIFY(QDir().mkpath(folder()));
    replaceFile(localFile, encoded({record(1, u"one, local"_s), record(2, u"two"_s)}));
    const QString cloudFolder = m_dir->filePath(u"Nextcloud/Quillmote"_s);
    QVERIFY(QDir().mkpath(cloudFolder));
    std::vector<NoteData> cloud;
    // Note 2 gets the same id and text as the local one, so the merge must recognise it as one
    // note and not show it twice.
    for (int n : inCloud)
        cloud.push_back(record(n, n == 2 ? u"two"_s : u"three, in the cloud"_s));
    if (!cloud.empty())
        replaceFile(cloudFolder + u"/notes.json"_s, encoded(cloud));

    StoreFolders folders;
    folders.cloud = m_dir->filePath(u"Nextcloud"_s);
    folders.local = m_dir->filePath(u"local"_s);
    folders.cloudDisplayName = u"Nextcloud"_s;
    QStringList told;
    {
        auto app =
            std::make_unique<AppController>(Store(folders), m_dir->filePath(u"prefs.json"_s));
        app->setBackupFolder(backupFolder());
        // Connected before launch(), because the message may be sent while it runs.
        connect(app.get(), &AppController::userTold, this,
                [&told](const QString& text) { told << text; });
        app->launch();
        // The expected texts are those in the cloud without "two", then both local ones. For notes
        // 2 and 3 in the cloud that gives "three, in the cloud", "one, local" and "two". The lists
        // are sorted, as the order after the merge is not what this test is about.
        QStringList expected = textsOf(cloud);
        expected.removeAll(u"two"_s);
        QStringList shown = shownTexts(*app);
        shown.sort();
        QStringList all = expected + QStringList{u"one, local"_s, u"two"_s};
        all.sort();
        QCOMPARE(shown, all);
        QStringList stored = textsOf(storedNotesIn(cloudFolder));
        stored.sort();
        QCOMPARE(stored, all);
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().contains(cloudFolder), qPrintable(told.front()));
    // The local file has been renamed and not deleted. With its old name gone, the next start
    // finds nothing left to merge.
    QVERIFY(!QFile::exists(localFile));
    const QStringList kept = QDir(folder()).entryList({u"notes.json.moved-to-cloud-*"_s});
    QCOMPARE(kept.size(), 1);

    // Merged once: the next start finds nothing to move, and says nothing.
    told.clear();
    auto again = std::make_unique<AppController>(Store(folders), m_dir->filePath(u"prefs.json"_s));
    connect(again.get(), &AppController::userTold, this,
            [&told](const QString& text) { told << text; });
    again->launch();
    QVERIFY(told.isEmpty());
    // The two local notes are there in each row, and note 3 makes a third if the cloud had it.
    // Note 2 in both places still counts once.
    QCOMPARE(again->noteList().size(), std::size_t(inCloud.contains(3) ? 3 : 2));
}

QTEST_MAIN(TestStoreSync)
#include "test_storesync.moc"
