/*
 * Keeps the program's settings in memory and carries them to and from one sealed XML file in the
 * data folder. load() sets defaults, takes in the installation data, then lets readElement()
 * overwrite fields element by element; documentText() is its mirror, so a newly stored field needs
 * a change in both. The setters do not save: a caller has to follow them with save() or
 * saveLater(), which seal the document and hand it to m_writer. setDataDir() must come before
 * load(), because the file is looked for in m_dataDir.
 */
#include "core/Settings.h"

#include "OwnFileReader.h"
#include "core/IAnalytics.h"
#include "core/InstallationData.h"
#include "core/Language.h"
#include "core/MessageCipher.h"
#include "core/ProxyModes.h"
#include "core/SystemUtils.h"
#include "core/TestingSettings.h"
#include "core/UnsavedDataNotice.h"
#include "core/XmlUtils.h"
#include "desktop/AutoRun.h"
#include "desktop/StartMenuShortcut.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"
#include "platform/BrokenFile.h"
#include "platform/JsonParse.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <json/json.h>

#include <memory>

namespace {

// Written into each file and checked by load(), which refuses a file with a higher one. Since
// versions compare as strings, the next format needs a number that also sorts higher as text.
const QString kFormatVersion = QStringLiteral("1.9");
const QString kSettingsFileName = QStringLiteral("settings.xml");
const QByteArray kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A capture code is an index into this table, while the file holds the name; reordering the rows
// would give stored names other codes.
const char* const kCaptureComboNames[] = {"WinLeftClick", "CtrlRightClick", "ShiftRightClick",
                                          "AltRightClick", "CommandLeftClick"};

// Used when there is no screen to centre the window on yet.
constexpr int kFallbackWindowX = 0;
constexpr int kFallbackWindowY = 0;

// -- logging ---------------------------------------------------------------

AppLogger* systemLog() { return AppLog::instance()->system(); }
void logDebug(const QString& text) { systemLog()->debug(text); }
void logInfo(const QString& text) { systemLog()->info(text); }
void logWarn(const QString& text) { systemLog()->warn(text); }
void logError(const QString& text) { systemLog()->error(text); }

// -- value forms of settings.xml --------------------------------------------

QString flagText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
bool readFlag(const QString& text) { return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }
QString numberFlagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
bool readNumberFlag(const QString& text) { return text.toInt() != 0; }
int readInteger(const QString& text) { return text.toInt(); }
// Qt's text-date form, always with the English names of the C locale, so
// that a file reads back whatever locale the program runs in. The form has
// no zone and reads back as local time, so the time is written as local
// time: a UTC or offset time keeps its moment.
QString dateTimeText(const QDateTime& time)
{
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
}
QDateTime readDateTime(const QString& text) { return QDateTime::fromString(text, Qt::TextDate); }
// Items of the Contents lists are joined with ","; each item is written
// with "%" and "," escaped so that any text reads back. The element says so
// in its attribute "itemEncoding"; files without it hold plain items.
QString escapeListItem(QString text)
{
    // "%" has to go first: "a,b%" becomes "a,b%25" and then "a%2Cb%25". The other way round, the
    // "%" of a fresh "%2C" would be escaped again.
    return text.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char(','), QStringLiteral("%2C"));
}
QString unescapeListItem(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // A single pass from left to right, so that decoded characters are not decoded again: "%252C"
    // gives "%2C", not ",". A "%" followed by anything else, or standing at the end, is kept as it
    // is.
    for (int i = 0; i < text.size(); ++i) {
        const QStringRef code = text.midRef(i + 1, 2);
        if (text.at(i) == QLatin1Char('%') && code.compare(QLatin1String("25"), Qt::CaseInsensitive) == 0) {
            plain += QLatin1Char('%');
            i += 2;
        } else if (text.at(i) == QLatin1Char('%') && code.compare(QLatin1String("2C"), Qt::CaseInsensitive) == 0) {
            plain += QLatin1Char(',');
            i += 2;
        } else {
            plain += text.at(i);
        }
    }
    return plain;
}
const QString kItemEncodingAttribute = QStringLiteral("itemEncoding");
const QString kPercentEncoding = QStringLiteral("percent");

// A save killed half-way leaves its temporary file "settings.xml.XXXXXX"
// beside the file. Only files older than this are taken for such remains,
// so that a save running in another process at the same moment is spared.
constexpr qint64 kStaleTemporaryAgeSecs = 60;

// Hex digits contain no comma, so these items can be joined without escapeListItem(). The bytes
// are UTF-8: "é" is written as "c3a9".
QString hexText(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }
QString readHexText(const QString& text) { return QString::fromUtf8(QByteArray::fromHex(text.toLatin1())); }

// Versions compare as strings, code unit by code unit.
bool versionBelow(const QString& version, const char* gate)
{
    // "1.2" is not below "1.2", but "1.10" is, because the two differ at the third character,
    // where "1" sorts before "2".
    return QString::compare(version, QLatin1String(gate), Qt::CaseSensitive) < 0;
}
bool versionReaches(const QString& version, const char* gate) { return !versionBelow(version, gate); }

} // namespace

QString captureComboName(int code)
{
    // Codes outside 1 to 4 fall back to 0, so 7 or -1 gives "WinLeftClick" and the table is not
    // read out of range.
    if (code < 1 || code > 4)
        code = 0;
    return QLatin1String(kCaptureComboNames[code]);
}

// ---------------------------------------------------------------------------
// The store

Settings* Settings::instance()
{
    static Settings settings;
    return &settings;
}

Settings::Settings()
{
    setDefaults();
    // A start value until setDataDir() names another folder. settingsFilePath() builds the path
    // anew on each call, so a later change takes effect at once.
    m_dataDir = QDir::currentPath();
}

