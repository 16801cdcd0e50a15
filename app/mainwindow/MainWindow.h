#pragma once

#include <QWidget>

class QtSingleApplication;

// Least main window until the main window subsystem lands: an empty window.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    MainWindow(QtSingleApplication* app, QWidget* parent = nullptr, Qt::WindowFlags flags = {},
               bool startHidden = false);
};
