#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>

// Watches the GUI thread while something runs: the longest gap between
// ticks of a 10 ms timer, and how far the resident memory grew meanwhile.
class GuiThreadWatch
{
public:
    GuiThreadWatch()
        : m_startBytes(residentBytes()), m_startPeak(peakBytes())
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longestGapMs = qMax(m_longestGapMs, now - m_last);
            m_last = now;
            m_peakGrowth = qMax(m_peakGrowth, residentBytes() - m_startBytes);
        });
        m_timer.start();
    }

    qint64 elapsedMs() const { return m_clock.elapsed(); }
    qint64 longestGapMs() const { return qMax(m_longestGapMs, m_clock.elapsed() - m_last); }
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
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGapMs = 0;
    qint64 m_startBytes = 0;
    qint64 m_startPeak = 0;
    qint64 m_peakGrowth = 0;
};
