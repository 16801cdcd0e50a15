/*
 * Defines the shared stopwatches and times an interval as the difference of two steady-clock
 * readings, which a change of the system time does not disturb.
 */
#include "services/Stopwatch.h"

#include <chrono>

Stopwatch captureStopwatch;
Stopwatch prepareStopwatch;
Stopwatch serverStopwatch;
Stopwatch processStopwatch;
Stopwatch renderStopwatch;
Stopwatch getContentsStopwatch;

Stopwatch::Stopwatch()
{
    start();
}

qint64 Stopwatch::nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Stopwatch::start()
{
    m_running = true;
    m_startNs = nowNanoseconds();
}

void Stopwatch::stop()
{
    const qint64 elapsedNs = nowNanoseconds() - m_startNs;
    m_running = false;
    // Both divisions drop the remainder: 1,999,999 ns is kept as 1999 microseconds and 1
    // millisecond.
    m_microseconds = elapsedNs / 1000;
    m_milliseconds = m_microseconds / 1000;
}
