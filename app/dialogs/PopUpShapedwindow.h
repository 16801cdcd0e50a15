#pragma once

#include <QDialog>
#include <QPoint>

class QLinearGradient;
class QEvent;
class QHideEvent;
class QMouseEvent;
class QPainter;
class QPaintEvent;
class QPainterPath;
class QPixmap;
class QPushButton;
class ShapedFrame;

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
    // Fills a dialog's frame path with frameGradient.
    static void fillFrame(QPainter& painter, const QPainterPath& frame, int w, int h);

protected:
    // Active, the dialog shows which control has the keyboard; closed, it
    // hands the activation back to the window it was opened over.
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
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

private:
    ShapedFrame* frame = nullptr;
};
