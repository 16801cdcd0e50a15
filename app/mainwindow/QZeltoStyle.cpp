#include "mainwindow/QZeltoStyle.h"

#include <QStyleFactory>

// Plastique is gone from Qt 5; Fusion is the nearest built-in look.
QZeltoStyle::QZeltoStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int QZeltoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
