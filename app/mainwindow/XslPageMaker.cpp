#include "mainwindow/XslPageMaker.h"

#include <QThread>
#include <QTimer>

#include <mutex>

struct XslPageMaker::Link {
    std::mutex mutex;
    XslPageMaker* maker;
    // Whether the thread was left behind, and whether it has ended.
    bool behind = false;
    bool ended = false;
};

namespace {

// A transformation may recurse a few thousand templates deep.
constexpr uint stackBytes = 16 * 1024 * 1024;
// How long after its time limit a page still may come.
constexpr int graceMsecs = 1000;

std::atomic_int leftBehind(0);
std::atomic_int beingMade(0);

} // namespace

XslPageMaker::XslPageMaker(QObject* parent) : QObject(parent), watchdog(new QTimer(this))
{
    prepareXsltTransforms();
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, this, &XslPageMaker::overdue);
    startThread();
}

XslPageMaker::~XslPageMaker()
{
    abandon();
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->maker = nullptr;
    }
    thread->quit();
    // The page is told to stop; one held in a long step would hold the
    // window's end with it, so it is left to end that step alone.
    if (!thread->wait(graceMsecs))
        leaveThreadBehind();
}

int XslPageMaker::threadsLeftBehind()
{
    return leftBehind;
}

int XslPageMaker::pagesBeingMade()
{
    return beingMade;
}

void XslPageMaker::startThread()
{
    thread = new QThread(this);
    thread->setObjectName(QStringLiteral("XslPageMaker"));
    thread->setStackSize(stackBytes);
    link = std::make_shared<Link>();
    link->maker = this;
    worker = new QObject;
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // Connected before it starts, so that a thread left behind is counted
    // out however soon it ends.
    connect(thread, &QThread::finished, [link = link] {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->ended = true;
        if (link->behind)
            --leftBehind;
    });
    thread->start();
}

void XslPageMaker::make(const QString& source, const QString& xsl, const XslLimits& limits, Done done)
{
    abandon();
    auto job = std::make_shared<std::atomic_bool>(false);
    current = job;
    pendingDone = std::move(done);
    pendingLimitMsecs = limits.timeMsecs;
    watchdog->start(limits.timeMsecs + graceMsecs);
    QMetaObject::invokeMethod(worker, [link = link, source, xsl, limits, job] {
        // A later page was asked for while this one waited.
        if (*job)
            return;
        QString page;
        QString why;
        ++beingMade;
        const bool made = transformXslt(source, xsl, page, &why, limits, job.get());
        --beingMade;
        // This object's queued calls go with it.
        std::lock_guard<std::mutex> lock(link->mutex);
        XslPageMaker* maker = link->maker;
        if (!maker || *job)
            return;
        QMetaObject::invokeMethod(maker, [maker, job, made, page, why] { maker->finish(job, made, page, why); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void XslPageMaker::abandon()
{
    if (current)
        *current = true;
    current.reset();
    pendingDone = nullptr;
    watchdog->stop();
}

void XslPageMaker::finish(const std::shared_ptr<std::atomic_bool>& job, bool made, const QString& page,
                          const QString& why)
{
    if (job != current || *job)
        return;
    const Done done = std::move(pendingDone);
    abandon();
    if (done)
        done(made, page, why);
}

void XslPageMaker::overdue()
{
    if (!current)
        return;
    const Done done = std::move(pendingDone);
    const int limitMsecs = pendingLimitMsecs;
    abandon();
    leaveThreadBehind();
    startThread();
    if (done)
        done(false, QString(), QString("transformation stopped after %1 ms").arg(limitMsecs));
}

void XslPageMaker::leaveThreadBehind()
{
    // The thread answers no more; it ends once its step does, and then goes.
    // It owns what it works on, so nothing it touches goes with this object.
    QThread* stuck = thread;
    thread = nullptr;
    worker = nullptr;
    stuck->setParent(nullptr);
    connect(stuck, &QThread::finished, stuck, &QObject::deleteLater);
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->maker = nullptr;
        if (!link->ended) {
            link->behind = true;
            ++leftBehind;
        }
    }
    stuck->quit();
    if (stuck->isFinished())
        stuck->deleteLater();
}
