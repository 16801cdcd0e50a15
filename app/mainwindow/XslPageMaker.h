#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

#include "mainwindow/XslTransform.h"

class QThread;
class QTimer;

// Makes result pages from result XML and a style sheet on a thread of its
// own, so that the window goes on answering while a page is made. One page
// is made at a time: asking for a page abandons the one still being made,
// whose answer never comes.
//
// A transformation checks its limits between its steps, but one step (a
// single expression over large node sets) can run on long after them. A
// page not made a second after its time limit fails there; its thread is
// left to end that step alone, and the next pages are made on a new one.
// So is a page still being made a second after its maker goes.
class XslPageMaker : public QObject
{
    Q_OBJECT

public:
    // made, page, and the reason of a failure.
    using Done = std::function<void(bool, const QString&, const QString&)>;

    explicit XslPageMaker(QObject* parent = nullptr);
    ~XslPageMaker() override;

    // `done` runs on this object's thread once the page is made or has
    // failed, unless another page was asked for or abandon() called before.
    void make(const QString& source, const QString& xsl, const XslLimits& limits, Done done);
    void abandon();

    // Threads left behind by pages that ran past their limits or outlived
    // their maker, and still running, in the whole program.
    static int threadsLeftBehind();
    // Pages being made at this moment, on every thread of the program.
    static int pagesBeingMade();

private:
    void startThread();
    void leaveThreadBehind();
    void finish(const std::shared_ptr<std::atomic_bool>& job, bool made, const QString& page, const QString& why);
    void overdue();

    // What a worker's thread answers through; a thread left behind answers
    // no more.
    struct Link;
    QThread* thread = nullptr;
    QObject* worker = nullptr;
    std::shared_ptr<Link> link;
    QTimer* watchdog;
    std::shared_ptr<std::atomic_bool> current;
    Done pendingDone;
    int pendingLimitMsecs = 0;
};
