#include "core/TestingSettings.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <initializer_list>
#include <stdexcept>

#include "OwnFileReader.h"
#include "core/OperationCodes.h"
#include "core/XmlUtils.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"

namespace {

// Far above any developer settings file, fake answers included.
const std::size_t kMaxFileBytes = 64u << 20;

// Deployment values: the product's web-service host and update server.
const char* const kDefaultServerHost = "ws.zelto.orvantis.example";
const char* const kDefaultUpdateUrl = "https://download.zelto.orvantis.example/zd/update/";
// The maker's web site (home, FAQ and contact pages) and the feedback survey.
const char* const kDefaultWebSiteUrl = "https://www.zelto.orvantis.example";
const char* const kDefaultFeedbackSiteUrl = "https://survey.orvantis.example";

const int kFakeOperations[] = { ServerInterfaceTypes::Login, ServerInterfaceTypes::Logout, ServerInterfaceTypes::SendPassword,
                                ServerInterfaceTypes::CreateAccount, ServerInterfaceTypes::Search };

AppLogger* systemLog()
{
    return AppLog::instance()->system();
}

bool attribute(const QDomElement& element, const char* name, QString& value)
{
    return domAttributeNoCase(element, QLatin1String(name), value);
}

bool isTrue(const QString& value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Decimal integers; values beyond the int range are refused.
bool parseInt(const QString& text, int& value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

// Text that is not an integer reads as 0.
int intOrZero(const QString& text)
{
    int value = 0;
    return parseInt(text, value) ? value : 0;
}

template <typename Handler>
void forEachChildElement(const QDomElement& parent, Handler handle)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (!child.isNull())
            handle(child);
    }
}

struct PositiveLimit
{
    const char* name;
    int* field;
};

// Attributes of a developer's limits element: each a whole number above
// zero; any other value is logged and the limit kept.
void readPositiveLimits(const QDomElement& element, const char* tag, std::initializer_list<PositiveLimit> limits)
{
    for (const PositiveLimit& limit : limits) {
        QString value;
        int parsed = 0;
        if (!attribute(element, limit.name, value))
            continue;
        if (parseInt(value, parsed) && parsed > 0)
            *limit.field = parsed;
        else
            systemLog()->warn("Invalid %1 value: %2",
                              QString::fromLatin1(tag) + QLatin1Char(' ') + QLatin1String(limit.name), value);
    }
}

} // namespace

TestingSettings* TestingSettings::instance()
{
    static TestingSettings settings;
    return &settings;
}

TestingSettings::TestingSettings()
    : m_dataDir(QDir::currentPath())
{
    restoreDefaults();
    // The shipped web-service address is a placeholder: the program works
    // offline until the overrides name a real service.
    ConnectedState::setServiceAddressSource([] { return TestingSettings::instance()->serverUrl(); });
}

QString TestingSettings::defaultServerUrl()
{
    return QString::fromLatin1(kDefaultServerHost);
}

QString TestingSettings::defaultUpdateUrl()
{
    return QString::fromLatin1(kDefaultUpdateUrl);
}

void TestingSettings::setDataDir(const QString& folder)
{
    m_dataDir = folder;
}

QString TestingSettings::dataDir() const
{
    return m_dataDir;
}

