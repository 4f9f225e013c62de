// The owner of everything that is not one note: the store, the ordered list of
// open notes, the save timer, the preferences, the menus and tray icon and the
// update check. It runs the launch sequence, saves a moment after each change
// (at once for deletions, hiding and quitting) and carries out the commands
// over all notes.
#pragma once

#include "commandline.h"
#include "findwindow.h"
#include "menumodel.h"
#include "noteboard.h"
#include "notecontroller.h"
#include "notehost.h"
#include "otherstores.h"
#include "preferences.h"
#include "savemonitor.h"
#include "savewriter.h"
#include "store.h"
#include "storesession.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class AppMenus;
class DesktopNotifier;
class ReminderScheduler;
class Speller;
class MessageBoxUpdateUi;
class StoreWatcher;
class SettingsUpdatePreferences;
class Tray;
class UpdateFlow;

class AppController final : public NoteHost, private NoteBoard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppController)
public:
    static constexpr int saveDelayMs = 600;
    static constexpr int bringToFrontDelayMs = 100;
    static constexpr int autoCheckDelayMs = 5000;
    static constexpr int tlsLoadAheadMs = 2000;
    // Notes are built in batches: the first ones at once with the launch, the
    // rest at most this many, or for at most this long, per batch (the launch:
    // at least a batch's worth). Between two batches the event loop turns only
    // when something outside waits (see setOutsideWaiting).
    static constexpr int launchBatchSize = 300;
    static constexpr int launchBatchMs = 250;
    static constexpr int loadBatchSize = 50;
    static constexpr int loadBatchMs = 15;
    // Windows whose painting waited for the rest of the store to be mapped
    // get it back this many per turn of the loop.
    static constexpr int paintBatchSize = 50;
    // From here the allocator is tuned for the launch (see memory.h).
    static constexpr std::size_t tuneAllocatorFromNotes = 50;
    static constexpr std::size_t tuneAllocatorFromBytes = 8 * 1024 * 1024;
    // What building one small note's window takes from the heap (measured: 59 KiB).
    static constexpr std::size_t heapPerNoteWindow = 64 * 1024;
    // Below this, a save's new rich text is not worth a system call.
    static constexpr std::size_t prefaultFlatteningFrom = 512 * 1024;
    // The spelling dictionary and the global menu bar come this long after the
    // last stored note is shown.
    static constexpr int afterLaunchDelayMs = 250;
    using Clock = std::function<QDateTime()>;
    // Quitting while the notes cannot be written.
    enum class QuitChoice
    {
        ExportFirst,
        QuitAnyway,
        Cancel,
    };
    using QuitQuestion = std::function<QuitChoice(const QString& error)>;

    // The platform's store folders and preferences file.
    explicit AppController(QObject* parent = nullptr);
    // Tests give their own folders and preferences file.
    AppController(const Store& store, const QString& preferencesFile, QObject* parent = nullptr);
    ~AppController() override;

    // Runs once the event loop has started: taskbar presence, menus and tray,
    // notes, the welcome note on a first launch, shows every note, then
    // schedules the automatic update check when one is due.
    void launch();
    // A start of the program while it runs, with no command: show the notes.
    void handleReopen();
    // A command from the command line of a second start (or of this one); text is
    // what Find looks for or what the new note holds.
    void execute(AppCommand command, const QString& text = {});
    // A command word received from a second start; unknown words are ignored.
    void handleMessage(const QString& message);

    // NoteHost
    void noteChanged() override;
    void remove(NoteController* note) override;
    [[nodiscard]] int gridSize() const override;
    [[nodiscard]] bool magneticEdges() const override;
    [[nodiscard]] bool notesShown() const override { return m_visible; }
    [[nodiscard]] std::vector<NoteController*> noteList() const override;
    // Notes in the list, built or still waiting for their window.
    [[nodiscard]] std::size_t noteCount() const { return m_notes.size() + m_pending.size(); }
    // Windows are still being made for notes read from the file.
    [[nodiscard]] bool isLoading() const { return !m_pending.empty(); }
    [[nodiscard]] Speller* speller() const override { return m_speller; }
    // Most desktops show neither a tray nor a global menu: the top bar's
    // right-click opens the command menu.
    void showCommandMenu(QPoint globalPos) override;

    // Creates, places, shows and focuses a new empty note.
    NoteController* newNote();
    // Adds a note made elsewhere (imports); not shown here.
    NoteController* addNote(const NoteData& data);
    // Saves and returns once the file holds the notes (or the save failed).
    void saveNow();
    // Every write's outcome arrives here, whoever made the write: a failed
    // save is retried every few seconds, and the user is told once when it
    // has failed for a while.
    void onSaveFinished(const SaveResult& result);
    // Saves pending edits, then replaces the notes by the file's. Nothing
    // changes when that save fails or the file is missing or unreadable.
    void reload();

    // Changes that other computers made to the notes file (and the copies
    // sync clients set beside it) merged into the open notes; the merged list
    // is written back when it differs from the file. Runs when the watched
    // file has settled and before each save.
    void syncWithFile();
    // How many times a version of the file that we did not write was merged.
    [[nodiscard]] int externalMerges() const { return m_session->externalMerges(); }
    // Where daily backups go; tests give their own.
    void setBackupFolder(const QString& folder) { m_session->setBackupFolder(folder); }
    [[nodiscard]] QString backupFolder() const { return m_session->backupFolder(); }
    [[nodiscard]] StoreSession& session() { return *m_session; }
    // Opens the window that lists the backups.
    void showRestoreWindow();
    // Adds the notes of a backup that are missing or differ (see
    // backups::toRestore) as new, shown notes and saves; their count, or the
    // error text when the backup cannot be read.
    [[nodiscard]] std::variant<int, QString> restoreFrom(const QString& backupPath);
    // Saves, then asks the application to end (quitRequested). While the
    // notes cannot be written it asks first, offering to export them.
    void quit();
    // Saves and ends without asking (a termination signal).
    void terminate();

    // Commands over all notes, in list order.
    void showAll();
    void hideAll();
    void toggleVisible();
    void bringToFront();
    void collapseAll();
    void expandAll();
    // Tag 1 arranges from the top-right corner, any other from the top-left.
    void arrangeNotes(int tag);

    // The menus' commands over all notes; tag is the row's tag (arrangement
    // corner, grid size).
    void run(menumodel::Command command, int tag);
    // What the command menus show, read afresh at each opening.
    [[nodiscard]] menumodel::State menuState() const;

    // Command handlers. Those that need a dialog call a dialog-free part that
    // the tests use directly.
    void showAbout();
    void toggleOnTop();
    void toggleKeepBelow();
    void toggleAllWorkspaces();
    void applyStayDefaults();
    void settleNotesBelow();
    [[nodiscard]] NoteController::StayDefaults stayDefaults() const;
    void toggleMagnet();
    void toggleAutoUpdate();
    void toggleSpelling();
    // Tag: the index of the language in the menu's list of installed ones.
    void setSpellingLanguage(int tag);

    // Opens Find in Notes in front, looking for text.
    void showFind(const QString& text);
    [[nodiscard]] FindWindow* findWindow() const { return m_findWindow; }
    // Shows the note (the notes too when hidden), unfolded and in front, with
    // [start, start + length) of its text selected and scrolled into view.
    void revealMatch(const QUuid& note, int start, int length);
    // Reminders: what fires them, and the notification a firing sends.
    [[nodiscard]] ReminderScheduler& reminderScheduler() const { return *m_reminders; }
    [[nodiscard]] DesktopNotifier& notifier() const { return *m_notifier; }
    // A reminder of the note fell due: recorded as fired and saved at once,
    // then the note shows itself and a notification goes out. Nothing when
    // the note's reminder is no longer due (fired elsewhere, merged in).
    void fireReminder(const QUuid& id, bool missed);
    // The focused note, if a note has the focus.
    [[nodiscard]] NoteController* focusedNote() const;

    // Stores the grid size, then settles every note (hidden ones too) on it.
    void setGrid(int size);
    // Refused while it would remove the last of taskbar presence and tray icon.
    void toggleDock();
    void toggleMenuBar();
    // Flips the autostart entry; an alert tells of a failure.
    void toggleLogin();
    // The dialog-free part: the error text on failure.
    std::optional<QString> switchLogin();
    void importNotes();
    // Lists the other programs' notes found; those ticked become notes, shown and
    // saved, and are remembered so that they do not come twice.
    void showImportOthers(std::vector<otherstores::Found> found);
    // The dialog-free part: the number of notes added.
    int importOthers(const std::vector<otherstores::Found>& chosen);
    // The screen the other programs' frames are converted from.
    [[nodiscard]] static otherstores::Screen importScreen();
    // Each readable file becomes a note; the notes are then shown and saved.
    void importFiles(const QStringList& files);
    void exportAll();
    // Writes the plain text of every note, in list order; the error text on failure.
    [[nodiscard]] std::optional<QString> exportAllTo(const QString& path) const;
    void revealFile();
    void checkForUpdatesManual();
    void autoCheckForUpdates();

    // The automatic update check waits for its delay after launch.
    [[nodiscard]] bool isAutoCheckScheduled() const { return m_autoCheckTimer.isActive(); }
    // The time the launch compares with the last update check; tests fix it.
    void setClock(Clock clock);

    // Preferences, read at each use with their own defaults.
    void setGridSize(qint64 points);
    void setMagneticEdges(bool on);
    [[nodiscard]] bool onTop() const;
    void setOnTop(bool on);
    // Defaults of notes without their own choice; on and below exclude each other.
    [[nodiscard]] bool keepBelow() const;
    void setKeepBelow(bool on);
    [[nodiscard]] bool allWorkspaces() const;
    void setAllWorkspaces(bool on);
    [[nodiscard]] bool showInDock() const;
    void setShowInDock(bool on);
    [[nodiscard]] bool showInMenuBar() const;
    void setShowInMenuBar(bool on);
    [[nodiscard]] bool autoUpdateCheck() const;
    void setAutoUpdateCheck(bool on);

    // Called with the tray's new visibility when showInMenuBar changes, and once
    // at launch; set by whoever owns the tray icon.
    void setTrayVisibilityHandler(std::function<void(bool)> handler);

    [[nodiscard]] const Store& store() const { return m_session->store(); }
    [[nodiscard]] Preferences& preferences() { return m_prefs; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    // A save is due, or being written.
    [[nodiscard]] bool isSavePending() const
    {
        return m_saveTimer.isActive() || m_session->isWriting();
    }
    [[nodiscard]] bool isRetryPending() const { return m_retryTimer.isActive(); }
    [[nodiscard]] const SaveMonitor& saveMonitor() const { return m_saveMonitor; }
    // Tests answer the quit question themselves.
    void setQuitQuestion(QuitQuestion question);
    // Called when the store folder was replaced under the running program (moved
    // away and made again): the owner lock beside the notes is taken again.
    void setFolderReplacedHandler(std::function<void()> handler)
    {
        m_folderReplaced = std::move(handler);
    }

    // Whether something outside waits for the event loop (a second start, a
    // signal). While nothing does, the notes left after the launch's batch are
    // built without turning the loop: each turn handles the window system's
    // events for the windows mapped so far, which costs more than the windows.
    // Unset, every batch has a turn of its own.
    void setOutsideWaiting(std::function<bool()> waiting) { m_outsideWaiting = std::move(waiting); }

    // The primary screen's available area in design coordinates, if any.
    [[nodiscard]] static std::optional<QRectF> mainVisibleFrame();

Q_SIGNALS:
    // After every save, whether it reached the file or not (saveMonitor() tells).
    void notesSaved();
    // quit() has saved; the owner of the event loop ends it.
    void quitRequested();
    // A message for the user (shown on the tray, else in an alert).
    void userTold(const QString& text);

private:
    // Shows the hidden windows; those shown already are raised in list order
    // when raiseShown.
    void showAll(bool raiseShown);
    void loadNotes();
    void replaceNotes(std::vector<NoteData> notes);
    // Queues notes behind those waiting; the first batch is built at once.
    void queueNotes(std::vector<NoteData> notes);
    void buildPendingBatch();
    void scheduleAfterLaunch();
    void loadSpellingDictionary();
    // Builds the next waiting note; showBuilt shows it.
    NoteController* buildPending();
    // holdPaint: mapped now, painted once every waiting note is mapped.
    void showBuilt(const std::vector<NoteController*>& notes, bool holdPaint);
    void releaseHeldPaints();
    // Adds a note behind the waiting ones (built in its turn) or, when none
    // waits, builds it and shows it with the others.
    void appendNote(const NoteData& data);
    void tellUser(const QString& text);
    // The export dialog, then the export; false when cancelled or failed.
    [[nodiscard]] bool chooseAndExportAll();
    void saveNowTimer();
    [[nodiscard]] NoteController* noteWithId(const QUuid& id) const;
    // The note's controller, built now when it still waits for its window.
    NoteController* builtNote(const QUuid& id);
    // Re-arms the reminder timer once the current change is over.
    void reminderRecordsChanged();
    void answerNotification(const QUuid& id, int action);

    // NoteBoard
    [[nodiscard]] std::vector<NoteData> liveRecords() const override;
    [[nodiscard]] std::optional<NoteData> liveRecord(const QUuid& id) const override;
    void replaceRecord(const NoteData& record) override;
    void moveNote(const QUuid& from, const NoteData& record) override;
    void addQuietly(const NoteData& record) override;
    void removeNote(const QUuid& id) override;
    void replaceAll(std::vector<NoteData> records) override;
    void detach(std::unique_ptr<NoteController> note);
    void keepNotesOnScreen();
    void watchScreens();
    void buildMenusAndTray();
    void scheduleUpdateCheck();

    std::vector<std::unique_ptr<NoteController>> m_notes;
    // A screen reader that starts after the notes were built finds their top
    // bars' controls all the same.
    class AccessibilityWatch;
    std::unique_ptr<AccessibilityWatch> m_accessibilityWatch;
    // Records read but not yet built, in list order after m_notes. Saves,
    // searches and commands count them as notes.
    std::deque<NoteData> m_pending;
    QTimer m_loadTimer;
    // Shown while more notes were waiting, not yet painted: the newest (the
    // topmost) last.
    std::vector<QPointer<QWidget>> m_paintHeld;
    QTimer m_paintTimer;
    // setGrid ran while notes were waiting: they settle on it when built.
    bool m_snapPending = false;
    bool m_visible = true;
    QTimer m_saveTimer;
    QTimer m_retryTimer;
    SaveMonitor m_saveMonitor;
    QElapsedTimer m_monotonic;
    QuitQuestion m_quitQuestion;
    Preferences m_prefs;
    std::function<void(bool)> m_trayVisibility;
    std::function<void()> m_folderReplaced;
    std::function<bool()> m_outsideWaiting;
    Clock m_clock;
    // Children of this object; made at launch.
    AppMenus* m_menus = nullptr;
    Tray* m_tray = nullptr;
    // The flow refers to the two before it, so it goes first.
    std::unique_ptr<SettingsUpdatePreferences> m_updatePrefs;
    std::unique_ptr<MessageBoxUpdateUi> m_updateUi;
    std::unique_ptr<UpdateFlow> m_updateFlow;
    QTimer m_autoCheckTimer;
    // A child of this object; follows the preferences.
    Speller* m_speller = nullptr;
    // Reminders.
    ReminderScheduler* m_reminders = nullptr;
    DesktopNotifier* m_notifier = nullptr;
    QTimer m_rearmTimer;
    bool m_afterLaunchScheduled = false;
    bool m_menusWithoutLanguages = false;
    bool m_trayWanted = false;
    QPointer<FindWindow> m_findWindow;

    // A child of this object: keeps the file and the notes in step.
    StoreSession* m_session = nullptr;
    StoreWatcher* m_watcher = nullptr;
};
