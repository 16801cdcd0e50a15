// Result tabs and web look-ups; they come with their issue. The definition
// and translation groups already search through slotBeginSearchGroupChanged.
#include "mainwindow/MainWindow.h"

void MainWindow::updateGoogleDefine() {}
void MainWindow::slotChangeToDefineTab() {}
void MainWindow::slotChangeToTranslateTab() {}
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
