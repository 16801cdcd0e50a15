// Window events and the tray icon. Only closing is served so far: without a
// tray (or until the tray behaviour arrives) the tray entries act on the
// window directly.
#include "mainwindow/MainWindow.h"

#include <QApplication>

void MainWindow::slotFocusChanged(QWidget*, QWidget*) {}
void MainWindow::slotResizeTimeout() {}
void MainWindow::slotMoveTimeout() {}
void MainWindow::slotTrayBalloonStillNotLogged() {}

void MainWindow::slotTrayOpen()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::slotTrayClose()
{
    QApplication::quit();
}

void MainWindow::slotTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        slotTrayOpen();
}
