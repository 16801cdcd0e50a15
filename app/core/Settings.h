#pragma once

#include "core/Language.h"
#include "core/SearchPreferences.h"
#include "core/ServerInterfaceTypes.h"
#include "core/SettingsWriter.h"
#include "ZeltoKeys.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class IAnalytics;
class QDomDocument;
class QDomElement;
class QByteArray;
class QFile;
class QStringList;
class QThread;

// The name settings.xml stores and analytics report for a capture combination
// code; codes outside 1 to 4 give "WinLeftClick".
QString captureComboName(int code);

// The application's one store of user settings and per-installation facts.
// Changes stay in memory until a caller asks for save(); load() runs once at
// start-up and reads the sealed settings.xml of the data folder.
class Settings
{
public:
    // A settings file larger than this is neither read nor written: one
    // found at start is set aside and the start goes on with defaults.
    static constexpr int kMaxFileBytes = 16 * 1024 * 1024;

    static Settings* instance();

    Settings();

    void setDefaults();
    void setDataDir(const QString& folder);
    // Where the changes that analytics follows are reported; none are until
    // the entry point gives one.
    void setAnalytics(IAnalytics* analytics) { m_analytics = analytics; }
    QString settingsFilePath() const;

    void load();
    // The interface language kept in the settings file of `dataDir`, read
    // without changing anything there (another process may own the file);
    // Default when there is none to read.
    static Language::LangEnum storedLanguage(const QString& dataDir);
    // False when the file could not be saved: the old one is kept, the
    // failure logged and the user told (core/UnsavedDataNotice.h). Asked on
    // the window's thread it is a saveLater() and answers true: the window
    // never waits for the disk, and a failure is logged and told the same.
    bool save();
    // The thread whose saves never wait for the disk (the window's); none
    // until the entry point names it.
    void setWindowThread(QThread* thread) { m_windowThread = thread; }
    QThread* windowThread() const { return m_windowThread; }
    // The same off the caller's thread, for changes that can wait: the
    // settings as they are now are written soon after; a later save() or
    // saveLater() is never overtaken by it.
    void saveLater();
    // Returns once the saves handed off are written (before the process
    // ends).
    void finishSaves();
    bool readEncryptedDocument(const QByteArray& sealed, QDomDocument& document);
    void updateDownloadSource();