void TestingSettings::restoreDefaults()
{
    m_noSearchBalloonSeconds = 345600;
    m_retryAutoLoginMaxRetries = 15;
    m_retryAutoLoginSeconds = 50;
    for (int slot = 0; slot < FakeSlots; ++slot) {
        m_hasFake[slot] = false;
        m_fake[slot] = ServerInterfaceTypes::ControlData(kFakeOperations[slot]);
    }
    m_timeoutMsecs = 10000;
    m_hasServerRequests = false;
    for (auto& row : m_serviceTable)
        row = qMakePair(QString(), QString());
    setLogDebug(false);
    m_showWordAndContext = false;
    m_analyticsDisabled = false;
    m_analyticsUrl.clear();
    m_analyticsId.clear();
    m_analyticsKey.clear();
    m_serverUrl = defaultServerUrl();
    m_webSiteUrl = QString::fromLatin1(kDefaultWebSiteUrl);
    m_feedbackSiteUrl = QString::fromLatin1(kDefaultFeedbackSiteUrl);
    m_serverScheme = QStringLiteral("http");
    m_lookupBaseUrl.clear();
    m_updateUrl = defaultUpdateUrl();
    m_useTestingUpdateUrl = false;
    m_compressionDisabled = false;
    m_reinstallHooksOption = false;
    m_delayUpdateSpanSecs = 14400;
    m_webViewContextMenuEnabled = true;
    m_outputXsl.clear();
    m_outputHtml.clear();
    m_outputHtmlReplaced.clear();
    m_plainSettingsFile.clear();
    m_speechWavFile.clear();
    m_enabledLanguages.clear();
    m_xmlBounds = XmlBounds();
    m_xslTimeMsecs = 0;
    m_xslStringBytes = 0;
    m_xslTreeNodes = 0;
    m_xslTreeBytes = 0;
    m_xslSheetElements = 0;
    m_xslSheetAttributeChars = 0;
    m_xslSheetTotalAttributeChars = 0;
    m_pacLimits = PacLimits{ 0, 0, 0, 0 };
    m_imageLimits = ImageLimits{ 0, 0, 0, 0, 0, 0 };
    m_httpLimits = HttpLimits{ 0, 0, 0, 0, 0 };
    m_webScriptMsecs = 0;
    m_pageLimits = PageLimits{ 0, 0, 0 };
}

void TestingSettings::setLogDebug(bool enabled)
{
    m_logDebug = enabled;
    AppLog::instance()->setDebugWanted(enabled);
}

void TestingSettings::load()
{
    systemLog()->info("Entering %1", QStringLiteral("TestingSettings::load"));
    restoreDefaults();

    const QString path = QFileInfo(QDir(m_dataDir), QStringLiteral("testing_settings.xml")).filePath();
    std::string bytes;
    std::string why;
    switch (OwnFileReader::read(QFile::encodeName(path).toStdString(), bytes, kMaxFileBytes, true, &why)) {
    case OwnFileReader::Status::Missing:
        systemLog()->warn(QStringLiteral("Testing settings file does not exist."));
        return;
    case OwnFileReader::Status::NotRegular:
        systemLog()->warn(QStringLiteral("Testing settings file %1 is %2, not a regular file; it is taken as absent")
                              .arg(path, QString::fromStdString(why)));
        return;
    case OwnFileReader::Status::Failed:
    case OwnFileReader::Status::TooLarge:
        systemLog()->warn(QStringLiteral("Unable to read testing settings file (%1), starting with default values.")
                              .arg(QString::fromStdString(why)));
        return;
    case OwnFileReader::Status::Read:
        break;
    }
    QDomDocument document;
    if (!document.setContent(QByteArray::fromStdString(bytes))) {
        systemLog()->warn(QStringLiteral("Error parsing settings file."));
        return;
    }

    const QDomElement root = document.documentElement();
    if (!tagNameEqualsNoCase(root, QStringLiteral("TestingSettings")))
        systemLog()->error(QStringLiteral("Invalid root element at testing_settings.xml"));
    else
        forEachChildElement(root, [this](const QDomElement& element) { readElement(element); });

    systemLog()->info("Leaving %1 %2", QStringLiteral("TestingSettings::load"), QStringLiteral(" correctly"));
}

