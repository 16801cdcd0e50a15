/*
 * Registers the capture extensions with Firefox and Chrome, removes them again, and tells whether
 * a browser has to be restarted. For Firefox a registry value names the extension folder. For
 * Chrome the registry values first give the location of external_extensions.json; that file is
 * read strictly, the one entry of our extension is changed, the file is written back, and the
 * extension's own registry key follows. The per-user and per-machine variants share one routine
 * and differ in how the path is found and how much is logged. A successful rewrite during
 * installation raises a flag that takeBrowserRegistrationChange hands over once.
 */
#include "capture/BrowserExtensions.h"

#include "core/JsonFile.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "log/AppLog.h"
#include "platform/BrowserProcesses.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <QString>

#include <json/json.h>

// The extern declarations in the header give these three constants external linkage; a const at
// namespace scope is otherwise local to its source file, so the header must stay included here.
const char* const kFirefoxExtensionId = "wcapture@orvantis.com";
const char* const kChromeExtensionId = "jkgcheknklbhpjmogcgmccbpfngidjcc";
const char* const kChromeExtensionVersion = "5.0.4411";

namespace {

const QString kFirefoxKey = QStringLiteral("Software\\Mozilla\\Firefox\\Extensions");
const QString kFirefoxKey32 = QStringLiteral("Software\\Wow6432Node\\Mozilla\\Firefox\\Extensions");
const QString kChromeUserKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Google Chrome");
const QString kChromeMachineKey =
    QStringLiteral("SOFTWARE\\Google\\Update\\Clients\\{8A69D345-D564-463c-AFF1-A69D9E530F96}");
const QString kChromeMachineKey32 =
    QStringLiteral("SOFTWARE\\Wow6432Node\\Google\\Update\\Clients\\{8A69D345-D564-463c-AFF1-A69D9E530F96}");

// Set after Chrome's file has been rewritten by an installation, cleared by
// takeBrowserRegistrationChange.
std::atomic<bool> g_registrationChanged{false};

AppLogger* log()
{
    return AppLog::instance()->system();
}

QString programFolder()
{
    // Looked up on each call, so a change of the current folder also moves the extension paths
    // built from it.
    return QDir::currentPath();
}

QString firefoxExtensionFolder()
{
    return programFolder() + QStringLiteral("/WordCapture/WCaptureMoz/");
}

QString chromePackagePath()
{
    return programFolder() + QStringLiteral("/WordCapture/wcxChrome.crx");
}

// The view is put directly before "Google" and must bring its own trailing backslash: "" gives
// SOFTWARE\Google\Chrome\Extensions\<id>, "Wow6432Node\" gives
// SOFTWARE\Wow6432Node\Google\Chrome\Extensions\<id>.
QString chromeExtensionsKey(const char* view)
{
    return QStringLiteral("SOFTWARE\\%1Google\\Chrome\\Extensions\\").arg(QLatin1String(view))
           + QLatin1String(kChromeExtensionId);
}

void writeFirefoxValue(const QString& key)
{
    if (!Registry::createKey(Registry::CurrentUser, key))
        return;
    Registry::writeString(Registry::CurrentUser, key, QLatin1String(kFirefoxExtensionId), firefoxExtensionFolder());
}

// The entry of our extension in an extensions list, as the browser reads it.
bool entryIsCurrent(const Json::Value& root, const std::string& crx)
{
    // The root must be an object, which readChromeExternalExtensions has checked; find returns a
    // null pointer for a missing member and adds nothing to the tree.
    const Json::Value* entry = root.find(kChromeExtensionId, kChromeExtensionId + strlen(kChromeExtensionId));
    if (!entry || !entry->isObject())
        return false;
    const Json::Value& version = (*entry)["external_version"];
    const Json::Value& path = (*entry)["external_crx"];
    // The type is tested first because jsoncpp throws when an object or array is converted to a
    // string. Both version and path must match, so a moved program folder also makes the entry
    // outdated.
    return version.isString() && version.asString() == kChromeExtensionVersion && path.isString()
           && path.asString() == crx;
}

void installChromeExtension(bool perMachine)
{
    // The user's registry key goes first, whichever Chrome is being handled and before it is known
    // whether its file can be found.
    removeChromeExtensionKey(Registry::CurrentUser);
    QString file;
    if (!(perMachine ? chromePerMachineExtensionPaths(file) : chromePerUserExtensionPaths(file))) {
        if (perMachine)
            log()->info(QStringLiteral("Google Chrome register key not found."));
        return;
    }
    Json::Value root;
    if (!readChromeExternalExtensions(file, root)) {
        if (perMachine)
            log()->info(QStringLiteral("Can not open Google Chrome external extensions file."));
        return;
    }
    const QString crx = chromePackagePath();
    if (perMachine)
        log()->info(QStringLiteral("Google Chrome WordCapture extension path: ") + crx);
    const std::string crxUtf8 = crx.toStdString();
    // An entry that already matches leaves the file unwritten, so no browser restart is asked for.
    if (entryIsCurrent(root, crxUtf8)) {
        if (perMachine)
            log()->info(QStringLiteral("Google Chrome WordCapture extension already installed."));
        return;
    }
    // An existing entry is taken as the base so that its other members survive; an entry of
    // another type, such as a string, is replaced by an empty object.
    Json::Value entry = root.isMember(kChromeExtensionId) && root[kChromeExtensionId].isObject()
                            ? root[kChromeExtensionId]
                            : Json::Value(Json::objectValue);
    entry["external_version"] = kChromeExtensionVersion;
    entry["external_crx"] = crxUtf8;
    root[kChromeExtensionId] = entry;
    // The flag depends on the write having succeeded, as only a changed file gives a running
    // browser something new to read. The registry key below is written in either case.
    if (writeJsonFile(file, root))
        g_registrationChanged = true;
    else
        log()->warn(QStringLiteral("Can not write Google Chrome external extensions file: ") + file);
    registerChromeExtensionKey(crx);
}

bool removeChromeExtension(bool perMachine)
{
    QString file;
    if (!(perMachine ? chromePerMachineExtensionPaths(file) : chromePerUserExtensionPaths(file)))
        return false;
    Json::Value root;
    if (!readChromeExternalExtensions(file, root))
        return false;
    // Without our entry the file is not rewritten, and the result is still true.
    if (root.isMember(kChromeExtensionId)) {
        root.removeMember(kChromeExtensionId);
        if (!writeJsonFile(file, root))
            log()->warn(QStringLiteral("Can not write Google Chrome external extensions file: ") + file);
    }
    return true;
}

} // namespace

