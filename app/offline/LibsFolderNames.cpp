/*
 * Recognises per-user program folders by name and puts them in order. Two all-digit suffixes
 * compare by value; other pairs, and equal numbers, go on to a byte comparison with ASCII case
 * folded, then to one of the exact bytes.
 */
#include "offline/LibsFolderNames.h"

#include <QString>

namespace {

const QLatin1String kPrefix("libs_");

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Turns "007" into "7" and "000" into an empty string, which is shorter than any other number and
// so sorts lowest.
QString withoutLeadingZeros(const QString& digits)
{
    int first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// ASCII letters only, as the launcher folds them.
QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    }
    return folded;
}

} // namespace

bool isLibsFolderName(const QString& name)
{
    return name.size() > kPrefix.size() && name.startsWith(kPrefix, Qt::CaseInsensitive)
        && !name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive);
}

int compareLibsFolderNames(const QString& a, const QString& b)
{
    const QString suffixA = a.mid(kPrefix.size());
    const QString suffixB = b.mid(kPrefix.size());
    if (allDigits(suffixA) && allDigits(suffixB)) {
        const QString numberA = withoutLeadingZeros(suffixA);
        const QString numberB = withoutLeadingZeros(suffixB);
        // Without leading zeros the longer number is the larger, so suffixes of any length compare
        // without being converted to an integer that could overflow.
        if (numberA.size() != numberB.size())
            return numberA.size() < numberB.size() ? -1 : 1;
        // Equal numbers fall through: "libs_007" then sorts before "libs_7", as '0' is below '7'.
        if (const int order = numberA.compare(numberB))
            return sign(order);
    }
    // The launcher compares the file names' bytes (UTF-8).
    if (const int order = sign(foldAscii(a).toUtf8().compare(foldAscii(b).toUtf8())))
        return order;
    // Names that differ only in case still get a fixed order; 0 is left for identical names.
    return sign(a.toUtf8().compare(b.toUtf8()));
}