void TestingSettings::readElement(const QDomElement& element)
{
    const auto is = [&element](const char* name) { return tagNameEqualsNoCase(element, QLatin1String(name)); };
    QString value;

    if (is("EnabledLanguages")) {
        readEnabledLanguages(element);
    } else if (is("FakeResponses")) {
        readFakeResponses(element);
    } else if (is("Timeout")) {
        if (attribute(element, "msecs", value))
            m_timeoutMsecs = intOrZero(value);
        else
            systemLog()->warn(QStringLiteral("Invalid Timeout node: missing msecs attribute"));
    } else if (is("Lookups")) {
        if (attribute(element, "url", value)
            && (value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                || value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)))
            m_lookupBaseUrl = value;
        else
            systemLog()->warn(QStringLiteral("Lookups node: missing or invalid url attribute"));
    } else if (is("Server")) {
        if (attribute(element, "url", value))
            m_serverUrl = value;
        else
            systemLog()->warn(QStringLiteral("Server node: missing url attribute"));
        if (attribute(element, "scheme", value)) {
            if (value.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                || value.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
                m_serverScheme = value.toLower();
            else
                systemLog()->warn(QStringLiteral("Server node: invalid scheme attribute"));
        }
        if (attribute(element, "updateUrl", value)) {
            m_updateUrl = value;
            m_useTestingUpdateUrl = true;
        } else {
            systemLog()->warn(QStringLiteral("Server node: missing updateUrl attribute"));
        }
    } else if (is("ReinstallHooksOption")) {
        if (attribute(element, "Value", value))
            m_reinstallHooksOption = isTrue(value);
        else
            systemLog()->warn(QStringLiteral("Invalid ReinstallHooksOption node: missing Value attribute"));
    } else if (is("UpdateParams")) {
        readUpdateParams(element);
    } else if (is("WebView")) {
        // "true" keeps the menu and "false" turns it off; anything else
        // leaves it as it is.
        if (!attribute(element, "contextMenuEnabled", value))
            systemLog()->warn(QStringLiteral("Invalid WebView node: missing contextMenuEnabled attribute"));
        else if (isTrue(value))
            m_webViewContextMenuEnabled = true;
        else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            m_webViewContextMenuEnabled = false;
        else
            systemLog()->warn("Invalid contextMenuEnabled value: %1", value);
    } else if (is("Output")) {
        if (attribute(element, "xsl", value))
            m_outputXsl = value;
        else
            systemLog()->warn(QStringLiteral("Output node: missing xsl attribute"));
        if (attribute(element, "html", value))
            m_outputHtml = value;
        else
            systemLog()->warn(QStringLiteral("Output node: missing html attribute"));
        if (attribute(element, "htmlReplaced", value))
            m_outputHtmlReplaced = value;
        else
            systemLog()->warn(QStringLiteral("Output node: missing htmlReplaced attribute"));
    } else if (is("LogDebug")) {
        if (!attribute(element, "value", value))
            systemLog()->warn(QStringLiteral("Invalid LogDebug node: missing value attribute"));
        else if (isTrue(value))
            setLogDebug(true);
    } else if (is("ShowWordAndContext")) {
        if (!attribute(element, "value", value))
            systemLog()->warn(QStringLiteral("Invalid ShowWordAndContext node: missing value attribute"));
        else if (isTrue(value))
            m_showWordAndContext = true;
    } else if (is("DisableAnalytics")) {
        if (!attribute(element, "value", value))
            systemLog()->warn(QStringLiteral("Invalid DisableAnalytics node: missing value attribute"));
        else if (isTrue(value))
            m_analyticsDisabled = true;
    } else if (is("Analytics")) {
        readAnalytics(element);
    } else if (is("Compression")) {
        if (attribute(element, "disabled", value) && isTrue(value))
            m_compressionDisabled = true;
    } else if (is("Settings")) {
        if (attribute(element, "text_file", value))
            m_plainSettingsFile = value;
    } else if (is("Speech")) {
        if (attribute(element, "wav", value))
            m_speechWavFile = value;
    } else if (is("GeneralSettings")) {
        readGeneralSettings(element);
    } else if (is("ServerRequests")) {
        readServerRequests(element);
    } else if (is("XmlLimits")) {
        readXmlLimits(element);
    } else if (is("XslLimits")) {
        readXslLimits(element);
    } else if (is("PacLimits")) {
        readPacLimits(element);
    } else if (is("ImageLimits")) {
        readImageLimits(element);
    } else if (is("HttpLimits")) {
        readHttpLimits(element);
    } else if (is("WebLimits")) {
        readWebLimits(element);
    } else if (is("PageLimits")) {
        readPageLimits(element);
    }
}

void TestingSettings::readXslLimits(const QDomElement& element)
{
    readPositiveLimits(element, "XslLimits",
                       { { "msecs", &m_xslTimeMsecs },
                         { "stringBytes", &m_xslStringBytes },
                         { "treeNodes", &m_xslTreeNodes },
                         { "treeBytes", &m_xslTreeBytes },
                         { "sheetElements", &m_xslSheetElements },
                         { "sheetAttributeChars", &m_xslSheetAttributeChars },
                         { "sheetTotalAttributeChars", &m_xslSheetTotalAttributeChars } });
}

void TestingSettings::readPacLimits(const QDomElement& element)
{
    readPositiveLimits(element, "PacLimits",
                       { { "msecs", &m_pacLimits.timeMsecs },
                         { "memoryMB", &m_pacLimits.memoryMegabytes },
                         { "scriptBytes", &m_pacLimits.scriptBytes },
                         { "startMsecs", &m_pacLimits.startMsecs } });
}

