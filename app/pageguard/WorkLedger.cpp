/*
 * Keeps a running total of work over a sliding window: add() appends at the back and expires from
 * the front, so dates must not go backwards.
 */
#include "pageguard/WorkLedger.h"

#include <QElapsedTimer>

qint64 WorkLedger::nowMs()
{
    static QElapsedTimer started;
    if (!started.isValid())
        started.start();
    return started.elapsed();
}

void WorkLedger::add(qint64 nowMs, qint64 runUsecs, int windowMsecs)
{
    if (runUsecs > 0) {
        runs.emplace_back(nowMs, runUsecs);
        usecs += runUsecs;
    }
    while (!runs.empty() && runs.front().first <= nowMs - windowMsecs) {
        usecs -= runs.front().second;
        runs.pop_front();
    }
}
