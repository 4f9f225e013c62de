#include "appcontroller.h"

#include "aboutdialog.h"
#include "appmenus.h"
#include "autostart.h"
#include "backups.h"
#include "brand.h"
#include "conflictcopies.h"
#include "coordinates.h"
#include "desktopnotifier.h"
#include "displayserver.h"
#include "findwindow.h"
#include "fonts.h"
#include "importexport.h"
#include "importotherswindow.h"
#include "memory.h"
#include "notehistory.h"
#include "placement.h"
#include "reminderscheduler.h"
#include "restorewindow.h"
#include "reveal.h"
#include "richtext.h"
#include "safefile.h"
#include "speller.h"
#include "storejson.h"
#include "storewatcher.h"
#include "tray.h"
#include "updatechecker.h"
#include "updateui.h"
#include "welcome.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeZone>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// Folds or unfolds a record whose window is not built yet, as the note does.
void foldRecord(NoteData& data, bool collapse)
{
    if (data.collapsed.value_or(false) == collapse)
        return;
    placement::CollapseInput input;
    input.frame = QRectF(data.x, data.y, data.w, data.h);
    input.collapse = collapse;
    input.wasCollapsed = data.collapsed.value_or(false);
    input.expandedHeight = data.expandedHeight;
    const placement::CollapseResult result = placement::collapseFrame(input);
    data.collapsed = collapse;
    data.expandedHeight = result.expandedHeight;
    data.x = result.frame.x();
    data.y = result.frame.y();
    data.w = result.frame.width();
    data.h = result.frame.height();
}

std::size_t richTextBytes(const std::vector<NoteData>& notes)
{
    std::size_t bytes = 0;
    for (const NoteData& note : notes)
        bytes += note.rtfd ? std::size_t(note.rtfd->size()) : 0;
    return bytes;
}

} // namespace

class AppController::AccessibilityWatch final : public QAccessible::ActivationObserver
{
public:
    explicit AccessibilityWatch(AppController* app)
        : m_app(app)
    {
        QAccessible::installActivationObserver(this);
    }
    ~AccessibilityWatch() override { QAccessible::removeActivationObserver(this); }
    Q_DISABLE_COPY_MOVE(AccessibilityWatch)

    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        // From the event loop, not inside the bridge's own call.
        QMetaObject::invokeMethod(
            m_app,
            [app = m_app] {
                for (const auto& note : app->m_notes)
                    note->ensureControls();
            },
            Qt::QueuedConnection);
    }

private:
    AppController* m_app;
};

AppController::AppController(QObject* parent)
    : AppController(Store(), prefs::defaultFile(), parent)
{}

AppController::AppController(const Store& store, const QString& preferencesFile, QObject* parent)
    : NoteHost(parent)
    , m_prefs(preferencesFile)
    , m_clock(&QDateTime::currentDateTimeUtc)
    , m_updatePrefs(std::make_unique<SettingsUpdatePreferences>(m_prefs))
    , m_updateUi(std::make_unique<MessageBoxUpdateUi>())
    , m_updateFlow(std::make_unique<UpdateFlow>(*m_updatePrefs, *m_updateUi, Brand::versionFeed(),
                                                Brand::appVersion()))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &AppController::saveNowTimer);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(SaveMonitor::retryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &AppController::saveNowTimer);
    m_monotonic.start();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    settleNotesBelow();
            });
    QString computer = m_prefs.stringValue(prefs::computerId).value_or(QString());
    if (computer.isEmpty()) {
        computer = notehistory::newComputerId();
        m_prefs.setString(prefs::computerId, computer);
    }
    StoreSession::Hooks hooks;
    hooks.asSaved = &NoteController::asSaved;
    hooks.combineFormatting = [](const NoteData& formatted,
                                 const NoteData& worded) -> std::optional<NoteData> {
        if (!formatted.rtfd || !worded.rtfd)
            return std::nullopt;
        std::optional<QByteArray> both = richtext::combineFormatting(*formatted.rtfd, *worded.rtfd);
        if (!both)
            return std::nullopt;
        NoteData out = worded;
        out.rtfd = std::move(both);
        return out;
    };
    hooks.clock = [this] { return m_clock(); };
    m_session = new StoreSession(store, computer, *this, std::move(hooks), this);
    connect(m_session, &StoreSession::saveFinished, this, &AppController::onSaveFinished);
    connect(m_session, &StoreSession::userTold, this, &AppController::tellUser);
    m_quitQuestion = [](const QString& error) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillmote"),
                        tr("Your notes cannot be saved. Quit anyway?"));
        box.setInformativeText(
            tr("%1\n\nWhat was typed since the last successful save is lost on quitting.")
                .arg(error));
        QPushButton* exportButton = box.addButton(tr("Export All Notes…"), QMessageBox::AcceptRole);
        QPushButton* quitButton = box.addButton(tr("Quit Anyway"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(exportButton);
        alerts::runActivated(box);
        if (box.clickedButton() == exportButton)
            return QuitChoice::ExportFirst;
        return box.clickedButton() == quitButton ? QuitChoice::QuitAnyway : QuitChoice::Cancel;
    };
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &AppController::buildPendingBatch);
    m_paintTimer.setSingleShot(true);
    m_paintTimer.setInterval(0);
    connect(&m_paintTimer, &QTimer::timeout, this, &AppController::releaseHeldPaints);
    m_autoCheckTimer.setSingleShot(true);
    m_autoCheckTimer.setInterval(autoCheckDelayMs);
    connect(&m_autoCheckTimer, &QTimer::timeout, this, &AppController::autoCheckForUpdates);
    watchScreens();
    m_accessibilityWatch = std::make_unique<AccessibilityWatch>(this);

    // Its dictionary comes once the stored notes are on the screen.
    m_speller = new Speller(this);
    m_speller->setEnabled(m_prefs.boolValue(prefs::checkSpelling));
    // One wait for all notes rather than one connection each.
    connect(m_speller, &Speller::changed, this, [this] {
        if (!m_speller->isActive())
            return;
        for (const auto& note : m_notes)
            note->startSpellChecking();
    });

    // Reminders: only notes that have one take part.
    m_reminders = new ReminderScheduler(
        [this] {
            std::vector<ReminderScheduler::Entry> entries;
            for (const auto& note : m_notes) {
                if (const std::optional<Reminder>& reminder = note->data().reminder)
                    entries.push_back({note->data().id, *reminder});
            }
            for (const NoteData& pending : m_pending) {
                if (pending.reminder)
                    entries.push_back({pending.id, *pending.reminder});
            }
            return entries;
        },
        this);
    // Direct: the firing is recorded before the scheduler looks again.
    connect(m_reminders, &ReminderScheduler::due, this, &AppController::fireReminder);
    m_notifier = new DesktopNotifier(this);
    connect(m_notifier, &DesktopNotifier::actionInvoked, this,
            [this](const QUuid& id, DesktopNotifier::Action action) {
                answerNotification(id, int(action));
            });
    connect(m_notifier, &DesktopNotifier::wokeUp, m_reminders, &ReminderScheduler::check);
    m_rearmTimer.setSingleShot(true);
    m_rearmTimer.setInterval(0);
    connect(&m_rearmTimer, &QTimer::timeout, m_reminders, &ReminderScheduler::rearm);
}

