#include "RunClock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

RunClock::RunClock()
    : m_startNsecs(nowNsecs())
    , m_startQueuedNsecs(queuedNsecs())
{
}

qint64 RunClock::usecs() const
{
    const qint64 wall = nowNsecs() - m_startNsecs;
    const qint64 queued = queuedNsecs() - m_startQueuedNsecs;
    return qMax<qint64>(0, wall - qMax<qint64>(0, queued)) / 1000;
}

qint64 RunClock::nowNsecs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 RunClock::queuedNsecs()
{
    // "<run ns> <queued ns> <slices>"; read with plain calls, no allocation.
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[96];
    const ssize_t got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    if (end == text)
        return 0;
    const char* queued = end;
    const long long value = std::strtoll(queued, &end, 10);
    return end == queued ? 0 : qint64(value);
}
