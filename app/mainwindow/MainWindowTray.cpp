// Window events and the tray icon: Escape, minimise and close put the window
// away (to the tray when there is one), its place and size go to the
// settings, and the tray's menu and balloons bring it back. The event
// filter serves the account fields' error marks.
#include "mainwindow/MainWindow.h"

#include "capture/BrowserExtensions.h"
#include "core/QtSingleApplication.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/QCustomMainMenu.h"
#include "mainwindow/WindowHidden.h"
#include "services/Analytics.h"
#include "services/FocusTimeTracker.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>

namespace {

void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

int trayAvailableOverride = -1;

} // namespace

bool MainWindow::systemTrayAvailable()
{
    if (trayAvailableOverride >= 0)
        return trayAvailableOverride != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::setSystemTrayAvailableOverride(int available)
{
    trayAvailableOverride = available;
}

// --- Window events ------------------------------------------------------------

bool MainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only a key no child widget took reaches the window itself.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            queueEvent("UI.MainWindow.Escape");
            if (trayIcon) {
                hide();
                windowHidden = true;
                notLoggedInBalloonRule();
            } else {
                // Nothing would bring a hidden window back: it waits on the
                // task bar instead.
                showMinimized();
            }
        }
        break;
    case QEvent::WindowStateChange:
        // The toolkit reports a change again when the desktop confirms it.
        if (static_cast<QWindowStateChangeEvent*>(event)->oldState() == windowState())
            break;
        if (windowState() & Qt::WindowMinimized) {
            queueEvent("UI.MainWindow.Minimize");
            // The menu does not wait for a window that went. Asked whether
            // hidden, not visible: the toolkit may have hidden it with the
            // window already, and would show it again with the window.
            if (mainMenuPopup && !mainMenuPopup->isHidden())
                hideMainMenu();
            // Without a tray the window stays on the task bar.
            if (Settings::instance()->minimizeToTray() && trayIcon) {
                QCoreApplication::processEvents();
                QTimer::singleShot(250, this, &QWidget::hide);
                event->ignore();
                windowHidden = true;
                notLoggedInBalloonRule();
            }
        }
        if (windowState() & Qt::WindowMaximized)
            queueEvent("UI.MainWindow.Maximize");
        break;
    case QEvent::WindowActivate:
        AppLog::instance()->system()->info("WindowActivate");
        FocusTimeTracker::instance()->start();
        // After the toolkit has given the window its last focus widget back.
        QTimer::singleShot(0, this, &MainWindow::slotActivated);
        break;
    case QEvent::WindowDeactivate:
        AppLog::instance()->system()->info("WindowDeactivate");
        FocusTimeTracker::instance()->stop();
        FocusTimeTracker::instance()->reportFocusTime();
        break;
    default:
        break;
    }
    return Shapedwindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!trayIcon) {
        // The last window closes and the application quits. The user's own
        // close (the title's button, which calls close() while the click is
        // handled, or the window manager's) is a quit the user asked for; a
        // close the program makes by itself is not (noteQuitByUser tells).
        QtSingleApplication::noteQuitByUser();
        event->accept();
        return;
    }
    queueEvent("UI.MainWindow.Close");
    hide();
    windowHidden = true;
    event->ignore();
    notLoggedInBalloonRule();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    // Moved by anyone but the centring (a drag, a capture's placing): the
    // place is the user's now.
    if (centring && event->pos() != centredAt)
        centring = false;
    Settings* settings = Settings::instance();
    settings->setMainWindowXPosition(event->pos().x());
    settings->setMainWindowYPosition(event->pos().y());
    // A drag moves the window many times a second: the saves coalesce off
    // the window's thread.
    settings->saveLater();
    Shapedwindow::moveEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (skipNextResize) {
        skipNextResize = false;
    } else {
        resizeTimer->stop();
        resizeTimer->start(2000);
    }
    // Only a size the user can give is kept: the log-in and welcome panels
    // are compact and a maximised window has the screen's size.
    if (resizeAllowed && !isShapedMaximized() && !isMaximized()) {
        Settings* settings = Settings::instance();
        // The advert strip is added again when adverts are shown.
        int height = event->size().height();
        if (ui->adsFrame->isVisible())
            height -= ui->adsFrame->height();
        // Coming back to the kept size from a compact panel changes nothing
        // to write.
        if (settings->mainWindowWidth() != event->size().width() || settings->mainWindowHeight() != height) {
            settings->setMainWindowWidth(event->size().width());
            settings->setMainWindowHeight(height);
            settings->saveLater();
        }
    }
    if (resizing)
        centring = false;
    else if (centring)
        QTimer::singleShot(0, this, &MainWindow::centreOnScreen);
    Shapedwindow::resizeEvent(event);
}

void MainWindow::hideEvent(QHideEvent* event)
{
    if (mainMenuPopup && !mainMenuPopup->isHidden())
        hideMainMenu();
    Shapedwindow::hideEvent(event);
}

void MainWindow::movedByUser()
{
    // A drag moves the window many times a second: one event once it rests.
    moveTimer->start(2000);
}

