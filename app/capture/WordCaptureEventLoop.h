#pragma once

#include <QPointer>
#include <QThread>

class WordCaptureInOtherThread;

// The capture thread: an event loop at the lowest priority whose worker
// receives capture requests from the GUI thread as queued signals, so that
// the GUI thread never waits for the capture program. The last object
// constructed is the process's instance.
class WordCaptureEventLoop : public QThread
{
    Q_OBJECT

public:
    // Creates the worker, owned by the capture thread.
    WordCaptureEventLoop();
    // Waits for the thread to end (after stop()).
    ~WordCaptureEventLoop() override;

    static WordCaptureEventLoop* instance();

    // Asks the capture thread for the word at (x, y); the answer goes to
    // the window `window` with the number `request`. Returns at once.
    void startWordCapture(long window, int x, int y, quint64 request = 0);

    // Deletes the worker on its own thread and tells the event loop to quit;
    // does not wait.
    void stop();

signals:
    void signalStartWordCapture(long window, int x, int y, quint64 request);

protected:
    void run() override;

private:
    QPointer<WordCaptureInOtherThread> m_worker;
};
