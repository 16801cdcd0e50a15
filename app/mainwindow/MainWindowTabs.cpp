// Result tabs and web look-ups. The definitions and translations tabs
// switch the search group and search again; the tabs' looks, the Google
// Translate and image tabs and the look-ups come with their issue.
#include "mainwindow/MainWindow.h"

#include "ui_MainWindow.h"

#include <QPushButton>

// The form's texts and the texts that follow them; the tabs' selector comes
// with the tabs.
void MainWindow::retranslateTexts()
{
    ui->retranslateUi(this);
    for (QPushButton* button : { ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed })
        button->setToolTip(tr("Menú"));
    refreshSearchView();
    retranslateTrayTexts();
    retranslateDynamicTexts();
}

void MainWindow::updateGoogleDefine() {}
void MainWindow::changeGroup(int group)
{
    currentGroup = group;
    pendingSeqNum = -1;
    slotBeginSearchGroupChanged();
}

void MainWindow::slotChangeToDefineTab() { changeGroup(0); }
void MainWindow::slotChangeToTranslateTab() { changeGroup(1); }
void MainWindow::slotChangeToGoogleTranslateTab() {}
void MainWindow::slotChangeToImagesTab() {}
void MainWindow::slotPushButtonGoogleTranslateTranslateClicked() {}
void MainWindow::slotPushButtonGoogleTranslateClearClicked() {}
void MainWindow::slotPushButtonGoogleTranslateSwapClicked() {}
void MainWindow::slotGoogleTranslateLanguageChanged(int) {}
void MainWindow::slotPushButtonGoogleDefineSearchGoogle() {}
void MainWindow::slotJSGoogleTranslateOk() {}
void MainWindow::slotJSGoogleTranslateError() {}
void MainWindow::slotJSGoogleTranslateTimeOut() {}
void MainWindow::slotJSGoogleTranslateDailyLimitExceeded() {}
void MainWindow::slotJSGoogleDefineResultsFound() {}
void MainWindow::slotJSGoogleDefineNoResultsFound() {}