// Gives the state that load() starts from: whatever the file then lacks keeps the value set here.
// The data folder, the contents list and the search preferences are not touched. The installation
// fields are cleared too, which is why load() reads the installation data after this call and not
// before.
void Settings::setDefaults()
{
    m_hasLoggedOnThisMachine = false;
    m_version = kFormatVersion;
    m_language = Language::Default;
    m_autoLogin = true;
    m_username.clear();
    m_password.clear();
    m_minimizeToTray = false;
    m_captureCombo = 0;
    m_installationId.clear();
    m_downloadSource.clear();
    m_isCorporate = false;
    m_installUserLogin.clear();
    m_installUserPassword.clear();
    m_installProxyHost.clear();
    m_installProxyPort.clear();
    m_installProxyLogin.clear();
    m_installProxyPassword.clear();
    m_installUpdateUrl.clear();
    m_campaignId.clear();
    m_lastSearchTime = QDateTime::currentDateTime();
    setDefaultWindowPlace();
    m_zeltoDecidesWindowPosition = true;
    m_isFirstExecution = true;
    m_hasUserAnsweredAccount = false;
    m_speechRate = 0;
    m_browserProcessNames = defaultBrowserProcessNames();
    m_firstLoginTime = QDateTime::currentDateTime();
    m_isFirstLogin = true;
    m_isFirstCaptureSearch = true;
    m_isFirstManualSearch = true;
    m_lastSearchGroup = 0;
    m_languageContents = 0;
    m_proxyPort.clear();
    m_proxyServer.clear();
    m_proxyUsername.clear();
    m_proxyPassword.clear();
    m_proxyLocalAddresses.clear();
    m_proxyScriptUrl.clear();
    m_useAutoDetect = false;
    m_useScriptAuto = false;
    m_useProxy = false;
    m_noPasswordLoginUsername.clear();
    m_hidePasswordLoginNoPassword = false;
    m_skipWelcomeVideo = false;
    m_skipWelcomeVideoPerUser.clear();
    m_authorizedToGoOffline = false;
    m_isOffline = false;
    m_offlineSearchOnly = false;
}

// Puts a 480 by 400 window in the middle of the primary screen: with 1920 by 1080 pixels the
// corner lands at 960 - 240 = 720 and 540 - 200 = 340.
void Settings::setDefaultWindowPlace()
{
    m_mainWindowWidth = 480;
    m_mainWindowHeight = 400;
    // The store may be created before the GUI exists; then there is no
    // screen to centre on.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen) {
        m_mainWindowX = kFallbackWindowX;
        m_mainWindowY = kFallbackWindowY;
        return;
    }
    const QRect area = screen->geometry();
    m_mainWindowX = static_cast<int>(area.width() / 2.0 - m_mainWindowWidth / 2.0);
    m_mainWindowY = static_cast<int>(area.height() / 2.0 - m_mainWindowHeight / 2.0);
}

// Passes a setting's new value to the analytics as text, under the key the setter names. With no
// analytics attached the call does nothing, so setters may run before one exists.
void Settings::recordDeviceData(const QString& key, const QString& value)
{
    if (m_analytics)
        m_analytics->deviceData(key, value);
}

void Settings::setDataDir(const QString& folder)
{
    m_dataDir = folder;
}

QString Settings::settingsFilePath() const
{
    return QDir(m_dataDir).filePath(kSettingsFileName);
}

void Settings::setLanguage(Language::LangEnum language)
{
    m_language = language;
    recordDeviceData(QStringLiteral("Settings.Language"), languageCode(language));
}

void Settings::setAutoLogin(bool enabled)
{
    m_autoLogin = enabled;
    recordDeviceData(QStringLiteral("Settings.AutoLogin"), flagText(enabled));
}

void Settings::setFirstLoginTime(const QDateTime& time)
{
    m_firstLoginTime = time;
    m_isFirstLogin = false;
}

void Settings::setZeltoDecidesWindowPosition(bool value)
{
    m_zeltoDecidesWindowPosition = value;
    recordDeviceData(QStringLiteral("Settings.ZeltoDecidesWindowPosition"),
                                     flagText(value));
}

void Settings::setMinimizeToTray(bool value)
{
    m_minimizeToTray = value;
    recordDeviceData(QStringLiteral("Settings.MinimizeToTray"), flagText(value));
}

// Stores the code as given; only captureComboName() folds an unknown one to 0, so the report and
// the file name a valid combination even when m_captureCombo holds something else.
void Settings::setCaptureCombo(int code)
{
    m_captureCombo = code;
    recordDeviceData(QStringLiteral("Settings.CaptureCombo"), captureComboName(code));
}

QStringList Settings::defaultBrowserProcessNames()
{
    return { QStringLiteral("chrome"), QStringLiteral("chromium") };
}

void Settings::setSpeechRate(int rate)
{
    m_speechRate = rate;
    recordDeviceData(QStringLiteral("Settings.SpeechRate"), QString::number(rate));
}

// Asks isAutoRunEnabled() each time. documentText() writes no element for this setting, so there
// is no second copy that could fall out of step.
bool Settings::autoRun() const
{
    return isAutoRunEnabled();
}

void Settings::setAutoRun(bool enabled)
{
    // The "::" picks the free function; without it the method would call itself. A failure is
    // reported through UnsavedDataNotice with the folder concerned, and the analytics gets the
    // requested value either way.
    if (!::setAutoRun(enabled))
        UnsavedDataNotice::instance()->report(autoRunFolder());
    recordDeviceData(QStringLiteral("Settings.AutoRun"), flagText(enabled));
}

// The list has the form ";u1;u2;". Searching with both separators keeps "u1" from matching inside
// "u10", and an empty list gives false.
bool Settings::skipWelcomeVideoForUser(const QString& user) const
{
    return m_skipWelcomeVideoPerUser.contains(QLatin1Char(';') + user + QLatin1Char(';'));
}

void Settings::setSkipWelcomeVideoForUser(const QString& user, bool skip)
{
    const bool listed = skipWelcomeVideoForUser(user);
    if (skip && !listed) {
        if (m_skipWelcomeVideoPerUser.isEmpty())
            m_skipWelcomeVideoPerUser = QLatin1Char(';') + user + QLatin1Char(';');
        else
            m_skipWelcomeVideoPerUser += user + QLatin1Char(';');
    } else if (!skip && listed) {
        // Both separators go with the name and one comes back, so neighbours stay apart: ";u1;u2;"
        // without u1 is ";u2;". Removing the last user leaves ";", which is reduced to the empty
        // text.
        m_skipWelcomeVideoPerUser.replace(QLatin1Char(';') + user + QLatin1Char(';'), QStringLiteral(";"));
        if (m_skipWelcomeVideoPerUser == QLatin1String(";"))
            m_skipWelcomeVideoPerUser.clear();
    }
}

