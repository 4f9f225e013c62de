// The owner of everything that is not one note: the store, the ordered list of
// open notes, the save timer and the preferences. It runs the launch sequence,
// saves a moment after each change (at once for deletions, hiding and
// quitting) and carries out the commands over all notes.
#pragma once

#include "commandline.h"
#include "notecontroller.h"
#include "notehost.h"
#include "preferences.h"
#include "store.h"

#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppController final : public NoteHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppController)
public:
    static constexpr int saveDelayMs = 600;
    static constexpr int bringToFrontDelayMs = 100;

    // The platform's store folders and preferences file.
    explicit AppController(QObject* parent = nullptr);
    // Tests give their own folders and preferences file.
    AppController(const Store& store, const QString& preferencesFile, QObject* parent = nullptr);
    ~AppController() override;

    // Runs once the event loop has started: taskbar presence, menus and tray,
    // notes, the welcome note on a first launch, then shows every note.
    void launch();
    // A start of the program while it runs, with no command: show the notes.
    void handleReopen();
    // A command from the command line of a second start (or of this one).
    void execute(AppCommand command);
    // A command word received from a second start; unknown words are ignored.
    void handleMessage(const QString& message);

    // NoteHost
    void noteChanged() override;
    void remove(NoteController* note) override;
    [[nodiscard]] int gridSize() const override;
    [[nodiscard]] bool magneticEdges() const override;
    [[nodiscard]] std::vector<NoteController*> noteList() const override;

    // Creates, places, shows and focuses a new empty note.
    NoteController* newNote();
    // Adds a note made elsewhere (imports); not shown here.
    NoteController* addNote(const NoteData& data);
    void saveNow();
    // Closes every note and loads the file again; unsaved changes are dropped.
    void reload();
    // Saves, then asks the application to end (quitRequested).
    void quit();

    // Commands over all notes, in list order.
    void showAll();
    void hideAll();
    void toggleVisible();
    void bringToFront();
    void collapseAll();
    void expandAll();
    // Tag 1 arranges from the top-right corner, any other from the top-left.
    void arrangeNotes(int tag);

    // Preferences, read at each use with their own defaults.
    void setGridSize(qint64 points);
    void setMagneticEdges(bool on);
    [[nodiscard]] bool onTop() const;
    void setOnTop(bool on);
    [[nodiscard]] bool showInDock() const;
    void setShowInDock(bool on);
    [[nodiscard]] bool showInMenuBar() const;
    void setShowInMenuBar(bool on);
    [[nodiscard]] bool autoUpdateCheck() const;
    void setAutoUpdateCheck(bool on);

    // Called with the tray's new visibility when showInMenuBar changes, and once
    // at launch; set by whoever owns the tray icon.
    void setTrayVisibilityHandler(std::function<void(bool)> handler);

    [[nodiscard]] const Store& store() const { return m_store; }
    [[nodiscard]] Preferences& preferences() { return m_prefs; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    [[nodiscard]] bool isSavePending() const { return m_saveTimer.isActive(); }

    // The primary screen's available area in design coordinates, if any.
    [[nodiscard]] static std::optional<QRectF> mainVisibleFrame();

Q_SIGNALS:
    // After every write of the store file.
    void notesSaved();
    // quit() has saved; the owner of the event loop ends it.
    void quitRequested();

private:
    void loadNotes();
    void saveNowTimer();
    void detach(std::unique_ptr<NoteController> note);
    void keepNotesOnScreen();
    void watchScreens();

    Store m_store;
    std::vector<std::unique_ptr<NoteController>> m_notes;
    bool m_visible = true;
    QTimer m_saveTimer;
    Preferences m_prefs;
    std::function<void(bool)> m_trayVisibility;
};
