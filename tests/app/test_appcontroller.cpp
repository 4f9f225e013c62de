/*
 * Runs an AppController against a throwaway folder and checks what it shows in note windows, what
 * it writes to the notes and settings files, and which signals it emits. Tests that need stored
 * notes write the file before the controller is launched; the tests then act through its public
 * calls and read the file back from disk. Saving, batch loading and the work put off until after
 * launch depend on timers or the event loop, so the tests spin that loop with waits or polls until
 * a state is reached. The temporary folder is the one state shared by the helpers, and it is
 * replaced for every test and data row.
 */
#include "appcontroller.h"
#include "displayserver.h"
#include "notecontroller.h"
#include "notehistory.h"
#include "notetextedit.h"
#include "reminderscheduler.h"
#include "singleinstance.h"
#include "speller.h"
#include "spellhighlighter.h"
#include "storejson.h"
#include "tray.h"
#include "welcome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimeZone>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// State of the notes file before launch. None leaves out the folder as well as the file, EmptyList
// is a valid store without notes, and Unreadable is JSON that breaks off in the middle.
enum class StoredFile
{
    None,
    EmptyList,
    Unreadable,
    TwoNotes
};

// Sets only text and position; every other field keeps its NoteData default. Notes written this
// way are expected to load as 240 by 220 windows, the size that the arranging and expanding tests
// compare with.
NoteData record(const QString& text, double x, double y)
{
    NoteData data;
    data.text = text;
    data.x = x;
    data.y = y;
    return data;
}

} // namespace

// Registers the enum with Qt's meta-type system, through which addColumn and QFETCH pass it. The
// macro specialises a template in the global namespace, so it has to stand after the enum and
// outside the unnamed namespace.
Q_DECLARE_METATYPE(StoredFile)

class TestAppController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before, and cleanup after, each test function and each row of its data,
    // so no row sees files left by another.
    void init();
    void cleanup();

    void launch_data();
    void launch();
    void welcomeText_data();
    void welcomeText();
    void burstOfChangesWritesOnceAfterTheDelay();
    void removeAndQuitWriteAtOnce();
    void quitWhileSavingWritesTheNewest();
    void newNotePlacementAndCopiedLooks();
    void reloadKeepsTyping();
    void saveFailureIsRetriedAndQuitAsks();
    void hideShowAndToggle();
    void collapseAndExpandAll();
    void preferencesReachEveryNote();
    void arrangeFromTheTopLeft();
    void commandsFromASecondStart();
    void manyNotesLoadInBatches();
    void restOfTheStoreFollowsUnlessSomeoneWaits();
    void spellingDictionaryAfterTheNotes();
    void noDictionaryWhileSpellingIsOff();
    void trayIconAndMenuBarAfterTheNotes();
    void commandsWhileLoading_data();
    void commandsWhileLoading();
    void remindersFireOnceAndAFiringFromElsewhereWins();

private:
    [[nodiscard]] std::unique_ptr<AppController> makeController();
    void writeStore(StoredFile kind);
    // A file stands where the store folder was: every save fails until it goes.
    void blockStoreFolder();
    void unblockStoreFolder();
    [[nodiscard]] std::vector<NoteData> storedNotes() const;
    // count notes "note 0", "note 1"… written to the store.
    [[nodiscard]] std::vector<NoteData> writeManyNotes(int count);
    // The path has to agree with the local folder that makeController passes on: tests write and
    // read this file directly while the controller uses it through Store.
    [[nodiscard]] QString notesFile() const
    {
        return m_dir->filePath(QStringLiteral("local/Quillmote/notes.json"));
    }
    [[nodiscard]] QString prefsFile() const
    {
        return m_dir->filePath(QStringLiteral("settings.json"));
    }

    // Null outside a running test. The path helpers dereference it, so they may be called only
    // between init and cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAppController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Controllers are locals of the test functions and are gone by now, so the folder is deleted only