ServerInterfaceTypes::Contents Settings::activeContents() const
{
    ServerInterfaceTypes::Contents active;
    for (const ServerInterfaceTypes::Content& content : m_contents) {
        if (content.active)
            active.append(content);
    }
    return active;
}

void Settings::activeServiceIds(QStringList& ids) const
{
    // Appends to ids without clearing it, so a caller that reuses a list has to empty it first.
    for (const ServerInterfaceTypes::Content& content : m_contents) {
        if (content.active)
            ids.append(content.serviceId);
    }
}

// Brings the stored list in line with a received one while keeping the user's choices. Contents no
// longer received are removed, known ones take the new data but keep their place and active flag,
// and new ones go to the end. With A (on) and B (off) stored and B (on) and C received, the result
// is B (off) and C. An empty received list removes everything.
void Settings::mergeContents(const ServerInterfaceTypes::Contents& received)
{
    if (m_contents.isEmpty()) {
        m_contents = received;
        return;
    }
    auto receivedIndex = [&received](const QString& serviceId) {
        for (int i = 0; i < received.size(); ++i) {
            if (received.at(i).serviceId == serviceId)
                return i;
        }
        return -1;
    };
    // Goes backwards, so that removing entry i does not shift the entries still to be checked.
    for (int i = m_contents.size() - 1; i >= 0; --i) {
        if (receivedIndex(m_contents.at(i).serviceId) < 0)
            m_contents.removeAt(i);
    }
    for (const ServerInterfaceTypes::Content& content : received) {
        int stored = -1;
        for (int i = 0; i < m_contents.size(); ++i) {
            if (m_contents.at(i).serviceId == content.serviceId) {
                stored = i;
                break;
            }
        }
        if (stored >= 0) {
            // The received record replaces the stored one whole, so a field that must outlast a
            // merge has to be carried over here, as active is.
            ServerInterfaceTypes::Content merged = content;
            merged.active = m_contents.at(stored).active;
            m_contents.replace(stored, merged);
        } else {
            m_contents.append(content);
        }
    }
}

// Reduces three separate flags to one mode. Manual settings win over a script and a script over
// detection, so with all three set the answer is ProxyManual; the isProxy methods and the written
// file follow this one decision.
int Settings::proxyMode() const
{
    if (m_useProxy)
        return ProxyModes::ProxyManual;
    if (m_useScriptAuto)
        return ProxyModes::ProxyScriptURL;
    if (m_useAutoDetect)
        return ProxyModes::ProxyAutoDetect;
    return ProxyModes::NoProxy;
}

bool Settings::isProxyAutoDetect() const { return proxyMode() == ProxyModes::ProxyAutoDetect; }
bool Settings::isProxyScript() const { return proxyMode() == ProxyModes::ProxyScriptURL; }
bool Settings::isProxyManual() const { return proxyMode() == ProxyModes::ProxyManual; }

bool Settings::hasInstallationProxy() const
{
    return !m_installProxyHost.isEmpty() && !m_installProxyPort.isEmpty();
}

// ---------------------------------------------------------------------------
// Installation data

void Settings::updateDownloadSource()
{
    // Depends on m_campaignId, so load() calls it at its end, after the installation data has been
    // read; an empty campaign gives the built-in source name.
    m_downloadSource = m_campaignId.isEmpty() ? QStringLiteral("Orvantis_Web") : m_campaignId;
}

// Accepts one of two forms: an object with a string "campaignId", which wins and ends the reading,
// or the profile form, which needs all eight attributes with the right types. Failing that, the
// fields keep the defaults that load() has just set.
void Settings::readInstallationData()
{
    QString text;
    if (!::readInstallationData(text))
        return;
    logInfo(QStringLiteral("installationData.json found"));

    Json::CharReaderBuilder builder;
    // Strict JSON: comments, dropped values, numeric keys, text after the document or a root that
    // is neither object nor array make the parse fail.
    builder["allowComments"] = false;
    builder["strictRoot"] = true;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["failIfExtra"] = true;
    Json::Value root;
    if (!parseJson(builder, text.toLatin1(), root)) {
        logError(QStringLiteral("Unable to parse installationData.json"));
        return;
    }

    auto isString = [&root](const char* name) { return root.isMember(name) && root[name].isString(); };
    // To be called only once isString() has confirmed the name: asCString() needs a string, and
    // operator[] on a non-const value would add a missing member.
    auto string = [&root](const char* name) { return QString::fromLatin1(root[name].asCString()); };

    if (root.isObject() && isString("campaignId")) {
        m_campaignId = string("campaignId");
        logInfo(QStringLiteral("campaignId: %1").arg(m_campaignId));
        return;
    }
    // The members are tested in one condition before the first is stored, so a partial file
    // changes no field. isObject() stands first because the member calls need an object.
    const bool profileForm = root.isObject() && root.isMember("profile") && root["profile"].isInt()
                             && isString("userlogin") && isString("userpwd") && isString("proxyhost")
                             && isString("proxyport") && isString("proxylogin") && isString("proxypwd")
                             && isString("updateurl");
    if (!profileForm) {
        logError(QStringLiteral("Attributes not found in installationData.json"));
        return;
    }
    const int profile = root["profile"].asInt();
    logInfo(QStringLiteral("profile: %1").arg(profile));
    m_isCorporate = profile != 0;
    m_installUserLogin = string("userlogin");
    m_installUserPassword = string("userpwd");
    m_installProxyHost = string("proxyhost");
    m_installProxyPort = string("proxyport");
    m_installProxyLogin = string("proxylogin");
    m_installProxyPassword = string("proxypwd");
    m_installUpdateUrl = string("updateurl");
    logInfo(QStringLiteral("userLogin: %1").arg(m_installUserLogin));
    logInfo(QStringLiteral("proxyhost: %1").arg(m_installProxyHost));
    logInfo(QStringLiteral("proxyport: %1").arg(m_installProxyPort));
    logInfo(QStringLiteral("proxylogin: %1").arg(m_installProxyLogin));
    logInfo(QStringLiteral("updateurl: %1").arg(m_installUpdateUrl));
}

