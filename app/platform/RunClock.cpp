/*
 * Reads two clocks at the start, so that usecs() can fall back to wall time when the chosen clock
 * fails; 2,500,999 ns gives 2500, a negative difference 0.
 */
#include "RunClock.h"

RunClock::RunClock(clockid_t clock)
    : m_clock(clock)
    , m_startWallNsecs(read(CLOCK_MONOTONIC))
    , m_startRunNsecs(read(clock))
{
}

qint64 RunClock::usecs() const
{
    const qint64 ran = m_startRunNsecs < 0 ? -1 : read(m_clock);
    if (ran >= 0)
        return qMax<qint64>(0, ran - m_startRunNsecs) / 1000;
    return qMax<qint64>(0, read(CLOCK_MONOTONIC) - m_startWallNsecs) / 1000;
}

qint64 RunClock::read(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
