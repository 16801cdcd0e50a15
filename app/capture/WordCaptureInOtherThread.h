#pragma once

#include <QObject>

// The capture thread's worker: receives the capture requests of the GUI
// thread as queued calls and hands them to the capture driver.
class WordCaptureInOtherThread : public QObject
{
    Q_OBJECT

public slots:
    void slotStartCapture(long window, int x, int y, quint64 request);
};
