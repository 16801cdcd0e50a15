#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "core/HttpLimits.h"
#include "core/ImageLimits.h"
#include "core/PageLimits.h"
#include "core/Language.h"
#include "core/PacLimits.h"
#include "core/ServerInterfaceTypes.h"
#include "core/XmlUtils.h"

class QDomElement;

// Developer overrides read from testing_settings.xml in the data folder:
// other servers, faked web-service replies, output files, debug logging and
// a few timings. Without the file every value keeps its default and the
// application behaves as shipped. Element and attribute names match without
// regard to case; a malformed element costs only itself.
class TestingSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr int ServiceTableSize = 28;

    static TestingSettings* instance();

    // The folder that holds testing_settings.xml.
    void setDataDir(const QString& folder);
    QString dataDir() const;

    // Restores every default, then reads the file.
    void load();

    int noSearchBalloonSeconds() const { return m_noSearchBalloonSeconds; }
    // How long an installed update waits for a restart before the program
    // offers it again (a day by default).
    int updateOfferSeconds() const { return m_updateOfferSeconds; }
    int retryAutoLoginMaxRetries() const { return m_retryAutoLoginMaxRetries; }
    int retryAutoLoginSeconds() const { return m_retryAutoLoginSeconds; }
    int timeoutMsecs() const { return m_timeoutMsecs; }
    bool hasServerRequests() const { return m_hasServerRequests; }
    bool logDebug() const { return m_logDebug; }
    bool showWordAndContext() const { return m_showWordAndContext; }
    bool analyticsDisabled() const { return m_analyticsDisabled; }
    QString analyticsUrl() const { return m_analyticsUrl; }
    QString analyticsId() const { return m_analyticsId; }
    QString analyticsKey() const { return m_analyticsKey; }
    // The web-service host, "name" or "name:port"; the shipped host by default.
    QString serverUrl() const { return m_serverUrl; }
    // "http" (the default) or "https": the scheme of the service addresses.
    QString serverScheme() const { return m_serverScheme; }
    // One host standing in for every web look-up of the result tabs
    // ("scheme://host:port", the look-ups' paths below it); empty: the
    // shipped addresses.
    QString lookupBaseUrl() const { return m_lookupBaseUrl; }
    QString updateUrl() const { return m_updateUrl; }
    // Scheme and host of the maker's web site and of the feedback survey
    // service; the menu's pages add their paths.
    QString webSiteUrl() const { return m_webSiteUrl; }
    QString feedbackSiteUrl() const { return m_feedbackSiteUrl; }
    bool useTestingUpdateUrl() const { return m_useTestingUpdateUrl; }
    bool compressionDisabled() const { return m_compressionDisabled; }
    bool reinstallHooksOption() const { return m_reinstallHooksOption; }
    int delayUpdateSpanSecs() const { return m_delayUpdateSpanSecs; }
    bool webViewContextMenuEnabled() const { return m_webViewContextMenuEnabled; }
    QString outputXsl() const { return m_outputXsl; }
    QString outputHtml() const { return m_outputHtml; }
    QString outputHtmlReplaced() const { return m_outputHtmlReplaced; }
    QString plainSettingsFile() const { return m_plainSettingsFile; }
    // Speech goes into this WAV file instead of to the sound card when set.
    QString speechWavFile() const { return m_speechWavFile; }
    QList<Language::LangEnum> enabledLanguages() const { return m_enabledLanguages; }
    // What XML read from the network may cost before a DOM is built of it
    // (element XmlLimits: depth, nodes, attributes).
    XmlBounds xmlBounds() const { return m_xmlBounds; }
    // Limits of one result page's compile and transformation (the XslLimits
    // element: msecs, stringBytes, treeNodes, treeBytes, sheetElements,
    // sheetAttributeChars, sheetTotalAttributeChars); 0 keeps the shipped
    // limit.
    int xslTimeMsecs() const { return m_xslTimeMsecs; }
    int xslStringBytes() const { return m_xslStringBytes; }
    int xslTreeNodes() const { return m_xslTreeNodes; }
    int xslTreeBytes() const { return m_xslTreeBytes; }
    int xslSheetElements() const { return m_xslSheetElements; }
    int xslSheetAttributeChars() const { return m_xslSheetAttributeChars; }
    int xslSheetTotalAttributeChars() const { return m_xslSheetTotalAttributeChars; }
    // Limits of one PAC script (the PacLimits element: msecs, memoryMB,
    // scriptBytes, startMsecs); a value of 0 keeps the shipped limit.
    PacLimits pacLimits() const { return m_pacLimits; }
    // Limits of decoding one image from outside (the ImageLimits element:
    // msecs, memoryMB, side, scans, startMsecs); a value of 0 keeps the
    // shipped limit.
    ImageLimits imageLimits() const { return m_imageLimits; }
    // Limits of one HTTP answer (the HttpLimits element: headerLines,
    // headerBytes, bodyMB, msecs, connectMsecs); a value of 0 keeps the
    // shipped limit.
    HttpLimits httpLimits() const { return m_httpLimits; }
    // How long a web page's script may run at once (the WebLimits element:
    // scriptMsecs); 0 keeps the shipped bound.
    int webScriptMsecs() const { return m_webScriptMsecs; }
    // What an outside page's scripts may take over time (the WebLimits
    // element: budgetMsecs, windowMsecs, memoryMB, domDepth); 0 keeps the
    // shipped bound.
    int webBudgetMsecs() const { return m_webBudgetMsecs; }
    int webWindowMsecs() const { return m_webWindowMsecs; }
    int webMemoryMB() const { return m_webMemoryMB; }
    int webDomDepth() const { return m_webDomDepth; }
    // How long the engine may hold the window for pages from outside before
    // the verdict, and before the program ends (the WebLimits element:
    // watchMsecs, watchEndMsecs); 0 keeps the shipped bound.
    int webWatchMsecs() const { return m_webWatchMsecs; }
    int webWatchEndMsecs() const { return m_webWatchEndMsecs; }
    // What a web page's content from outside may cost (the PageLimits
    // element: imagePixels, pagePixels, depth, svgElements); a value of 0 keeps the
    // shipped limit.
    PageLimits pageLimits() const { return m_pageLimits; }

    // False when the path or the method of the operation is empty.
    bool serverRequest(int opCode, QString& path, QString& method) const;

    // Only Login, Logout, SendPassword, CreateAccount and Search can be faked.
    bool hasFakeResponse(int opCode) const;
    // Throws std::runtime_error for an operation that cannot be faked.
    ServerInterfaceTypes::ControlData getControlData(int opCode) const;
    void setFakeResponse(const ServerInterfaceTypes::ControlData& reply);

    void setEnabledLanguages(const QList<Language::LangEnum>& languages);
    // For tests and the stand-in runs, as the file would set them.
    void setServerUrl(const QString& host) { m_serverUrl = host; }
    void setServerScheme(const QString& scheme) { m_serverScheme = scheme; }
    void setWebSiteUrl(const QString& url) { m_webSiteUrl = url; }
    void setFeedbackSiteUrl(const QString& url) { m_feedbackSiteUrl = url; }
    void setTimeoutMsecs(int msecs) { m_timeoutMsecs = msecs; }
    void setCompressionDisabled(bool disabled) { m_compressionDisabled = disabled; }
    void setSpeechWavFile(const QString& path) { m_speechWavFile = path; }
    void setXmlBounds(const XmlBounds& bounds) { m_xmlBounds = bounds; }
    void setPacLimits(const PacLimits& limits) { m_pacLimits = limits; }
    void setImageLimits(const ImageLimits& limits) { m_imageLimits = limits; }
    void setHttpLimits(const HttpLimits& limits) { m_httpLimits = limits; }
    void setWebScriptMsecs(int msecs) { m_webScriptMsecs = msecs; }
    void setWebBudget(int budgetMsecs, int windowMsecs, int memoryMB, int domDepth)
    {
        m_webBudgetMsecs = budgetMsecs;
        m_webWindowMsecs = windowMsecs;
        m_webMemoryMB = memoryMB;
        m_webDomDepth = domDepth;
    }
    void setPageLimits(const PageLimits& limits) { m_pageLimits = limits; }

    static QString defaultServerUrl();
    static QString defaultUpdateUrl();

