#pragma once

#include <QDialog>
#include <QPoint>

class QLinearGradient;
class QMouseEvent;
class QPaintEvent;
class QPainterPath;
class FrameMask;
class QPixmap;
class QPushButton;

// The base of the fixed-size dialogs: no system frame, a rounded grey frame
// with a soft shadow painted on a transparent background, a close button in
// the top-right corner (made by the subclass) and a surface that drags the
// dialog wherever a press is not taken by a control.
class PopUpShapedwindow : public QDialog
{
    Q_OBJECT

public:

    // The flags are accepted for the callers' sake; the dialog is always
    // frameless.
    explicit PopUpShapedwindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PopUpShapedwindow() override;

    QSize sizeHint() const override;

    // The frame's pieces for a dialog of w x h pixels: shadow ring i (0 to
    // 5), the frame outline on half pixels and the frame's fill.
    static QPainterPath shadowRingPath(int i, int w, int h);
    static QPainterPath framePath(int w, int h);
    static QLinearGradient frameGradient(int w, int h);

    // The stylesheet of a title-bar button showing `image` (a name in
    // ":/root/resources/", without ".png") and its hover and pressed forms.
    static QString titleButtonStyle(const QString& image);
    // A title-bar button as every dialog has them: no text, the pictures of
    // `image`, no focus, presses that never start a drag.
    static QPushButton* makeTitleButton(QWidget* parent, const QString& image, const QString& toolTip);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Makes closeButton, connected to close(); the tool tip comes
    // translated in the subclass's context.
    void createCloseButton(const QString& toolTip);
    // The cached surface, at least `minWidth` x `minHeight` and the
    // dialog's size.
    QPixmap* ensureFrameCache(int minWidth, int minHeight);

    QPushButton* closeButton = nullptr;
    QPoint dragOffset;
    QPixmap* frameCache = nullptr;
    // Cuts the dialog to its frame where no compositing manager runs.
    FrameMask* frameMask = nullptr;
};
