#pragma once

#include <QProxyStyle>

// The application style. The look it was made for (Plastique) is not part of
// Qt 5, so it sits on Fusion through a proxy; it only drops the etched
// shadow of disabled texts.
class QZeltoStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QZeltoStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
