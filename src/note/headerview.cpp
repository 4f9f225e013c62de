/*
 * Turns presses on the bar into either a double-click callback or a window drag, and paints the
 * bar's flat colour with an optional resting picture on top. Both press handlers feed press(),
 * which counts the run of clicks and, unless the count is exactly 2, records the grab offset that
 * mouseMoveEvent() uses until the left button is released. The callbacks may be empty, so they are
 * tested before they are called.
 */
#include "headerview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

HeaderView::HeaderView(QWidget* parent)
    : QWidget(parent)
{}

void HeaderView::setFill(const QColor& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    // Nothing under an opaque bar needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent, fill.isValid() && fill.alpha() == 255);
    update();
}

void HeaderView::mousePressEvent(QMouseEvent* event)
{
    press(event, false);
}

void HeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    press(event, true);
}

void HeaderView::press(QMouseEvent* event, bool doubleClick)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // the right button opens the application menu above us
        return;
    }
    event->accept();

    // Qt reports the second press of a double-click as a double-click event and a
    // third quick press as an ordinary press; count the run ourselves.
    const auto now = std::chrono::steady_clock::now();
    const auto interval =
        std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const QPoint pos = event->globalPosition().toPoint();
    // The pointer may stray by twice the platform's distance, summed over both axes: a distance of
    // 5 allows 10, and 0 still allows 2.
    const bool continues = m_clickCount >= 1 && now - m_lastPress <= interval &&
                           (pos - m_lastPressPos).manhattanLength() <= std::max(distance, 1) * 2;
    // A double-click event counts as at least 2. Four quick clicks arrive as press, double-click,
    // press, double-click and count 1, 2, 3, 4, so onDoubleClick runs once and not again on the
    // fourth.
    if (doubleClick)
        m_clickCount = continues && m_clickCount >= 2 ? m_clickCount + 1 : 2;
    else
        m_clickCount = continues && m_clickCount >= 2 ? m_clickCount + 1 : 1;
    m_lastPress = now;
    m_lastPressPos = pos;

    if (m_clickCount == 2) {
        m_dragging = false;
        if (onDoubleClick)
            onDoubleClick();
        return;
    }
    // Runs before the grab offset is taken, so a callback that moves the window does not make it
    // jump at the first mouse move.
    if (onDragStarted)
        onDragStarted();
    m_dragging = true;
    m_grabOffset = pos - window()->pos();
}

void HeaderView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    // The offset stays fixed during a drag: grabbed at (500, 300) with the window at (480, 290) it
    // is (20, 10), so a pointer at (530, 310) puts the window at (510, 300).
    window()->move(event->globalPosition().toPoint() - m_grabOffset);
    event->accept();
}

void HeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}

void HeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onContextMenu) {
        event->ignore();
        return;
    }
    onContextMenu(event->globalPos());
    event->accept();
}

void HeaderView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // An invalid colour means no fill has been set.
    if (m_fill.isValid())
        painter.fillRect(event->rect(), m_fill);
    if (paintResting)
        paintResting(painter);
}

void HeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (onResized)
        onResized();
}
