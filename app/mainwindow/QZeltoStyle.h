#pragma once

#include <QProxyStyle>

// Least application style until the main window subsystem lands.
class QZeltoStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QZeltoStyle();
};
