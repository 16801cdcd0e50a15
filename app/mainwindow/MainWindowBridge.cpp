// The page bridge: which pages get the "mainWindow" object, and the three
// slots of it that the window serves itself (speech, sound, browser).
#include "mainwindow/MainWindow.h"

#include "core/AppLog.h"
#include "mainwindow/ScriptBridge.h"
#include "ui_MainWindow.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWebFrame>

void MainWindow::slotAddObjectToWebView()
{
    bridge->addToFrame(ui->webView->page()->mainFrame());
}

void MainWindow::slotAddObjectToWebViewAds()
{
    // The advert view shows outside pages; addToFrame refuses them.
    bridge->addToFrame(ui->webViewAds->page()->mainFrame());
}

void MainWindow::slotJSTTS(const QString& text)
{
    // Speech arrives with the desktop-integration services.
    AppLog::instance()->system()->debug("Speech is not available: %1", QString::number(text.size()));
}

void MainWindow::slotJSPlaySound(const QString& url)
{
    // Sound playback arrives with the media services.
    AppLog::instance()->system()->debug("Sound playback is not available: %1", url);
}

void MainWindow::slotJSOpenBrowser(const QString& url)
{
    if (!ScriptBridge::isAllowedBrowserUrl(url))
        return;
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)))
        AppLog::instance()->system()->warn("Unable to ShellExecute: %1", url);
}
