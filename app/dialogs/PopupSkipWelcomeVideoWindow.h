#pragma once

#include <QRect>

#include "dialogs/PopUpShapedwindow.h"

class QPainterPath;

namespace Ui {
class PopupSkipWelcomeVideoWindow;
}

// The speech-balloon notice shown when the user chooses not to see the
// welcome video again: it says where the video can still be found. It
// paints a balloon with its pointer at the bottom edge and cannot be
// dragged.
class PopupSkipWelcomeVideoWindow : public PopUpShapedwindow
{
    Q_OBJECT

public:
    // `anchor` is the check box's geometry; the notice opens beside it,
    // offset by the parent's position on the screen.
    PopupSkipWelcomeVideoWindow(const QRect& anchor, QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~PopupSkipWelcomeVideoWindow() override;

    // The balloon in the rectangle (x0, y0)-(x1, y1) with inset k: its
    // pointer's base runs from x = 28 to 58 whatever k, tip at x = 43.
    static QPainterPath balloonPath(qreal x0, qreal y0, qreal x1, qreal y1, qreal k);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Ui::PopupSkipWelcomeVideoWindow* ui;
};