void TestingSettings::readImageLimits(const QDomElement& element)
{
    readPositiveLimits(element, "ImageLimits",
                       { { "msecs", &m_imageLimits.timeMsecs },
                         { "memoryMB", &m_imageLimits.memoryMegabytes },
                         { "side", &m_imageLimits.maxSide },
                         { "scans", &m_imageLimits.maxScans },
                         { "startMsecs", &m_imageLimits.startMsecs },
                         { "cacheMB", &m_imageLimits.cacheMegabytes } });
}

void TestingSettings::readHttpLimits(const QDomElement& element)
{
    readPositiveLimits(element, "HttpLimits",
                       { { "headerLines", &m_httpLimits.headerLines },
                         { "headerBytes", &m_httpLimits.headerBytes },
                         { "bodyMB", &m_httpLimits.bodyMegabytes },
                         { "msecs", &m_httpLimits.timeoutMsecs },
                         { "connectMsecs", &m_httpLimits.connectMsecs } });
}

void TestingSettings::readWebLimits(const QDomElement& element)
{
    readPositiveLimits(element, "WebLimits", { { "scriptMsecs", &m_webScriptMsecs } });
}

void TestingSettings::readPageLimits(const QDomElement& element)
{
    readPositiveLimits(element, "PageLimits",
                       { { "imagePixels", &m_pageLimits.imagePixels },
                         { "depth", &m_pageLimits.markupDepth },
                         { "svgElements", &m_pageLimits.svgElements } });
}

void TestingSettings::readEnabledLanguages(const QDomElement& element)
{
    QList<Language::LangEnum> list;
    forEachChildElement(element, [&list](const QDomElement& child) {
        if (!tagNameEqualsNoCase(child, QStringLiteral("Language")))
            return;
        QString name;
        if (attribute(child, "name", name)) {
            const int index = languageCodeIndex(name, Qt::CaseSensitive);
            if (index > Language::Default) {
                list.append(static_cast<Language::LangEnum>(index));
                return;
            }
            systemLog()->warn("Invalid Language node: unknown name attribute %1", name);
        } else {
            systemLog()->warn(QStringLiteral("Invalid Language node: missing name attribute"));
        }
    });
    setEnabledLanguages(list);
}

void TestingSettings::readFakeResponses(const QDomElement& element)
{
    forEachChildElement(element, [this](const QDomElement& child) {
        if (!tagNameEqualsNoCase(child, QStringLiteral("Response")))
            return;
        QString opCode;
        QString errCode;
        if (!attribute(child, "opCode", opCode)) {
            systemLog()->warn(QStringLiteral("Invalid Response node: missing opCode attribute"));
            return;
        }
        if (!attribute(child, "errCode", errCode)) {
            systemLog()->warn(QStringLiteral("Invalid Response node: missing errCode attribute"));
            return;
        }
        ServerInterfaceTypes::ControlData reply(intOrZero(opCode));
        reply.errCode = intOrZero(errCode);
        setFakeResponse(reply);
    });
}

void TestingSettings::readUpdateParams(const QDomElement& element)
{
    QString checkSpan;
    QString delaySpan;
    if (!attribute(element, "UpdateCheckSpanSecs", checkSpan) || !attribute(element, "DelayUpdateSpanSecs", delaySpan)) {
        systemLog()->warn(
            QStringLiteral("Invalid UpdateParams node: missing UpdateCheckSpanSecs/DelayUpdateSpanSecs attribute"));
        return;
    }
    int number = 0;
    if (!parseInt(checkSpan, number))
        systemLog()->warn("Invalid UpdateCheckSpanSecs value: %1", checkSpan);
    // The updater waits a random time modulo this span, so it must be positive.
    if (!parseInt(delaySpan, number) || number <= 0)
        systemLog()->warn("Invalid DelayUpdateSpanSecs value: %1", delaySpan);
    else
        m_delayUpdateSpanSecs = number;
}

void TestingSettings::readAnalytics(const QDomElement& element)
{
    QString value;
    if (attribute(element, "disabled", value)) {
        if (isTrue(value))
            m_analyticsDisabled = true;
        return;
    }
    if (attribute(element, "url", value))
        m_analyticsUrl = value;
    if (attribute(element, "id", value))
        m_analyticsId = value;
    if (attribute(element, "pwd", value))
        m_analyticsKey = value;
}

