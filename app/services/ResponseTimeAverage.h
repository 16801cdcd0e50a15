#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// The average response time over a window of a day: a duration added after
// the window has passed starts a new window with that duration alone.
class ResponseTimeAverage
{
public:
    static constexpr qint64 DefaultWindowMs = 86400000;

    // `windowMs` shorter than a day only in tests.
    explicit ResponseTimeAverage(qint64 windowMs = DefaultWindowMs);

    void add(int ms);
    // Whole milliseconds (the fraction dropped); 0 before the first add.
    int average() const;

private:
    qint64 m_windowMs;
    QElapsedTimer m_window;
    int m_count = 0;
    int m_sum = 0;
};
