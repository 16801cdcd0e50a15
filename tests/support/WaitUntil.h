#pragma once

#include <QTest>

#include <functional>

// True once `condition` holds, false when `msecs` went by first. Events are
// handled meanwhile (QTest::qWaitFor), with a limit generous enough for a
// busy machine.
inline bool waitUntil(const std::function<bool()>& condition, int msecs = 30000)
{
    return QTest::qWaitFor(condition, msecs);
}
