#include "capture/WordCaptureEventLoop.h"

#include "capture/WordCaptureInOtherThread.h"
#include "log/AppLog.h"

namespace {

QPointer<WordCaptureEventLoop> g_instance;

} // namespace

WordCaptureEventLoop::WordCaptureEventLoop()
{
    g_instance = this;
    // The worker belongs to the capture thread from the start, so that a
    // request made before the thread runs waits in its queue.
    auto* worker = new WordCaptureInOtherThread;
    worker->moveToThread(this);
    m_worker = worker;
    connect(this, &WordCaptureEventLoop::signalStartWordCapture, worker, &WordCaptureInOtherThread::slotStartCapture,
            Qt::QueuedConnection);
}

WordCaptureEventLoop::~WordCaptureEventLoop()
{
    quit();
    wait();
    delete m_worker.data();
}

WordCaptureEventLoop* WordCaptureEventLoop::instance()
{
    return g_instance.data();
}

void WordCaptureEventLoop::startWordCapture(long window, int x, int y, quint64 request)
{
    emit signalStartWordCapture(window, x, y, request);
}

void WordCaptureEventLoop::run()
{
    AppLog::instance()->system()->info("WordCaptureEventLoop starting up");
    setPriority(QThread::LowestPriority);
    exec();
}

void WordCaptureEventLoop::stop()
{
    if (m_worker)
        m_worker->deleteLater();
    quit();
}