// after the objects that use it.
void TestAppController::cleanup()
{
    // Notes removed earlier are destroyed on the next event loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

// Nothing creates the cloud folder named here, so the store ends up in the local one. The
// controller reads nothing the caller cannot prepare first: write the notes and settings files
// before calling launch.
std::unique_ptr<AppController> TestAppController::makeController()
{
    StoreFolders folders;
    folders.cloud = m_dir->filePath(QStringLiteral("NoCloudHere"));
    folders.local = m_dir->filePath(QStringLiteral("local"));
    folders.cloudDisplayName = QStringLiteral("NoCloudHere");
    return std::make_unique<AppController>(Store(folders), prefsFile());
}

// A failing QVERIFY here marks the test as failed but returns only from this helper; the calling
// test carries on with whatever is on disk.
void TestAppController::writeStore(StoredFile kind)
{
    if (kind == StoredFile::None)
        return;
    QVERIFY(QDir().mkpath(QFileInfo(notesFile()).path()));
    // This start value is the Unreadable case: the list and the object are never closed. The two
    // branches below replace it for the kinds that need valid JSON.
    QByteArray bytes = "{ \"version\": 1, \"notes\": [ {";
    if (kind == StoredFile::EmptyList)
        bytes = "{\"version\": 1, \"notes\": []}";
    if (kind == StoredFile::TwoNotes) {
        StoreFile file;
        file.notes = {record(QStringLiteral("first"), 100, 100),
                      record(QStringLiteral("second"), 300, 200)};
        bytes = *storejson::encode(file);
    }
    QFile out(notesFile());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// The stored notes are deleted along with the folder, so whatever is read after unblockStoreFolder
// must have been written by a later save.
void TestAppController::blockStoreFolder()
{
    const QString folder = QFileInfo(notesFile()).path();
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

// Removes the blocking file but does not bring the folder back; the save that follows has to
// create it again.
void TestAppController::unblockStoreFolder()
{
    QVERIFY(QFile::remove(QFileInfo(notesFile()).path()));
}

// Reads the file afresh on each call. A missing file and one that cannot be decoded both give an
// empty list, so a size of 0 does not tell which it was, and front() needs a file known to hold
// notes.
std::vector<NoteData> TestAppController::storedNotes() const
{
    QFile in(notesFile());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const auto file = storejson::decode(in.readAll());
    return file ? file->notes : std::vector<NoteData>{};
}

// Returns exactly the list that was encoded, so tests can compare fields and ids with what they
// find later. An existing notes file is overwritten, which the reload case uses to swap the store
// under a running controller.
std::vector<NoteData> TestAppController::writeManyNotes(int count)
{
    StoreFile file;
    for (int i = 0; i < count; ++i) {
        // Positions stay within 20 to 59 across and 30 to 59 up and repeat every 120 notes: note
        // 45 sits at (25, 45), and note 120 is back at (20, 30). Notes are therefore told apart by
        // id or text, not by place.
        NoteData data = record(QStringLiteral("note %1").arg(i), 20 + i % 40, 30 + i % 30);
        data.id = QUuid::createUuid();
        data.w = 240;
        data.h = 220;
        file.notes.push_back(data);
    }
    // QVERIFY expands to a plain return on failure, which does not compile in a function with a
    // result. The void lambda, called on the spot, gives it something to return from; the file is
    // also closed when it ends.
    [&] {
        QVERIFY(QDir().mkpath(QFileInfo(notesFile()).path()));
        QFile out(notesFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(*storejson::encode(file));
    }();
    return file.notes;
}

// The welcome note is expected only when the launch flag is unset and no notes could be read.
// Stored notes suppress it even on a first launch, and a backup is expected only for the
// unreadable file.
void TestAppController::launch_data()
{
    QTest::addColumn<StoredFile>("stored");
    QTest::addColumn<bool>("launchedBefore");
    QTest::addColumn<QStringList>("expectedTexts"); // "welcome" for the welcome note
    QTest::addColumn<bool>("backup");

    const QStringList welcomeOnly{QStringLiteral("welcome")};
    QTest::newRow("first launch, no file") << StoredFile::None << false << welcomeOnly << false;
    QTest::newRow("later launch, no file") << StoredFile::None << true << QStringList() << false;
    QTest::newRow("later launch, every note deleted")
        << StoredFile::EmptyList << true << QStringList() << false;
    QTest::newRow("first launch, unreadable file")
        << StoredFile::Unreadable << false << welcomeOnly << true;
    QTest::newRow("later launch, unreadable file")
        << StoredFile::Unreadable << true << QStringList() << true;
    QTest::newRow("first launch, stored notes")
        << StoredFile::TwoNotes << false
        << QStringList{QStringLiteral("first"), QStringLiteral("second")} << false;
}

void TestAppController::launch()
{
    QFETCH(StoredFile, stored);
    QFETCH(bool, launchedBefore);
    QFETCH(QStringList, expectedTexts);
    QFETCH(bool, backup);

    writeStore(stored);
    // The flag goes through a temporary Preferences object before the controller exists, so the
    // controller meets it as the trace of an earlier run.
    if (launchedBefore)
        Preferences(prefsFile()).setBool(prefs::launchedBefore, true);

    // The spy must be attached before launch, because the message about an unreadable file is
    // emitted during that call.
    auto app = makeController();
    QSignalSpy told(app.get(), &AppController::userTold);
    app->launch();

    // An unreadable file is news to the user: where its content went.
    QCOMPARE(told.size(), backup ? 1 : 0);
    if (backup)
        QVERIFY(told.front().front().toString().contains(QStringLiteral("a copy of it was kept")));

    const std::vector<NoteController*> notes = app->noteList();
    QCOMPARE(qsizetype(notes.size()), expectedTexts.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // "welcome" in the table is a marker, not the note's text. The cloud name is empty because
        // the store is local, which selects the wording for this computer.
        const QString expected = expectedTexts.at(qsizetype(i)) == u"welcome"
                                     ? welcome::text(QString(), welcome::websiteHost())
                                     : expectedTexts.at(qsizetype(i));
        QCOMPARE(notes[i]->snapshot().text, expected);
        QVERIFY(notes[i]->window()->isVisible());
    }
    // The last note should have the focus. Where the application has no focus window at all, as
    // can happen on some test platforms, this cannot be asked for and the check passes.
    if (!notes.empty())
        QVERIFY(notes.back()->window()->isActiveWindow() ||
                QGuiApplication::focusWindow() == nullptr);
    // A new Preferences object reads the settings file, so this shows that the flag was set on
    // disk and not just in the running controller.
    QVERIFY(Preferences(prefsFile()).plainBool(prefs::launchedBefore));

    const QStringList backups =
        QDir(QFileInfo(notesFile()).path()).entryList({QStringLiteral("notes-backup-*.json")});
    QCOMPARE(backups.size(), backup ? 1 : 0);

    // The welcome note reaches the file at quit at the latest.
    app->quit();
    QCOMPARE(qsizetype(storedNotes().size()), expectedTexts.size());
}

void TestAppController::welcomeText_data()
{
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("savedLine");
    QTest::addColumn<QString>("makerLine");
    QTest::newRow("cloud folder and website")
        << QStringLiteral("Nextcloud") << QStringLiteral("varnholt.de")
        << QStringLiteral(u"Everything saves automatically to Nextcloud \u203A Quillmote.")
        << QStringLiteral(u"Quillmote by Varnholt \u2014 https://varnholt.de");
    QTest::newRow("this computer, no website")
        << QString() << QString()
        << QStringLiteral("Everything saves automatically on this computer.")
        << QStringLiteral("Quillmote by Varnholt");
}

void TestAppController::welcomeText()
{
    QFETCH(QString, cloud);
    QFETCH(QString, host);
    QFETCH(QString, savedLine);
    QFETCH(QString, makerLine);
    const QString text = welcome::text(cloud, host);
    const QStringList lines = text.split(u'\n');
    // Nine lines including the blank ones. The line at index 5 is counted but its text is not
    // compared, so a change there alone goes unnoticed.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.at(0), QStringLiteral("Hi!"));
    QCOMPARE(lines.at(1), QString());
    // The buttons as they look, and the right-click on the top bar.
    QVERIFY(lines.at(2).contains(QStringLiteral("(Aa)")));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("Circled dots (More):")));
    QCOMPARE(lines.at(4), QStringLiteral("Right-click the top bar for all commands."));
    QCOMPARE(lines.at(6), savedLine);
    QCOMPARE(lines.at(7), QString());
    QCOMPARE(lines.at(8), makerLine);

    // Every field at its default but the text and a frame that shows all of it.
    const NoteData note = welcome::note(cloud, host);
    // Copying only id, text, width and height makes the comparison prove that all other compared
    // fields are defaults. The position is not copied, so equality together with the next check
    // also pins the default position to (200, 400).
    NoteData defaults;
    defaults.id = note.id;
    defaults.text = text;
    defaults.w = note.w;
    defaults.h = note.h;
    QCOMPARE(note, defaults);
    QCOMPARE(QPointF(note.x, note.y), QPointF(200, 400));
    NoteController shown(note, nullptr);
    shown.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.window()));
    // A scroll bar maximum of 0 means no line is cut off. The range depends on the laid-out
    // window, hence the wait for it to be exposed first.
    QCOMPARE(shown.textView()->verticalScrollBar()->maximum(), 0);
    QVERIFY(note.h <= 480);
}

