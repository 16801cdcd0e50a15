#pragma once

#include <QSize>

// The size of the surface a frameless window draws its frame into: the
// window's own size rounded up, so that small resizes reuse the surface.
// (A surface of the largest screen's size held 32 MB per open window.)
inline QSize frameCacheSize(int width, int height)
{
    const int step = 128;
    return QSize((width + step - 1) / step * step, (height + step - 1) / step * step);
}