AppController::~AppController()
{
    // Controllers go before the windows' owner loop ends; nothing here saves:
    // quitting and the application's end have done that.
    delete m_findWindow.data();
    m_notes.clear();
}

void AppController::launch()
{
    // 1. Taskbar presence: each note takes it from "showInDock" as it is added.
    // 2-3. Main menu and shortcuts; the tray follows the notes.
    buildMenusAndTray();
    if (m_trayVisibility)
        m_trayVisibility(showInMenuBar());
    // 4.
    const bool firstStart = !QFileInfo::exists(store().fileURL());
    loadNotes();
    m_session->syncWithFile();
    // A cloud folder that appeared since the last start: the notes kept
    // locally until now join those in it.
    m_session->moveInLocalNotes();
    if (!m_watcher) {
        m_watcher = new StoreWatcher(store().fileURL(), this);
        connect(m_watcher, &StoreWatcher::settled, this, &AppController::syncWithFile);
        connect(m_watcher, &StoreWatcher::folderReplaced, this, [this] {
            if (m_folderReplaced)
                m_folderReplaced();
        });
    }
    // 5. An empty list on a later launch means the user deleted every note.
    if (noteCount() == 0 && !m_prefs.plainBool(prefs::launchedBefore))
        addNote(welcome::note(store().usingICloud() ? store().cloudDisplayName() : QString(),
                              welcome::websiteHost()));
    // 6.
    m_prefs.setBool(prefs::launchedBefore, true);
    // 7. The windows the load made are in list order already.
    showAll(false);
    // 8.
    scheduleUpdateCheck();
    // The rest of a large store follows at once unless someone already waits:
    // the loop turns when one does.
    if (isLoading() && m_outsideWaiting && !m_outsideWaiting()) {
        m_loadTimer.stop();
        buildPendingBatch();
    }
    // Someone moving in from another sticky-notes program: offer their notes.
    if (firstStart) {
        QTimer::singleShot(0, this, [this] {
            std::vector<otherstores::Found> found =
                otherstores::findAll(otherstores::systemRoots(), importScreen());
            if (!found.empty())
                showImportOthers(std::move(found));
        });
    }
}

void AppController::buildMenusAndTray()
{
    if (m_menus)
        return;
    m_menus =
        new AppMenus([this] { return menuState(); },
                     [this](menumodel::Command command, int tag) { run(command, tag); }, this);
    // The tray icon comes a moment after the launch (its menu asks for the
    // spelling languages, which loads Enchant); until then its wish is kept.
    setTrayVisibilityHandler([this](bool on) {
        m_trayWanted = on;
        if (m_tray)
            m_tray->setWanted(on);
    });
    // Notes made before the menus existed get their shortcuts now.
    for (const auto& note : m_notes)
        m_menus->attachShortcuts(note->window());
}

void AppController::scheduleUpdateCheck()
{
    if (updatecheck::isCheckDue(autoUpdateCheck(), m_prefs.dateValue(prefs::lastUpdateCheck),
                                m_clock())) {
        m_autoCheckTimer.start();
        // Not at once: loading the TLS library takes a core for a while, and
        // the notes are still being shown.
        QTimer::singleShot(autoCheckDelayMs - tlsLoadAheadMs, this, &UpdateChecker::prepare);
    }
}

void AppController::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void AppController::handleReopen()
{
    m_visible = true;
    showAll();
}

void AppController::execute(AppCommand command, const QString& text)
{
    switch (command) {
    case AppCommand::Find:
        showFind(text);
        break;
    case AppCommand::Show:
        handleReopen();
        break;
    case AppCommand::NewNote:
        // From the command line with its text: typed in, as if by the user.
        if (NoteController* note = newNote(); !text.isEmpty())
            note->textView()->insertPlainText(text);
        break;
    case AppCommand::Hide:
        if (m_visible)
            toggleVisible();
        else
            hideAll();
        break;
    case AppCommand::Toggle:
        toggleVisible();
        break;
    case AppCommand::BringToFront:
        bringToFront();
        break;
    case AppCommand::CollapseAll:
        collapseAll();
        break;
    case AppCommand::ExpandAll:
        expandAll();
        break;
    case AppCommand::Reload:
        reload();
        break;
    case AppCommand::Restore:
        showRestoreWindow();
        break;
    case AppCommand::Quit:
        quit();
        break;
    }
}

void AppController::handleMessage(const QString& message)
{
    if (const std::optional<commandline::Message> command = commandline::fromMessage(message))
        execute(command->command, command->text);
}

