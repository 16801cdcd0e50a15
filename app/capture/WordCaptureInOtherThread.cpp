#include "capture/WordCaptureInOtherThread.h"

#include "capture/WordCapture.h"

void WordCaptureInOtherThread::slotStartCapture(long window, int x, int y)
{
    WordCapture::slotStartCapture(window, x, y);
}
