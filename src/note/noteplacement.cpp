#include "noteplacement.h"

#include "coordinates.h"
#include "notewindow.h"
#include "placement.h"
#include "windowhints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every move restarts this wait, so a drag snaps once after it pauses, not at each step.
constexpr auto snapDelay = 150ms;
constexpr int presentationMs = 150;

bool s_animationsEnabled = true;

QRectF primaryGeometry()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return QRectF(screen->geometry());
    return {};
}

QRectF toDesign(const QRect& qtRect)
{
    return coordinates::toDesign(QRectF(qtRect), primaryGeometry());
}

struct VisibleAreas
{
    std::vector<QRectF> screens;
    std::optional<QRectF> main;
};

VisibleAreas visibleAreas()
{
    VisibleAreas areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.screens.push_back(toDesign(screen->availableGeometry()));
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.main = toDesign(primary->availableGeometry());
    return areas;
}

} // namespace

NotePlacement::NotePlacement(NoteController& note)
    : m_note(note)
{}

// The timer and the animation come with the first move or motion: most notes
// of a large store are never moved in a session, and each pair with its
// connections costs about a kilobyte a window.
QTimer* NotePlacement::snapTimer()
{
    if (!m_snapTimer) {
        m_snapTimer = new QTimer(&m_note);
        m_snapTimer->setSingleShot(true);
        m_snapTimer->setInterval(snapDelay);
        QObject::connect(m_snapTimer, &QTimer::timeout, &m_note, [this] { snapTimerFired(); });
    }
    return m_snapTimer;
}

QVariantAnimation* NotePlacement::animation()
{
    if (!m_animation) {
        m_animation = new QVariantAnimation(&m_note);
        m_animation->setDuration(presentationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, &m_note,
                         [this](const QVariant& value) {
                             if (m_presentationTarget)
                                 setOwnGeometry(value.toRect());
                         });
        QObject::connect(m_animation, &QVariantAnimation::finished, &m_note,
                         [this] { finishPresentation(); });
    }
    return m_animation;
}

void NotePlacement::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

// --- level and taskbar ------------------------------------------------------

void NotePlacement::applyDefaults(const NoteController::StayDefaults& defaults)
{
    m_defaults = defaults;
    applyStays();
}

WindowLevel NotePlacement::windowLevel() const
{
    // The note's own choice wins; without one it follows the default, and so changes when the
    // default does.
    return m_note.m_data.windowLevel.value_or(m_defaults.level);
}

bool NotePlacement::onAllWorkspaces() const
{
    return m_note.m_data.allWorkspaces.value_or(m_defaults.allWorkspaces);
}

void NotePlacement::applyStays()
{
    m_broughtUp = false;
    // Qt asks the window manager for the above and below states itself, and
    // keeps asking whenever it maps the window or changes its flags.
    const WindowLevel level = windowLevel();
    Qt::WindowFlags flags = m_note.m_window->windowFlags();
    // The level is a single value, so at most one of the two hints is set and any other level
    // clears both.
    flags.setFlag(Qt::WindowStaysOnTopHint, level == WindowLevel::Above);
    flags.setFlag(Qt::WindowStaysOnBottomHint, level == WindowLevel::Below);
    setWindowFlagsKeepingState(flags);
    // Shown again or not yet shown: the hint goes in before the next mapping.
    if (m_note.m_window->isVisible())
        applyWorkspaceHint();
}

// A note kept below would stay under other windows even when raised, so the window manager's hint
// is lifted for a while. The stored level and the Qt flags stay as they are; settleBelow() puts
// the hint back.
void NotePlacement::bringUp()
{
    NoteWindow* window = m_note.m_window;
    QWindow* handle = window->windowHandle();
    if (windowLevel() == WindowLevel::Below && handle && window->isVisible()) {
        windowhints::setKeptBelow(*handle, false);
        m_broughtUp = true;
    }
    window->raise();
}

void NotePlacement::settleBelow()
{
    if (!m_broughtUp)
        return;
    m_broughtUp = false;
    QWindow* handle = m_note.m_window->windowHandle();
    // The level is asked again, because it may have changed since bringUp().
    if (windowLevel() == WindowLevel::Below && handle)
        windowhints::setKeptBelow(*handle, true);
}

void NotePlacement::applyWorkspaceHint()
{
    if (QWindow* handle = m_note.m_window->windowHandle())
        windowhints::setOnAllWorkspaces(*handle, onAllWorkspaces());
}

void NotePlacement::applyTaskbarPresence(bool showInTaskbar)
{
    const Qt::WindowFlags flags = m_note.m_window->windowFlags();
    const Qt::WindowFlags type = showInTaskbar ? Qt::Window : Qt::Tool;
    // Only the window type bits are exchanged, so the stacking hints set by applyStays() survive.
    setWindowFlagsKeepingState((flags & ~Qt::WindowType_Mask) | type);
}