void AppController::loadNotes()
{
    std::vector<NoteData> notes = m_session->load();
    // Hundreds of windows, or pictures flattened again at every save, are worth
    // keeping freed memory for; a few notes are not.
    if (!memory::allocatorTuned() &&
        (notes.size() >= tuneAllocatorFromNotes || richTextBytes(notes) >= tuneAllocatorFromBytes))
        memory::tuneAllocator();
    // The windows about to be built take their memory from pages mapped in one
    // go rather than one page fault at a time.
    memory::prefaultHeap(std::min<std::size_t>(notes.size(), launchBatchSize) * heapPerNoteWindow);
    queueNotes(std::move(notes));
}

void AppController::queueNotes(std::vector<NoteData> notes)
{
    // Reminders that fell due while the program was not running fire now.
    reminderRecordsChanged();
    for (NoteData& data : notes)
        m_pending.push_back(std::move(data));
    // The first windows come with the launch; the rest follow from the event
    // loop, so that commands and signals are answered meanwhile. A slow
    // machine builds fewer at launch. When more follow, none is painted until
    // all are mapped: a turn that paints what the turn before mapped costs more
    // than mapping the next batch.
    QElapsedTimer clock;
    clock.start();
    std::vector<NoteController*> built;
    for (int i = 0; i < launchBatchSize && !m_pending.empty() &&
                    (i < loadBatchSize || clock.elapsed() < launchBatchMs);
         ++i)
        built.push_back(buildPending());
    showBuilt(built, !m_pending.empty());
    if (!m_pending.empty()) {
        m_loadTimer.start();
    } else {
        m_paintTimer.start(); // paints still held by a load that a reload cut short
        scheduleAfterLaunch();
    }
}

void AppController::buildPendingBatch()
{
    bool more = false;
    do {
        QElapsedTimer clock;
        clock.start();
        std::vector<NoteController*> built;
        for (int i = 0; i < loadBatchSize && !m_pending.empty() && clock.elapsed() < loadBatchMs;
             ++i)
            built.push_back(buildPending());
        more = !m_pending.empty();
        showBuilt(built, more || !m_paintHeld.empty());
    } while (more && m_outsideWaiting && !m_outsideWaiting());
    if (more) {
        m_loadTimer.start();
    } else {
        m_paintTimer.start();
        scheduleAfterLaunch();
    }
}

void AppController::showBuilt(const std::vector<NoteController*>& notes, bool holdPaint)
{
    // Shown once the whole batch is built: the pictures of each note decode on
    // other threads while the next ones are made, not while its window waits.
    // Takes the state that hiding or showing all notes left.
    if (!m_visible)
        return;
    for (NoteController* note : notes) {
        QWidget* window = note->window();
        if (holdPaint) {
            window->setUpdatesEnabled(false);
            m_paintHeld.emplace_back(window);
        }
        window->show();
    }
}

void AppController::releaseHeldPaints()
{
    // The topmost first; each turn of the loop paints one batch, so that
    // commands are answered between them.
    for (int i = 0; i < paintBatchSize && !m_paintHeld.empty(); ++i) {
        if (QWidget* window = m_paintHeld.back())
            window->setUpdatesEnabled(true);
        m_paintHeld.pop_back();
    }
    if (!m_paintHeld.empty())
        m_paintTimer.start();
}

NoteController* AppController::buildPending()
{
    const NoteData data = std::move(m_pending.front());
    m_pending.pop_front();
    NoteController* note = addNote(data);
    if (m_snapPending)
        note->snap(true);
    if (m_pending.empty())
        m_snapPending = false;
    return note;
}

void AppController::appendNote(const NoteData& data)
{
    if (isLoading()) {
        m_pending.push_back(data);
        return;
    }
    NoteController* note = addNote(data);
    if (m_visible)
        note->window()->show();
}

NoteController* AppController::addNote(const NoteData& data)
{
    auto note = std::make_unique<NoteController>(data, this);
    note->applyDefaults(stayDefaults());
    note->applyTaskbarPresence(showInDock());
    note->ensureOnScreen();
    if (m_menus)
        m_menus->attachShortcuts(note->window());
    m_notes.push_back(std::move(note));
    return m_notes.back().get();
}

void AppController::showCommandMenu(QPoint globalPos)
{
    if (m_menus)
        m_menus->popupCommandMenu(globalPos);
}

std::optional<QRectF> AppController::mainVisibleFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return std::nullopt;
    return coordinates::toDesign(QRectF(screen->availableGeometry()), QRectF(screen->geometry()));
}

NoteController* AppController::newNote()
{
    NoteData data;
    data.w = placement::newNoteW;
    data.h = placement::newNoteH;
    const QPointF origin = placement::newNoteOrigin(qsizetype(noteCount()), mainVisibleFrame());
    data.x = origin.x();
    data.y = origin.y();
    if (noteCount() > 0) {
        const NoteData& last = m_pending.empty() ? m_notes.back()->data() : m_pending.back();
        data.colorIndex = last.colorIndex;
        data.fontName = last.fontName;
        data.fontSize = last.fontSize;
        data.translucent = last.translucent;
    }
    NoteController* note = addNote(data);
    m_visible = true;
    showAll();
    note->snap(true);
    QWidget* window = note->window();
    window->show();
    window->raise();
    window->activateWindow();
    note->textView()->setFocus(Qt::OtherFocusReason);
    noteChanged();
    return note;
}

void AppController::detach(std::unique_ptr<NoteController> note)
{
    note->window()->hide();
    note->disconnect(this);
    // The request to remove often comes from inside the note's own handler
    // (its delete button); it is destroyed once that handler has returned.
    note.release()->deleteLater();
}

void AppController::remove(NoteController* note)
{
    reminderRecordsChanged();
    auto it = std::find_if(m_notes.begin(), m_notes.end(),
                           [note](const auto& entry) { return entry.get() == note; });
    if (it != m_notes.end()) {
        m_session->noteDeleted(note->data().id);
        std::unique_ptr<NoteController> removed = std::move(*it);
        m_notes.erase(it);
        detach(std::move(removed));
    }
    saveNow();
}

