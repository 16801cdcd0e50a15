#include "mainwindow/MainWindow.h"

MainWindow::MainWindow(QtSingleApplication*, QWidget* parent, Qt::WindowFlags flags, bool)
    : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("MainWindowClass"));
    setWindowTitle(QStringLiteral("Zelto"));
    resize(480, 400);
}
