/*
 * Keeps a QTimer in step with a mode and a period: every change stops it and starts a fresh
 * countdown, and a single-shot timeout turns the mode Off before the action runs.
 */
#include "base/Timer.h"

#include <algorithm>

Timer::Timer(QObject* parent, Mode mode, int period) : QObject(parent), m_mode(mode), m_period(period)
{
    // The coarse default may fire 5 % late, which a 16 ms flash cannot afford.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::onTimeout);
    restart();
}

void Timer::setMode(Mode mode)
{
    m_mode = mode;
    restart();
}

void Timer::setPeriod(int ms)
{
    m_period = ms;
    restart();
}

void Timer::restart()
{
    m_timer.stop();
    if (m_mode == Off)
        return;
    m_timer.setSingleShot(m_mode == Once);
    // A negative period counts as 0.
    m_timer.start(std::max(0, m_period));
}

void Timer::onTimeout()
{
    if (m_mode == Once)
        m_mode = Off;
    fire();
}

void Timer::fire()
{
    if (action)
        action();
}
