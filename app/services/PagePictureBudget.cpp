/*
 * Counts the pixels a document has used; take() keeps the count within the budget, while charge()
 * may push it past.
 */
#include "services/PagePictureBudget.h"

PagePictureBudget::PagePictureBudget(quint64 pixels)
    : m_pixels(pixels)
{
}

bool PagePictureBudget::take(quint64 pixels)
{
    if (pixels > left())
        return false;
    m_taken += pixels;
    return true;
}

void PagePictureBudget::charge(quint64 pixels)
{
    m_taken += pixels;
}

quint64 PagePictureBudget::left() const
{
    // Compared first because the subtraction is unsigned: with 100 allowed and 120 charged, the
    // answer is 0 and not a huge wrapped number.
    return m_taken >= m_pixels ? 0 : m_pixels - m_taken;
}
