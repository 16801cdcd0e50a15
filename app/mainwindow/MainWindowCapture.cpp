// Capture entry; the capture watchdog comes with the capture issue.
#include "mainwindow/MainWindow.h"

void MainWindow::slotCaptureTimeout() {}
