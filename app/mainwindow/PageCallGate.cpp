/*
 * Keeps one waiting callback per kind and runs them as a batch from a single-shot timer. submit
 * overwrites or appends, then arms the timer unless it is already running; runWaiting takes the
 * whole list and runs it in the order the kinds were first submitted.
 */
#include "mainwindow/PageCallGate.h"

#include <QApplication>
#include <QWidget>

#include "log/AppLog.h"

PageCallGate::PageCallGate(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PageCallGate::runWaiting);
}

void PageCallGate::submit(const QString& kind, std::function<void()> call)
{
    bool replaced = false;
    for (Waiting& waiting : m_waiting) {
        if (waiting.kind == kind) {
            waiting.call = std::move(call);
            replaced = true;
            ++m_discarded;
            break;
        }
    }
    if (!replaced)
        m_waiting.push_back({ kind, std::move(call) });
    if (m_timer.isActive())
        return;
    // Before the first batch the full spacing counts as elapsed, so the timer starts with 0; when
    // the last batch began 30 ms ago it starts with 70.
    const qint64 since = m_lastRun.isValid() ? m_lastRun.elapsed() : qint64(minSpacingMs);
    m_timer.start(int(qMax<qint64>(0, minSpacingMs - since)));
}

void PageCallGate::runWaiting()
{
    std::vector<Waiting> calls;
    // Emptying the list first lets a running call submit others: they wait for the next batch and
    // the loop below stays valid.
    calls.swap(m_waiting);
    m_lastRun.start();
    // A call already running (in a message it opened) or any dialog open:
    // what waits now is dropped, not stacked.
    if (m_running || QApplication::activeModalWidget()) {
        m_discarded += calls.size();
        AppLog::instance()->system()->warn("Page calls dropped while a window waits: %1",
                                           QString::number(calls.size()));
        return;
    }
    m_running = true;
    for (Waiting& waiting : calls)
        waiting.call();
    m_running = false;
    if (m_discarded > 0 && !calls.empty())
        AppLog::instance()->system()->debug("Page calls replaced so far: %1", QString::number(m_discarded));
}
