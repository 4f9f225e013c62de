/*
 * Draws the note's vertical scroll bar as a slim handle with nothing around it. The style computes
 * where the slider lies, and paintEvent() fills a narrower bar there in a darker shade of the
 * palette's Window colour, darker still while it is held.
 */
#include "notescrollbar.h"

#include "palette.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace {

constexpr int barWidth = 10;
constexpr int handleWidth = 6;

} // namespace

NoteScrollBar::NoteScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{}

QSize NoteScrollBar::sizeHint() const
{
    return {barWidth, QScrollBar::sizeHint().height()};
}

void NoteScrollBar::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // A slider no taller than the handle is wide has no room for two round ends, so nothing is
    // drawn.
    if (slider.height() <= handleWidth)
        return;
    const QColor color =
        Palette::shade(palette().color(QPalette::Window), isSliderDown() ? 0.55f : 0.7f);
    const int left = (width() - handleWidth) / 2;
    const int top = slider.top() + 2;
    const int bottom = slider.bottom() - 2;
    const int radius = handleWidth / 2;

    // A straight middle and round ends: only the small ends are antialiased.
    QPainter painter(this);
    painter.fillRect(QRect(left, top + radius, handleWidth, bottom - top + 1 - 2 * radius), color);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Angles are in sixteenths of a degree: upper half here, lower half below.
    painter.drawChord(QRectF(left, top, handleWidth, handleWidth), 0, 180 * 16);
    painter.drawChord(QRectF(left, bottom + 1 - handleWidth, handleWidth, handleWidth), 180 * 16,
                      180 * 16);
}
