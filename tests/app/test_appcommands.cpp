// The command handlers of the menus, run on a launched controller with real note
// windows (offscreen): the parts with logic, without their dialogs.
#include "appcontroller.h"
#include "autostart.h"
#include "headerview.h"
#include "importexport.h"
#include "placement.h"
#include "storejson.h"
#include "textlists.h"
#include "updateui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

using menumodel::Command;

namespace {

// The fields not set here keep NoteData's defaults.
NoteData record(const QString& text, double x, double y)
{
    NoteData data;
    data.text = text;
    data.x = x;
    data.y = y;
    return data;
}

// A file that cannot be opened reads like an empty one, so a test learns of it from its own
// comparison.
QByteArray readAll(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Sets an environment variable for one scope.
class EnvOverride final
{
public:
    // The old state is taken before the new value is set. m_had is needed beside m_old because
    // qgetenv() gives an empty array both for an unset variable and for one set to nothing.
    EnvOverride(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvOverride()
    {
        // Puts back unset as unset: writing the empty m_old instead would leave the variable
        // defined.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    // Kept as a pointer, not copied, so the name must outlive the object, as a string literal
    // does.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// one starts with a temporary folder of its own. The tests launch a controller on that folder, act
// on it as a user would, and then compare the live objects with what is read back from the files.
class TestAppCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void notesCarryTheCommandMenuAndShortcuts();
    void dockAndTrayToggles_data();
    void dockAndTrayToggles();
    void gridChoiceStoresAndSettlesEveryNote();
    void openAtLoginWritesAndRemovesTheEntry();
    void exportWritesEveryNoteAsShown();
    void listNotesKeepTheirMarkers();
    void newNoteHoldsTheCommandLineText();
    void importAddsShowsAndSaves();
    void updateCheckScheduledAtLaunch_data();
    void updateCheckScheduledAtLaunch();
    void updateAlertButtons_data();
    void updateAlertButtons();

private:
    // Launches a controller over a store holding notes (none: a later launch
    // without notes).
    [[nodiscard]] std::unique_ptr<AppController> launched(const std::vector<NoteData>& notes);
    // Leaves the controller unlaunched, for a test that must set something on it first.
    [[nodiscard]] std::unique_ptr<AppController> makeController();
    [[nodiscard]] std::vector<NoteData> storedNotes() const;
    [[nodiscard]] QString notesFile() const
    {
        return m_dir->filePath(QStringLiteral("local/Quillmote/notes.json"));
    }
    [[nodiscard]] QString prefsFile() const
    {
        return m_dir->filePath(QStringLiteral("settings.json"));
    }

    // Held by pointer so that init() can make a new folder for each run and cleanup() can remove
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The preference is written before a controller exists, so that the launch counts as a later one
// and not as the first.
void TestAppCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Preferences(prefsFile()).setBool(prefs::launchedBefore, true);
}

void TestAppCommands::cleanup()
{
    // Objects given to deleteLater() are destroyed here, while the folder still exists; a test
    // function that returns does not do this by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

std::unique_ptr<AppController> TestAppCommands::makeController()
{
    // The cloud folder is named but never created, so the notes are expected under the local one,
    // where notesFile() looks.
    StoreFolders folders;
    folders.cloud = m_dir->filePath(QStringLiteral("NoCloudHere"));
    folders.local = m_dir->filePath(QStringLiteral("local"));
    folders.cloudDisplayName = QStringLiteral("NoCloudHere");
    return std::make_unique<AppController>(Store(folders), prefsFile());
}

std::unique_ptr<AppController> TestAppCommands::launched(const std::vector<NoteData>& notes)
{
    // An empty list writes no store file at all, which is not the same as a store file holding no
    // notes.
    if (!notes.empty()) {
        QDir().mkpath(QFileInfo(notesFile()).path());
        StoreFile file;
        file.notes = notes;
        QFile out(notesFile());
        // QVERIFY cannot be used in a function that returns a value, so a failed setup ends the
        // whole run. The file is closed at the end of this block, which puts the notes on disk
        // before the controller looks for them.
        if (!out.open(QIODevice::WriteOnly) || out.write(*storejson::encode(file)) < 0)
            qFatal("cannot write the store file");
    }
    auto app = makeController();
    app->launch();
    return app;
}

// A missing or undecodable store gives an empty list, so callers compare the size before they
// index into it.
std::vector<NoteData> TestAppCommands::storedNotes() const
{
    const auto file = storejson::decode(readAll(notesFile()));
    return file ? file->notes : std::vector<NoteData>{};
}

void TestAppCommands::notesCarryTheCommandMenuAndShortcuts()
{
    auto app = launched({record(QStringLiteral("one"), 100, 100)});
    NoteController* note = app->noteList().front();

    // Ctrl+N works from the note's window.
    QAction* newNote = nullptr;
    // The action is found by its shortcut, not by its text, and then triggered directly; no key
    // press is simulated.
    for (QAction* action : note->window()->actions()) {
        if (action->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+N"))))
            newNote = action;
    }
    QVERIFY(newNote);
    newNote->trigger();
    QCOMPARE(app->noteList().size(), std::size_t(2));

    // A right-click on the top bar opens the command list, filled afresh.
    note->header()->onContextMenu(QPoint(50, 50));
    // The popup may appear only after events have run, so this polls for a while instead of
    // looking once.
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    // QMenu::actions() counts separators too, so 38 and the index 35 below are positions in the
    // whole list, not numbers of commands.
    QCOMPARE(actions.size(), 38);
    QCOMPARE(actions.front()->text(), QStringLiteral("About Quillmote"));
    // One note was launched and one came from the shortcut, so the text shows that the menu was
    // filled after the second note was made.
    QCOMPARE(actions.at(35)->text(), QStringLiteral("Notes: 2"));
    menu->close();
}

// Each row gives the two switches at launch, the command, and the two switches afterwards. The
// rule under test is that at least one stays on: from dock on and tray off, ToggleDock changes
// nothing, while from both on it leaves the tray alone.
void TestAppCommands::dockAndTrayToggles_data()
{
    QTest::addColumn<bool>("dock");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("dockAfter");
    QTest::addColumn<bool>("trayAfter");

    QTest::newRow("taskbar off while the tray shows")
        << true << true << Command::ToggleDock << false << true;
    QTest::newRow("taskbar off refused: it is the last one")
        << true << false << Command::ToggleDock << true << false;
    QTest::newRow("taskbar back on") << false << true << Command::ToggleDock << true << true;
    QTest::newRow("tray off while the taskbar shows")
        << true << true << Command::ToggleMenuBar << true << false;
    QTest::newRow("tray off refused: it is the last one")
        << false << true << Command::ToggleMenuBar << false << true;
    QTest::newRow("tray back on") << true << false << Command::ToggleMenuBar << true << true;
}

void TestAppCommands::dockAndTrayToggles()
{
    QFETCH(bool, dock);
    QFETCH(bool, tray);
    QFETCH(Command, command);
    QFETCH(bool, dockAfter);
    QFETCH(bool, trayAfter);

    // Both switches go into the settings file before the launch, so the controller starts from the
    // row's state.
    Preferences(prefsFile()).setBool(prefs::showInDock, dock);
    Preferences(prefsFile()).setBool(prefs::showInMenuBar, tray);
    auto app = launched({record(QStringLiteral("one"), 100, 100)});
    app->run(command, 0);

    QCOMPARE(app->showInDock(), dockAfter);
    QCOMPARE(app->showInMenuBar(), trayAfter);
    // A second Preferences object reads the file again, so this proves that the result was stored
    // and not merely held in memory. A refused toggle must leave the stored values as they were
    // too.
    const Preferences reread(prefsFile());
    QCOMPARE(reread.boolValue(prefs::showInDock), dockAfter);
    QCOMPARE(reread.boolValue(prefs::showInMenuBar), trayAfter);
    // Comparing the two conditions tests both directions: a note is a Qt::Tool window when the
    // dock switch is off, and is not one when it is on.
    QCOMPARE(app->noteList().front()->window()->windowType() == Qt::Tool, !dockAfter);
    QCOMPARE(app->menuState().showInMenuBar, trayAfter);
}

void TestAppCommands::gridChoiceStoresAndSettlesEveryNote()
{
    Preferences(prefsFile()).setBool(prefs::magneticEdges, false);
    // The start positions are uneven so that a grid of 40 has to move both notes; the loop below
    // verifies that it does.
    auto app = launched(
        {record(QStringLiteral("shown"), 103, 107), record(QStringLiteral("hidden"), 333, 251)});
    const std::vector<NoteController*> notes = app->noteList();
    // The second note is hidden to show that the grid reaches notes that are not on screen, and
    // does not bring them back.
    notes[1]->window()->hide();
    // The frames come from the windows after the launch, not from the records, so the expected
    // result is worked out from where the notes really are.
    std::vector<QRectF> before;
    for (NoteController* note : notes)
        before.push_back(note->frame());

    app->run(Command::SetGrid, 40);

    QCOMPARE(Preferences(prefsFile()).intValue(prefs::gridSize), qint64(40));
    QCOMPARE(app->gridSize(), 40);
    QCOMPARE(app->menuState().gridSize, std::optional<qint64>(40));
    const QRectF area = *AppController::mainVisibleFrame();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const QRectF expected = placement::gridFrame(before[i], area, 40, false);
        // Without this check, a note that already sat on the grid would pass the next comparison
        // without having been moved.
        QVERIFY(expected != before[i]);
        QCOMPARE(notes[i]->frame(), expected);
        // The record has to follow the window, or the next save would store the old position.
        QCOMPARE(notes[i]->data().x, expected.x());
    }
    QVERIFY(!notes[1]->window()->isVisible());
    // Settling the notes only marks the store as changed; the write itself is still to come.
    QVERIFY(app->isSavePending());

    app->run(Command::SetGrid, 0); // off: stored as 0, nothing moves
    QCOMPARE(Preferences(prefsFile()).intValue(prefs::gridSize), qint64(0));
    // Turning the grid off does not restore the old frame: the note stays where the grid of 40 put
    // it.
    QCOMPARE(notes[0]->frame(), placement::gridFrame(before[0], area, 40, false));
}

void TestAppCommands::openAtLoginWritesAndRemovesTheEntry()
{
    auto app = launched({});
    const QString entry = autostart::entryPath();
    // The entry must lie under XDG_CONFIG_HOME, because the failure case below works by pointing
    // that variable elsewhere.
    QVERIFY(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!app->menuState().loginEnabled);

    // The same command switches both ways: the first run makes the entry and the second removes
    // it. The menu state is compared with the file each time.
    app->run(Command::ToggleLogin, 0);
    QVERIFY(QFile::exists(entry));
    QVERIFY(readAll(entry).contains("Exec="));
    QVERIFY(app->menuState().loginEnabled);

    app->run(Command::ToggleLogin, 0);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!app->menuState().loginEnabled);

    // A configuration folder that cannot be made: the error comes back, no entry.
    const QString blocker = m_dir->filePath(QStringLiteral("a-file"));
    // A plain file stands where the configuration folder should be. No folder can be made beneath
    // a file, whatever rights the user has, so the failure does not depend on permissions.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Stays in force until the function returns, so the last menu state is also read with the
    // blocked path; after that the old value is back.
    const EnvOverride config("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    // Called directly instead of through run(), since the error text is its return value. The
    // entry was removed above, so this call tries to make it again.
    const std::optional<QString> error = app->switchLogin();
    QVERIFY(error);
    QVERIFY(!error->isEmpty());
    QVERIFY(!app->menuState().loginEnabled);
}

void TestAppCommands::exportWritesEveryNoteAsShown()
{
    // The middle note is empty on purpose, to see whether the export drops it.
    auto app = launched({record(QStringLiteral("first"), 100, 100), record(QString(), 300, 200),
                         record(QStringLiteral("third"), 500, 300)});
    // Typed after the last save: the export takes what the window shows.
    app->noteList().front()->textView()->setPlainText(QStringLiteral("first, edited"));
    const QString path = m_dir->filePath(QStringLiteral("Quillmote Notes.txt"));

    QCOMPARE(app->exportAllTo(path), std::nullopt);
    const QString sep = importexport::exportSeparator();
    // The empty note still takes its place, which gives two separators in a row: text, separator,
    // nothing, separator, text.
    QCOMPARE(QString::fromUtf8(readAll(path)),
             QStringLiteral("first, edited") + sep + sep + QStringLiteral("third"));

    // The parent folders do not exist and the export must not create them; it reports an error and
    // leaves nothing behind.
    const QString unwritable = m_dir->filePath(QStringLiteral("no/such/folder/out.txt"));
    const std::optional<QString> error = app->exportAllTo(unwritable);
    QVERIFY(error);
    QVERIFY(!error->isEmpty());
    QVERIFY(!QFile::exists(unwritable));
}

// Bulleted, numbered and check lists read as the note shows them: in the stored
// text, in the text export and (as Markdown lists) in the Markdown export.
void TestAppCommands::listNotesKeepTheirMarkers()
{
    auto app = launched({record(QStringLiteral("milk\nbread"), 100, 100),
                         record(QStringLiteral("wake\nwork"), 300, 200),
                         record(QStringLiteral("done\nto do"), 500, 300)});
    // Matched to the notes by index: the first becomes bulleted, the second numbered, the third a
    // checklist.
    const textlists::Kind kinds[] = {textlists::Kind::Bulleted, textlists::Kind::Numbered,
                                     textlists::Kind::Checklist};
    const std::vector<NoteController*> notes = app->noteList();
    QCOMPARE(notes.size(), std::size_t(3));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The selection spans the whole document, so both lines of the note become list items.
        QTextCursor cursor(notes[i]->textView()->document());
        cursor.select(QTextCursor::Document);
        textlists::toggle(cursor, kinds[i]);
    }
    // Ticks the first item only, so that the expected text of the third note holds one checked and
    // one open box.
    QVERIFY(textlists::toggleChecked(notes[2]->textView()->document()->firstBlock()));

    // Each line reads as tab, marker, tab, text. Numbers count up within the note, so its second
    // line has 2.
    const QStringList expected{QStringLiteral(u"\t•\tmilk\n\t•\tbread"),
                               QStringLiteral(u"\t1.\twake\n\t2.\twork"),
                               QStringLiteral(u"\t☑\tdone\n\t☐\tto do")};
    for (std::size_t i = 0; i < notes.size(); ++i)
        QCOMPARE(notes[i]->snapshot().text, expected.at(qsizetype(i)));
    // Writes the store now, so that the file can be read without waiting for the save delay.
    app->saveNow();
    const std::vector<NoteData> stored = storedNotes();
    QCOMPARE(stored.size(), std::size_t(3));
    QCOMPARE(stored[2].text, expected.at(2));

    const QString text = m_dir->filePath(QStringLiteral("Notes.txt"));
    QCOMPARE(app->exportAllTo(text), std::nullopt);
    // The text export is the same strings as in the snapshots, joined by the separator, with none
    // after the last note.
    QCOMPARE(QString::fromUtf8(readAll(text)), expected.join(importexport::exportSeparator()));

    // The call is the same as for the text export; the .md ending of the path is what selects
    // Markdown.
    const QString markdown = m_dir->filePath(QStringLiteral("Notes.md"));
    QCOMPARE(app->exportAllTo(markdown), std::nullopt);
    // The markers turn into Markdown's own, such as \t☑\tdone into - [x] done. A --- line stands
    // between notes, and one line break ends the file.
    QCOMPARE(QString::fromUtf8(readAll(markdown)),
             QStringLiteral("- milk\n- bread\n\n---\n\n1. wake\n2. work\n\n---\n\n"
                            "- [x] done\n- [ ] to do\n"));
}

void TestAppCommands::newNoteHoldsTheCommandLineText()
{
    auto app = launched({record(QStringLiteral("old"), 100, 100)});
    // The line break and the non-ASCII character must both come through unchanged.
    app->execute(AppCommand::NewNote, QStringLiteral(u"buy milk\nand bread \ufffd"));
    // Without a text the same command makes an empty note. New notes go to the end of the list, so
    // the two are found at 1 and 2.
    app->execute(AppCommand::NewNote);
    const std::vector<NoteController*> notes = app->noteList();
    QCOMPARE(notes.size(), std::size_t(3));
    QCOMPARE(notes[1]->snapshot().text, QStringLiteral(u"buy milk\nand bread \ufffd"));
    QCOMPARE(notes[2]->snapshot().text, QString());
    // The text is in the note's font, as if typed.
    const QTextCharFormat typed =
        notes[1]->textView()->document()->firstBlock().begin().fragment().charFormat();
    // The size is read from the text fragment itself, so it shows the format the characters carry
    // and not just the note's setting.
    QCOMPARE(typed.font().pointSizeF(), notes[1]->data().fontSize);
}

void TestAppCommands::importAddsShowsAndSaves()
{
    auto app = launched({record(QStringLiteral("old"), 100, 100)});
    // The notes are hidden first, so that finding them visible later can only come from the
    // import.
    app->toggleVisible();
    QVERIFY(!app->isVisible());

    const QString text = m_dir->filePath(QStringLiteral("plain.txt"));
    QFile out(text);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("imported words");
    // Closing flushes the words to disk before the import reads the file.
    out.close();
    const QString missing = m_dir->filePath(QStringLiteral("missing.txt"));

    // The missing file comes first, to show that a failure does not keep the files after it from
    // being imported.
    app->importFiles({missing, text});

    QVERIFY(app->isVisible());
    const std::vector<NoteController*> notes = app->noteList();
    QCOMPARE(notes.size(), std::size_t(2));
    // The older note has to be shown again as well, not only the imported one.
    for (NoteController* note : notes)
        QVERIFY(note->window()->isVisible());
    QCOMPARE(notes[1]->snapshot().text, QStringLiteral("imported words"));
    // Written at once, not after the save delay.
    QVERIFY(!app->isSavePending());
    const std::vector<NoteData> stored = storedNotes();
    QCOMPARE(stored.size(), std::size_t(2));
    QCOMPARE(stored[1].text, QStringLiteral("imported words"));
    // Even a note made from a plain text file is stored with its rich text form.
    QVERIFY(stored[1].rtfd.has_value());

    // Nothing readable: nothing added, still shown and saved.
    app->toggleVisible();
    // With the store file removed, finding two notes in it again proves that the import saved
    // although it added nothing.
    QFile::remove(notesFile());
    app->importFiles({missing});
    QVERIFY(app->isVisible());
    QCOMPARE(app->noteList().size(), std::size_t(2));
    QCOMPARE(storedNotes().size(), std::size_t(2));
}

void TestAppCommands::updateCheckScheduledAtLaunch_data()
{
    QTest::addColumn<bool>("autoCheck");
    QTest::addColumn<QVariant>("lastCheck"); // invalid: absent
    QTest::addColumn<bool>("scheduled");

    // The test function builds the same moment for its clock; the two must stay equal, or the rows
    // next to the limit would no longer test it.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    QTest::newRow("never checked") << true << QVariant() << true;
    // The interval is 86400 seconds and must be strictly exceeded: 86401 seconds ago is due, while
    // exactly 86400 in the next row is not.
    QTest::newRow("a day and a second ago") << true << QVariant(now.addSecs(-86401)) << true;
    QTest::newRow("exactly a day ago") << true << QVariant(now.addSecs(-86400)) << false;
    QTest::newRow("an hour ago") << true << QVariant(now.addSecs(-3600)) << false;
    // The text names a time one hour before now. Read as a date it would not be due, so a
    // scheduled check shows that the value's type decides.
    QTest::newRow("not a date: the distant past")
        << true << QVariant(QStringLiteral("2026-03-01T11:00:00Z")) << true;
    // A check that never ran would be due, so the preference alone holds it back here.
    QTest::newRow("automatic checks off") << false << QVariant() << false;
}

void TestAppCommands::updateCheckScheduledAtLaunch()
{
    QFETCH(bool, autoCheck);
    QFETCH(QVariant, lastCheck);
    QFETCH(bool, scheduled);

    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    {
        Preferences preferences(prefsFile());
        preferences.setBool(prefs::autoUpdateCheck, autoCheck);
        // An invalid value stands for an absent key, so nothing is written for it.
        if (lastCheck.isValid())
            preferences.setRaw(prefs::lastUpdateCheck.name, lastCheck);
    }
    // Made without launching because the clock has to be fixed before launch() decides whether a
    // check is due. With the real clock the rows would depend on the day of the run.
    auto app = makeController();
    app->setClock([now] { return now; });
    // Making the controller must not schedule anything; only the launch does.
    QVERIFY(!app->isAutoCheckScheduled());
    app->launch();
    QCOMPARE(app->isAutoCheckScheduled(), scheduled);
}

void TestAppCommands::updateAlertButtons_data()
{
    QTest::addColumn<QString>("press"); // a button's text, or "Escape"
    QTest::addColumn<std::optional<updatecheck::UpdateChoice>>("expected");

    using updatecheck::UpdateChoice;
    QTest::newRow("download") << QStringLiteral("Download")
                              << std::optional(UpdateChoice::Download);
    QTest::newRow("skip") << QStringLiteral("Skip This Version")
                          << std::optional(UpdateChoice::SkipThisVersion);
    // No button carries this text: the test function sends the key instead and expects the same
    // answer as from Later.
    QTest::newRow("escape is later")
        << QStringLiteral("Escape") << std::optional(UpdateChoice::Later);
}

void TestAppCommands::updateAlertButtons()
{
    QFETCH(QString, press);
    QFETCH(std::optional<updatecheck::UpdateChoice>, expected);

    // 99.0 is newer than 1.0 and no version is skipped, so even an automatic check gives an alert.
    // The feed's address is left out, as no link is opened here.
    const std::optional<updatecheck::UpdateAlert> alert = updatecheck::judge(
        UpdateInfo{QStringLiteral("99.0"), std::nullopt, QStringLiteral("Faster.")},
        QStringLiteral("1.0"), false, std::nullopt);
    QVERIFY(alert);

    QStringList shown;
    QString defaultButton;
    bool modal = false;
    // present() blocks until the alert is closed, so the press has to be queued beforehand and
    // runs inside the alert's own event loop. The captured locals are still alive then, since this
    // function is waiting in present().
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        modal = box->windowModality() == Qt::ApplicationModal;
        // Left to right as laid out.
        QList<QAbstractButton*> buttons = box->buttons();
        // buttons() promises no screen order, so they are sorted by their x position. mapTo()
        // gives positions relative to the box even when the buttons sit in a container within it.
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        for (QAbstractButton* button : buttons)
            shown.append(button->text());
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text();
        // Recorded first, pressed second: either way of answering closes the box, so its texts and
        // default button must be read before this.
        if (press == u"Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : buttons) {
            if (button->text() == press)
                button->click();
        }
    });
    MessageBoxUpdateUi ui;
    // The comparisons stand here and not in the timer's function, where a failed one would leave
    // only that function and not the test.
    QCOMPARE(ui.present(*alert), expected);
    // Also fails when the timer found no message box, since modal then keeps its false.
    QVERIFY(modal);
    QCOMPARE(shown, (QStringList{QStringLiteral("Download"), QStringLiteral("Later"),
                                 QStringLiteral("Skip This Version")}));
    QCOMPARE(defaultButton, QStringLiteral("Download"));
}

// Provides main() with the application object that the note windows and menus need. The moc file
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestAppCommands)
#include "test_appcommands.moc"
