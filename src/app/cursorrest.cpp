#include "cursorrest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CursorRest::CursorRest(int restAfterMs, QObject* parent)
    : QObject(parent)
    , m_restAfterMs(restAfterMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CursorRest::check);
    m_sinceInput.start();
    m_timer.start(m_restAfterMs);
    QCoreApplication::instance()->installEventFilter(this);
}

CursorRest::~CursorRest()
{
    wake();
}

bool CursorRest::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
    case QEvent::TouchBegin:
        // Every event goes through here: only the clock is read again, the
        // timer is left to run out and look how long ago the input was.
        m_sinceInput.start();
        if (m_resting)
            wake();
        if (!m_timer.isActive())
            m_timer.start(m_restAfterMs);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CursorRest::check()
{
    const qint64 left = m_restAfterMs - m_sinceInput.elapsed();
    if (left > 0) {
        m_timer.start(int(left));
        return;
    }
    // A flash time of 0 leaves every cursor shown and still; text fields
    // take the change at once.
    QStyleHints* hints = QGuiApplication::styleHints();
    m_flashTime = hints->cursorFlashTime();
    if (m_flashTime <= 0)
        return;
    m_resting = true;
    hints->setCursorFlashTime(0);
}

void CursorRest::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
