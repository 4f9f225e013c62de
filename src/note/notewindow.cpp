#include "notewindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr int gripThickness = 4;
constexpr int cornerSize = 10;

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool mainDiagonal =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// A window rather than the plain widget's filler, named by its title (the
// note's first line), and expandable: folded or not.
class NoteWindowAccessible final : public QAccessibleWidget
{
public:
    explicit NoteWindowAccessible(NoteWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {}

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const bool folded = static_cast<const NoteWindow*>(widget())->isFolded();
        state.expandable = true;
        state.expanded = !folded;
        state.collapsed = folded;
        return state;
    }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    if (className == u"NoteWindow" && object && object->isWidgetType())
        return new NoteWindowAccessible(static_cast<NoteWindow*>(object));
    return nullptr;
}

} // namespace

// A transparent strip or corner along the window's border that resizes it.
class ResizeGrip final : public QWidget
{
public:
    ResizeGrip(NoteWindow* window, Qt::Edges edges)
        : QWidget(window)
        , m_window(window)
        , m_edges(edges)
    {
        setCursor(cursorFor(edges));
    }

    [[nodiscard]] Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        m_start = event->globalPosition().toPoint();
        m_startGeometry = m_window->geometry();
        m_active = true;
        m_window->beginResize();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_active)
            return;
        const QPoint d = event->globalPosition().toPoint() - m_start;
        QRect r = m_startGeometry;
        if (m_edges & Qt::LeftEdge)
            r.setLeft(r.left() + d.x());
        if (m_edges & Qt::RightEdge)
            r.setRight(r.right() + d.x());
        if (m_edges & Qt::TopEdge)
            r.setTop(r.top() + d.y());
        if (m_edges & Qt::BottomEdge)
            r.setBottom(r.bottom() + d.y());
        m_window->resizeTo(r, m_edges);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_active)
            return;
        m_active = false;
        m_window->endResize();
    }

private:
    NoteWindow* m_window;
    Qt::Edges m_edges;
    bool m_active = false;
    QPoint m_start;
    QRect m_startGeometry;
};

NoteWindow::NoteWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Again for each application object: one that ends drops the factories.
    QAccessible::installFactory(makeAccessible);
}

