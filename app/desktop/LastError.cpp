/*
 * Turns the thread's errno into readable text and logs it with a context when it is not zero.
 */
#include "desktop/LastError.h"

#include "log/AppLog.h"

#include <QString>

#include <cerrno>
#include <cstring>

QString lastErrorText(bool* noError)
{
    // Read first, since the calls below may change errno; code 2 gives "Error 2 -> No such file or
    // directory".
    const int code = errno;
    if (noError)
        *noError = code == 0;
    QString text = QStringLiteral("Error %1").arg(code);
    if (code != 0) {
        char buffer[256] = {};
        // The GNU variant may return a static text instead of filling ours.
        const char* message = strerror_r(code, buffer, sizeof buffer);
        if (message && *message)
            text += QStringLiteral(" -> ") + QString::fromLocal8Bit(message);
    }
    // Put back so that the caller can still test the code.
    errno = code;
    return text;
}

QString logLastError(const QString& context)
{
    bool noError = false;
    const QString error = lastErrorText(&noError);
    if (noError)
        return QString();
    const QString line = QStringLiteral("%1 : %2").arg(context, error);
    AppLog::instance()->system()->warn(line);
    return line;
}
