/*
 * Tests the limits from the highest down, so the first one exceeded decides: 2500 passes over
 * three and stops at 2000, giving "2-4s".
 */
#include "services/ResponseTimeBucket.h"

#include <QString>

QString responseTimeBucket(int ms)
{
    if (ms > 12000)
        return QStringLiteral("12s+");
    if (ms > 8000)
        return QStringLiteral("8-12s");
    if (ms > 4000)
        return QStringLiteral("4-8s");
    if (ms > 2000)
        return QStringLiteral("2-4s");
    if (ms > 1000)
        return QStringLiteral("1-2s");
    if (ms > 500)
        return QStringLiteral("500ms-1s");
    return QStringLiteral("500ms-");
}
