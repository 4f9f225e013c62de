#include "passthroughlabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

PassthroughLabel::PassthroughLabel(QWidget* parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Low resistance: the label is cut rather than pushing the buttons away.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PassthroughLabel::setFullText(const QString& text)
{
    m_fullText = text;
    updateElision();
}

QSize PassthroughLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void PassthroughLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateElision();
}

QString PassthroughLabel::elidedLine(const QString& text, const QFontMetrics& metrics, int width)
{
    // One line: a title holding line breaks (a "\r\n" pair) shows them as spaces.
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return metrics.elidedText(line, Qt::ElideRight, std::max(0, width));
}

void PassthroughLabel::updateElision()
{
    setText(elidedLine(m_fullText, fontMetrics(), width()));
}
