/*
 * Turns calls on a named logger into AppLog::write(), and supplies the text helpers for the memory
 * prefix and the filled-in formats.
 */
#include "log/AppLogger.h"

#include "log/AppLog.h"

AppLogger::AppLogger(bool root, const QString& name)
    : m_root(root)
    , m_name(name)
{
}

void AppLogger::log(Level level, const QString& text)
{
    AppLog::instance()->write(*this, level, text);
}

QString AppLogger::memoryPrefix(int memKiB, int changeKiB)
{
    // The wider bound is tested first in each direction, and the bounds themselves fall to the
    // milder side: 150000 gives " M@++", 102400 gives " M@+", 1024 gives nothing and -2000 gives "
    // M@-".
    const char* marker = "";
    if (changeKiB > 102400)
        marker = " M@++";
    else if (changeKiB > 1024)
        marker = " M@+";
    else if (changeKiB < -102400)
        marker = " M@--";
    else if (changeKiB < -1024)
        marker = " M@-";
    return QStringLiteral("[KiB mem=") + QString::number(memKiB) + QStringLiteral(" inc=")
        + QString::number(changeKiB) + QLatin1String(marker) + QStringLiteral("] ");
}

QString AppLogger::fill(const char* format)
{
    return QString::fromUtf8(format);
}

QString AppLogger::fill(const char* format, const QString& first)
{
    return QString::fromUtf8(format).arg(first);
}

QString AppLogger::fill(const char* format, const QString& first, const QString& second)
{
    // One pass, so that a "%2" inside the first argument stays as it is.
    return QString::fromUtf8(format).arg(first, second);
}
