#pragma once

#include <QtGlobal>

#include <deque>
#include <utility>

// Runs of work within the last window of time.
struct WorkLedger {
    // The monotonic clock runs are dated by, in ms.
    static qint64 nowMs();

    std::deque<std::pair<qint64, qint64>> runs;  // end (ms), length (µs)
    qint64 usecs = 0;
    // Adds a run that ends now and forgets those before the window.
    void add(qint64 nowMs, qint64 runUsecs, int windowMsecs);
    void clear()
    {
        runs.clear();
        usecs = 0;
    }
};