// No store is written, so the first launch supplies a welcome note to type into.
void TestAppController::burstOfChangesWritesOnceAfterTheDelay()
{
    auto app = makeController();
    app->launch();
    QSignalSpy saved(app.get(), &AppController::notesSaved);
    NoteController* note = app->noteList().front();

    QElapsedTimer sinceLast;
    for (int i = 0; i < 5; ++i) {
        note->textView()->insertPlainText(QStringLiteral("x"));
        app->noteChanged();
        // Restarted after every change, so it measures from the last one. The fifth change comes
        // about 400 ms after the first; a delay counted from the first change would end that much
        // sooner on this clock.
        sinceLast.start();
        QTest::qWait(100);
    }
    QCOMPARE(saved.size(), 0);
    QVERIFY(app->isSavePending());
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 3000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceLast.elapsed() >= 560, qPrintable(QString::number(sinceLast.elapsed())));
    QVERIFY(!app->isSavePending());
    // The text is inserted at the cursor, which stands at the start of the welcome text, so all
    // five letters lead the stored note. One write holding all of them shows the burst was merged.
    QVERIFY(storedNotes().front().text.startsWith(QStringLiteral("xxxxx")));
    // Longer than the quiet time measured above, so a second write left over from an earlier
    // change would show up in the count.
    QTest::qWait(800);
    QCOMPARE(saved.size(), 1);
}

void TestAppController::removeAndQuitWriteAtOnce()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    QSignalSpy saved(app.get(), &AppController::notesSaved);
    QSignalSpy quitting(app.get(), &AppController::quitRequested);

    // Leaves a delayed save pending on purpose. The removal must absorb it: one write in total and
    // nothing pending afterwards.
    app->noteChanged();
    NoteController* first = app->noteList().front();
    // The window is destroyed later than the removal, so at this point it may be gone or merely
    // hidden. QPointer turns null in the first case, where a plain pointer would dangle.
    QPointer<QWidget> window = first->window();
    app->remove(first);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!app->isSavePending());
    QCOMPARE(app->noteList().size(), std::size_t(1));
    QVERIFY(!window || !window->isVisible());
    QCOMPARE(storedNotes().size(), std::size_t(1));
    QCOMPARE(storedNotes().front().text, QStringLiteral("second"));

    // A controller that is not in the list: nothing changes, but the file is written.
    NoteController stranger(record(QStringLiteral("stranger"), 0, 0), app.get());
    // With the file deleted, the single note read below can only come from the write made by this
    // call.
    QFile::remove(notesFile());
    app->remove(&stranger);
    QCOMPARE(saved.size(), 2);
    QCOMPARE(storedNotes().size(), std::size_t(1));

    // Typed without letting the save delay pass, so quit itself has to take the text from the
    // editor and write it.
    app->noteList().front()->textView()->setPlainText(QStringLiteral("typed just now"));
    app->quit();
    QCOMPARE(saved.size(), 3);
    QCOMPARE(quitting.size(), 1);
    QCOMPARE(storedNotes().front().text, QStringLiteral("typed just now"));
}

// Saves after typing run off the UI thread; quitting while one is in flight
// still leaves the last words on disk, and our own writes reported by the
// watcher meanwhile are not taken for another computer's.
void TestAppController::quitWhileSavingWritesTheNewest()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    QSignalSpy quitting(app.get(), &AppController::quitRequested);
    QTextEdit* edit = app->noteList().front()->textView();
    for (int round = 0; round < 4; ++round) {
        edit->setPlainText(QStringLiteral("round %1").arg(round));
        // The save delay runs out; the event loop starts the save and goes on.
        QTest::qSleep(AppController::saveDelayMs + 60);
        QCoreApplication::processEvents();
    }
    // The save of "round 3" may still be in flight here. Quit has to make sure that the older text
    // does not land on disk after this one.
    edit->setPlainText(QStringLiteral("typed last"));
    app->quit();
    QCOMPARE(quitting.size(), 1);
    QVERIFY(!app->isSavePending());
    QCOMPARE(storedNotes().front().text, QStringLiteral("typed last"));
    QCOMPARE(storedNotes().back().text, QStringLiteral("second"));
    QTest::qWait(500); // the watcher's report of the last write
    QCOMPARE(app->externalMerges(), 0);
}

