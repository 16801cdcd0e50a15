// Main menu in the window; the menu itself comes with its issue.
#include "mainwindow/MainWindow.h"

void MainWindow::slotShowMainMenu() {}
void MainWindow::slotPressCloseMenuButton() {}
void MainWindow::slotLogoZelto() {}