// ---------------------------------------------------------------------------
// settings.xml

QByteArray Settings::documentText(bool withPasswords) const
{
    // Builds the whole file from the fields. Without withPasswords the two Password attributes are
    // written empty rather than left out, since readElement() rejects an AutoLogin or Proxy
    // element that lacks one.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ZeltoSettings"));
    root.setAttribute(QStringLiteral("Version"), m_version);
    document.appendChild(root);
    // A QDomElement is a handle to a shared node, so attributes set on the returned copy still
    // land in the document.
    auto add = [&document, &root](const char* name) {
        QDomElement element = document.createElement(QLatin1String(name));
        root.appendChild(element);
        return element;
    };

    add("Language").setAttribute(QStringLiteral("Value"), languageCode(m_language));
    add("LanguageContents").setAttribute(QStringLiteral("Value"),
                                         languageCode(static_cast<Language::LangEnum>(m_languageContents)));

    QDomElement autoLogin = add("AutoLogin");
    autoLogin.setAttribute(QStringLiteral("Value"), flagText(m_autoLogin));
    autoLogin.setAttribute(QStringLiteral("Username"), m_username);
    autoLogin.setAttribute(QStringLiteral("Password"), withPasswords ? m_password : QString());

    QDomElement general = add("General");
    general.setAttribute(QStringLiteral("HasUserAnsweredAccount"), flagText(m_hasUserAnsweredAccount));
    general.setAttribute(QStringLiteral("MinimizeToTray"), flagText(m_minimizeToTray));
    general.setAttribute(QStringLiteral("HasLoggedOnThisMachine"), flagText(m_hasLoggedOnThisMachine));
    general.setAttribute(QStringLiteral("LastSearchTime"), dateTimeText(m_lastSearchTime));
    general.setAttribute(QStringLiteral("ZeltoDecidesWindowPosition"), flagText(m_zeltoDecidesWindowPosition));
    general.setAttribute(QStringLiteral("CaptureCombo"), captureComboName(m_captureCombo));
    general.setAttribute(QStringLiteral("SpeechRate"), QString::number(m_speechRate));
    general.setAttribute(QStringLiteral("BrowserProcessNames"), m_browserProcessNames.join(QLatin1Char(',')));

    add("InstallationId").setAttribute(QStringLiteral("Value"), m_installationId);

    QDomElement window = add("WindowLocation");
    window.setAttribute(QStringLiteral("mainWindowXPosition"), QString::number(m_mainWindowX));
    window.setAttribute(QStringLiteral("mainWindowYPosition"), QString::number(m_mainWindowY));
    window.setAttribute(QStringLiteral("mainWindowWidth"), QString::number(m_mainWindowWidth));
    window.setAttribute(QStringLiteral("mainWindowHeight"), QString::number(m_mainWindowHeight));

    // The section flags are written as 1 or 0, unlike the "true" and "false" of other elements,
    // and readElement() reads them back with readNumberFlag(). The language and defsini fields of
    // the preferences are not stored.
    const SearchPreferences& p = m_searchPreferences;
    QDomElement preferences = add("Preferences");
    const QList<QPair<const char*, bool>> sectionFlags = {
        {"giccomp", p.giccomp}, {"gicder", p.gicder}, {"gicetym", p.gicetym}, {"gicexm", p.gicexm},
        {"gicphon", p.gicphon}, {"gicobs", p.gicobs}, {"gicuse", p.gicuse},   {"giclocs", p.giclocs},
        {"gicgrm", p.gicgrm},   {"gicort", p.gicort}, {"gicphav", p.gicphav}, {"gicsin", p.gicsin},
        {"showImg", p.showImg},
    };
    for (const auto& flag : sectionFlags)
        preferences.setAttribute(QLatin1String(flag.first), numberFlagText(flag.second));
    preferences.setAttribute(QStringLiteral("textSize"), QString::number(p.textSize));

    // Six parallel lists: position i in each belongs to the same content, so each pass must add
    // exactly one item to each of them. The sort order and the two cover keys are not stored and
    // come back empty.
    QStringList order, active, enable, disable, description, productName;
    for (const ServerInterfaceTypes::Content& content : m_contents) {
        order << escapeListItem(content.serviceId);
        active << numberFlagText(content.active);
        enable << escapeListItem(content.enabledCoverUrl);
        disable << escapeListItem(content.disabledCoverUrl);
        description << hexText(content.description);
        productName << hexText(content.productName);
    }
    QDomElement contents = add("Contents");
    contents.setAttribute(QStringLiteral("order"), order.join(QLatin1Char(',')));
    contents.setAttribute(QStringLiteral("active"), active.join(QLatin1Char(',')));
    contents.setAttribute(QStringLiteral("enable"), enable.join(QLatin1Char(',')));
    contents.setAttribute(QStringLiteral("disable"), disable.join(QLatin1Char(',')));
    contents.setAttribute(QStringLiteral("description"), description.join(QLatin1Char(',')));
    contents.setAttribute(QStringLiteral("productName"), productName.join(QLatin1Char(',')));
    contents.setAttribute(kItemEncodingAttribute, kPercentEncoding);

    add("HasRequestedSettingsCorporate")
        .setAttribute(QStringLiteral("Value"), flagText(hasRequestedSettingsCorporate()));

    QDomElement firstTime = add("FirstTime");
    firstTime.setAttribute(QStringLiteral("FirstLoginTime"), dateTimeText(m_firstLoginTime));
    firstTime.setAttribute(QStringLiteral("IsFirstLogin"), flagText(m_isFirstLogin));
    firstTime.setAttribute(QStringLiteral("IsFirstManualSearch"), flagText(m_isFirstManualSearch));
    firstTime.setAttribute(QStringLiteral("IsFirstCaptureSearch"), flagText(m_isFirstCaptureSearch));

    add("LastSearchGroup").setAttribute(QStringLiteral("SelectedGroup"), QString::number(m_lastSearchGroup));

    QDomElement proxy = add("Proxy");
    proxy.setAttribute(QStringLiteral("Server"), m_proxyServer);
    proxy.setAttribute(QStringLiteral("Port"), m_proxyPort);
    proxy.setAttribute(QStringLiteral("Username"), m_proxyUsername);
    proxy.setAttribute(QStringLiteral("Password"), withPasswords ? m_proxyPassword : QString());
    proxy.setAttribute(QStringLiteral("LocalAddresses"), m_proxyLocalAddresses);
    proxy.setAttribute(QStringLiteral("ScriptURL"), m_proxyScriptUrl);
    // Written from the resolved mode and not from the raw flags, so at most one of the three is
    // "true" in the file.
    proxy.setAttribute(QStringLiteral("UseAutoDetect"), flagText(isProxyAutoDetect()));
    proxy.setAttribute(QStringLiteral("UseProxy"), flagText(isProxyManual()));
    proxy.setAttribute(QStringLiteral("UseScriptAuto"), flagText(isProxyScript()));

    QDomElement noPassword = add("NoPasswordLogin");
    noPassword.setAttribute(QStringLiteral("Username"), m_noPasswordLoginUsername);
    noPassword.setAttribute(QStringLiteral("HidePasswordLoginNoPassword"), flagText(m_hidePasswordLoginNoPassword));

    add("SkipWelcomeVideo").setAttribute(QStringLiteral("SkipWelcomeVideo"), flagText(m_skipWelcomeVideo));
    add("SkipWelcomeVideoPerUser").setAttribute(QStringLiteral("SkipWelcomeVideoPerUser"), m_skipWelcomeVideoPerUser);

    QDomElement offline = add("OfflineMode");
    offline.setAttribute(QStringLiteral("AuthorizedToGoOffline"), flagText(m_authorizedToGoOffline));
    offline.setAttribute(QStringLiteral("OfflineSearchOnly"), flagText(m_offlineSearchOnly));

    return kXmlDeclaration + document.toByteArray(4);
}