void AppController::noteChanged()
{
    m_saveTimer.start();
    reminderRecordsChanged();
}

void AppController::reminderRecordsChanged()
{
    m_rearmTimer.start();
}

NoteController* AppController::focusedNote() const
{
    const QWidget* active = QApplication::activeWindow();
    for (const auto& note : m_notes) {
        if (note->window() == active)
            return note.get();
    }
    return nullptr;
}

NoteController* AppController::builtNote(const QUuid& id)
{
    if (NoteController* note = noteWithId(id))
        return note;
    // Still waiting for its window: built now, ahead of its turn.
    const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&id](const NoteData& data) { return data.id == id; });
    if (waiting == m_pending.end())
        return nullptr; // removed meanwhile
    const NoteData data = *waiting;
    m_pending.erase(waiting);
    return addNote(data);
}

void AppController::fireReminder(const QUuid& id, bool missed)
{
    // Another computer sharing the store may have fired it already: what the
    // file holds now is merged in first, and its done mark stops ours.
    m_session->syncWithFile();
    NoteController* note = builtNote(id);
    if (!note || !note->data().reminder) {
        reminderRecordsChanged();
        return;
    }
    const Reminder reminder = *note->data().reminder;
    const QDateTime now = m_reminders->now();
    const QTimeZone zone = m_reminders->zone();
    const std::optional<QDateTime> dueAt = reminders::nextFire(reminder, zone);
    if (!reminders::dueAt(reminder, now, zone) || !dueAt) {
        reminderRecordsChanged();
        return;
    }
    // Written at once, before anything is shown: the firing is a change like
    // any other and reaches the other computers with the next sync.
    note->setReminder(reminders::afterFiring(reminder, now, zone));
    saveNow();
    note->presentForReminder();
    QString title = note->firstLine().trimmed();
    if (title.isEmpty())
        title = tr("Note");
    const QString when = QLocale().toString(dueAt->toTimeZone(zone), QLocale::ShortFormat);
    QStringList body{missed ? tr("Missed reminder (due %1)").arg(when)
                            : tr("Reminder (due %1)").arg(when)};
    // The first line of the text under the title, when there is one.
    const QStringList lines = note->snapshot().text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > 1)
        body << lines.at(1).trimmed();
    m_notifier->notify(id, title, body.join(u'\n'));
    m_reminders->rearm();
}

void AppController::answerNotification(const QUuid& id, int action)
{
    NoteController* note = builtNote(id);
    if (!note)
        return;
    switch (DesktopNotifier::Action(action)) {
    case DesktopNotifier::Action::Show:
        note->presentForReminder();
        return;
    case DesktopNotifier::Action::Snooze:
        if (const std::optional<Reminder>& reminder = note->data().reminder)
            note->setReminder(reminders::snoozed(*reminder, m_reminders->now(), 10));
        break;
    case DesktopNotifier::Action::Done:
        // Fired already; a snooze set meanwhile goes too.
        if (std::optional<Reminder> reminder = note->data().reminder; reminder) {
            reminder->snoozedUntil.reset();
            note->setReminder(reminder);
        }
        break;
    }
    saveNow();
    m_reminders->rearm();
}

void AppController::saveNowTimer()
{
    // Typing goes on while the save is written.
    m_saveTimer.stop();
    m_session->startSave();
}

std::vector<NoteData> AppController::liveRecords() const
{
    // A note with pictures is flattened into megabytes of new memory: mapped
    // in one go, not a page fault at a time while typing waits.
    std::size_t flattening = 0;
    for (const auto& note : m_notes)
        flattening += note->pendingSnapshotBytes();
    if (flattening >= prefaultFlatteningFrom)
        memory::prefaultHeap(flattening);
    std::vector<NoteData> list;
    list.reserve(noteCount());
    for (const auto& note : m_notes)
        list.push_back(note->snapshot());
    // Not built yet: the record as read is what the note holds.
    list.insert(list.end(), m_pending.begin(), m_pending.end());
    return list;
}

std::optional<NoteData> AppController::liveRecord(const QUuid& id) const
{
    if (const NoteController* note = noteWithId(id))
        return note->snapshot();
    for (const NoteData& pending : m_pending) {
        if (pending.id == id)
            return pending;
    }
    return std::nullopt;
}

NoteController* AppController::noteWithId(const QUuid& id) const
{
    for (const auto& note : m_notes) {
        if (note->data().id == id)
            return note.get();
    }
    return nullptr;
}

void AppController::replaceRecord(const NoteData& record)
{
    reminderRecordsChanged();
    if (NoteController* note = noteWithId(record.id))
        note->replaceData(record);
    for (NoteData& pending : m_pending) {
        if (pending.id == record.id)
            pending = record;
    }
}

void AppController::moveNote(const QUuid& from, const NoteData& record)
{
    reminderRecordsChanged();
    if (NoteController* note = noteWithId(from)) {
        note->changeId(record.id);
        note->replaceData(record);
    }
    for (NoteData& pending : m_pending) {
        if (pending.id == from)
            pending = record;
    }
}

void AppController::addQuietly(const NoteData& record)
{
    reminderRecordsChanged();
    if (isLoading()) {
        m_pending.push_back(record);
        return;
    }
    NoteController* note = addNote(record);
    // Its frame was set on another computer's screens.
    note->showWholeOnScreen();
    if (!m_visible)
        return;
    // Shown behind the note being typed in, which keeps the keyboard.
    QWidget* active = QApplication::activeWindow();
    note->window()->setAttribute(Qt::WA_ShowWithoutActivating);
    note->window()->show();
    if (active != nullptr && active != note->window())
        active->raise();
}

