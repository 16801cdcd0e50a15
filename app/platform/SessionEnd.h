#pragma once

#include <QObject>

class QSocketNotifier;

// The termination signals end the program the normal way: SIGTERM, SIGHUP
// and SIGINT (Ctrl+C in a terminal) are written into a pipe by their
// handler (the only thing it does)
// and read here on the GUI thread, which then emits sessionEnding(). The
// caller quits the event loop on it, so that the normal shutdown runs (the
// session manager's request is QtSingleApplication::commitData). One object
// per process.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    // The signal number that ended the session; 0 before one came.
    int lastSignal() const { return m_lastSignal; }

signals:
    void sessionEnding();

private slots:
    void slotSignalPipe();

private:
    QSocketNotifier* m_notifier = nullptr;
    int m_lastSignal = 0;
};
