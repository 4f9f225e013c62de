// One note: its window, its views and its record.
#pragma once

#include "notedata.h"
#include "notehost.h"
#include "notemenus.h"
#include "textsizelabel.h"

#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HeaderView;
class NoteCommands;
class NoteContent;
class NotePlacement;
class NoteView;
class NoteWindow;
class PassthroughLabel;
class QLabel;
class QTextEdit;
class QWidget;

class NoteController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteController)
public:
    static constexpr double headerH = 30;
    static constexpr double minW = 210;
    static constexpr double minH = 110;
    // Opens the note's More menu from the keyboard.
    [[nodiscard]] static QKeySequence moreMenuKey()
    {
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    }

    // Builds the window from the record without showing it.
    NoteController(const NoteData& data, NoteHost* app);
    ~NoteController() override;

    [[nodiscard]] QWidget* window() const;
    [[nodiscard]] QTextEdit* textView() const;
    [[nodiscard]] const NoteData& data() const { return m_data; }

    // The record with fresh text and rich text, for saving.
    [[nodiscard]] NoteData snapshot() const;
    // About what the next snapshot allocates for the rich text (its size when
    // last made); 0 while it is cached.
    [[nodiscard]] std::size_t pendingSnapshotBytes() const;
    [[nodiscard]] QString firstLine() const;
    // When the text last changed in this session; absent when it has not.
    [[nodiscard]] std::optional<QDateTime> textChangedAt() const;
    // The record as a save of its note writes it, untouched: a record without
    // rich text gets the rich text its plain text shows as.
    [[nodiscard]] static NoteData asSaved(const NoteData& data);
    // Takes a record changed elsewhere (another computer): content, colour,
    // font, translucency, folding and frame show at once, shown or hidden.
    // Not an edit: the application is not told.
    void replaceData(const NoteData& data);
    // The note goes on under another id (its version was set beside another's).
    void changeId(const QUuid& id) { m_data.id = id; }

    // The app-wide choices a note without its own follows.
    struct StayDefaults
    {
        WindowLevel level = WindowLevel::Normal;
        bool allWorkspaces = false;
    };
    void applyDefaults(const StayDefaults& defaults);
    // Where the window stays now: the note's own choice, else the default.
    [[nodiscard]] WindowLevel windowLevel() const;
    [[nodiscard]] bool onAllWorkspaces() const;
    [[nodiscard]] bool isTextLocked() const { return m_data.textLocked == true; }
    // The note's own choices, from its More menu; kept with the note. Always
    // on top and kept below exclude each other: the level is one choice.
    void toggleLevel(WindowLevel level);
    void toggleAllWorkspaces();
    void toggleTextLocked();
    // "Bring Notes to Front": a note kept below comes up too, until
    // settleBelow() (the user went to another program).
    void bringUp();
    void settleBelow();
    // showInDock false: the window skips the taskbar and the task switcher.
    void applyTaskbarPresence(bool showInTaskbar);

    void setCollapsed(bool collapsed, bool animate);
    [[nodiscard]] bool isCollapsed() const;
    void toggleCollapse();
    void toggleCollapseAction();

    void snap(bool magnet);
    void moveTo(const QRectF& designFrame);
    void ensureOnScreen();
    // For a frame another computer set: shows the note whole on a screen here,
    // the record keeping the frame as it came until the note is moved here.
    void showWholeOnScreen();
    // The window's frame in design coordinates.
    [[nodiscard]] QRectF frame() const;
    // The frame, in design coordinates, of the window a note made from the
    // record gets on the screens there are now.
    [[nodiscard]] static QRectF shownFrame(const NoteData& data);

    // Colour and opacity from the record.
    void applyColor();
    void applyTranslucency();

    // Commands of the top bar and its menus.
    void showColorMenu();
    void pickColor(qint64 index);
    void toggleTranslucent();
    void showFontMenu();
    void pickFont(const QString& family);
    void fontBigger();
    void fontSmaller();
    void showMoreMenu();
    void exportNote();
    void deleteNote();

    // Reminders: set or cleared here (an edit: the application saves it), and
    // what the note does when one is due.
    void setReminder(const std::optional<Reminder>& reminder);
    void showReminderWindow();
    // Shows the window (even while the notes are hidden), unfolded, in front
    // and active, and marks it briefly.
    void presentForReminder();
    // The bell on the top bar; none without a pending reminder.
    [[nodiscard]] QLabel* bell() const;
    // The top bar's short flash is running.
    [[nodiscard]] bool isMarking() const;

    // The views, for the application's menus and for tests. The top bar's
    // controls are made on first use: when the pointer moves over the note,
    // when it becomes active, when one of them is asked for, or for a screen
    // reader; the top bar and the text get their accessible names with them.
    [[nodiscard]] HeaderView* header() const { return m_header; }
    [[nodiscard]] bool hasControls() const;
    void ensureControls();
    // Marks misspelt words once the host's speller is on and has a dictionary;
    // the host calls it again whenever its speller changes.
    void startSpellChecking();
    [[nodiscard]] QLabel* sizeLabel();
    [[nodiscard]] PassthroughLabel* titleLabel();
    [[nodiscard]] QWidget* buttonRow();
    [[nodiscard]] NoteWindow* noteWindow() const { return m_window; }

    // How often the content was turned into flat RTFD; snapshots reuse the last
    // result while the document is unchanged.
    [[nodiscard]] int rtfdSerializations() const;

    // Frame changes the program makes are shown as a short motion unless this is
    // off (tests turn it off). Either way the frame is the target when the call
    // returns.
    static void setAnimationsEnabled(bool enabled);
    // The monotonic clock of the collapse debounce; tests replace it.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static void setClock(Clock clock);

private:
    friend class NoteView;
    friend class NotePlacement;
    friend class NoteContent;
    friend class NoteCommands;

    NoteData m_data;
    QPointer<NoteHost> m_app;
    NoteWindow* m_window = nullptr; // owned: deleted in the destructor
    QTextEdit* m_textView = nullptr;
    HeaderView* m_header = nullptr;
    std::optional<std::chrono::steady_clock::time_point> m_lastCollapseToggle;
    // The window and its top bar, where it is, what it holds and what is asked of it.
    std::unique_ptr<NotePlacement> m_placement;
    std::unique_ptr<NoteView> m_view;
    std::unique_ptr<NoteContent> m_content;
    std::unique_ptr<NoteCommands> m_commands;
};