void TestAppController::newNotePlacementAndCopiedLooks()
{
    // Keeps the welcome note away, so the list starts empty and the number of notes before each
    // new one is known exactly.
    Preferences(prefsFile()).setBool(prefs::launchedBefore, true);
    auto app = makeController();
    // No grid and no magnet: the note stays where it was placed.
    app->setGridSize(0);
    app->setMagneticEdges(false);
    app->launch();
    QCOMPARE(app->noteList().size(), std::size_t(0));
    const QRectF screen = *AppController::mainVisibleFrame();
    // Half of the 240 by 220 default size is taken off the screen's centre. On a screen of 1440 by
    // 900 at the origin the centre is (720, 450) and the frame starts at (600, 340).
    const QPointF centre(screen.center().x() - 120, screen.center().y() - 110);

    NoteController* first = app->newNote();
    QCOMPARE(first->frame(), QRectF(centre, QSizeF(240, 220)));
    QCOMPARE(first->data().colorIndex, 0);
    QCOMPARE(first->data().fontName, QStringLiteral("System"));
    QCOMPARE(first->data().fontSize, 14.0);
    QCOMPARE(first->data().translucent, std::nullopt);
    QVERIFY(app->isSavePending());
    QCOMPARE(first->textView()->hasFocus() || QApplication::focusWidget() == nullptr, true);

    // The next new note must copy colour, font and translucency from this one, but not its text or
    // its collapsed state, and it must open at the default size.
    NoteData styled = record(QStringLiteral("styled"), 40, 40);
    styled.colorIndex = 4;
    styled.fontName = QStringLiteral("Menlo");
    styled.fontSize = 22;
    styled.translucent = true;
    styled.collapsed = true;
    styled.expandedHeight = 300;
    app->addNote(styled);

    NoteController* third = app->newNote(); // two notes before it
    // Two notes before it give an offset of 60, that is 30 a note on each axis. Frames count y
    // upwards from the bottom of the screen, so the negative y moves the note down.
    QCOMPARE(third->frame().topLeft(), centre + QPointF(60, -60));
    QCOMPARE(third->data().colorIndex, 4);
    QCOMPARE(third->data().fontName, QStringLiteral("Menlo"));
    QCOMPARE(third->data().fontSize, 22.0);
    QCOMPARE(third->data().translucent, std::optional<bool>(true));
    QCOMPARE(third->snapshot().text, QString());
    QCOMPARE(third->data().collapsed, std::nullopt);
    QCOMPARE(third->frame().size(), QSizeF(240, 220));

    // Three notes exist, and i runs from 3 to 7, adding five. The note after the loop therefore
    // has eight before it, where the offset starts over at zero.
    for (int i = 3; i < 8; ++i)
        app->newNote();
    NoteController* ninth = app->newNote(); // eight before it: back to the centre
    QCOMPARE(ninth->frame().topLeft(), centre);
    // The last note's absent translucency is copied as absent.
    QCOMPARE(ninth->data().translucent, std::optional<bool>(true));
    QCOMPARE(app->noteList().back(), ninth);
    QVERIFY(ninth->window()->isVisible());
}

void TestAppController::reloadKeepsTyping()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    // Hidden first, so that being visible after the reload shows that reload brings the notes
    // back.
    app->toggleVisible();
    QVERIFY(!app->isVisible());
    app->noteList().front()->textView()->setPlainText(QStringLiteral("not yet saved"));
    QVERIFY(app->isSavePending());
    // The order inside reload is what counts: pending typing must reach the file before the file
    // is read again, or the stored text would replace it.
    app->reload();
    QVERIFY(!app->isSavePending());
    QVERIFY(app->isVisible());
    QCOMPARE(app->noteList().size(), std::size_t(2));
    QCOMPARE(app->noteList().front()->snapshot().text, QStringLiteral("not yet saved"));
    QCOMPARE(app->noteList().back()->snapshot().text, QStringLiteral("second"));
    QVERIFY(app->noteList().front()->window()->isVisible());
    QCOMPARE(storedNotes().front().text, QStringLiteral("not yet saved"));

    // While the typing cannot be saved, a reload would throw it away: it waits.
    blockStoreFolder();
    app->noteList().back()->textView()->setPlainText(QStringLiteral("unsaved"));
    // The pointer's identity shows that the controllers were not rebuilt. It is compared before it
    // is dereferenced below: QCOMPARE returns on a mismatch, so a replaced controller is never
    // touched.
    NoteController* before = app->noteList().back();
    QSignalSpy told(app.get(), &AppController::userTold);
    app->reload();
    QCOMPARE(app->noteList().back(), before);
    QCOMPARE(before->snapshot().text, QStringLiteral("unsaved"));
    // ...and says why.
    QVERIFY(!told.isEmpty());
    QVERIFY2(told.last().first().toString().contains(u"not reloaded"),
             qPrintable(told.last().first().toString()));
}

void TestAppController::saveFailureIsRetriedAndQuitAsks()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    QSignalSpy quitting(app.get(), &AppController::quitRequested);
    QStringList asked;
    AppController::QuitChoice answer = AppController::QuitChoice::Cancel;
    // The answer is captured by reference, so assigning to it later in the test changes what the
    // next question returns. Each call also records the error text, which lets the test count how
    // often the user was asked.
    app->setQuitQuestion([&](const QString& error) {
        asked.append(error);
        return answer;
    });

    blockStoreFolder();
    app->noteList().front()->textView()->setPlainText(QStringLiteral("typed on a full disk"));
    // Saves directly instead of waiting for the delay; the failure must show at once in the
    // monitor and arm the retry.
    app->saveNow();
    QVERIFY(app->saveMonitor().failing());
    QVERIFY(app->isRetryPending());

    // Quitting now would lose the typing: the user is asked, and may stay.
    app->quit();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.front().contains(QStringLiteral("notes.json")), qPrintable(asked.front()));
    QCOMPARE(quitting.size(), 0);

    // The retry writes the typing once the disk takes it again, unasked.
    unblockStoreFolder();
    // Twice the retry interval leaves room for one full retry. Nothing is typed or called in
    // between, so only the retry can have written the note.
    QTRY_VERIFY_WITH_TIMEOUT(!app->saveMonitor().failing(), SaveMonitor::retryIntervalMs * 2);
    QVERIFY(!app->isRetryPending());
    QCOMPARE(storedNotes().front().text, QStringLiteral("typed on a full disk"));
    // With the disk writable the quit saves without asking, so the question count stays at 1 while
    // the first quit request goes out.
    app->quit();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(quitting.size(), 1);

    // "Quit Anyway" quits; a termination signal never asks.
    blockStoreFolder();
    answer = AppController::QuitChoice::QuitAnyway;
    app->quit();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(quitting.size(), 2);
    app->terminate();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(quitting.size(), 3);
}