bool Settings::save()
{
    // On the window's thread the write is only handed over, so true means that it is on its way,
    // not that it is on disk. On other threads, or while no window thread is set, the write
    // happens here and its success decides the result.
    if (m_windowThread && QThread::currentThread() == m_windowThread) {
        saveLater();
        return true;
    }
    const QString name = QStringLiteral("Settings::save");
    logDebug(QStringLiteral("Entering %1").arg(name));
    SettingsWriter::Job job;
    if (!makeSaveJob(job) || !m_writer->write(job))
        return false;
    logDebug(QStringLiteral("Leaving %1 %2").arg(name, QStringLiteral(" correctly")));
    return true;
}

// Gives no result: a document that can't be sealed or is too large is logged by makeSaveJob() and
// nothing is handed over. The job carries a finished text, so later changes to the fields need
// another save.
void Settings::saveLater()
{
    logDebug(QStringLiteral("Entering %1").arg(QStringLiteral("Settings::saveLater")));
    SettingsWriter::Job job;
    if (makeSaveJob(job))
        m_writer->writeLater(job);
}

void Settings::finishSaves()
{
    m_writer->finish();
}

// Gathers on the calling thread what a write needs: the sealed text with passwords, the target
// path and, if the testing settings name a file, a readable copy without passwords. The text is
// sealed with the key part in force at this moment, and a later load() needs the same one.
bool Settings::makeSaveJob(SettingsWriter::Job& job) const
{
    if (!sealMessage(documentText(true), job.sealed)) {
        logWarn(QStringLiteral("Error while encrypting the contents of the settings file."));
        return false;
    }
    // One too large to be read back is not written.
    if (job.sealed.size() > kMaxFileBytes) {
        logWarn(QStringLiteral("Unable to write settings file: it would be larger than %1 bytes").arg(kMaxFileBytes));
        return false;
    }
    // Saved whole or not at all: a crash or a full disk while saving leaves
    // the previous settings intact.
    job.path = settingsFilePath();
    const QString plainFile = TestingSettings::instance()->plainSettingsFile();
    if (!plainFile.isEmpty()) {
        job.plainPath = QDir(m_dataDir).absoluteFilePath(plainFile);
        job.plainText = documentText(false);
    }
    return true;
}

// Deletes leftovers of killed saves, for the settings file and for the readable copy if one is
// configured. Only the data folder is searched, whatever folder the readable copy's name includes.
void Settings::removeStaleTemporaryFiles() const
{
    QStringList names{kSettingsFileName};
    const QString plainFile = TestingSettings::instance()->plainSettingsFile();
    if (!plainFile.isEmpty())
        names << QFileInfo(plainFile).fileName();
    QDir folder(m_dataDir);
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryAgeSecs);
    for (const QString& name : names) {
        // The saves' temporary names: the file name, ".", six characters.
        const QRegularExpression pattern(
            QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(name)));
        // The name filter only narrows the listing; the pattern decides. "settings.xml.a1B2c3"
        // matches, while the copy "settings.xml.unreadable" has ten characters after the last dot
        // and stays.
        const QFileInfoList entries = folder.entryInfoList({name + QStringLiteral(".??????")},
                                                           QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (!pattern.match(entry.fileName()).hasMatch() || entry.lastModified().toUTC() > oldest)
                continue;
            if (QFile::remove(entry.absoluteFilePath()))
                logInfo(QStringLiteral("Removed the temporary file of an unfinished save: %1").arg(entry.fileName()));
            else
                logWarn(QStringLiteral("Unable to remove the temporary file of an unfinished save: %1")
                            .arg(entry.absoluteFilePath()));
        }
    }
}

