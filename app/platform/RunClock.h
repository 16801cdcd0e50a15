#pragma once

#include <QtGlobal>

#include <time.h>

// Times a piece of work on the calling thread by the processor time the
// thread spent in it, as the window's watch counts: a busy machine, or a
// process stopped (SIGSTOP, a debugger, a suspended job), does not make the
// work look longer. Where the clock cannot be read, at either end, the
// run's wall time counts: a failed read never makes work look free.
class RunClock
{
public:
    // `clock`: the thread's processor clock by default.
    explicit RunClock(clockid_t clock = CLOCK_THREAD_CPUTIME_ID);
    qint64 usecs() const;

    // `clock` now (ns); -1 when it cannot be read.
    static qint64 read(clockid_t clock = CLOCK_THREAD_CPUTIME_ID);

private:

    clockid_t m_clock;
    qint64 m_startWallNsecs;
    qint64 m_startRunNsecs;
};
