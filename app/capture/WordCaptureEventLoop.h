#pragma once

#include <QThread>

// The capture thread: runs an event loop (lowest priority) in which the
// capture worker will receive capture requests as queued signals. The one
// object of the process registers itself on construction.
class WordCaptureEventLoop : public QThread
{
    Q_OBJECT

public:
    WordCaptureEventLoop();
    ~WordCaptureEventLoop() override;

    // The registered capture thread object, or none.
    static WordCaptureEventLoop* instance();

    // Deletes the capture worker and asks the thread to leave its event
    // loop, without waiting for it.
    void stop();

protected:
    void run() override;

private:
    QObject* m_worker = nullptr;
};