void AppController::removeNote(const QUuid& id)
{
    reminderRecordsChanged();
    auto it = std::find_if(m_notes.begin(), m_notes.end(),
                           [&id](const auto& note) { return note->data().id == id; });
    if (it != m_notes.end()) {
        std::unique_ptr<NoteController> removed = std::move(*it);
        m_notes.erase(it);
        detach(std::move(removed));
    }
    std::erase_if(m_pending, [&id](const NoteData& data) { return data.id == id; });
}

void AppController::replaceAll(std::vector<NoteData> records)
{
    reminderRecordsChanged();
    replaceNotes(std::move(records));
}

void AppController::saveNow()
{
    m_saveTimer.stop();
    m_session->saveNow();
}

void AppController::syncWithFile()
{
    m_session->syncWithFile();
}

void AppController::onSaveFinished(const SaveResult& result)
{
    const SaveMonitor::Step step = m_saveMonitor.record(result, m_monotonic.elapsed());
    if (step.retry)
        m_retryTimer.start();
    else
        m_retryTimer.stop();
    if (step.tell)
        tellUser(*step.tell);
    Q_EMIT notesSaved();
}

void AppController::tellUser(const QString& text)
{
    Q_EMIT userTold(text);
    if (m_tray && m_tray->showMessage(QStringLiteral("Quillmote"), text))
        return;
    // Not modal: a save retried meanwhile may succeed, and the notes stay usable.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillmote"), text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closed by the user, or gone with the controller.
    connect(this, &QObject::destroyed, box, [box] { delete box; });
    box->setModal(false);
    box->show();
    box->raise();
}

std::variant<int, QString> AppController::restoreFrom(const QString& backupPath)
{
    m_visible = true;
    std::variant<int, QString> outcome = m_session->restoreFrom(backupPath);
    showAll();
    return outcome;
}

void AppController::showRestoreWindow()
{
    RestoreWindow::present(backupFolder(),
                           [this](const QString& path) { return restoreFrom(path); });
}

void AppController::reload()
{
    saveNow();
    if (m_saveMonitor.failing()) {
        // What was typed since the last save exists only in the windows.
        tellUser(tr("The notes were not reloaded: they cannot be saved (%1), and reloading "
                    "would lose what was typed since the last save.")
                     .arg(m_saveMonitor.lastError()));
        return;
    }
    (void)m_session->reload(false);
}

void AppController::replaceNotes(std::vector<NoteData> notes)
{
    std::vector<std::unique_ptr<NoteController>> old;
    old.swap(m_notes);
    for (auto& note : old)
        detach(std::move(note));
    m_pending.clear();
    m_loadTimer.stop();
    m_snapPending = false;
    m_visible = true;
    queueNotes(std::move(notes));
    showAll();
}

void AppController::setQuitQuestion(QuitQuestion question)
{
    m_quitQuestion = std::move(question);
}

void AppController::quit()
{
    saveNow();
    if (m_saveMonitor.askBeforeQuit()) {
        switch (m_quitQuestion(m_saveMonitor.lastError())) {
        case QuitChoice::Cancel:
            return;
        case QuitChoice::ExportFirst:
            if (!chooseAndExportAll())
                return;
            break;
        case QuitChoice::QuitAnyway:
            break;
        }
    }
    Q_EMIT quitRequested();
}

void AppController::terminate()
{
    saveNow();
    Q_EMIT quitRequested();
}

bool AppController::chooseAndExportAll()
{
    const QString path = importexport::chooseExportFile(nullptr);
    if (path.isEmpty())
        return false;
    if (const std::optional<QString> error = exportAllTo(path)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillmote"), *error);
        alerts::runActivated(box);
        return false;
    }
    return true;
}

std::vector<NoteController*> AppController::noteList() const
{
    std::vector<NoteController*> list;
    list.reserve(m_notes.size());
    for (const auto& note : m_notes)
        list.push_back(note.get());
    return list;
}

// --- Commands over all notes ---------------------------------------------

void AppController::showAll()
{
    showAll(true);
}

void AppController::showAll(bool raiseShown)
{
    if (!m_visible)
        return;
    for (const auto& note : m_notes) {
        QWidget* window = note->window();
        // A window that is mapped now lands on top of the others already.
        if (!window->isVisible())
            window->show();
        else if (raiseShown)
            window->raise();
    }
    if (!m_notes.empty())
        m_notes.back()->window()->activateWindow();
}

void AppController::hideAll()
{
    saveNow();
    for (const auto& note : m_notes)
        note->window()->hide();
}

void AppController::toggleVisible()
{
    m_visible = !m_visible;
    if (m_visible)
        showAll();
    else
        hideAll();
}

void AppController::bringToFront()
{
    // Screens may have gone since the notes were loaded; notes kept below
    // come up as well, and go back down once another program is in use again.
    if (m_visible) {
        for (const auto& note : m_notes) {
            note->ensureOnScreen();
            if (note->window()->isVisible())
                note->bringUp();
        }
    }
    showAll();
}

void AppController::settleNotesBelow()
{
    for (const auto& note : m_notes)
        note->settleBelow();
}

void AppController::collapseAll()
{
    const std::vector<NoteController*> chosen = [this] {
        std::vector<NoteController*> list;
        for (const auto& note : m_notes) {
            if (!note->data().collapsed.value_or(false))
                list.push_back(note.get());
        }
        return list;
    }();
    for (NoteController* note : chosen)
        note->setCollapsed(true, true);
    for (NoteData& data : m_pending)
        foldRecord(data, true);
    if (isLoading())
        noteChanged();
}

void AppController::expandAll()
{
    const std::vector<NoteController*> chosen = [this] {
        std::vector<NoteController*> list;
        for (const auto& note : m_notes) {
            if (note->data().collapsed.value_or(false))
                list.push_back(note.get());
        }
        return list;
    }();
    for (NoteController* note : chosen)
        note->setCollapsed(false, true);
    for (NoteData& data : m_pending)
        foldRecord(data, false);
    if (isLoading())
        noteChanged();
}

