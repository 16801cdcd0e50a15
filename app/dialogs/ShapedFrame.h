#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <functional>

class FrameMask;
class QPainter;
class QPainterPath;
class QPushButton;
class QScreen;
class QString;
class QWidget;

// The frame that a frameless window draws itself, for the main window and
// the dialogs alike: a soft shadow of six rings on a transparent
// background, the window's fill inside its outline, the outline in grey and
// a grip in the bottom-right corner. Maximised, the frame is a plain
// rectangle filling the work area of the window's screen. Without a
// compositing manager the window is cut to its frame and paints no shadow.
class ShapedFrame
{
public:
    // The outline of a window of w x h pixels in its normal state.
    using Outline = std::function<QPainterPath(int w, int h)>;
    // Shadow ring i (0, the outermost, to 5) of a window of w x h pixels.
    using Ring = std::function<QPainterPath(int i, int w, int h)>;
    // Fills the frame's path with the window's colours.
    using Fill = std::function<void(QPainter& painter, const QPainterPath& frame, int w, int h)>;

    // Makes `window` frameless and translucent.
    ShapedFrame(QWidget* window, Outline outline, Ring ring);
    ~ShapedFrame();
    ShapedFrame(const ShapedFrame&) = delete;
    ShapedFrame& operator=(const ShapedFrame&) = delete;

    // The frame's path in the window's state: a rectangle when maximised.
    QPainterPath path(int w, int h) const;
    // Paints the window: shadow (or the outline's grey under a cut
    // window), `fill`, the outline, and the grip when `withGrip` and the
    // window is not maximised.
    void paint(const Fill& fill, bool withGrip);
    // The surface the frame is drawn on, reused from paint to paint: at
    // least `minWidth` x `minHeight` and the window's size.
    QPixmap* surface(int minWidth, int minHeight);
    // Cuts the window to its frame again after a change of its state.
    void refreshMask();

    // Places the grip in a window of w x h pixels; returns the area from
    // the grip picture's top-left corner to the window's corner.
    QRect placeGrip(int w, int h);
    // Where the grip was placed last; far outside before the first time.
    QPoint gripPosition() const { return gripOrigin; }

    bool isMaximized() const { return maximized; }
    // The system's own maximise or restore.
    void setMaximized(bool on) { maximized = on; }
    // Keeps the window's geometry in `normal` and fills the work area of
    // its screen; `button` (if any) then offers to restore, with `toolTip`.
    void maximize(QRect& normal, QPushButton* button, const QString& toolTip);
    // Back to the `normal` geometry; `button` (if any) then offers to
    // maximise, with `toolTip`.
    void restore(const QRect& normal, QPushButton* button, const QString& toolTip);
    // The window's screen: its native window's, else the one under its
    // centre, else the primary; null without any screen.
    QScreen* screen() const;

    // The stylesheet of a title button showing `image` (a name in
    // ":/root/resources/", without ".png") and its hover and pressed forms.
    static QString titleButtonStyle(const QString& image);
    // The left, bottom and right sides of a rounded outline (the frame's,
    // or a shadow ring's) in a window of w x h pixels: `inset` from the
    // window's edges, corners of `size` pixels that begin `corner` pixels
    // from them. From (inset, top) down, round the bottom corners and up to
    // the end of the top-right corner, (w - corner, inset); each window
    // closes it along its own top.
    static QPainterPath sides(int w, int h, qreal inset, qreal corner, qreal size, qreal top);
    // A title button as every frame has them: no text, the pictures of
    // `image`, no focus, presses that never start a drag.
    static QPushButton* makeTitleButton(QWidget* parent, const QString& image, const QString& toolTip);

private:
    QWidget* window;
    Outline outline;
    Ring ring;
    bool maximized = false;
    QPixmap* cache = nullptr;
    QPixmap grip;
    QPoint gripOrigin = QPoint(999999, 999999);
    FrameMask* mask = nullptr;
};
