// Panels of the search page. Only the choice of the result panel is here;
// the welcome video, the update-settings page and the profile upgrade come
// with their issue.
#include "mainwindow/MainWindow.h"

#include "ui_MainWindow.h"

void MainWindow::showPanel(int panel)
{
    Q_UNUSED(panel);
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
