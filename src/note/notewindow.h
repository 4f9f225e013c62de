// The note's frameless top-level window. The program moves and resizes it itself:
// the top bar drags it, and thin grips a few pixels inside its border (made when
// the pointer first moves over the window) resize it within the limits set here. It tells its note
// of moves, resizes, the end of a resize and the window manager's attempts to maximise it.
// A screen reader finds it as a window named by its title, expanded or collapsed.
#pragma once

#include <QKeySequence>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>

class ResizeGrip;

class NoteWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteWindow)
public:
    // How long the window stays active before that counts as a touch.
    static constexpr int activeTouchMs = 300;

    explicit NoteWindow(QWidget* parent = nullptr);
    ~NoteWindow() override;

    // Limits of the user's resizing (not of the program's own frame changes).
    void setSizeLimits(QSize minimum, QSize maximum);
    [[nodiscard]] QSize minimumFrameSize() const { return m_min; }
    [[nodiscard]] QSize maximumFrameSize() const { return m_max; }

    // A user's resize from the given edges, as the grips run it; public so that
    // keyboard or test code can drive the same path.
    void beginResize();
    void resizeTo(const QRect& proposed, Qt::Edges edges);
    void endResize();

    // Keeps the grips above the content; call after adding children.
    void raiseGrips();
    // The top bar along the top edge at its own height, the body below it
    // filling the rest, kept so at every resize. The window takes any height
    // the program gives it (a folded note is its top bar alone); the user's
    // resizing has its own limits here.
    void setParts(QWidget* topBar, QWidget* body);

    // Folded to its top bar; a screen reader is told of each change.
    void setFolded(bool folded);
    [[nodiscard]] bool isFolded() const { return m_folded; }

    // What the window tells its note, called directly rather than through
    // signals: a start makes hundreds of windows, and each connection would be
    // an allocation for every one of them. Empty at first.
    std::function<void()> onMoved;
    std::function<void()> onResized;
    // The mouse button was released after a resize from an edge.
    std::function<void()> onLiveResizeEnded;
    // The user started to move or resize the window.
    std::function<void()> onInteractionStarted;
    // The window manager maximised the window (its zoom); run from the event
    // loop, after the change of state.
    std::function<void()> onZoomRequested;
    // The pointer moved over the window and was still there when the event
    // loop next turned (or pressed in it), Tab left the text, or the window
    // became active and stayed so for a moment.
    std::function<void()> onTouched;
    // The window is about to be shown, before the window system maps it.
    std::function<void()> onAboutToMap;
    // The key given to setMenuKey() was pressed while the window is active,
    // wherever its focus is.
    std::function<void()> onMenuKey;
    // A shortcut of this window alone, with no action object behind it.
    void setMenuKey(const QKeySequence& key);

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void ensureGrips();
    void layoutGrips();
    void layoutParts();
    void touchFromPointer();
    void touchByPointer();
    static void run(const std::function<void()>& callback);

    QSize m_min{1, 1};
    QSize m_max{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    std::array<ResizeGrip*, 8> m_grips{};
    QWidget* m_topBar = nullptr;
    QWidget* m_body = nullptr;
    bool m_folded = false;
    bool m_pointerInside = false;
    bool m_touchQueued = false;
    bool m_pointerWatched = false;
    QKeySequence m_menuKey;
    int m_menuKeyId = 0;
};