void NotePlacement::setWindowFlagsKeepingState(Qt::WindowFlags flags)
{
    NoteWindow* window = m_note.m_window;
    if (flags == window->windowFlags())
        return;
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // Not yet made in the window system, which reads the flags when it is:
        // no re-parenting (and handing fonts and palettes down the tree again).
        window->overrideWindowFlags(flags);
        return;
    }
    // Ends a running motion first, so the geometry read below is its destination and not a frame
    // halfway there.
    finishPresentation();
    // Changing the flags of a shown window hides it; show it again where it was.
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    // Hiding, placing and showing again raise move and resize notifications that must not count as
    // the user's.
    m_isSnapping = true;
    window->setWindowFlags(flags);
    setOwnGeometry(geometry);
    if (visible)
        window->show();
    m_isSnapping = false;
}

// --- frames -----------------------------------------------------------------

QRect NotePlacement::qtRectFor(const QRectF& designFrame)
{
    // A record may hold anything (0, negative, NaN, 1e308): the window gets the
    // nearest frame it can have, the record is left alone.
    QRectF screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens = screens.united(toDesign(screen->geometry()));
    const QRectF qt =
        coordinates::toQt(placement::windowFrame(designFrame, screens), primaryGeometry());
    // Rounded to the nearest pixel, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    // The cast to int relies on windowFrame() having bounded the values first.
    return QRect(int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
                 int(std::lround(qt.height())));
}

QRectF NotePlacement::shownFrame(const NoteData& data)
{
    // The trip to Qt and back gives the frame after clamping and rounding, which can differ from
    // the record.
    return toDesign(qtRectFor(QRectF(data.x, data.y, data.w, data.h)));
}

QRect NotePlacement::shownGeometry() const
{
    // During an animation this is the destination, so callers never see or save a frame in
    // between.
    return m_presentationTarget.value_or(m_note.m_window->geometry());
}

QRectF NotePlacement::frame() const
{
    return toDesign(shownGeometry());
}

void NotePlacement::setFrame(const QRectF& designFrame, bool animate)
{
    finishPresentation();
    const QRect target = qtRectFor(designFrame);
    const QRect from = m_note.m_window->geometry();
    if (animate && s_animationsEnabled && m_note.m_window->isVisible() && from != target) {
        // The frame is the target from now on (frame() says so); the motion is
        // only shown, and the window's notifications meanwhile are ignored.
        m_presentationTarget = target;
        animation()->setStartValue(from);
        animation()->setEndValue(target);
        animation()->start();
        return;
    }
    setOwnGeometry(target);
}

void NotePlacement::setProgramFrame(const QRectF& designFrame, bool animate)
{
    // This guards only the call itself. An animation started here runs on after the flag is
    // cleared, and from then on m_presentationTarget does the guarding.
    m_isSnapping = true;
    setFrame(designFrame, animate);
    m_isSnapping = false;
}

void NotePlacement::finishPresentation()
{
    if (!m_presentationTarget)
        return;
    animation()->stop();
    setOwnGeometry(*m_presentationTarget);
    m_presentationTarget.reset();
}

void NotePlacement::setOwnGeometry(const QRect& geometry)
{
    // A motion sets a frame per step; a few dozen cover the slowest.
    if (m_ownGeometries.size() >= 64)
        m_ownGeometries.removeFirst();
    // Recorded before the window is told, because the notification may come from inside
    // setGeometry().
    m_ownGeometries.append(geometry);
    m_note.m_window->setGeometry(geometry);
}

bool NotePlacement::isOwnGeometry() const
{
    // Any remembered frame matches, not just the latest, since notifications can lag behind the
    // steps of a motion.
    return m_ownGeometries.contains(m_note.m_window->geometry());
}

void NotePlacement::userInteractionStarted()
{
    finishPresentation();
    // From here on, a drag that passes through a frame set earlier must count as the user's.
    m_ownGeometries.clear();
}

void NotePlacement::syncFrame()
{
    // A frame the window can only show clamped (1e308, NaN) stays in the record
    // until the window goes somewhere else.
    NoteData& data = m_note.m_data;
    const QRect shown = shownGeometry();
    // Set by showWholeOnScreen(): while the window is still at that substitute place, the record
    // keeps the place the note came from.
    if (m_shownInstead && shown == *m_shownInstead) {
        if (m_note.m_app)
            m_note.m_app->noteChanged();
        return;
    }
    m_shownInstead.reset();
    const QRectF stored(data.x, data.y, data.w, data.h);
    // Compared as whole pixels, so a record whose fractions were merely rounded for the window is
    // not overwritten.
    if (qtRectFor(stored) != shown) {
        const QRectF f = frame();
        data.x = f.x();
        data.y = f.y();
        data.w = f.width();
        data.h = f.height();
    }
    if (m_note.m_app)
        m_note.m_app->noteChanged();
}