void TestAppController::hideShowAndToggle()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    QSignalSpy saved(app.get(), &AppController::notesSaved);
    const auto windowsVisible = [&app] {
        int n = 0;
        for (NoteController* note : app->noteList())
            n += note->window()->isVisible() ? 1 : 0;
        return n;
    };
    QCOMPARE(windowsVisible(), 2);

    app->toggleVisible();
    QCOMPARE(saved.size(), 1); // hiding writes at once
    QCOMPARE(windowsVisible(), 0);
    app->bringToFront(); // nothing while hidden
    QCOMPARE(windowsVisible(), 0);
    app->toggleVisible();
    QCOMPARE(windowsVisible(), 2);

    // Hide sets a state where toggleVisible flips one, so a second Hide must leave the notes
    // hidden.
    app->execute(AppCommand::Hide);
    app->execute(AppCommand::Hide);
    QVERIFY(!app->isVisible());
    QCOMPARE(windowsVisible(), 0);
    app->handleReopen();
    QVERIFY(app->isVisible());
    QCOMPARE(windowsVisible(), 2);
}

void TestAppController::collapseAndExpandAll()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    NoteController* first = app->noteList().front();
    // One note is collapsed ahead of the rest. Collapsing it again must not replace the height it
    // returns to with the height of its collapsed strip.
    first->setCollapsed(true, false);
    const auto storedHeight = first->data().expandedHeight;

    app->collapseAll();
    for (NoteController* note : app->noteList())
        QVERIFY(note->isCollapsed());
    // Already collapsed: left alone.
    QCOMPARE(first->data().expandedHeight, storedHeight);

    app->expandAll();
    for (NoteController* note : app->noteList()) {
        QVERIFY(!note->isCollapsed());
        QCOMPARE(note->frame().height(), 220.0);
    }
}

void TestAppController::preferencesReachEveryNote()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    // True for an empty list too, so it says something only while notes exist.
    const auto allFlagged = [&app](Qt::WindowType flag) {
        for (NoteController* note : app->noteList()) {
            if (!note->window()->windowFlags().testFlag(flag))
                return false;
        }
        return true;
    };
    QVERIFY(!allFlagged(Qt::WindowStaysOnTopHint));
    app->setOnTop(true);
    QVERIFY(allFlagged(Qt::WindowStaysOnTopHint));
    // Notes made later read the preference as they are added.
    app->newNote();
    QVERIFY(allFlagged(Qt::WindowStaysOnTopHint));
    // Kept below and on top exclude each other; a note's own choice (here: not
    // on top) holds.
    app->noteList().front()->toggleLevel(WindowLevel::Above);
    app->setKeepBelow(true);
    QVERIFY(!app->onTop());
    for (NoteController* note : app->noteList()) {
        const bool own = note == app->noteList().front();
        QCOMPARE(note->windowLevel(), own ? WindowLevel::Normal : WindowLevel::Below);
        QCOMPARE(bool(note->window()->windowFlags() & Qt::WindowStaysOnBottomHint), !own);
    }
    app->setAllWorkspaces(true);
    QVERIFY(app->noteList().back()->onAllWorkspaces());
    app->setOnTop(true);
    QVERIFY(!app->keepBelow());
    for (NoteController* note : app->noteList()) {
        QCOMPARE(bool(note->window()->windowFlags() & Qt::WindowStaysOnTopHint),
                 note != app->noteList().front());
    }

    QVERIFY(app->showInDock());
    app->setShowInDock(false);
    QVERIFY(!app->showInDock());
    for (NoteController* note : app->noteList())
        QCOMPARE(note->window()->windowType(), Qt::Tool);

    // Starts without a value, so "never called" can be told from "called with false"; a plain bool
    // starting as false would pass even if the handler were not invoked.
    std::optional<bool> tray;
    app->setTrayVisibilityHandler([&tray](bool visible) { tray = visible; });
    app->setShowInMenuBar(false);
    QCOMPARE(tray, std::optional<bool>(false));
    QVERIFY(!app->showInMenuBar());

    app->setGridSize(0);
    QCOMPARE(app->gridSize(), 0);
    app->setAutoUpdateCheck(false);
    QVERIFY(!app->autoUpdateCheck());
    // Everything was written through to the file.
    Preferences reread(prefsFile());
    QCOMPARE(reread.intValue(prefs::gridSize), qint64(0));
    QVERIFY(reread.plainBool(prefs::onTop));
    QVERIFY(!reread.plainBool(prefs::keepBelow));
    QVERIFY(reread.plainBool(prefs::allWorkspaces));
    QVERIFY(!reread.boolValue(prefs::showInDock));
}

void TestAppController::arrangeFromTheTopLeft()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    app->toggleVisible();
    app->arrangeNotes(7); // an unknown tag arranges from the top left
    QVERIFY(app->isVisible());
    const QRectF v = *AppController::mainVisibleFrame();
    const std::vector<NoteController*> notes = app->noteList();
    // y counts upwards, so the top row starts a 20 margin and a note's height below the upper
    // edge. With a frame of height 900 at y 0 that is 900 - 20 - 220 = 660; the second note sits
    // 12 lower still, at 660 - 12 - 220 = 428.
    QCOMPARE(notes[0]->frame(), QRectF(v.x() + 20, v.y() + v.height() - 20 - 220, 240, 220));
    QCOMPARE(notes[1]->frame(),
             QRectF(v.x() + 20, v.y() + v.height() - 20 - 220 - 12 - 220, 240, 220));
    QVERIFY(notes[1]->window()->isVisible());
    // The moves reach the file through the save timer.
    QVERIFY(app->isSavePending());
}