void NoteWindow::setFolded(bool folded)
{
    if (folded == m_folded)
        return;
    m_folded = folded;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

NoteWindow::~NoteWindow() = default;

void NoteWindow::run(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

void NoteWindow::setMenuKey(const QKeySequence& key)
{
    if (m_menuKeyId != 0)
        releaseShortcut(m_menuKeyId);
    m_menuKey = key;
    m_menuKeyId = key.isEmpty() ? 0 : grabShortcut(key, Qt::WindowShortcut);
}

bool NoteWindow::event(QEvent* event)
{
    // The window grabs no other key; told apart by the key, as the event's
    // id is on its way out of Qt.
    if (event->type() == QEvent::Shortcut && m_menuKeyId != 0 &&
        static_cast<QShortcutEvent*>(event)->key() == m_menuKey) {
        run(onMenuKey);
        return true;
    }
    return QWidget::event(event);
}

void NoteWindow::ensureGrips()
{
    if (m_grips.front())
        return;
    const std::array<Qt::Edges, 8> edges{
        Qt::LeftEdge,
        Qt::RightEdge,
        Qt::TopEdge,
        Qt::BottomEdge,
        Qt::TopEdge | Qt::LeftEdge,
        Qt::TopEdge | Qt::RightEdge,
        Qt::BottomEdge | Qt::LeftEdge,
        Qt::BottomEdge | Qt::RightEdge,
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        m_grips[i] = new ResizeGrip(this, edges[i]);
        m_grips[i]->raise();
    }
    layoutGrips();
}

void NoteWindow::enterEvent(QEnterEvent* event)
{
    // Made when the pointer first moves over the window, the only way to
    // reach them: hundreds of notes start without eight widgets each. An
    // enter alone is no touch: a window mapped under a resting pointer gets
    // one, as does every note of a start that opens under it. Nor while still
    // in the events at hand: a pointer passing over windows leaves them again.
    m_pointerInside = true;
    // The moves and a press that comes with the enter, before the loop
    // turns, which must find the buttons: the window sees them before it
    // picks the child under the pointer.
    if (!m_pointerWatched && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_pointerWatched = true;
    }
    QWidget::enterEvent(event);
}

void NoteWindow::touchFromPointer()
{
    if (!m_touchQueued)
        return;
    m_touchQueued = false;
    touchByPointer();
}

void NoteWindow::touchByPointer()
{
    // Once: the grips are made by the first touch.
    if (!m_pointerInside || m_grips.front())
        return;
    ensureGrips();
    run(onTouched);
}

bool NoteWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_touchQueued = false;
            touchByPointer();
            break;
        case QEvent::MouseMove:
            if (m_pointerInside && !m_touchQueued && !m_grips.front()) {
                m_touchQueued = true;
                QMetaObject::invokeMethod(this, &NoteWindow::touchFromPointer,
                                          Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NoteWindow::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    QWidget::leaveEvent(event);
}

bool NoteWindow::focusNextPrevChild(bool next)
{
    // The top bar's buttons take part in the Tab order once they exist.
    run(onTouched);
    return QWidget::focusNextPrevChild(next);
}

void NoteWindow::setSizeLimits(QSize minimum, QSize maximum)
{
    m_min = minimum.expandedTo({1, 1});
    m_max = maximum.expandedTo(m_min);
    layoutGrips();
}

void NoteWindow::beginResize()
{
    run(onInteractionStarted);
}

void NoteWindow::resizeTo(const QRect& proposed, Qt::Edges edges)
{
    // Clamp the size and keep the edge opposite the dragged one in place.
    const QRect current = geometry();
    QRect r = proposed;
    const int w = std::clamp(r.width(), m_min.width(), m_max.width());
    const int h = std::clamp(r.height(), m_min.height(), m_max.height());
    if (edges & Qt::LeftEdge)
        r.setLeft(r.right() - w + 1);
    else
        r.setWidth(w);
    if (edges & Qt::TopEdge)
        r.setTop(r.bottom() - h + 1);
    else
        r.setHeight(h);
    if (!(edges & (Qt::LeftEdge | Qt::RightEdge))) {
        r.setLeft(current.left());
        r.setWidth(current.width());
    }
    if (!(edges & (Qt::TopEdge | Qt::BottomEdge))) {
        r.setTop(current.top());
        r.setHeight(current.height());
    }
    if (r != current)
        setGeometry(r);
}

void NoteWindow::endResize()
{
    run(onLiveResizeEnded);
}

void NoteWindow::raiseGrips()
{
    if (!m_grips.front())
        return;
    for (ResizeGrip* grip : m_grips)
        grip->raise();
}

void NoteWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    run(onMoved);
}

void NoteWindow::setParts(QWidget* topBar, QWidget* body)
{
    m_topBar = topBar;
    m_body = body;
    layoutParts();
}

void NoteWindow::layoutParts()
{
    // Two children in fixed places: a layout object would cost each of
    // hundreds of windows its size hints and a queued request at every show.
    if (m_topBar)
        m_topBar->setGeometry(0, 0, width(), m_topBar->height());
    if (m_body) {
        const int top = m_topBar ? m_topBar->height() : 0;
        m_body->setGeometry(0, top, width(), std::max(0, height() - top));
    }
}

void NoteWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
    layoutGrips();
    run(onResized);
}

void NoteWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends this before it maps a window it shows (not for a minimised one
    // coming back, which is mapped already).
    if (!event->spontaneous())
        run(onAboutToMap);
}

void NoteWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A window manager that focuses each new window activates every note of a
    // launch in turn: only the one still active a moment later is touched.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QTimer::singleShot(activeTouchMs, this, [this] {
            if (isActiveWindow())
                run(onTouched);
        });
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool nowMaximized = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const bool wasMaximized = change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (nowMaximized && !wasMaximized) {
        QMetaObject::invokeMethod(
            this, [this] { run(onZoomRequested); }, Qt::QueuedConnection);
    }
}

void NoteWindow::layoutGrips()
{
    if (!m_grips.front())
        return;
    const int w = width();
    const int h = height();
    // A window whose height is fixed (folded) has no vertical grips, so that the
    // whole top bar drags it.
    const bool vertical = m_min.height() < m_max.height();
    const bool horizontal = m_min.width() < m_max.width();
    for (ResizeGrip* grip : m_grips) {
        const Qt::Edges e = grip->edges();
        const bool isCorner =
            (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
        QRect r;
        if (isCorner) {
            r = QRect(e & Qt::LeftEdge ? 0 : w - cornerSize, e & Qt::TopEdge ? 0 : h - cornerSize,
                      cornerSize, cornerSize);
        } else if (e & (Qt::LeftEdge | Qt::RightEdge)) {
            r = QRect(e & Qt::LeftEdge ? 0 : w - gripThickness, 0, gripThickness, h);
        } else {
            r = QRect(0, e & Qt::TopEdge ? 0 : h - gripThickness, w, gripThickness);
        }
        const bool needsH = e & (Qt::LeftEdge | Qt::RightEdge);
        const bool needsV = e & (Qt::TopEdge | Qt::BottomEdge);
        grip->setGeometry(r);
        grip->setVisible((!needsH || horizontal) && (!needsV || vertical));
    }
}
