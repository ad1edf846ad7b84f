#include "toolkit/timer.h"

#include <algorithm>

namespace brikx {

Timer::Timer(QObject* parent) : QObject(parent)
{
    // Precise: the windows count milliseconds (a 10 ms refresh, a 300 ms grace before the
    // end), and the coarse default may shift a tick by 5 %.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timer);
    restart();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void Timer::setInterval(int milliseconds)
{
    milliseconds = std::max(milliseconds, 0);
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    restart();
}

void Timer::restart()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

}  // namespace brikx