void TestingSettings::readGeneralSettings(const QDomElement& element)
{
    forEachChildElement(element, [this](const QDomElement& child) {
        QString value;
        if (tagNameEqualsNoCase(child, QStringLiteral("RetryAutoLogin"))) {
            if (!attribute(child, "max_retries", value)) {
                systemLog()->warn(QStringLiteral("Invalid RetryAutoLogin node: missing max_retries attribute"));
                return;
            }
            m_retryAutoLoginMaxRetries = intOrZero(value);
            if (!attribute(child, "retry_seconds", value)) {
                systemLog()->warn(QStringLiteral("Invalid RetryAutoLogin node: missing retry_seconds attribute"));
                return;
            }
            m_retryAutoLoginSeconds = intOrZero(value);
        } else if (tagNameEqualsNoCase(child, QStringLiteral("NoSearchBalloon"))) {
            if (attribute(child, "after_hours", value)) {
                // Hours beyond the int range of seconds are held at the limit.
                const qint64 seconds = qint64(intOrZero(value)) * 3600;
                m_noSearchBalloonSeconds = int(qBound(qint64(INT_MIN), seconds, qint64(INT_MAX)));
            } else if (attribute(child, "after_seconds", value)) {
                m_noSearchBalloonSeconds = intOrZero(value);
            } else {
                systemLog()->warn(
                    QStringLiteral("Invalid NoSearchBalloon node: missing after_hours or after_seconds attribute"));
            }
        }
    });
}

void TestingSettings::readServerRequests(const QDomElement& element)
{
    m_hasServerRequests = true;
    forEachChildElement(element, [this](const QDomElement& child) {
        if (!tagNameEqualsNoCase(child, QStringLiteral("Request")))
            return;
        QString name;
        QString path;
        QString method;
        if (!attribute(child, "name", name)) {
            systemLog()->warn(QStringLiteral("Invalid Request node: missing name attribute"));
            return;
        }
        const int code = operationCode(name);
        if (code <= 0 || code >= ServiceTableSize) {
            systemLog()->warn(QStringLiteral("Invalid Request node: invalid name attribute"));
            return;
        }
        if (!attribute(child, "path", path)) {
            systemLog()->warn(QStringLiteral("Invalid Request node: missing path attribute"));
            return;
        }
        if (!attribute(child, "method", method)) {
            systemLog()->warn(QStringLiteral("Invalid Request node: missing method attribute"));
            return;
        }
        m_serviceTable[code] = qMakePair(path, method);
    });
}

void TestingSettings::readXmlLimits(const QDomElement& element)
{
    readPositiveLimits(element, "XmlLimits",
                       { { "depth", &m_xmlBounds.maxDepth },
                         { "nodes", &m_xmlBounds.maxNodes },
                         { "attributes", &m_xmlBounds.maxAttributes } });
}

bool TestingSettings::serverRequest(int opCode, QString& path, QString& method) const
{
    if (opCode < 0 || opCode >= ServiceTableSize)
        return false;
    const QPair<QString, QString>& row = m_serviceTable[opCode];
    if (row.first.isEmpty() || row.second.isEmpty())
        return false;
    path = row.first;
    method = row.second;
    return true;
}

int TestingSettings::fakeSlot(int opCode)
{
    for (int slot = 0; slot < FakeSlots; ++slot) {
        if (kFakeOperations[slot] == opCode)
            return slot;
    }
    return -1;
}

bool TestingSettings::hasFakeResponse(int opCode) const
{
    const int slot = fakeSlot(opCode);
    return slot >= 0 && m_hasFake[slot];
}

ServerInterfaceTypes::ControlData TestingSettings::getControlData(int opCode) const
{
    const int slot = fakeSlot(opCode);
    if (slot < 0)
        throw std::runtime_error("TestingSettings::getControlData() for an unknown operation code");
    return m_fake[slot];
}

void TestingSettings::setFakeResponse(const ServerInterfaceTypes::ControlData& reply)
{
    const int slot = fakeSlot(reply.opCode);
    if (slot < 0) {
        systemLog()->warn(QStringLiteral("TestingSettings unhandled opCode."));
        return;
    }
    m_fake[slot] = reply;
    m_hasFake[slot] = true;
}

void TestingSettings::setEnabledLanguages(const QList<Language::LangEnum>& languages)
{
    m_enabledLanguages = languages;
}