void NotePlacement::moveTo(const QRectF& designFrame)
{
    if (qtRectFor(designFrame) != shownGeometry())
        setProgramFrame(designFrame, true);
    // Right even while the motion has just begun, because frame() already reports its destination.
    syncFrame();
}

// Gathers the frame, the screen areas, the grid and the neighbours for snapFrame(), moves the
// window if the result differs by a pixel or more, and updates the record in either case.
void NotePlacement::snap(bool magnet)
{
    NoteHost* app = m_note.m_app;
    const double grid = app ? double(app->gridSize()) : placement::gridFallback;
    const QRectF current = frame();

    const QScreen* primary = QGuiApplication::primaryScreen();
    // Null when the centre lies on no screen; ownArea then stays empty and referenceArea() has
    // only the main area to go by.
    const QScreen* own = QGuiApplication::screenAt(shownGeometry().center());
    std::optional<QRectF> ownArea;
    std::optional<QRectF> mainArea;
    if (own)
        ownArea = toDesign(own->availableGeometry());
    if (primary)
        mainArea = toDesign(primary->availableGeometry());

    const bool useMagnet = magnet && app && app->magneticEdges();
    std::vector<placement::Neighbour> others;
    if (useMagnet) {
        const std::vector<NoteController*> notes = app->noteList();
        others.reserve(notes.size());
        for (NoteController* note : notes) {
            // The note itself is left out, or it would be drawn to its own edges. Hidden notes are
            // passed on, marked as such.
            if (note && note != &m_note)
                others.push_back({note->frame(), note->window()->isVisible()});
        }
    }

    placement::SnapInput input;
    input.frame = current;
    input.area = placement::referenceArea(ownArea, mainArea);
    input.gridSize = grid;
    input.collapsed = m_note.isCollapsed();
    input.magnet = useMagnet;
    input.others = others;
    const QRectF target = placement::snapFrame(input);

    if (qtRectFor(target) != shownGeometry())
        setProgramFrame(target, true);
    syncFrame();
}

void NotePlacement::ensureOnScreen()
{
    const auto [screens, mainArea] = visibleAreas();
    const QRectF current = frame();
    const std::optional<QPointF> origin =
        placement::ensureOnScreenOrigin(current, screens, mainArea);
    if (!origin)
        return;
    // Goes before the clearing, because ending a motion adds its last frame to the list.
    finishPresentation();
    // Not our own frame change: the move notification settles the note and
    // brings the record along.
    m_ownGeometries.clear();
    m_note.m_window->setGeometry(qtRectFor(QRectF(*origin, current.size())));
}

void NotePlacement::showWholeOnScreen()
{
    const auto [screens, mainArea] = visibleAreas();
    const QRectF current = frame();
    const std::optional<QPointF> origin =
        placement::wholeOnScreenOrigin(current, screens, mainArea);
    if (!origin)
        return;
    finishPresentation();
    // Unlike ensureOnScreen(), this leaves the record alone: syncFrame() recognises the frame kept
    // here, and setOwnGeometry() stops the move from starting the snap timer.
    m_shownInstead = qtRectFor(QRectF(*origin, current.size()));
    setOwnGeometry(*m_shownInstead);
}

// --- the user's moves ---------------------------------------------------------

void NotePlacement::restartSnapTimer()
{
    snapTimer()->start();
}

void NotePlacement::snapTimerFired()
{
    // The user may pause in mid-drag with the button held; the note waits another 150 ms and does
    // not jump from under the pointer.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        restartSnapTimer();
        return;
    }
    snap(true);
}

void NotePlacement::windowDidMove()
{
    if (m_isSnapping || m_presentationTarget)
        return;
    if (isOwnGeometry())
        return;
    restartSnapTimer();
}

void NotePlacement::windowDidResize()
{
    if (m_isSnapping || m_presentationTarget)
        return;
    // A maximised size is not the note's own; keeping it out of the record lets windowShouldZoom()
    // return to the earlier frame.
    if (m_note.m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (isOwnGeometry())
        return;
    // A resize updates the record at once, whereas a move waits for the snap.
    syncFrame();
}

void NotePlacement::windowDidEndLiveResize()
{
    // Without the magnet, the other notes are not even looked up.
    snap(false);
}

void NotePlacement::windowShouldZoom()
{
    // A frameless note has no zoom button; the window manager's maximise is
    // taken back and folds or unfolds the note instead.
    NoteWindow* window = m_note.m_window;
    const NoteData& data = m_note.m_data;
    m_isSnapping = true;
    window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    // The restored frame comes from the record and is in place before toggleCollapse() runs, so
    // folding does not start from the maximised size.
    setOwnGeometry(qtRectFor(QRectF(data.x, data.y, data.w, data.h)));
    m_isSnapping = false;
    m_note.toggleCollapse();
}
