/*
 * Passes a capture request to WordCapture on the thread this slot runs on, dropping the result.
 */
#include "capture/WordCaptureInOtherThread.h"

#include "capture/WordCapture.h"

void WordCaptureInOtherThread::slotStartCapture(long window, int x, int y, quint64 request)
{
    WordCapture::slotStartCapture(window, x, y, request);
}
