// Main menu in the window; the menu itself comes with its issue.
#include "mainwindow/MainWindow.h"

void MainWindow::slotShowMainMenu() {}
void MainWindow::slotPressCloseMenuButton() {}
void MainWindow::slotLogoZelto() {}

// Texts set by code after a language change; the menu's own texts come
// with the menu.
void MainWindow::retranslateDynamicTexts()
{
    retranslateFieldMarks();
}