void TestAppController::commandsFromASecondStart()
{
    auto app = makeController();
    // The first launch makes a welcome note, so new-note brings the count to 2. The unknown word
    // between the two commands must neither change anything nor stop collapse-all from arriving.
    app->launch();
    const QString socket = m_dir->filePath(QStringLiteral("instance.socket"));
    InstanceServer server;
    QVERIFY(server.listen(socket));
    connect(&server, &InstanceServer::messageReceived, app.get(), &AppController::handleMessage);

    // Takes its own copy of the socket path, as it runs on another thread. Failures there go to
    // qFatal, since a failing QVERIFY would only return from the lambda.
    std::unique_ptr<QThread> secondStart(QThread::create([socket] {
        for (const char* word : {"new-note", "no-such-command", "collapse-all"}) {
            if (singleinstance::forward(QString::fromLatin1(word), socket) !=
                singleinstance::Outcome::Forwarded)
                qFatal("not forwarded: %s", word);
        }
    }));
    secondStart->start();
    // The server lives in this thread and depends on its events. Waiting 10 ms at a time and
    // processing events in between keeps it answering; one unlimited wait would leave it silent
    // while the other thread sends.
    while (!secondStart->wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
    // One more pass for events that arrived just as the thread ended.
    QCoreApplication::processEvents();

    QCOMPARE(app->noteList().size(), std::size_t(2));
    for (NoteController* note : app->noteList())
        QVERIFY(note->isCollapsed());
}

namespace {

QStringList textsOf(const std::vector<NoteData>& notes)
{
    QStringList texts;
    for (const NoteData& note : notes)
        texts << note.text;
    return texts;
}

} // namespace

void TestAppController::manyNotesLoadInBatches()
{
    // The launch builds at most launchBatchSize windows, so at least two further batches and 7
    // notes remain. That keeps the loading state observable right after launch.
    const int count = AppController::launchBatchSize + 2 * AppController::loadBatchSize + 7;
    const std::vector<NoteData> written = writeManyNotes(count);
    auto app = makeController();
    app->launch();
    // The first batch is there with the launch, the rest still to come.
    const int launched = int(app->noteList().size());
    QVERIFY(launched >= AppController::loadBatchSize);
    QVERIFY(launched <= AppController::launchBatchSize);
    QVERIFY(app->isLoading());
    // noteList holds just the notes that have a controller, while noteCount and the menu state
    // already count those still waiting to be built.
    QCOMPARE(int(app->noteCount()), count);
    QCOMPARE(app->menuState().noteCount, count);

    // A save meanwhile writes every note, those without a window as read.
    app->saveNow();
    const std::vector<NoteData> saved = storedNotes();
    QCOMPARE(textsOf(saved), textsOf(written));
    // Only notes without a window are compared field by field. Built ones are checked by text
    // alone, because a controller adds rich text and history to what it saves.
    for (std::size_t i = launched; i < saved.size(); ++i)
        QCOMPARE(saved[i], written[i]);

    QTRY_VERIFY(!app->isLoading());
    const std::vector<NoteController*> notes = app->noteList();
    QCOMPARE(int(notes.size()), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(notes[i]->data().id, written[i].id); // in the file's order
        QVERIFY(notes[i]->window()->isVisible());
    }
}

// With nothing outside waiting, the launch makes every window without turning
// the event loop; once a second start waits, each batch has a turn again.
void TestAppController::restOfTheStoreFollowsUnlessSomeoneWaits()
{
    const int count = AppController::launchBatchSize + 3 * AppController::loadBatchSize;
    const std::vector<NoteData> written = writeManyNotes(count);
    {
        auto app = makeController();
        int asked = 0;
        app->setOutsideWaiting([&asked] {
            ++asked;
            return false;
        });
        app->launch();
        QVERIFY(!app->isLoading());
        // Without this, a launch that ignored the callback and simply built everything would pass
        // as well.
        QVERIFY(asked > 0);
        const std::vector<NoteController*> notes = app->noteList();
        QCOMPARE(int(notes.size()), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(notes[i]->data().id, written[i].id);
            QVERIFY(notes[i]->window()->isVisible());
        }
    }
    {
        // Asked first as the launch ends, then after the batch that follows.
        auto app = makeController();
        int asked = 0;
        // The first call answers false and the second true. One more batch is built between them
        // and then launch stops, which gives exactly two calls and at most launchBatchSize +
        // loadBatchSize notes.
        app->setOutsideWaiting([&asked] { return ++asked > 1; });
        app->launch();
        QCOMPARE(asked, 2);
        QVERIFY(app->isLoading());
        QVERIFY(int(app->noteList().size()) <=
                AppController::launchBatchSize + AppController::loadBatchSize);
        QTRY_VERIFY(!app->isLoading());
        QVERIFY(asked > 2);
        QCOMPARE(int(app->noteList().size()), count);
    }
}

void TestAppController::spellingDictionaryAfterTheNotes()
{
    const QStringList installed = Speller().languages();
    // The stored language and the one picked later must differ, or the test could not tell which
    // of them won; hence first and last of at least two.
    if (installed.size() < 2)
        QSKIP("needs two installed spelling dictionaries");
    writeStore(StoredFile::TwoNotes);
    Preferences(prefsFile()).setString(prefs::spellingLanguage, installed.last());

    // The stored language is loaded once the notes are shown.
    auto app = makeController();
    app->launch();
    QCOMPARE(app->noteList().size(), std::size_t(2));
    QVERIFY(app->speller()->language().isEmpty());
    QTRY_COMPARE(app->speller()->language(), installed.last());
    // Destroys the first controller before another one is made on the same notes and settings
    // files.
    app.reset();

    // A language picked before then stays.
    app = makeController();
    app->launch();
    // The argument is an index into the installed languages, so 0 means the first, unlike the
    // stored last one.
    app->setSpellingLanguage(0);
    // Outlasts the delay after which the stored language would be loaded, so a late load that
    // overrode the choice would be seen.
    QTest::qWait(AppController::afterLaunchDelayMs * 2);
    QCOMPARE(app->speller()->language(), installed.first());
    QCOMPARE(Preferences(prefsFile()).stringValue(prefs::spellingLanguage), installed.first());
}

void TestAppController::noDictionaryWhileSpellingIsOff()
{
    if (Speller().languages().isEmpty())
        QSKIP("needs an installed spelling dictionary");
    writeStore(StoredFile::TwoNotes);
    Preferences(prefsFile()).setBool(prefs::checkSpelling, false);
    auto app = makeController();
    app->launch();
    // Waits well past the delay after launch; an empty language right after launch would prove
    // nothing, since loading is put off in any case.
    QTest::qWait(AppController::afterLaunchDelayMs * 4);
    QVERIFY(app->speller()->language().isEmpty());

    for (NoteController* note : app->noteList())
        QVERIFY(!static_cast<NoteTextEdit*>(note->textView())->spellHighlighter());

    // Turned on, it checks at once, in every note.
    app->run(menumodel::Command::ToggleSpelling, 0);
    QVERIFY(app->speller()->isActive());
    for (NoteController* note : app->noteList())
        QVERIFY(static_cast<NoteTextEdit*>(note->textView())->spellHighlighter());
    QVERIFY(Preferences(prefsFile()).boolValue(prefs::checkSpelling));
}

void TestAppController::trayIconAndMenuBarAfterTheNotes()
{
    writeStore(StoredFile::TwoNotes);
    auto app = makeController();
    app->launch();
    QCOMPARE(app->noteList().size(), std::size_t(2));
    // The tray must not hold up the launch. It becomes a child of the controller in a later event
    // loop turn, which is what the poll looks for.
    QVERIFY(!app->findChild<Tray*>());
    QTRY_VERIFY(app->findChild<Tray*>());
    for (const NoteController* note : app->noteList())
        QVERIFY(!note->window()->windowIcon().isNull());
    // A menu bar of no window only where the desktop shows one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A menu bar without a parent is itself a top-level widget, so it turns up in this list.
    const bool menuBarMade = std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
        return qobject_cast<QMenuBar*>(window) != nullptr;
    });
    QCOMPARE(menuBarMade, displayserver::showsParentlessMenuBar());
}

