#include "capture/WordCaptureEventLoop.h"

#include "core/AppLog.h"

#include <QPointer>

namespace {

QPointer<WordCaptureEventLoop> g_instance;

} // namespace

WordCaptureEventLoop::WordCaptureEventLoop()
{
    g_instance = this;
}

WordCaptureEventLoop::~WordCaptureEventLoop()
{
    quit();
    wait();
    delete m_worker;
}

WordCaptureEventLoop* WordCaptureEventLoop::instance()
{
    return g_instance.data();
}

void WordCaptureEventLoop::run()
{
    setPriority(QThread::LowestPriority);
    // The worker that asks the capture program for words lives here once
    // the capture subsystem provides it.
    AppLog::instance()->system()->debug("Capture thread running (no capture worker yet)");
    exec();
}

void WordCaptureEventLoop::stop()
{
    delete m_worker;
    m_worker = nullptr;
    quit();
}