private:
    static constexpr int FakeSlots = 5;

    TestingSettings();
    void restoreDefaults();
    // Also tells the log, whose level follows it.
    void setLogDebug(bool enabled);
    void readElement(const QDomElement& element);
    void readEnabledLanguages(const QDomElement& element);
    void readFakeResponses(const QDomElement& element);
    void readUpdateParams(const QDomElement& element);
    void readAnalytics(const QDomElement& element);
    void readGeneralSettings(const QDomElement& element);
    void readHoursOrSeconds(const QDomElement& element, const char* name, int& seconds);
    void readServerRequests(const QDomElement& element);
    void readXmlLimits(const QDomElement& element);
    void readXslLimits(const QDomElement& element);
    void readPacLimits(const QDomElement& element);
    void readImageLimits(const QDomElement& element);
    void readHttpLimits(const QDomElement& element);
    void readWebLimits(const QDomElement& element);
    void readPageLimits(const QDomElement& element);
    static int fakeSlot(int opCode);

    QString m_dataDir;
    int m_noSearchBalloonSeconds;
    int m_updateOfferSeconds;
    int m_retryAutoLoginMaxRetries;
    int m_retryAutoLoginSeconds;
    bool m_hasFake[FakeSlots];
    ServerInterfaceTypes::ControlData m_fake[FakeSlots];
    int m_timeoutMsecs;
    bool m_hasServerRequests;
    QPair<QString, QString> m_serviceTable[ServiceTableSize];
    bool m_logDebug;
    bool m_showWordAndContext;
    bool m_analyticsDisabled;
    QString m_analyticsUrl;
    QString m_analyticsId;
    QString m_analyticsKey;
    QString m_serverUrl;
    QString m_serverScheme;
    QString m_updateUrl;
    QString m_lookupBaseUrl;
    QString m_webSiteUrl;
    QString m_feedbackSiteUrl;
    bool m_useTestingUpdateUrl;
    bool m_compressionDisabled;
    bool m_reinstallHooksOption;
    int m_delayUpdateSpanSecs;
    bool m_webViewContextMenuEnabled;
    QString m_outputXsl;
    QString m_outputHtml;
    QString m_outputHtmlReplaced;
    QString m_plainSettingsFile;
    QString m_speechWavFile;
    QList<Language::LangEnum> m_enabledLanguages;
    XmlBounds m_xmlBounds;
    int m_xslTimeMsecs;
    int m_xslStringBytes;
    int m_xslTreeNodes;
    int m_xslTreeBytes;
    int m_xslSheetElements;
    int m_xslSheetAttributeChars;
    int m_xslSheetTotalAttributeChars;
    PacLimits m_pacLimits;
    ImageLimits m_imageLimits;
    HttpLimits m_httpLimits;
    int m_webScriptMsecs = 0;
    int m_webBudgetMsecs = 0;
    int m_webWindowMsecs = 0;
    int m_webMemoryMB = 0;
    int m_webDomDepth = 0;
    int m_webWatchMsecs = 0;
    int m_webWatchEndMsecs = 0;
    PageLimits m_pageLimits{ 0, 0, 0 };
};
