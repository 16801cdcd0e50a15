/*
 * Reads single string values of the product's key, the installation id from the user's hive and
 * the program folder from the machine's.
 */
#include "capture/ProductRegistry.h"

#include <QString>

#include "platform/Registry.h"

const char* const kProductRegistryKey = "SOFTWARE\\Orvantis\\Zelto";

namespace {

// String values are at most 1024 bytes of UTF-16 with their closing NUL.
const int kMaxStringBytes = 1024;

} // namespace

bool queryInstallationId(QString& id)
{
    QString value;
    if (!Registry::readString(Registry::CurrentUser, QLatin1String(kProductRegistryKey), QStringLiteral("ZD_CURID"),
                              value))
        return false;
    // The closing NUL counts: 511 characters take 1024 bytes and pass, 512 are refused. On refusal
    // the caller's id is left untouched.
    if ((value.size() + 1) * 2 > kMaxStringBytes)
        return false;
    const int nul = value.indexOf(QChar(0));
    id = nul < 0 ? value : value.left(nul);
    return true;
}

QString readAppPath()
{
    QString path;
    if (!Registry::readString(Registry::LocalMachine, QLatin1String(kProductRegistryKey), QStringLiteral("AppPath"),
                              path))
        return QString();
    return path;
}