void AppController::arrangeNotes(int tag)
{
    const std::optional<QRectF> visibleFrame = mainVisibleFrame();
    if (!visibleFrame || noteCount() == 0)
        return;
    m_visible = true;
    showAll();
    std::vector<QSizeF> sizes;
    sizes.reserve(noteCount());
    for (const auto& note : m_notes)
        sizes.push_back(note->frame().size());
    for (const NoteData& data : m_pending)
        sizes.push_back(NoteController::shownFrame(data).size());
    const std::vector<QRectF> frames =
        placement::arrangeFrames(sizes, *visibleFrame, placement::cornerForTag(tag));
    for (std::size_t i = 0; i < frames.size() && i < m_notes.size(); ++i)
        m_notes[i]->moveTo(frames[i]);
    // Those still waiting take their place in the record.
    for (std::size_t i = m_notes.size(); i < frames.size(); ++i) {
        NoteData& data = m_pending[i - m_notes.size()];
        data.x = frames[i].x();
        data.y = frames[i].y();
        data.w = frames[i].width();
        data.h = frames[i].height();
    }
    if (isLoading())
        noteChanged();
}

// --- Preferences -----------------------------------------------------------

int AppController::gridSize() const
{
    const qint64 stored = m_prefs.intValue(prefs::gridSize);
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

void AppController::setGridSize(qint64 points)
{
    m_prefs.setInt(prefs::gridSize, points);
}

bool AppController::magneticEdges() const
{
    return m_prefs.boolValue(prefs::magneticEdges);
}

void AppController::setMagneticEdges(bool on)
{
    m_prefs.setBool(prefs::magneticEdges, on);
}

bool AppController::onTop() const
{
    return m_prefs.plainBool(prefs::onTop);
}

void AppController::setOnTop(bool on)
{
    m_prefs.setBool(prefs::onTop, on);
    if (on && keepBelow())
        m_prefs.setBool(prefs::keepBelow, false);
    applyStayDefaults();
}

bool AppController::keepBelow() const
{
    return m_prefs.plainBool(prefs::keepBelow);
}

void AppController::setKeepBelow(bool on)
{
    m_prefs.setBool(prefs::keepBelow, on);
    if (on && onTop())
        m_prefs.setBool(prefs::onTop, false);
    applyStayDefaults();
}

bool AppController::allWorkspaces() const
{
    return m_prefs.plainBool(prefs::allWorkspaces);
}

void AppController::setAllWorkspaces(bool on)
{
    m_prefs.setBool(prefs::allWorkspaces, on);
    applyStayDefaults();
}

NoteController::StayDefaults AppController::stayDefaults() const
{
    // Both set by hand in the file: on top, as before there was a choice.
    const WindowLevel level = onTop()       ? WindowLevel::Above
                              : keepBelow() ? WindowLevel::Below
                                            : WindowLevel::Normal;
    return {level, allWorkspaces()};
}

void AppController::applyStayDefaults()
{
    const NoteController::StayDefaults defaults = stayDefaults();
    for (const auto& note : m_notes)
        note->applyDefaults(defaults);
}

bool AppController::showInDock() const
{
    return m_prefs.boolValue(prefs::showInDock);
}

void AppController::setShowInDock(bool on)
{
    m_prefs.setBool(prefs::showInDock, on);
    const bool shown = showInDock();
    for (const auto& note : m_notes)
        note->applyTaskbarPresence(shown);
    // Changing the window kind re-maps the windows; bring them back in front.
    QTimer::singleShot(bringToFrontDelayMs, this, &AppController::bringToFront);
}

bool AppController::showInMenuBar() const
{
    return m_prefs.boolValue(prefs::showInMenuBar);
}

void AppController::setShowInMenuBar(bool on)
{
    m_prefs.setBool(prefs::showInMenuBar, on);
    if (m_trayVisibility)
        m_trayVisibility(on);
}

bool AppController::autoUpdateCheck() const
{
    return m_prefs.boolValue(prefs::autoUpdateCheck);
}

void AppController::setAutoUpdateCheck(bool on)
{
    m_prefs.setBool(prefs::autoUpdateCheck, on);
}

void AppController::setTrayVisibilityHandler(std::function<void(bool)> handler)
{
    m_trayVisibility = std::move(handler);
}

// --- Screens -----------------------------------------------------------------

void AppController::keepNotesOnScreen()
{
    for (const auto& note : m_notes)
        note->ensureOnScreen();
}

void AppController::watchScreens()
{
    auto follow = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this,
                &AppController::keepNotesOnScreen);
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
        follow(screen);
        keepNotesOnScreen();
    });
    // Queued: while the signal is emitted the removed screen is still listed.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &AppController::keepNotesOnScreen,
            Qt::QueuedConnection);
}

// --- Menu commands -----------------------------------------------------------

menumodel::State AppController::menuState() const
{
    menumodel::State state;
    state.visible = m_visible;
    state.noteCount = int(noteCount());
    state.onTop = onTop();
    state.keepBelow = keepBelow();
    state.allWorkspaces = allWorkspaces();
    state.magneticEdges = magneticEdges();
    // Absent or not an integer reads as 20, which marks "Normal (20 pt)".
    state.gridSize = m_prefs.intValue(prefs::gridSize);
    state.loginEnabled = autostart::isEnabled();
    state.showInDock = showInDock();
    state.showInMenuBar = showInMenuBar();
    state.autoUpdateCheck = autoUpdateCheck();
    state.usingCloud = store().usingICloud();
    state.cloudName = store().cloudDisplayName();
    state.checkSpelling = m_speller->isEnabled();
    if (!m_menusWithoutLanguages || m_speller->isEnabled())
        state.spellingLanguages = m_speller->languages();
    state.spellingLanguage = m_speller->language();
    state.backupFolder = backupFolder();
    if (const NoteController* note = focusedNote()) {
        const std::optional<Reminder>& reminder = note->data().reminder;
        state.focusedNoteReminder = reminder && reminders::isPending(*reminder);
    }
    return state;
}