void installFirefoxExtension()
{
    // No such folder is shipped on this system: a path to nothing would
    // only mislead.
    if (!QFileInfo(firefoxExtensionFolder()).isDir()) {
        log()->info(QStringLiteral("No Firefox extension folder: ") + firefoxExtensionFolder());
        return;
    }
    // The value's name is the extension id and its data the folder. The Wow6432Node key is written
    // only where that branch already exists, so the branch is not created just for this.
    writeFirefoxValue(kFirefoxKey);
    if (Registry::keyExists(Registry::CurrentUser, QStringLiteral("Software\\Wow6432Node\\")))
        writeFirefoxValue(kFirefoxKey32);
}

bool removeFirefoxExtension()
{
    const QString name = QLatin1String(kFirefoxExtensionId);
    bool removed = false;
    if (Registry::keyExists(Registry::CurrentUser, kFirefoxKey))
        removed = Registry::deleteValue(Registry::CurrentUser, kFirefoxKey, name);
    if (!Registry::keyExists(Registry::CurrentUser, kFirefoxKey32))
        return removed;
    if (!removed)
        return false;
    return Registry::deleteValue(Registry::CurrentUser, kFirefoxKey32, name);
}

bool isFirefoxExtensionRegistered()
{
    const QString name = QLatin1String(kFirefoxExtensionId);
    // A value in either view is enough; whether the folder it names still exists is not checked.
    return Registry::valueExists(Registry::CurrentUser, kFirefoxKey, name)
           || Registry::valueExists(Registry::CurrentUser, kFirefoxKey32, name);
}

bool isChromeInstalledPerUser()
{
    return Registry::keyExists(Registry::CurrentUser, kChromeUserKey);
}

bool isChromeInstalledPerMachine()
{
    return Registry::keyExists(Registry::LocalMachine, kChromeMachineKey)
           || Registry::keyExists(Registry::LocalMachine, kChromeMachineKey32);
}

bool chromePerUserExtensionPaths(QString& file)
{
    QString location, version;
    // Without both values the path would point at the file system's root.
    if (!Registry::readString(Registry::CurrentUser, kChromeUserKey, QStringLiteral("InstallLocation"), location)
        || !Registry::readString(Registry::CurrentUser, kChromeUserKey, QStringLiteral("Version"), version)
        || location.isEmpty() || version.isEmpty())
        return false;
    file += QDir::fromNativeSeparators(location) + QLatin1Char('/') + version
            + QStringLiteral("/Extensions/external_extensions.json");
    return true;
}

