#pragma once

#include <QByteArray>
#include <QStringList>

#include "core/PageLimits.h"

// Pictures and documents written into a text as data: addresses (in a
// page's markup or its style sheet), which the web engine decodes itself,
// never asking the network access. Each picture whose header claims more
// pixels than the budget, or cannot be read, and each document (HTML,
// XML, SVG) deeper than the depth or whose SVG passes its budget, is taken
// out: its address becomes the empty "data:,", which shows as broken.
class DataPictures
{
public:
    // `refused` gets why, once per address taken out. With `pixelsLeft`,
    // the pictures kept take their pixels from it, and one that does not
    // fit in what is left is taken out too.
    static QByteArray withinBudget(const QByteArray& text, const PageLimits& limits, QStringList* refused,
                                   quint64* pixelsLeft = nullptr);
};
