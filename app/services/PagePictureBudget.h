#pragma once

#include <QtGlobal>

// The decoded pixels of all the pictures one document of a page (with its
// frames) has been given, however they came: each picture that passes
// takes its share, and a picture that does not fit in what is left is
// refused. Used on the window's thread only.
class PagePictureBudget
{
public:
    explicit PagePictureBudget(quint64 pixels);

    // Takes `pixels` if they fit in what is left; false, taking nothing,
    // if not.
    bool take(quint64 pixels);
    // Takes `pixels` that were already handed on, whatever is left.
    void charge(quint64 pixels);
    quint64 left() const;
    quint64 pixels() const { return m_pixels; }

private:
    quint64 m_pixels;
    quint64 m_taken = 0;
};