void AppController::run(menumodel::Command command, int tag)
{
    using menumodel::Command;
    switch (command) {
    case Command::ShowAbout:
        showAbout();
        break;
    case Command::NewNote:
        newNote();
        break;
    case Command::FindInNotes: {
        // Ctrl+F in a note starts from its selection; the menu row from nothing.
        const QTextEdit* edit = tag == 1 ? appmenus::focusedTextEdit() : nullptr;
        showFind(edit ? edit->textCursor().selectedText().simplified() : QString());
        break;
    }
    case Command::ToggleSpelling:
        toggleSpelling();
        break;
    case Command::SetSpellingLanguage:
        setSpellingLanguage(tag);
        break;
    case Command::ToggleVisible:
        toggleVisible();
        break;
    case Command::BringToFront:
        bringToFront();
        break;
    case Command::CollapseAll:
        collapseAll();
        break;
    case Command::ExpandAll:
        expandAll();
        break;
    case Command::ArrangeNotes:
        arrangeNotes(tag);
        break;
    case Command::ToggleOnTop:
        toggleOnTop();
        break;
    case Command::ToggleKeepBelow:
        toggleKeepBelow();
        break;
    case Command::ToggleAllWorkspaces:
        toggleAllWorkspaces();
        break;
    case Command::ToggleMagnet:
        toggleMagnet();
        break;
    case Command::SetGrid:
        setGrid(tag);
        break;
    case Command::ToggleLogin:
        toggleLogin();
        break;
    case Command::ToggleDock:
        toggleDock();
        break;
    case Command::ToggleMenuBar:
        toggleMenuBar();
        break;
    case Command::ImportNotes:
        importNotes();
        break;
    case Command::ImportOthers:
        showImportOthers(otherstores::findAll(otherstores::systemRoots(), importScreen()));
        break;
    case Command::ExportAll:
        exportAll();
        break;
    case Command::Reload:
        reload();
        break;
    case Command::RestoreNotes:
        showRestoreWindow();
        break;
    case Command::RevealFile:
        revealFile();
        break;
    case Command::CheckForUpdates:
        checkForUpdatesManual();
        break;
    case Command::ToggleAutoUpdate:
        toggleAutoUpdate();
        break;
    case Command::Quit:
        quit();
        break;
    case Command::RemindMe:
        if (NoteController* note = focusedNote())
            note->showReminderWindow();
        break;
    case Command::RemoveReminder:
        if (NoteController* note = focusedNote())
            note->setReminder(std::nullopt);
        break;
    default:
        // Text commands are carried out by the menus on the focused note.
        break;
    }
}

void AppController::showAbout()
{
    AboutDialog::present(Brand::appVersion(),
                         Credits{Brand::company(), Brand::hostName(), Brand::website(),
                                 Brand::privacy(store().cloudDisplayName())});
}

void AppController::toggleOnTop()
{
    setOnTop(!onTop());
}

void AppController::toggleKeepBelow()
{
    setKeepBelow(!keepBelow());
}

void AppController::toggleAllWorkspaces()
{
    setAllWorkspaces(!allWorkspaces());
}

void AppController::toggleMagnet()
{
    setMagneticEdges(!magneticEdges());
}

void AppController::toggleAutoUpdate()
{
    setAutoUpdateCheck(!autoUpdateCheck());
}

void AppController::setGrid(int size)
{
    setGridSize(size);
    // A copy: settling may not change the list, but it must not matter if it did.
    for (NoteController* note : noteList())
        note->snap(true);
    m_snapPending = isLoading();
}

void AppController::toggleDock()
{
    if (!menumodel::canToggleDock(showInDock(), showInMenuBar()))
        return;
    setShowInDock(!showInDock());
}

void AppController::toggleMenuBar()
{
    if (!menumodel::canToggleMenuBar(showInDock(), showInMenuBar()))
        return;
    setShowInMenuBar(!showInMenuBar());
}

std::optional<QString> AppController::switchLogin()
{
    return autostart::isEnabled() ? autostart::disable() : autostart::enable();
}

void AppController::toggleLogin()
{
    const std::optional<QString> error = switchLogin();
    if (!error)
        return;
    QMessageBox box(QMessageBox::Warning, tr("Quillmote"), texts::loginFailedTitle());
    box.setInformativeText(texts::loginFailedText(*error));
    alerts::runActivated(box);
}

void AppController::importNotes()
{
    const QStringList files = importexport::chooseImportFiles(nullptr);
    if (files.isEmpty())
        return; // cancelled: nothing changes, nothing is saved
    importFiles(files);
}

void AppController::showImportOthers(std::vector<otherstores::Found> found)
{
    ImportOthersWindow::present(
        std::move(found),
        importothers::parseKeys(m_prefs.stringValue(prefs::importedSources).value_or(QString())),
        [this](const std::vector<otherstores::Found>& chosen) { return importOthers(chosen); });
}

int AppController::importOthers(const std::vector<otherstores::Found>& chosen)
{
    QSet<QString> imported =
        importothers::parseKeys(m_prefs.stringValue(prefs::importedSources).value_or(QString()));
    const int added =
        importothers::bring(chosen, imported, [this](const NoteData& data) { addNote(data); });
    if (added > 0) {
        m_prefs.setString(prefs::importedSources, importothers::joinKeys(imported));
        m_visible = true;
        showAll();
        saveNow();
    }
    return added;
}

otherstores::Screen AppController::importScreen()
{
    otherstores::Screen screen;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen.primary = primary->geometry();
    screen.mainVisible = mainVisibleFrame();
    return screen;
}

void AppController::importFiles(const QStringList& files)
{
    importexport::importNotes(files, mainVisibleFrame(),
                              [this](const NoteData& data) { addNote(data)->snap(true); });
    m_visible = true;
    showAll();
    saveNow();
}

void AppController::exportAll()
{
    (void)chooseAndExportAll();
}

