// Panels of the search page: which frame of the search page is visible.
// The welcome video, the update-settings page and the profile upgrade come
// with their issue; until then the welcome area is the static one.
#include "mainwindow/MainWindow.h"

#include "core/AppLog.h"
#include "mainwindow/PageText.h"
#include "mainwindow/QZeltoWebView.h"
#include "ui_MainWindow.h"

#include <QPushButton>
#include <QWebFrame>

void MainWindow::showPanel(int panel)
{
    if (panel == 9) {
        ui->frameWelcome->hide();
        ui->frameWelcome2->show();
        ui->frameMainTabs->hide();
        maximizeButton->hide();
        minimizeButton->hide();
        resizeAllowed = false;
        adjustSize();
    } else {
        ui->frameWelcome->hide();
        ui->frameWelcome2->hide();
        ui->frameMainTabs->show();
        resizeAllowed = true;
    }
    AppLog::instance()->system()->debug("Setting new frame content");
    if (panel == 8)
        return;
    QWidget* const frames[] = { ui->webView, ui->frameGoogleTranslate, ui->frameGoogleTranslateTimeOut,
                                ui->frameGoogleTranslateDailyLimitExceeded, ui->frameGoogleDefine,
                                ui->frameGoogleImages, ui->frameFlickrImages };
    for (int i = 0; i < 7; ++i)
        frames[i]->setVisible(panel == i + 1);
    if (panel != 1) {
        ui->webView->setHtml(fixEntitiesAndInjectScript(QStringLiteral("<html><head></head><body></body></html>")),
                             QUrl(QStringLiteral("qrc:/root/resources/")));
        ui->webView->page()->mainFrame()->evaluateJavaScript(QStringLiteral("showWaitingImage();"));
    }
}

void MainWindow::slotSkipWelcomeVideo(bool) {}
void MainWindow::slotButtonLoginWelcome() {}
void MainWindow::slotButtonCreateAccountWelcome() {}
void MainWindow::slotUpgradeAccount() {}
void MainWindow::slotWelcomeContinue() {}
void MainWindow::slotStackedCurrentChanged(int) {}
void MainWindow::slotComboBoxUpdateSettingsDefine1(int) {}
void MainWindow::slotComboBoxUpdateSettingsDefine2(int) {}
void MainWindow::slotComboBoxUpdateSettingsTranslate1(int) {}
void MainWindow::slotComboBoxUpdateSettingsTranslate2(int) {}
void MainWindow::slotEndUpgradeToZeltoDesktopProfile(const ServerInterface::ControlData&) {}