// Copies the bytes as they were read, so still sealed, to one fixed name; a later copy takes the
// place of an earlier one. Mode 0600 lets only the owner read and write it.
void Settings::keepUnreadableFile(const QByteArray& bytes) const
{
    // The next save replaces the file; keep what the user had beside it.
    const QString copy = settingsFilePath() + QStringLiteral(".unreadable");
    QString error;
    if (AtomicSaveDevice::save(copy, bytes, 0600, &error)) {
        logWarn(QStringLiteral("Settings file could not be used; a copy is kept at %1").arg(copy));
    } else {
        logWarn(QStringLiteral("Settings file could not be used, and no copy of it could be kept (%1); "
                               "its settings will be replaced")
                    .arg(error));
    }
}

// Opens and parses the sealed bytes; document holds the settings only when this returns true. Each
// failure leaves load() with the defaults it set before. An empty file has nothing to keep, so no
// copy is made; in the two other cases one is.
bool Settings::readEncryptedDocument(const QByteArray& sealed, QDomDocument& document)
{
    if (sealed.isEmpty()) {
        logWarn(QStringLiteral("Error reading the settings file (or maybe the file is empty)."));
        return false;
    }
    QByteArray text;
    if (!openMessage(sealed, text)) {
        logWarn(QStringLiteral("Error while decrypting the contents of the settings file."));
        keepUnreadableFile(sealed);
        return false;
    }
    const bool parsed = document.setContent(text);
    if (!parsed) {
        logWarn(QStringLiteral("Error parsing settings file, creating a default one."));
        keepUnreadableFile(sealed);
        // The copy has to be made first, because this save replaces the file whose contents it
        // keeps.
        save();
        return false;
    }
    return true;
}

// Fills the store from the file, or starts a new file. However the reading ends, the fields hold
// usable values, because the defaults go in first and a failure just stops the overwriting. A
// missing file counts as the first run; an existing regular file that can't be used does not.
void Settings::load()
{
    const QString name = QStringLiteral("Settings::load");
    logDebug(QStringLiteral("Entering %1").arg(name));
    setDefaults();
    readInstallationData();
    removeStaleTemporaryFiles();

    const QString path = settingsFilePath();
    // Read without blocking: a FIFO or anything else that is not a regular
    // file in its place is taken as absent (and replaced by the save).
    std::string bytes;
    std::string why;
    // The limit is the one makeSaveJob() keeps to, so a file saved by this store is not turned
    // away here for its size.
    const OwnFileReader::Status read = OwnFileReader::read(QFile::encodeName(path).toStdString(), bytes,
                                                           static_cast<std::size_t>(kMaxFileBytes), true, &why);
    if (read == OwnFileReader::Status::TooLarge) {
        // Never read whole: it is set aside, and the next save starts a new one.
        const QString aside = setAsideBrokenFile(path);
        logWarn(QStringLiteral("Settings file %1 is larger than %2 bytes; %3, starting with default values.")
                    .arg(path)
                    .arg(kMaxFileBytes)
                    .arg(aside.isEmpty() ? QStringLiteral("it could not be set aside")
                                         : QStringLiteral("it was set aside as %1").arg(aside)));
    }
    if (read == OwnFileReader::Status::NotRegular)
        logWarn(QStringLiteral("Settings file %1 is %2, not a regular file; it is taken as absent")
                    .arg(path, QString::fromStdString(why)));
    // Only these two states start a first run. TooLarge and Failed go to the other branch, which
    // sets m_isFirstExecution to false and leaves the hotkey and the autostart alone.
    if (read == OwnFileReader::Status::Missing || read == OwnFileReader::Status::NotRegular) {
        // The first run: nothing is wrong.
        logInfo(QStringLiteral("Settings file does not exist, creating a default one."));
        save();
        setStartMenuShortcutHotkey(2, 25);
        setAutoRun(true);
        m_isFirstExecution = true;
    } else {
        m_hasLoggedOnThisMachine = false;
        m_isFirstExecution = false;
        m_lastSearchTime = QDateTime::currentDateTime();
        // With a file present the account question counts as answered, unless the file says
        // otherwise: readElement() overwrites this when the attribute is there.
        m_hasUserAnsweredAccount = true;

        QDomDocument document;
        const QByteArray sealed = QByteArray::fromStdString(bytes);
        bytes.clear();
        if (read == OwnFileReader::Status::Failed) {
            logWarn(QStringLiteral("Unable to open settings file (although it exists), starting with default values."));
        } else if (read == OwnFileReader::Status::Read && readEncryptedDocument(sealed, document)) {
            const QDomElement root = document.documentElement();
            QString version;
            // The checks run from the outside in: the root's name, the presence of a version, then
            // a version not above kFormatVersion. A file that fails one is copied aside and the
            // defaults stay, since the next save writes over it.
            if (!tagNameEqualsNoCase(root, QStringLiteral("ZeltoSettings"))) {
                logError(QStringLiteral("Invalid root element at settings.xml"));
                keepUnreadableFile(sealed);
            } else if (!domAttributeNoCase(root, QStringLiteral("Version"), version)) {
                logError(QStringLiteral("Missing version attribute"));
                keepUnreadableFile(sealed);
            } else if (QString::compare(version, kFormatVersion, Qt::CaseInsensitive) > 0) {
                logError(QStringLiteral("Incompatible settings version"));
                keepUnreadableFile(sealed);
            } else {
                for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
                    if (node.isElement())
                        readElement(node.toElement(), version);
                }
                // Has to follow the loop, since the WindowLocation element would overwrite the
                // size. Files below 1.2 keep their window position but get 480 by 400.
                if (versionBelow(version, "1.2")) {
                    m_mainWindowWidth = 480;
                    m_mainWindowHeight = 400;
                }
            }
        }
    }

    updateDownloadSource();
    logInfo(QStringLiteral("Leaving %1 %2").arg(name, QStringLiteral(" correctly")));
}