void TestAppController::commandsWhileLoading_data()
{
    QTest::addColumn<QString>("command");
    for (const char* command :
         {"hide", "collapse", "expand", "arrange", "grid", "quit", "reload", "find"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

// A command given while windows are still being made reaches the notes that
// have none yet, in the file written meanwhile and in the windows made later.
void TestAppController::commandsWhileLoading()
{
    QFETCH(QString, command);
    // Three batches beyond the largest launch batch, so loading is still under way when the
    // command is given.
    const int count = AppController::launchBatchSize + 3 * AppController::loadBatchSize;
    std::vector<NoteData> written = writeManyNotes(count);
    // The notes are stored collapsed, 30 high, with 180 to return to. As 180 differs from both the
    // written 220 and the strip's 30, the height found later can only come from expandedHeight.
    // The file is closed with this block, before the controller reads it.
    if (command == u"expand") {
        for (NoteData& data : written) {
            data.collapsed = true;
            data.expandedHeight = 180;
            data.h = 30;
        }
        StoreFile file;
        file.notes = written;
        QFile out(notesFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(*storejson::encode(file));
    }
    auto app = makeController();
    QSignalSpy quitting(app.get(), &AppController::quitRequested);
    app->launch();
    QVERIFY(app->isLoading());

    if (command == u"hide") {
        app->execute(AppCommand::Hide);
    } else if (command == u"collapse") {
        app->execute(AppCommand::CollapseAll);
    } else if (command == u"expand") {
        app->execute(AppCommand::ExpandAll);
    } else if (command == u"arrange") {
        app->arrangeNotes(0);
    } else if (command == u"grid") {
        // With the magnet off, the grid alone decides where notes move.
        app->setMagneticEdges(false);
        app->setGrid(50);
    } else if (command == u"quit") {
        app->handleMessage(QStringLiteral("quit"));
        QCOMPARE(quitting.size(), 1);
        // None dropped, none changed (built ones gain their rich text, all
        // their history).
        const std::vector<NoteData> saved = storedNotes();
        QCOMPARE(int(saved.size()), count);
        for (int i = 0; i < count; ++i) {
            // Rich text and history are cleared on every note before comparing, so built and
            // unbuilt ones can be held against the written data alike. Anything else that differs
            // is a change the quit should not have made.
            NoteData plain = saved[i];
            plain.rtfd.reset();
            plain.history.reset();
            QCOMPARE(plain, written[i]);
        }
        return;
    } else if (command == u"reload") {
        // The store is replaced by a shorter one with new ids while the old one is half loaded.
        // The checks below use the new list, so a note left over from the old store would break
        // the count.
        written = writeManyNotes(AppController::launchBatchSize + 3);
        app->execute(AppCommand::Reload);
    } else if (command == u"find") {
        // The last note has no window yet; revealing it makes one.
        app->revealMatch(written.back().id, 0, 4);
        const auto notes = app->noteList();
        QCOMPARE(notes.back()->data().id, written.back().id);
        QVERIFY(notes.back()->window()->isVisible());
        QCOMPARE(notes.back()->textView()->textCursor().selectedText(), u"note"_qs);
    }
    // What a save writes now, before the rest is built.
    app->saveNow();
    const std::vector<NoteData> savedEarly = storedNotes();
    QCOMPARE(int(savedEarly.size()), int(written.size()));

    QTRY_VERIFY(!app->isLoading());
    const std::vector<NoteController*> notes = app->noteList();
    QCOMPARE(int(notes.size()), int(written.size()));
    // A set, because the order of building does not matter here. Equal counts plus every written
    // id being present also rule out duplicates.
    QSet<QUuid> ids;
    for (NoteController* note : notes)
        ids.insert(note->data().id);
    for (const NoteData& data : written)
        QVERIFY(ids.contains(data.id));

    if (command == u"hide") {
        for (NoteController* note : notes)
            QVERIFY(!note->window()->isVisible());
    } else if (command == u"collapse" || command == u"expand") {
        const bool collapsed = command == u"collapse";
        for (NoteController* note : notes) {
            QCOMPARE(note->isCollapsed(), collapsed);
            // 30 is the height of a collapsed strip, 180 the stored expandedHeight. Both must hold
            // for notes built after the command as well as before it.
            QCOMPARE(note->frame().height(), collapsed ? 30.0 : 180.0);
        }
        for (const NoteData& data : savedEarly)
            QCOMPARE(data.collapsed.value_or(false), collapsed);
    } else if (command == u"arrange" || command == u"grid") {
        // Every note took a place of its own (arranged) or a grid line.
        QSet<QPair<int, int>> origins;
        const QRectF screen = *AppController::mainVisibleFrame();
        // Pairs windows with saved notes by index, so both lists must be in the same order.
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const QRectF f = notes[i]->frame();
            const QRectF saved(savedEarly[i].x, savedEarly[i].y, savedEarly[i].w, savedEarly[i].h);
            origins.insert({int(saved.x()), int(saved.y())});
            // Columns past the screen's edge are brought back when their window is made.
            if (command == u"arrange" && screen.intersects(saved))
                QCOMPARE(f, saved);
            else if (command == u"grid")
                QCOMPARE(int(f.x()) % 50, 0);
        }
        if (command == u"arrange")
            QCOMPARE(int(origins.size()), count);
    } else if (command == u"reload") {
        QCOMPARE(textsOf(savedEarly), textsOf(written));
        for (NoteController* note : notes)
            QVERIFY(note->window()->isVisible());
    } else {
        for (NoteController* note : notes)
            QVERIFY(note->window()->isVisible());
    }
}

void TestAppController::remindersFireOnceAndAFiringFromElsewhereWins()
{
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid())
        QSKIP("time zone data is not installed");
    const QDate day(2026, 12, 16);
    StoreFile file;
    // The third note carries no reminder and must never appear among the shown titles.
    file.notes = {record(u"pay rent"_s, 100, 700), record(u"call back"_s, 400, 700),
                  record(u"no reminder"_s, 700, 700)};
    file.notes[0].reminder = reminders::make(day, QTime(9, 0), Repeat::Never, berlin);
    file.notes[1].reminder = reminders::make(day, QTime(9, 30), Repeat::Never, berlin);
    QVERIFY(QDir().mkpath(QFileInfo(notesFile()).path()));
    QFile out(notesFile());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(*storejson::encode(file));
    // The file object lives on for the later rewrite, so it is closed by hand to get the bytes to
    // disk before the controller reads them.
    out.close();

    auto app = makeController();
    QDateTime now = reminders::momentOf(day, QTime(8, 59), berlin);
    ReminderScheduler& scheduler = app->reminderScheduler();
    // The clock reads the local variable by reference, so advancing it moves the scheduler's time
    // without real waiting. It is set before launch so that the reminders are first judged at 8:59
    // and neither is due.
    scheduler.setClock([&now] { return now; }, berlin);
    QSignalSpy due(&scheduler, &ReminderScheduler::due);
    app->launch();
    QTRY_VERIFY(scheduler.isArmed());
    QVERIFY(scheduler.remainingMs() <= ReminderScheduler::longestWaitMs);
    app->toggleVisible(); // hidden: a firing shows its note alone
    const auto shown = [&app] {
        QStringList titles;
        for (NoteController* note : app->noteList()) {
            if (note->window()->isVisible())
                titles << note->firstLine();
        }
        return titles;
    };

    // 8:59 plus 60 seconds is 9:00, the first reminder's moment. Calling check directly spares
    // waiting for the scheduler's own timer.
    now = now.addSecs(60);
    scheduler.check();
    QTRY_COMPARE(shown(), QStringList{u"pay rent"_s});
    // Emptiness is tested before indexing, since storedNotes gives an empty list when the file
    // cannot be read at that instant. The firing must reach the file as done, not just the running
    // note.
    QTRY_VERIFY(!storedNotes().empty() && storedNotes()[0].reminder &&
                storedNotes()[0].reminder->done);
    scheduler.check();
    QCOMPARE(due.size(), 1); // fired once

    // The other computer fires "call back" first and writes it done.
    std::vector<NoteData> there = storedNotes();
    NoteData fired = there[1];
    fired.reminder->done = true;
    // The change goes into the note's history, made from the old note and the changed one, and is
    // not just a flag flipped in the file. The old note stays unchanged until the result is
    // assigned over it.
    there[1] = notehistory::recordEdit(&there[1], fired, u"ffffffffffffffff"_s);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(*storejson::encode(StoreFile{1, there}));
    out.close();
    now = now.addSecs(30 * 60);
    // The clock now reads 9:30. No event loop turn lies between the write and this check, so the
    // second reminder can still come due here, and the count reaches 2 although the note must stay
    // hidden.
    scheduler.check();
    QTRY_COMPARE(due.size(), 2);
    // Gives a window that was wrongly opened time to appear before the titles are compared.
    QTest::qWait(50);
    QCOMPARE(shown(), QStringList{u"pay rent"_s}); // not shown again here
    QVERIFY(app->noteList()[1]->data().reminder->done);
    // Nothing pending: nothing ticks.
    QTRY_VERIFY(!scheduler.isArmed());
}

// Supplies main with an application object for the widgets. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAppController)
#include "test_appcontroller.moc"
