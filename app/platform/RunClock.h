#pragma once

#include <QtGlobal>

// Times a piece of work on the calling thread, leaving out the time the
// thread stood ready while other programs had the processor: a busy machine
// does not make the work look longer. A wait of the work's own (a file, a
// lock) still counts. Where the kernel keeps no such count, wall time.
class RunClock
{
public:
    RunClock();
    qint64 usecs() const;

private:
    static qint64 queuedNsecs();
    static qint64 nowNsecs();

    qint64 m_startNsecs;
    qint64 m_startQueuedNsecs;
};