bool chromePerMachineExtensionPaths(QString& file)
{
    QString version;
    // The Wow6432Node key is asked only when the first read fails; a version that was read but is
    // empty ends in false below.
    if (!Registry::readString(Registry::LocalMachine, kChromeMachineKey, QStringLiteral("pv"), version)
        && !Registry::readString(Registry::LocalMachine, kChromeMachineKey32, QStringLiteral("pv"), version))
        return false;
    log()->info(QStringLiteral("Google Chrome version: ") + version);
    QString programFiles;
    if (version.isEmpty() || !programFilesFolder(programFiles))
        return false;
    file += programFiles + QStringLiteral("/Google/Chrome/Application/") + version
            + QStringLiteral("/Extensions/external_extensions.json");
    return true;
}

bool readChromeExternalExtensions(const QString& path, Json::Value& root)
{
    log()->info(QStringLiteral("Google Chrome external extensions file path: ") + path);
    switch (readJsonFileStrict(path, root)) {
    case JsonFileStatus::CannotOpen:
        return false;
    case JsonFileStatus::NotParsed:
        log()->warn(QStringLiteral("Google Chrome external extensions file is not valid JSON; left as it is"));
        return false;
    case JsonFileStatus::Parsed:
        break;
    }
    // Valid JSON may still be an array or a number, and jsoncpp's member access throws on those;
    // the callers rely on an object from here on.
    if (!root.isObject()) {
        log()->warn(QStringLiteral("Google Chrome external extensions file holds no JSON object; left as it is"));
        return false;
    }
    return true;
}

void installChromeExtensionPerUser()
{
    installChromeExtension(false);
}

void installChromeExtensionPerMachine()
{
    installChromeExtension(true);
}

void registerChromeExtensionKey(const QString& crxPath)
{
    const Registry::Hive hive = Registry::CurrentUser;
    bool also32 = false;
    // With no Google key in either view nothing is created. The plain view is written in both
    // remaining cases, the Wow6432Node view only when it alone holds the Google key.
    if (!Registry::keyExists(hive, QStringLiteral("SOFTWARE\\Google"))) {
        if (!Registry::keyExists(hive, QStringLiteral("SOFTWARE\\Wow6432Node\\Google")))
            return;
        also32 = true;
    }
    auto write = [&](const QString& key) {
        // The path is written only after the version, so a failed version write leaves no new path
        // behind.
        if (Registry::createKey(hive, key)
            && Registry::writeString(hive, key, QStringLiteral("version"), QLatin1String(kChromeExtensionVersion)))
            Registry::writeString(hive, key, QStringLiteral("path"), crxPath);
    };
    write(chromeExtensionsKey(""));
    if (also32)
        write(chromeExtensionsKey("Wow6432Node\\"));
}

bool removeChromeExtensionKey(Registry::Hive root)
{
    // The plain view decides when its Extensions key exists; the other is tried only without it.
    // With neither there is nothing to remove, which counts as success.
    if (Registry::keyExists(root, QStringLiteral("Software\\Google\\Chrome\\Extensions")))
        return Registry::deleteKey(root, chromeExtensionsKey(""));
    if (Registry::keyExists(root, QStringLiteral("Software\\Wow6432Node\\Google\\Chrome\\Extensions")))
        return Registry::deleteKey(root, chromeExtensionsKey("Wow6432Node\\"));
    return true;
}

bool removeChromeExtensionPerUser()
{
    return removeChromeExtension(false);
}

bool removeChromeExtensionPerMachine()
{
    return removeChromeExtension(true);
}

bool takeBrowserRegistrationChange()
{
    // Reading and clearing are one atomic step, so a change flagged at the same moment is either
    // returned now or kept for the next call.
    return g_registrationChanged.exchange(false);
}

bool isBrowserRunning()
{
    QVector<BrowserProcesses::Entry> processes;
    BrowserProcesses* list = BrowserProcesses::instance();
    if (!list->list(processes)) {
        log()->warn(QStringLiteral("Can not query other browser process status"));
        // An unreadable list counts as a running browser, so callers do not take the unknown state
        // for none running.
        return true;
    }
    const QStringList names = Settings::instance()->browserProcessNames();
    for (const BrowserProcesses::Entry& process : processes) {
        if (!names.contains(process.name, Qt::CaseInsensitive))
            continue;
        QString error;
        // A matching name alone is not enough: a process whose executable path comes back empty is
        // passed over and the search goes on.
        if (!list->executablePath(process.pid, error).isEmpty())
            return true;
    }
    return false;
}