std::optional<QString> AppController::exportAllTo(const QString& path) const
{
    if (importexport::isMarkdownPath(path)) {
        std::vector<std::unique_ptr<QTextDocument>> loaded;
        std::vector<const QTextDocument*> documents;
        for (const auto& note : m_notes)
            documents.push_back(note->textView()->document());
        for (const NoteData& data : m_pending) {
            auto& document = loaded.emplace_back(std::make_unique<QTextDocument>());
            // In the note's font, as its window would show it.
            document->setDefaultFont(Fonts::font(data.fontName, data.fontSize));
            if (!data.rtfd || !richtext::loadFlatRtfd(*data.rtfd, *document))
                document->setPlainText(data.text);
            documents.push_back(document.get());
        }
        return importexport::writeMarkdownFile(documents, path);
    }
    QStringList texts;
    texts.reserve(qsizetype(noteCount()));
    // What each window shows now, edits not yet saved included.
    for (const auto& note : m_notes)
        texts.append(richtext::plainText(*note->textView()->document()));
    for (const NoteData& data : m_pending) {
        QTextDocument document;
        const bool rich = data.rtfd && richtext::loadFlatRtfd(*data.rtfd, document);
        texts.append(rich ? richtext::plainText(document) : data.text);
    }
    return importexport::writeTextFile(path, importexport::exportText(texts));
}

void AppController::revealFile()
{
    saveNow();
    reveal::showInFileManager(store().fileURL());
}

void AppController::checkForUpdatesManual()
{
    m_updateFlow->checkForUpdates(true);
}

void AppController::autoCheckForUpdates()
{
    m_updateFlow->checkForUpdates(false);
}

// --- Spelling and Find in Notes ---------------------------------------------

void AppController::scheduleAfterLaunch()
{
    // A dictionary takes tens of milliseconds to load, and every note built
    // with one checks its words; macOS's global menu bar loads Qt's image
    // plugins; the tray's menu asks Enchant for its languages; the window
    // icon is converted for each window. The notes are shown and painted
    // first, and these come a moment later.
    if (m_afterLaunchScheduled)
        return;
    m_afterLaunchScheduled = true;
    QTimer::singleShot(afterLaunchDelayMs, this, [this] {
        // Given to each window as it is created, the icon is converted twice
        // per window: 200 notes wait over 10 ms for that. Set now, every
        // window takes it once, and later windows at their creation.
        if (QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(appmenus::windowIcon());
        if (m_menus) {
            // With spelling off, Enchant and its dictionaries stay unloaded:
            // the menus made now ask for the languages when they open.
            m_menusWithoutLanguages = true;
            // Elsewhere the shortcuts are each window's own, and the bar would
            // only load Qt's image plugins for its extension arrow.
            if constexpr (displayserver::showsParentlessMenuBar())
                (void)m_menus->menuBar();
            if (!m_tray) {
                m_tray = new Tray([this](QMenu* menu) { m_menus->fillCommandMenu(menu); }, this);
                m_tray->setWanted(m_trayWanted);
            }
            m_menusWithoutLanguages = false;
        }
        if (m_speller->isEnabled())
            loadSpellingDictionary();
    });
}

void AppController::loadSpellingDictionary()
{
    const std::optional<QString> language = m_prefs.stringValue(prefs::spellingLanguage);
    // A stored language that is gone falls back to the system's.
    if (!language || !m_speller->setLanguage(*language))
        m_speller->setLanguage(Speller::defaultLanguage(m_speller->languages(), QLocale()));
}

void AppController::toggleSpelling()
{
    const bool on = !m_speller->isEnabled();
    m_prefs.setBool(prefs::checkSpelling, on);
    m_speller->setEnabled(on);
    if (on && m_speller->language().isEmpty())
        loadSpellingDictionary();
}

void AppController::setSpellingLanguage(int tag)
{
    const QStringList languages = m_speller->languages();
    if (tag < 0 || tag >= languages.size())
        return;
    if (m_speller->setLanguage(languages.at(tag)))
        m_prefs.setString(prefs::spellingLanguage, languages.at(tag));
}

void AppController::showFind(const QString& text)
{
    if (!m_findWindow) {
        m_findWindow = new FindWindow(
            [this] {
                std::vector<FindWindow::Source> sources;
                sources.reserve(noteCount());
                for (const auto& note : m_notes) {
                    const NoteData& data = note->data();
                    sources.push_back({data.id, data.text, data.colorIndex, note->textChangedAt()});
                }
                for (const NoteData& data : m_pending)
                    sources.push_back({data.id, data.text, data.colorIndex, std::nullopt});
                return sources;
            },
            [this](const QUuid& id, int start, int length) { revealMatch(id, start, length); });
        m_findWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_findWindow->present(text);
}

void AppController::revealMatch(const QUuid& id, int start, int length)
{
    const auto it = std::find_if(m_notes.begin(), m_notes.end(),
                                 [&id](const auto& note) { return note->data().id == id; });
    NoteController* note = it == m_notes.end() ? nullptr : it->get();
    if (!note) {
        // Still waiting for its window: built now, ahead of its turn.
        const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                          [&id](const NoteData& data) { return data.id == id; });
        if (waiting == m_pending.end())
            return; // removed meanwhile
        const NoteData data = *waiting;
        m_pending.erase(waiting);
        note = addNote(data);
    }
    if (!m_visible) {
        m_visible = true;
        showAll();
    }
    if (note->isCollapsed())
        note->setCollapsed(false, true);
    QWidget* window = note->window();
    window->show();
    window->raise();
    window->activateWindow();
    QTextEdit* edit = note->textView();
    // The match is an offset into the note's text, which carries list markers.
    QTextCursor cursor(edit->document());
    cursor.setPosition(richtext::documentPosition(*edit->document(), start));
    cursor.setPosition(richtext::documentPosition(*edit->document(), start + length),
                       QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    edit->setFocus(Qt::OtherFocusReason);
}
