#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>

// Watches the GUI thread while something runs: the longest gap between
// ticks of a 10 ms timer, and how far the resident memory grew meanwhile.
// A gap leaves out the time the thread stood ready while other programs had
// the processor, so a busy machine alone makes no long gap; what held the
// thread itself (work, a blocking wait) still counts. Construct and read it
// on the GUI thread.
class GuiThreadWatch
{
public:
    GuiThreadWatch()
        : m_startBytes(residentBytes()), m_startPeak(peakBytes())
    {
        m_clock.start();
        m_lastQueuedMs = queuedMs();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestGapMs = qMax(m_longestGapMs, gapSinceLastTick());
            m_last = m_clock.elapsed();
            m_lastQueuedMs = queuedMs();
            m_peakGrowth = qMax(m_peakGrowth, residentBytes() - m_startBytes);
        });
        m_timer.start();
    }

    qint64 elapsedMs() const { return m_clock.elapsed(); }
    qint64 longestGapMs() const { return qMax(m_longestGapMs, gapSinceLastTick()); }

    // How long the calling thread has waited for a processor while ready to
    // run; 0 where the kernel keeps no such count.
    static qint64 queuedMs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return 0;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() / 1000000 : 0;
    }
    // Sampled between ticks, and the process's own peak beyond where it was
    // (which catches growth while the GUI thread was held up).
    qint64 peakGrowthBytes() const
    {
        return qMax(qMax(m_peakGrowth, residentBytes() - m_startBytes), peakBytes() - qMax(m_startPeak, m_startBytes));
    }

    static qint64 residentBytes()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
    }

    static qint64 peakBytes()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss) * 1024;
    }

private:
    qint64 gapSinceLastTick() const { return (m_clock.elapsed() - m_last) - (queuedMs() - m_lastQueuedMs); }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastQueuedMs = 0;
    qint64 m_longestGapMs = 0;
    qint64 m_startBytes = 0;
    qint64 m_startPeak = 0;
    qint64 m_peakGrowth = 0;
};