    // Interface, account and first use.
    Language::LangEnum language() const { return m_language; }
    void setLanguage(Language::LangEnum language);
    bool autoLogin() const { return m_autoLogin; }
    void setAutoLogin(bool enabled);
    const QString& username() const { return m_username; }
    void setUsername(const QString& name) { m_username = name; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    bool hasLoggedOnThisMachine() const { return m_hasLoggedOnThisMachine; }
    void setHasLoggedOnThisMachine(bool value) { m_hasLoggedOnThisMachine = value; }
    bool hasUserAnsweredAccount() const { return m_hasUserAnsweredAccount; }
    void setHasUserAnsweredAccount(bool value) { m_hasUserAnsweredAccount = value; }
    const QString& installationId() const { return m_installationId; }
    void setInstallationId(const QString& id) { m_installationId = id; }
    QDateTime firstLoginTime() const { return m_firstLoginTime; }
    void setFirstLoginTime(const QDateTime& time);
    bool isFirstLogin() const { return m_isFirstLogin; }
    bool isFirstManualSearch() const { return m_isFirstManualSearch; }
    void setFirstManualSearch(bool value) { m_isFirstManualSearch = value; }
    bool isFirstCaptureSearch() const { return m_isFirstCaptureSearch; }
    void setFirstCaptureSearch(bool value) { m_isFirstCaptureSearch = value; }
    bool isFirstExecution() const { return m_isFirstExecution; }
    const QString& noPasswordLoginUsername() const { return m_noPasswordLoginUsername; }
    void setNoPasswordLoginUsername(const QString& name) { m_noPasswordLoginUsername = name; }
    bool hidePasswordLoginNoPassword() const { return m_hidePasswordLoginNoPassword; }
    void setHidePasswordLoginNoPassword(bool value) { m_hidePasswordLoginNoPassword = value; }

    // Window, desktop and speech.
    int mainWindowXPosition() const { return m_mainWindowX; }
    void setMainWindowXPosition(int x) { m_mainWindowX = x; }
    int mainWindowYPosition() const { return m_mainWindowY; }
    void setMainWindowYPosition(int y) { m_mainWindowY = y; }
    int mainWindowWidth() const { return m_mainWindowWidth; }
    void setMainWindowWidth(int width) { m_mainWindowWidth = width; }
    int mainWindowHeight() const { return m_mainWindowHeight; }
    void setMainWindowHeight(int height) { m_mainWindowHeight = height; }
    bool zeltoDecidesWindowPosition() const { return m_zeltoDecidesWindowPosition; }
    void setZeltoDecidesWindowPosition(bool value);
    bool minimizeToTray() const { return m_minimizeToTray; }
    void setMinimizeToTray(bool value);
    int captureCombo() const { return m_captureCombo; }
    void setCaptureCombo(int code);
    int speechRate() const { return m_speechRate; }
    void setSpeechRate(int rate);
    // Program names of the browsers that must be restarted to load the
    // capture component's extensions while they run.
    QStringList browserProcessNames() const { return m_browserProcessNames; }
    void setBrowserProcessNames(const QStringList& names) { m_browserProcessNames = names; }
    static QStringList defaultBrowserProcessNames();
    QDateTime lastSearchTime() const { return m_lastSearchTime; }
    void setLastSearchTime(const QDateTime& time) { m_lastSearchTime = time; }
    int lastSearchGroup() const { return m_lastSearchGroup; }
    bool skipWelcomeVideoForUser(const QString& user) const;
    void setSkipWelcomeVideoForUser(const QString& user, bool skip);
    // Start with the desktop session: kept by the system, not in this store.
    bool autoRun() const;
    void setAutoRun(bool enabled);

    // Results and contents. The getters hand out the stored objects.
    SearchPreferences& searchPreferences() { return m_searchPreferences; }
    void setSearchPreferences(const SearchPreferences& preferences) { m_searchPreferences = preferences; }
    ServerInterfaceTypes::Contents& contents() { return m_contents; }
    void setContents(const ServerInterfaceTypes::Contents& contents) { m_contents = contents; }
    ServerInterfaceTypes::Contents activeContents() const;
    void activeServiceIds(QStringList& ids) const;
    void mergeContents(const ServerInterfaceTypes::Contents& received);
    int languageContents() const { return m_languageContents; }
    void setLanguageContents(int language) { m_languageContents = language; }

    // Connection.
    QString proxyServer() const { return m_proxyServer; }
    void setProxyServer(const QString& server) { m_proxyServer = server; }
    QString proxyPort() const { return m_proxyPort; }
    void setProxyPort(const QString& port) { m_proxyPort = port; }
    QString proxyUsername() const { return m_proxyUsername; }
    void setProxyUsername(const QString& name) { m_proxyUsername = name; }
    QString proxyPassword() const { return m_proxyPassword; }
    void setProxyPassword(const QString& password) { m_proxyPassword = password; }
    QString proxyLocalAddresses() const { return m_proxyLocalAddresses; }
    void setProxyLocalAddresses(const QString& addresses) { m_proxyLocalAddresses = addresses; }
    QString proxyScriptUrl() const { return m_proxyScriptUrl; }
    void setProxyScriptUrl(const QString& url) { m_proxyScriptUrl = url; }
    void setUseAutoDetect(bool value) { m_useAutoDetect = value; }
    void setUseScriptAuto(bool value) { m_useScriptAuto = value; }
    void setUseProxy(bool value) { m_useProxy = value; }
    // A ProxyManager::Mode; the manual proxy wins over the script, the script
    // over automatic detection.
    int proxyMode() const;
    bool isProxyAutoDetect() const;
    bool isProxyScript() const;
    bool isProxyManual() const;

    // Offline mode.
    bool authorizedToGoOffline() const { return m_authorizedToGoOffline; }
    void setAuthorizedToGoOffline(bool value) { m_authorizedToGoOffline = value; }
    bool offlineSearchOnly() const { return m_offlineSearchOnly; }
    void setOfflineSearchOnly(bool value) { m_offlineSearchOnly = value; }
    bool isOffline() const { return m_isOffline; }
    void setOffline(bool value) { m_isOffline = value; }
    // The key the engine's dictionary records are enciphered under; memory
    // only, the shared default unless a caller sets another.
    // The password that accounts created without one share with the web
    // service; the built-in value unless a caller sets another. Never logged.
    const QString& defaultAccountPassword() const { return m_defaultAccountPassword; }
    void setDefaultAccountPassword(const QString& password) { m_defaultAccountPassword = password; }
    // The interface text of new-account requests and the filler a password
    // reminder sends in place of a password; built-in values by default.
    const QString& interfaceText() const { return m_interfaceText; }
    void setInterfaceText(const QString& text) { m_interfaceText = text; }
    const QString& reminderFiller() const { return m_reminderFiller; }
    void setReminderFiller(const QString& text) { m_reminderFiller = text; }
    // The web look-ups of the result tabs: the addresses their pages load
    // (translation endpoint, dictionary endpoint, image search library, web
    // search page) and the service key they send. Memory only: the shipped
    // values unless a caller sets others.
    const QString& translationLookupUrl() const { return m_translationLookupUrl; }
    void setTranslationLookupUrl(const QString& url) { m_translationLookupUrl = url; }
    const QString& definitionLookupUrl() const { return m_definitionLookupUrl; }
    void setDefinitionLookupUrl(const QString& url) { m_definitionLookupUrl = url; }
    const QString& imageLookupLibraryUrl() const { return m_imageLookupLibraryUrl; }
    void setImageLookupLibraryUrl(const QString& url) { m_imageLookupLibraryUrl = url; }
    const QString& webSearchUrl() const { return m_webSearchUrl; }
    void setWebSearchUrl(const QString& url) { m_webSearchUrl = url; }
    const QString& lookupServiceKey() const { return m_lookupServiceKey; }
    void setLookupServiceKey(const QString& key) { m_lookupServiceKey = key; }
    const QString& contentKey() const { return m_contentKey; }
    void setContentKey(const QString& key) { m_contentKey = key; }

    // Installation data: read at load time, never written.
    bool isCorporate() const { return m_isCorporate; }
    QString campaignId() const { return m_campaignId; }
    QString installUserLogin() const { return m_installUserLogin; }
    QString installUserPassword() const { return m_installUserPassword; }
    QString installProxyHost() const { return m_installProxyHost; }
    QString installProxyPort() const { return m_installProxyPort; }
    QString installProxyLogin() const { return m_installProxyLogin; }
    QString installProxyPassword() const { return m_installProxyPassword; }
    bool hasInstallationProxy() const;
    QString installUpdateUrl() const { return m_installUpdateUrl; }
    QString downloadSource() const { return m_downloadSource; }

private:
    void recordDeviceData(const QString& key, const QString& value);
    void setDefaultWindowPlace();
    void readInstallationData();
    QByteArray documentText(bool withPasswords) const;
    bool makeSaveJob(SettingsWriter::Job& job) const;
    void keepUnreadableFile(const QByteArray& bytes) const;
    void removeStaleTemporaryFiles() const;
    void readElement(const QDomElement& element, const QString& version);

    // Behind a pointer: the store itself stays copyable.
    std::shared_ptr<SettingsWriter> m_writer = std::make_shared<SettingsWriter>();
    QThread* m_windowThread = nullptr;
    bool m_hasLoggedOnThisMachine = false;
    QString m_dataDir;
    QString m_version;
    Language::LangEnum m_language = Language::Default;
    bool m_autoLogin = true;
    QString m_username;
    QString m_password;
    bool m_minimizeToTray = false;
    int m_captureCombo = 0;
    QString m_installationId;
    QString m_downloadSource;
    bool m_isCorporate = false;
    QString m_installUserLogin;
    QString m_installUserPassword;
    QString m_installProxyHost;
    QString m_installProxyPort;
    QString m_installProxyLogin;
    QString m_installProxyPassword;
    QString m_installUpdateUrl;
    QString m_campaignId;
    QDateTime m_lastSearchTime;
    int m_mainWindowX = 0;
    int m_mainWindowY = 0;
    int m_mainWindowWidth = 480;
    int m_mainWindowHeight = 400;
    bool m_zeltoDecidesWindowPosition = true;
    bool m_isFirstExecution = true;
    bool m_hasUserAnsweredAccount = false;
    int m_speechRate = 0;
    QStringList m_browserProcessNames = defaultBrowserProcessNames();
    QDateTime m_firstLoginTime;
    bool m_isFirstLogin = true;
    bool m_isFirstCaptureSearch = true;
    bool m_isFirstManualSearch = true;
    int m_lastSearchGroup = 0;
    SearchPreferences m_searchPreferences;
    ServerInterfaceTypes::Contents m_contents;
    IAnalytics* m_analytics = nullptr;
    int m_languageContents = 0;
    QString m_proxyPort;
    QString m_proxyServer;
    QString m_proxyUsername;
    QString m_proxyPassword;
    QString m_proxyLocalAddresses;
    QString m_proxyScriptUrl;
    bool m_useAutoDetect = false;
    bool m_useScriptAuto = false;
    bool m_useProxy = false;
    QString m_noPasswordLoginUsername;
    bool m_hidePasswordLoginNoPassword = false;
    bool m_skipWelcomeVideo = false;
    QString m_skipWelcomeVideoPerUser;
    bool m_authorizedToGoOffline = false;
    bool m_isOffline = false;
    bool m_offlineSearchOnly = false;
    QString m_translationLookupUrl = QStringLiteral("https://www.googleapis.com/language/translate/v2");
    QString m_definitionLookupUrl = QStringLiteral("https://www.google.com/dictionary/json");
    QString m_imageLookupLibraryUrl = QStringLiteral("https://www.google.com/jsapi");
    QString m_webSearchUrl = QStringLiteral("https://www.google.com/search");
    QString m_lookupServiceKey = QStringLiteral("ZeltoDesktopLookupKey-00000000000000000");
    QString m_contentKey = QString::fromLatin1(ZeltoKeys::contentKey);
    QString m_defaultAccountPassword = QString::fromLatin1(ZeltoKeys::defaultAccountPassword);
    QString m_interfaceText = QString::fromLatin1(ZeltoKeys::interfaceText);
    QString m_reminderFiller = QString::fromLatin1(ZeltoKeys::reminderFiller);
};
