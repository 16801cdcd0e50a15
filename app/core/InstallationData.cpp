/*
 * Fetches a sealed string from the machine registry hive and opens it in four steps: key present,
 * value present, value readable and short enough, message opened. A step that fails logs its own
 * line and ends the read. `text` is assigned only after the last step, so a failed call leaves the
 * caller's string as it was.
 */
#include "core/InstallationData.h"

#include "core/MessageCipher.h"
#include "log/AppLog.h"
#include "platform/Registry.h"

#include <QString>

namespace {

const QString kProductKey = QStringLiteral("SOFTWARE\\Orvantis\\Zelto");
const QString kValueName = QStringLiteral("ZD_DATA");
// The installer's value has always been read into 1,024 bytes of UTF-16,
// terminator included.
constexpr int kMaxValueLength = 511;

void logInfo(const char* text) { AppLog::instance()->system()->info(text); }
void logWarn(const char* text) { AppLog::instance()->system()->warn(text); }

} // namespace

bool readInstallationData(QString& text)
{
    if (!Registry::keyExists(Registry::LocalMachine, kProductKey)) {
        // Nothing installs the product key on this system: the usual case.
        logInfo("ZD_DATA path not found in LM registry");
        return false;
    }
    if (!Registry::valueExists(Registry::LocalMachine, kProductKey, kValueName)) {
        logWarn("ZD_DATA not found in registry");
        return false;
    }
    QString sealed;
    // The length counts UTF-16 units: 511 units and the terminator fill the 1,024 bytes, so 512
    // units are refused, not cut.
    if (!Registry::readString(Registry::LocalMachine, kProductKey, kValueName, sealed)
        || sealed.size() > kMaxValueLength) {
        logWarn("Unable to read ZD_DATA from registry");
        return false;
    }
    QByteArray plain;
    if (!openMessage(sealed.toLatin1(), plain)) {
        logWarn("Unable to decrypt ZD_DATA from registry");
        return false;
    }
    text = QString::fromLatin1(plain);
    logInfo("ZD_DATA read successfully from registry");
    return true;
}