void MainWindow::slotMoveTimeout()
{
    queueEvent("UI.MainWindow.Move");
}

void MainWindow::slotResizeTimeout()
{
    queueEvent("UI.MainWindow.Resize");
    Analytics::instance()->deviceData(QStringLiteral("Settings.WindowSize"),
                                      QStringLiteral("%1x%2").arg(width() / 100 * 100).arg(height() / 100 * 100));
}

void MainWindow::restoreWindow()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    windowHidden = false;
}

void MainWindow::notLoggedInBalloonRule()
{
    if (!Settings::instance()->hasLoggedOnThisMachine() && !hasValidAutoLoginCredentials())
        QTimer::singleShot(1500, this, &MainWindow::slotTrayBalloonStillNotLogged);
}

// --- Tray icon ------------------------------------------------------------------

void MainWindow::slotTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context menu opens by itself.
    if (reason == QSystemTrayIcon::Context)
        return;
    restoreWindow();
    bringToFront();
}

void MainWindow::slotTrayOpen()
{
    queueEvent("UI.Tray.Open");
    restoreWindow();
}

void MainWindow::slotTrayClose()
{
    queueEvent("UI.Tray.Close");
    QtSingleApplication::quitByUser();
}

void MainWindow::startTrayBalloonTimer()
{
    const int seconds = TestingSettings::instance()->noSearchBalloonSeconds();
    trayBalloonTimer = new QTimer(this);
    connect(trayBalloonTimer, &QTimer::timeout, this, &MainWindow::slotTrayBalloonTimeout);
    trayBalloonTimer->setSingleShot(false);
    // A period of at least a second: an override of 0 must not spin.
    trayBalloonTimer->start(qMax(1, qMin(seconds, 60)) * 1000);
}

void MainWindow::slotTrayBalloonTimeout()
{
    const qint64 limit = TestingSettings::instance()->noSearchBalloonSeconds();
    Settings* settings = Settings::instance();
    const qint64 idle = settings->lastSearchTime().secsTo(QDateTime::currentDateTime());
    if (idle <= limit)
        return;
    if (!isMinimized() && !isHidden())
        return;
    if (trayIcon) {
        disconnect(trayIcon, &QSystemTrayIcon::messageClicked, this, nullptr);
        connect(trayIcon, &QSystemTrayIcon::messageClicked, this, &MainWindow::slotTrayIconInactivityMessageClicked);
        trayIcon->showMessage(tr("Define y traduce con Zelto"),
                              QCoreApplication::translate("MainWindowClass", "Haz clic aquí para utilizar Zelto"),
                              QSystemTrayIcon::Information, 10000);
        queueEvent("Global.TrayBalloon.NoSearch");
    }
    settings->setLastSearchTime(QDateTime::currentDateTime());
    settings->save();
}

void MainWindow::slotTrayBalloonStillNotLogged()
{
    if (!trayIcon)
        return;
    disconnect(trayIcon, &QSystemTrayIcon::messageClicked, this, nullptr);
    connect(trayIcon, &QSystemTrayIcon::messageClicked, this, &MainWindow::slotTrayIconNotLoggedMessageClicked);
    trayIcon->showMessage(QCoreApplication::translate("MainWindowClass", "Zelto Desktop pendiente de activación"),
                          QCoreApplication::translate("MainWindowClass",
                                                      "Haz clic aquí para finalizar tu registro gratuito"),
                          QSystemTrayIcon::Information, 10000);
    queueEvent("Global.TrayBalloon.NotLoggedIn");
}

void MainWindow::slotTrayIconInactivityMessageClicked()
{
    queueEvent("Global.TrayBalloon.NoSearchClick");
    if (isMinimized() || isHidden())
        restoreWindow();
    bringToFront();
}

void MainWindow::slotTrayIconNotLoggedMessageClicked()
{
    queueEvent("Global.TrayBalloon.NotLoggedInClick");
    ui->stackedWidget->setCurrentIndex(2);
    restoreWindow();
    bringToFront();
}

// --- First execution ----------------------------------------------------------

void MainWindow::checkRunningBrowserOnFirstExecution()
{
    // Only a registration that a browser reads at its start needs its restart.
    if (!Settings::instance()->isFirstExecution() || !takeBrowserRegistrationChange() || !isBrowserRunning())
        return;
    MessageWindow message(MessageWindow::RestartBrowser, this);
    message.raise();
    message.activateWindow();
    message.exec();
}

// --- Focus and the account fields' marks --------------------------------------

void MainWindow::slotFocusChanged(QWidget*, QWidget* now)
{
    if (!now)
        return;
    if ((now == ui->lineEditTerm || now == ui->lineEditTerm->lineEdit()) && !searchStarted)
        ui->lineEditTerm->setEditText(QString());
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
    // Return on a button or the box of the log-in page logs in, as in its fields.
    if (event->type() == QEvent::KeyPress && ui->loginAccount->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ui->loginAccount->isEnabled()) {
            slotBeginLogin();
            return true;
        }
    }
    return Shapedwindow::eventFilter(watched, event);
}
