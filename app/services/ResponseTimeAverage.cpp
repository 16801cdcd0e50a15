/*
 * Holds only a sum and a count, so an expired window's average is still returned until the next
 * add() restarts it.
 */
#include "services/ResponseTimeAverage.h"

ResponseTimeAverage::ResponseTimeAverage(qint64 windowMs)
    : m_windowMs(windowMs)
{
    m_window.start();
}

void ResponseTimeAverage::add(int ms)
{
    if (m_window.elapsed() > m_windowMs) {
        m_window.restart();
        m_count = 0;
        m_sum = 0;
    }
    m_sum += ms;
    ++m_count;
}

int ResponseTimeAverage::average() const
{
    return m_count == 0 ? 0 : m_sum / m_count;
}
