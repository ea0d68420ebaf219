#include "desktop/UserPlacement.h"

#include <QEvent>
#include <QWidget>

UserPlacement::UserPlacement(QWidget* window, std::chrono::milliseconds settleTime)
    : QObject(window), m_window(window), m_settleTime(settleTime), m_asked(window->geometry().topLeft())
{
    window->installEventFilter(this);
}

QPoint UserPlacement::topLeft() const
{
    return m_placedBySystem ? m_asked : m_window->geometry().topLeft();
}

void UserPlacement::settle()
{
    m_shownAt = {};
}

bool UserPlacement::settling() const
{
    return m_shownAt != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() - m_shownAt < m_settleTime;
}

bool UserPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A window shown again may be placed again; what was asked stays asked.
        if (!m_placedBySystem)
            m_asked = m_window->geometry().topLeft();
        m_shownAt = std::chrono::steady_clock::now();
        break;
    case QEvent::WindowActivate:
        // The window system places a window before it gives it the focus; from then on the user may
        // move it.
        settle();
        break;
    case QEvent::Move:
        if (!event->spontaneous()) { // the program's own move: what it now asks for
            m_asked = m_window->geometry().topLeft();
            m_placedBySystem = false;
        } else if (settling()) {
            m_placedBySystem = m_window->geometry().topLeft() != m_asked;
        } else {
            m_placedBySystem = false; // the user's move
        }
        emit moved();
        break;
    default:
        break;
    }
    return false;
}
