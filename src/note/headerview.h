// The note's top bar. A double-click runs onDoubleClick; every other press drags
// the window, which the program moves itself following the mouse.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <chrono>
#include <functional>

class QPainter;

class HeaderView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderView)
public:
    explicit HeaderView(QWidget* parent = nullptr);

    // Run on a press whose click count is exactly 2; empty at first.
    std::function<void()> onDoubleClick;
    // Run when a drag of the window starts, before it moves.
    std::function<void()> onDragStarted;
    // Run on a right-click (or the menu key) with the global position.
    std::function<void(QPoint)> onContextMenu;
    // Paints over the background while set: the bar's controls as they look
    // at rest, before they exist.
    std::function<void(QPainter&)> paintResting;
    // Run after every change of size.
    std::function<void()> onResized;

    // The bar's colour, painted by the bar itself: a palette of its own would
    // cost each of hundreds of notes one more copy.
    void setFill(const QColor& fill);
    [[nodiscard]] QColor fill() const { return m_fill; }

    // The click count of the last press (1, 2, 3 ...).
    [[nodiscard]] int lastClickCount() const { return m_clickCount; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void press(QMouseEvent* event, bool doubleClick);

    QColor m_fill;
    int m_clickCount = 0;
    std::chrono::steady_clock::time_point m_lastPress;
    QPoint m_lastPressPos;
    bool m_dragging = false;
    QPoint m_grabOffset; // mouse position minus window position, global
};
