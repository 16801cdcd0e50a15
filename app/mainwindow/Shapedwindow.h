#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>

class QEvent;
class QPainter;
class QPainterPath;
class QMouseEvent;
class QPaintEvent;
class QPushButton;
class QResizeEvent;
class QScreen;
class QShowEvent;
class ShapedFrame;

// The frameless base of the main window. It paints its own frame (soft
// shadow, grey header with a tab for the title buttons, grey body), moves
// when dragged outside its controls, resizes through ten handles along its
// edges and a grip, and switches between its normal geometry and one that
// fills the work area of its screen. The subclass creates the title and menu
// buttons and the handles and hands them over through the fields below.
class Shapedwindow : public QMainWindow
{
    Q_OBJECT

public:
    // Positions in resizeHandles.
    enum Handle {
        HandleGrip = 0,
        HandleBottom,
        HandleRight,
        HandleLeft,
        HandleTop,
        HandleTabTop,
        HandleTopLeft,
        HandleTopRight,
        HandleBottomLeft,
        HandleBottomRight,
        HandleCount
    };

    // What a press on a handle resizes (resizeMode).
    enum ResizeMode {
        ResizeTop = 0,
        ResizeTabTop = 1,
        ResizeBottom = 2,
        ResizeLeft = 3,
        ResizeRight = 4,
        ResizeTopLeft = 5,
        ResizeTopRight = 6,
        ResizeBottomLeft = 7,
        ResizeBottomRight = 8
    };

    // The smallest size the system may give the window.
    static constexpr int MinimumTrackWidth = 483;
    static constexpr int MinimumTrackHeight = 374;

    explicit Shapedwindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Shapedwindow() override;

    QSize sizeHint() const override;

    bool isShapedMaximized() const;
    bool isResizing() const { return resizing; }
    int currentResizeMode() const { return resizeMode; }
    QPoint gripPosition() const;

public slots:
    void showSPMaximized();
    void showSPNormal();
    void slotChangeWindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The system's maximise and restore (the native size notifications).
    void changeEvent(QEvent* event) override;

    // Called at the end of showSPNormal, after the native window may have
    // been recreated by the change of flags.
    virtual void normalSizeRestored();
    // After a drag of the user's took the window to another place; the
    // program's own moves (placing, centring, restoring) never call it.
    virtual void movedByUser() {}

    // Moves the window back onto a screen when none of its header is left on
    // one (a screen went away or changed), and fits a maximised window to its
    // screen's work area again.
    void keepReachable();

    QRect normalGeometry;
    QPushButton* closeButton = nullptr;
    QPushButton* maximizeButton = nullptr;
    QPushButton* minimizeButton = nullptr;
    QPushButton* menuButton = nullptr;
    QPushButton* menuButtonPressed = nullptr;
    QWidget* resizeHandles[HandleCount] = {};
    bool resizeAllowed = true;
    QPoint dragOffset;
    QPoint pressGlobalPos;
    bool resizing = false;
    QSize sizeAtPress;
    int resizeMode = 0;
    bool inMouseMove = false;

private:
    // The frame's outline and shadow ring i (0 to 5) for a window of w x h
    // pixels in its normal state: a tab in the top-right corner holds the
    // title buttons.
    static QPainterPath framePath(int w, int h);
    static QPainterPath shadowRingPath(int i, int w, int h);
    // The grey header with its highlight and the shaded body.
    static void fillFrame(QPainter& painter, const QPainterPath& frame, int w, int h, bool maximized);
    void layoutControls(int w, int h);
    bool handleActive(Handle handle) const;
    QPoint reachablePosition(const QPoint& topLeft) const;
    void watchScreen(QScreen* screen);

    ShapedFrame* frame = nullptr;
};
