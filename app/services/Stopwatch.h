#pragma once

#include <QtGlobal>

// One measured interval on the monotonic high-resolution clock. A new
// stopwatch is already running; stop() keeps the interval in microseconds
// and whole milliseconds. Not thread-safe: each stopwatch belongs to the
// GUI thread.
class Stopwatch
{
public:
    Stopwatch();

    void start();
    void stop();

    bool isRunning() const { return m_running; }
    // The last stopped interval; 0 while a measurement runs and before the
    // first stop.
    qint64 milliseconds() const { return m_running ? 0 : m_milliseconds; }
    qint64 microseconds() const { return m_running ? 0 : m_microseconds; }
    // 0.0 while running.
    double seconds() const { return m_running ? 0.0 : m_microseconds / 1000000.0; }

private:
    static qint64 nowNanoseconds();

    bool m_running = false;
    qint64 m_startNs = 0;
    qint64 m_milliseconds = 0;
    qint64 m_microseconds = 0;
};

// The stages of one search, as the result page's timing line reports them:
// the capture, the preparation of the request, the server (or the offline
// engine), the processing of the answer and the rendering of the page.
extern Stopwatch captureStopwatch;
extern Stopwatch prepareStopwatch;
extern Stopwatch serverStopwatch;
extern Stopwatch processStopwatch;
extern Stopwatch renderStopwatch;
// The time a contents list takes to arrive.
extern Stopwatch getContentsStopwatch;
