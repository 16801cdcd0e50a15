/*
 * Gets the current user's installation identifier from the registry, or makes one on the first
 * call. The key is created or opened first, then a stored value is checked step by step, and only
 * when no value exists is a new one written. A stored value that fails a check ends the call with
 * false and is left as it is.
 */
#include "InstallationId.h"

#include "platform/Registry.h"

#include <QString>
#include <QUuid>

namespace {

const char kKey[] = "Software\\Orvantis\\Zelto";
const char kValue[] = "ZD_CURID";
// The value's limit: 1024 bytes of UTF-16 with the terminating NUL.
const int kMaxLength = 511;

QString hiveName()
{
    return Registry::hiveFile(Registry::CurrentUser);
}

// The identifier becomes one folder name below the product folder.
bool isFolderName(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..")
        && !id.contains(QLatin1Char('/'));
}

} // namespace

bool getInstallationId(std::string& id, std::string& problem)
{
    id.clear();
    problem.clear();
    const QString key = QString::fromLatin1(kKey);
    const QString value = QString::fromLatin1(kValue);
    if (!Registry::createKey(Registry::CurrentUser, key)) {
        problem = "cannot open the key " + std::string(kKey) + " in "
            + hiveName().toStdString();
        return false;
    }
    // Existence is asked apart from reading, so that a value of the wrong type is reported and not
    // taken for a missing one.
    if (Registry::valueExists(Registry::CurrentUser, key, value)) {
        QString stored;
        if (!Registry::readString(Registry::CurrentUser, key, value, stored)) {
            problem = std::string(kValue) + " in " + hiveName().toStdString() + " is not a text";
            return false;
        }
        // Counted before the cut at the NUL, so a long value is refused even if its text ends
        // early.
        if (stored.size() > kMaxLength) {
            problem = std::string(kValue) + " in " + hiveName().toStdString()
                + " is longer than " + std::to_string(kMaxLength) + " characters";
            return false;
        }
        // "abc", NUL, "def" becomes "abc"; a NUL at the start leaves an empty text, which
        // isFolderName refuses.
        const int nul = stored.indexOf(QChar(0));
        if (nul >= 0)
            stored.truncate(nul);
        if (!isFolderName(stored)) {
            problem = std::string(kValue) + " in " + hiveName().toStdString()
                + " is not a folder name";
            return false;
        }
        id = stored.toStdString();
        return true;
    }
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!Registry::writeString(Registry::CurrentUser, key, value, created))
        problem = "cannot store " + std::string(kValue) + " in " + hiveName().toStdString();
    id = created.toStdString();
    return true;
}
