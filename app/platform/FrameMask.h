#pragma once

#include <QColor>
#include <QObject>
#include <QSize>

#include <functional>

class QPainterPath;
class QRegion;
class QWidget;

// Keeps a frameless, translucent window right with and without a
// compositing manager. With one the window paints its soft shadow and
// edges as before. Without one those see-through parts would show black,
// so the window is cut to its frame's opaque area by a shape mask and paints
// no shadow. The mask follows the window's size and every start or stop of
// the compositing manager.
class FrameMask : public QObject
{
    Q_OBJECT

public:
    // `framePath` gives the frame's outline for a window of w x h pixels in
    // its current state.
    using FramePath = std::function<QPainterPath(int w, int h)>;
    FrameMask(QWidget* window, FramePath framePath);

    // True while the window may paint translucent pixels.
    bool translucent() const;

    // The pixels a frame path covers, fill and one-pixel outline, in a
    // window of that size.
    static QRegion opaqueRegion(const QPainterPath& frame, const QSize& size);
    // What an opaque window paints under its frame: the outline's grey, so
    // that the frame's soft edge pixels blend with it rather than with black.
    static QColor edgeColour() { return QColor(136, 136, 136); }

public slots:
    // Masks the window again, after a change of its state that changes
    // its frame.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    FramePath framePath;
};
