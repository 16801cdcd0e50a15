#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

// Where the calls of a page into the program wait. A page may call as often
// as its scripts like; the program does at most one thing of each kind:
// each kind has at most one call waiting, and a later call of that kind
// replaces it. The waiting calls run from the event loop, never inside the
// page's script, and at least minSpacingMs after the last ones. A call
// whose turn comes while a dialog is open is dropped: a page never opens a
// window's modal loop inside another.
class PageCallGate : public QObject
{
    Q_OBJECT

public:
    static constexpr int minSpacingMs = 100;

    explicit PageCallGate(QObject* parent = nullptr);

    // Keeps the call as the waiting one of its kind.
    void submit(const QString& kind, std::function<void()> call);
    // Calls waiting, and calls replaced or dropped so far.
    int waiting() const { return int(m_waiting.size()); }
    quint64 discarded() const { return m_discarded; }

private:
    void runWaiting();

    struct Waiting {
        QString kind;
        std::function<void()> call;
    };
    std::vector<Waiting> m_waiting;
    QTimer m_timer;
    QElapsedTimer m_lastRun;
    bool m_running = false;
    quint64 m_discarded = 0;
};
