#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QEvent;
class QHideEvent;
class QMouseEvent;
class QPaintEvent;
class QPushButton;
class ShapedFrame;

// The base of the dialogs the user may resize and maximise: the frame of
// the fixed dialogs, a grip in the bottom-right corner and a second title
// button that switches between the normal geometry and the work area.
// Maximised, the dialog is a plain rectangle that neither drags nor resizes.
class ResizablePopUpShapedwindow : public QDialog
{
    Q_OBJECT

public:
    // The smallest size the user may track the dialog to.
    static constexpr int MinimumTrackWidth = 284;
    static constexpr int MinimumTrackHeight = 284;

    explicit ResizablePopUpShapedwindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ResizablePopUpShapedwindow() override;

    QSize sizeHint() const override;

    bool isShapedMaximized() const;
    bool isResizing() const { return resizing; }
    QPoint gripPosition() const;
    QRect storedNormalGeometry() const { return normalGeometry; }

    // The sizes the user may give the dialog: never below 284 x 284 nor the
    // widget's minimum, never above the widget's maximum nor the work area
    // of the primary screen as read when the resize started.
    QSize boundedTrackSize(const QSize& wanted) const;

public slots:
    void showSPMaximized();
    void showSPNormal();
    void slotChangeWindow();

protected:
    // Active, the dialog shows which control has the keyboard; closed, it
    // hands the activation back to the window it was opened over.
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The title buttons and the grip, as every resizable dialog has them;
    // the tool tips come translated in the subclass's context.
    void createCloseButton(const QString& toolTip);
    void createMaximizeButton(const QString& toolTip);
    void createGripWidget();

    QRect normalGeometry;
    QPushButton* closeButton = nullptr;
    QPushButton* maximizeButton = nullptr;
    QWidget* gripWidget = nullptr;
    QPoint dragOffset;
    QPoint pressGlobalPos;
    bool resizing = false;
    QSize sizeAtPress;

private:
    ShapedFrame* frame = nullptr;
    QRect trackArea;
};
