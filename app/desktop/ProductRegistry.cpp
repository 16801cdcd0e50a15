/*
 * Reads text values stored under one fixed product key, in the current user's hive or the
 * machine's. The installation id is read in a single step with no logging here, while the language
 * reader and the general reader test the key, then the value, then read it, so that each failure
 * gets its own log line. The application path is the general reader called with a fixed name and
 * hive. Text over the size limit counts as a failed read.
 */
#include "desktop/ProductRegistry.h"

#include <QString>

#include "log/AppLog.h"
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
    // size() counts UTF-16 units without the closing NUL, hence the plus one and the doubling: 511
    // characters make exactly 1024 bytes and pass, 512 make 1026 and are refused.
    if ((value.size() + 1) * 2 > kMaxStringBytes)
        return false;
    // The id ends at the first NUL inside the value, so "ab", NUL, "cd" gives "ab"; without one
    // the whole text is kept.
    const int nul = value.indexOf(QChar(0));
    id = nul < 0 ? value : value.left(nul);
    return true;
}

bool readLanguageFromRegistry(QString& code)
{
    AppLogger* log = AppLog::instance()->system();
    const QString key = QLatin1String(kProductRegistryKey);
    const QString name = QStringLiteral("ZD_LANG");
    if (!Registry::keyExists(Registry::LocalMachine, key)) {
        // Nothing installs the product key on this system: the usual case.
        log->info("ZD_LANG path not found in LM registry");
        return false;
    }
    if (!Registry::valueExists(Registry::LocalMachine, key, name)) {
        log->warn("ZD_LANG not found in registry");
        return false;
    }
    QString value;
    if (!Registry::readString(Registry::LocalMachine, key, name, value)
        || (value.size() + 1) * 2 > kMaxStringBytes) {
        log->error("Unable to read ZD_LANG from registry");
        return false;
    }
    code = value;
    log->info("ZD_LANG read successfully from registry");
    return true;
}

QString readProductRegistryValue(const QString& name, int hive, bool& found)
{
    AppLogger* log = AppLog::instance()->system();
    // The number is cast unchecked, so callers must pass a Registry::Hive value.
    const auto root = static_cast<Registry::Hive>(hive);
    const QString key = QLatin1String(kProductRegistryKey);
    // Cleared before the first early return, so every failure leaves it false. The flag, not the
    // returned text, tells a failure from a value that is empty.
    found = false;
    if (!Registry::keyExists(root, key)) {
        // Nothing installs the product key on this system: the usual case.
        log->info("Orvantis\\Zelto path not found in root registry");
        return QString();
    }
    if (!Registry::valueExists(root, key, name)) {
        log->warn("KEY not found in registry");
        return QString();
    }
    QString value;
    if (!Registry::readString(root, key, name, value) || (value.size() + 1) * 2 > kMaxStringBytes) {
        log->error("Unable to read KEY from registry");
        return QString();
    }
    log->info("KEY read successfully from registry");
    found = true;
    const int nul = value.indexOf(QChar(0));
    return nul < 0 ? value : value.left(nul);
}

QString readAppPath()
{
    bool found = false;
    return readProductRegistryValue(QStringLiteral("AppPath"), Registry::LocalMachine, found);
}
