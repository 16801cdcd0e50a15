// Window events and the tray icon. Only closing is served so far: without a
// tray (or until the tray behaviour arrives) the tray entries act on the
// window directly. The event filter serves the account fields' error marks.
#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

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

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The removed mark's field then gets the event as usual, so a key that
    // removes a mark is typed into the emptied field.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress) {
        for (int i = 0; i < MarkFieldCount; ++i) {
            const auto field = static_cast<MarkField>(i);
            if (watched == markField(field) && marks[i].marked)
                removeFieldMark(field);
        }
    }
    return Shapedwindow::eventFilter(watched, event);
}