// Reads just the language from the file, without touching the store's fields or setting a broken
// file aside. A failure along the way, or a file with no usable Language element, gives
// Language::Default.
Language::LangEnum Settings::storedLanguage(const QString& dataDir)
{
    std::string bytes;
    const std::string path = QFile::encodeName(QDir(dataDir).filePath(kSettingsFileName)).toStdString();
    QByteArray text;
    QDomDocument document;
    if (OwnFileReader::read(path, bytes, static_cast<std::size_t>(-1), true) != OwnFileReader::Status::Read
        || !openMessage(QByteArray::fromStdString(bytes), text) || !document.setContent(text))
        return Language::Default;
    const QDomElement root = document.documentElement();
    if (!tagNameEqualsNoCase(root, QStringLiteral("ZeltoSettings")))
        return Language::Default;
    // The first Language element with a Value attribute decides; an unknown code there gives
    // Default, and the search does not go on.
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        QString value;
        if (tagNameEqualsNoCase(element, QStringLiteral("Language"))
            && domAttributeNoCase(element, QStringLiteral("Value"), value))
            return languageFromCode(value);
    }
    return Language::Default;
}

// Overwrites the fields that one element holds. Names are matched without regard to case, a
// missing attribute leaves its field as it was, and an element whose gate the file's version does
// not reach matches no branch and is ignored. The version is the one read from the file, not
// m_version.
void Settings::readElement(const QDomElement& element, const QString& version)
{
    // Runs for each element, not once per file. That changes nothing, because the values are fixed
    // and the FirstTime and LastSearchGroup branches are closed below these versions.
    if (versionBelow(version, "1.1")) {
        m_isFirstLogin = false;
        m_isFirstManualSearch = false;
        m_isFirstCaptureSearch = false;
    }
    if (versionBelow(version, "1.2"))
        m_lastSearchGroup = 0;

    auto is = [&element](const char* tag) { return tagNameEqualsNoCase(element, QLatin1String(tag)); };
    QString value;
    // A successful call overwrites value, so value must be used before the next has().
    auto has = [&element, &value](const char* name) { return domAttributeNoCase(element, QLatin1String(name), value); };

    if (is("Language") || is("LanguageContents")) {
        const bool contents = is("LanguageContents");
        const int language = has("Value") ? languageCodeIndex(value) : -1;
        if (language < 0)
            logWarn(contents ? QStringLiteral("Invalid Language Contents node") : QStringLiteral("Invalid Language node"));
        else if (contents)
            m_languageContents = language;
        else
            m_language = static_cast<Language::LangEnum>(language);
    } else if (is("AutoLogin")) {
        // All three attributes are read before anything is stored. With the flag off, a user name
        // or password still in the file is dropped, not loaded.
        QString flag, user, password;
        if (!domAttributeNoCase(element, QStringLiteral("Value"), flag) || !domAttributeNoCase(element, QStringLiteral("Username"), user)
            || !domAttributeNoCase(element, QStringLiteral("Password"), password)) {
            logWarn(QStringLiteral("Invalid AutoLogin node"));
        } else if (readFlag(flag)) {
            m_autoLogin = true;
            m_username = user;
            m_password = password;
        } else {
            m_autoLogin = false;
            m_username.clear();
            m_password.clear();
        }
    } else if (is("General")) {
        if (has("HasUserAnsweredAccount"))
            m_hasUserAnsweredAccount = readFlag(value);
        if (has("MinimizeToTray"))
            m_minimizeToTray = readFlag(value);
        if (has("ZeltoDecidesWindowPosition"))
            m_zeltoDecidesWindowPosition = readFlag(value);
        if (has("HasLoggedOnThisMachine"))
            m_hasLoggedOnThisMachine = readFlag(value);
        if (has("LastSearchTime"))
            m_lastSearchTime = readDateTime(value);
        if (has("SpeechRate"))
            m_speechRate = readInteger(value);
        if (has("BrowserProcessNames")) {
            // An attribute that is there but empty gives an empty list; the default names stay
            // only when it is missing. Parts are trimmed and blank ones skipped, so "chrome,
            // ,chromium" gives two names.
            m_browserProcessNames.clear();
            for (const QString& name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!name.trimmed().isEmpty())
                    m_browserProcessNames.append(name.trimmed());
            }
        }
        if (has("CaptureCombo")) {
            int code = -1;
            // The 5 is the length of kCaptureComboNames and must follow it. A name that matches
            // none leaves code at -1, and the combination already set stays.
            for (int i = 0; i < 5; ++i) {
                if (value.compare(QLatin1String(kCaptureComboNames[i]), Qt::CaseInsensitive) == 0)
                    code = i;
            }
            if (code < 0)
                logWarn(QStringLiteral("Invalid CaptureCombo attribute: %1").arg(value));
            else
                m_captureCombo = code;
        } else {
            logWarn(QStringLiteral("Invalid General node"));
        }
    } else if (is("InstallationId")) {
        if (has("Value"))
            m_installationId = value;
        else
            logWarn(QStringLiteral("Invalid InstallationId node"));
    } else if (is("WindowLocation")) {
        const QList<QPair<const char*, int*>> fields = {
            {"mainWindowWidth", &m_mainWindowWidth},
            {"mainWindowHeight", &m_mainWindowHeight},
            {"mainWindowXPosition", &m_mainWindowX},
            {"mainWindowYPosition", &m_mainWindowY},
        };
        // Each number is taken on its own, so a missing one keeps its default while the others
        // load. Text that is no number becomes 0.
        for (const auto& field : fields) {
            if (has(field.first))
                *field.second = readInteger(value);
            else
                logWarn(QStringLiteral("Invalid WindowLocation node: missing attribute (%1)").arg(QLatin1String(field.first)));
        }
    } else if (is("Preferences")) {
        SearchPreferences& p = m_searchPreferences;
        const QList<QPair<const char*, bool*>> flags = {
            {"giccomp", &p.giccomp}, {"gicder", &p.gicder}, {"gicetym", &p.gicetym}, {"gicexm", &p.gicexm},
            {"gicphon", &p.gicphon}, {"gicobs", &p.gicobs}, {"gicuse", &p.gicuse},   {"giclocs", &p.giclocs},
            {"gicgrm", &p.gicgrm},   {"gicort", &p.gicort}, {"gicphav", &p.gicphav}, {"gicsin", &p.gicsin},
            {"showImg", &p.showImg},
        };
        for (const auto& flag : flags) {
            if (has(flag.first))
                *flag.second = readNumberFlag(value);
        }
        if (has("textSize"))
            p.textSize = readInteger(value);
    } else if (is("Contents")) {
        // The order of the names fixes the meaning of lists[0] to lists[5] below. An element
        // lacking one of the six is given up before a content is added.
        const char* const names[] = {"order", "active", "enable", "disable", "description", "productName"};
        QList<QStringList> lists;
        bool allEmpty = true;
        for (const char* listName : names) {
            if (!has(listName))
                return;
            allEmpty = allEmpty && value.isEmpty();
            // KeepEmptyParts holds the positions in step: "a,,b" gives three items, so a content
            // without a cover URL still lines up with its id.
            lists.append(value.split(QLatin1Char(','), Qt::KeepEmptyParts));
        }
        // An empty list is written as six empty attributes.
        if (allEmpty)
            return;
        // Splitting an empty text gives one empty item, so without the return above an empty list
        // would read back as one blank content. A real single content is told apart by the "0" or
        // "1" it has in active.
        const int count = lists.at(0).size();
        // A length mismatch drops the whole element, since items could no longer be matched by
        // position.
        for (const QStringList& list : lists) {
            if (list.size() != count) {
                logWarn(QStringLiteral("Contents node doesn't have same size lists 'order' and 'active'"));
                return;
            }
        }
        QString encoding;
        // Without the attribute the items are taken literally, so a "%25" in a plain item's URL
        // stays as it is.
        const bool escaped = domAttributeNoCase(element, kItemEncodingAttribute, encoding)
                             && encoding.compare(kPercentEncoding, Qt::CaseInsensitive) == 0;
        auto item = [escaped](const QString& text) { return escaped ? unescapeListItem(text) : text; };
        for (int i = 0; i < count; ++i) {
            ServerInterfaceTypes::Content content;
            content.serviceId = item(lists[0].at(i));
            content.active = readNumberFlag(lists[1].at(i));
            content.enabledCoverUrl = item(lists[2].at(i));
            content.disabledCoverUrl = item(lists[3].at(i));
            content.description = readHexText(lists[4].at(i));
            content.productName = readHexText(lists[5].at(i));
            m_contents.append(content);
        }
    } else if (is("FirstTime") && versionReaches(version, "1.1")) {
        if (has("FirstLoginTime"))
            m_firstLoginTime = readDateTime(value);
        if (has("IsFirstLogin"))
            m_isFirstLogin = readFlag(value);
        if (has("IsFirstManualSearch"))
            m_isFirstManualSearch = readFlag(value);
        if (has("IsFirstCaptureSearch"))
            m_isFirstCaptureSearch = readFlag(value);
    } else if (is("LastSearchGroup") && versionReaches(version, "1.2")) {
        if (has("SelectedGroup")) {
            const int group = readInteger(value);
            // Only 0 to 2 are accepted; 3, or a negative number, becomes 0.
            m_lastSearchGroup = group >= 0 && group <= 2 ? group : 0;
        }
    } else if (is("Proxy") && versionReaches(version, "1.3")) {
        QString server, port, user, password, local, script, autoDetect, manual, scriptAuto;
        // All nine attributes must be present before the first is applied, so an incomplete
        // element leaves the proxy settings as they were.
        if (!domAttributeNoCase(element, QStringLiteral("Server"), server) || !domAttributeNoCase(element, QStringLiteral("Port"), port)
            || !domAttributeNoCase(element, QStringLiteral("Username"), user)
            || !domAttributeNoCase(element, QStringLiteral("Password"), password)
            || !domAttributeNoCase(element, QStringLiteral("LocalAddresses"), local)
            || !domAttributeNoCase(element, QStringLiteral("ScriptURL"), script)
            || !domAttributeNoCase(element, QStringLiteral("UseAutoDetect"), autoDetect)
            || !domAttributeNoCase(element, QStringLiteral("UseProxy"), manual)
            || !domAttributeNoCase(element, QStringLiteral("UseScriptAuto"), scriptAuto)) {
            logWarn(QStringLiteral("Invalid Proxy node"));
            return;
        }
        setProxyServer(server);
        setProxyPort(port);
        setProxyUsername(user);
        setProxyPassword(password);
        setProxyLocalAddresses(local);
        setProxyScriptUrl(script);
        setUseAutoDetect(readFlag(autoDetect));
        setUseProxy(readFlag(manual));
        setUseScriptAuto(readFlag(scriptAuto));
    } else if (is("NoPasswordLogin") && versionReaches(version, "1.4")) {
        if (has("Username"))
            m_noPasswordLoginUsername = value;
        else
            logWarn(QStringLiteral("Invalid NoPasswordLogin node"));
        // The second attribute is expected only from 1.5 on, so a 1.4 file gives no warning for
        // lacking it.
        if (versionReaches(version, "1.5")) {
            if (has("HidePasswordLoginNoPassword"))
                m_hidePasswordLoginNoPassword = readFlag(value);
            else
                logWarn(QStringLiteral("Invalid HidePasswordLoginNoPassword node"));
        }
    } else if (is("SkipWelcomeVideo") && versionReaches(version, "1.6")) {
        if (has("SkipWelcomeVideo"))
            m_skipWelcomeVideo = readFlag(value);
        else
            logWarn(QStringLiteral("Invalid SkipWelcomeVideo node"));
    } else if (is("SkipWelcomeVideoPerUser") && versionReaches(version, "1.8")) {
        // Taken as stored, in the ";u1;u2;" form that skipWelcomeVideoForUser() searches.
        if (has("SkipWelcomeVideoPerUser"))
            m_skipWelcomeVideoPerUser = value;
        else
            logWarn(QStringLiteral("Invalid SkipWelcomeVideoPerUser node"));
    } else if (is("OfflineMode") && versionReaches(version, "1.9")) {
        // The two flags are read independently: a missing one is logged and keeps the false from
        // setDefaults().
        if (has("AuthorizedToGoOffline"))
            m_authorizedToGoOffline = readFlag(value);
        else
            logWarn(QStringLiteral("Invalid AuthorizedToGoOffline node"));
        if (has("OfflineSearchOnly"))
            m_offlineSearchOnly = readFlag(value);
        else
            logWarn(QStringLiteral("Invalid OfflineSearchOnly node"));
    }
}
