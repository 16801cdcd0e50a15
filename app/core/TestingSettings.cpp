/*
 * Holds the developer overrides of the running program: built-in values set by restoreDefaults(),
 * then replaced one at a time by what an optional XML file in the data folder names. load() reads
 * and parses that file and passes each child of the root to readElement(), which chooses a reader
 * by tag name. The readers fetch attributes through small typed helpers that log an unusable value
 * and leave the field as it was, so one slip does not spoil the rest. Elements take effect in file
 * order. setDataDir() has to come before load(), which otherwise looks in the directory that was
 * current when the object was built.
 */
#include "core/TestingSettings.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <climits>
#include <initializer_list>
#include <stdexcept>

#include "TestingSettingsFile.h"
#include "core/OperationCodes.h"
#include "core/XmlUtils.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"

namespace {

// Deployment values: the product's web-service host and update server.
const char* const kDefaultServerHost = "ws.zelto.orvantis.example";
const char* const kDefaultUpdateUrl = "https://download.zelto.orvantis.example/zd/update/";
// The maker's web site (home, FAQ and contact pages) and the feedback survey.
const char* const kDefaultWebSiteUrl = "https://www.zelto.orvantis.example";
const char* const kDefaultFeedbackSiteUrl = "https://survey.orvantis.example";

// The operations that can have a canned reply. The position in this array is also the slot in
// m_fake and m_hasFake, so Search is slot 4, and FakeSlots must not exceed the number of entries
// here.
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

// Decimal integers; values beyond the int range are refused.
bool parseInt(const QString& text, int& value)
{
    // toInt() returns 0 on failure, so the result goes into a local first: "12x" or "2147483648"
    // leaves `value` untouched.
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

// Calls `handle` for the direct child elements in document order, passing over text and comments.
// A return inside the handler ends the work on that child only. The handler must leave the node in
// the tree, because the next sibling is asked from it afterwards.
template <typename Handler>
void forEachChildElement(const QDomElement& parent, Handler handle)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (!child.isNull())
            handle(child);
    }
}

// What an attribute held: nothing, a value that was ignored (and logged), or
// a value that was taken.
enum class Read { Missing, Invalid, Taken };

// A value the file cannot mean is ignored and named in the log, so that a
// typing slip never silently becomes 0 or off.
Read invalid(const char* tag, const char* name, const QString& value)
{
    // For a Timeout element whose msecs is "abc" the log reads "Invalid Timeout msecs value: abc".
    systemLog()->warn("Invalid %1 value: %2", QString::fromLatin1(tag) + QLatin1Char(' ') + QLatin1String(name), value);
    return Read::Invalid;
}

// A whole number of at least `least`.
Read wholeNumber(const QDomElement& element, const char* tag, const char* name, int least, int& field)
{
    QString value;
    int parsed = 0;
    if (!attribute(element, name, value))
        return Read::Missing;
    // The field is written only after both tests pass. With `least` 1, "0" and "-5" are refused
    // and the earlier value stays.
    if (!parseInt(value, parsed) || parsed < least)
        return invalid(tag, name, value);
    field = parsed;
    return Read::Taken;
}

// "true" or "false", in any case. "true" turns the switch on; "false" turns
// it off only where `falseClears`, else it leaves what another element set.
Read flag(const QDomElement& element, const char* tag, const char* name, bool& field, bool falseClears = false)
{
    QString value;
    if (!attribute(element, name, value))
        return Read::Missing;
    // With `falseClears` off, two elements saying "true" and then "false" leave the switch on.
    // Text such as "1" or "yes" is neither word and is reported as invalid.
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        field = true;
    else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return invalid(tag, name, value);
    else if (falseClears)
        field = false;
    return Read::Taken;
}

// An http or https address with a host; where `hostOnly`, a host or
// "host:port" and nothing more.
Read address(const QDomElement& element, const char* tag, const char* name, bool hostOnly, QString& field)
{
    QString value;
    if (!attribute(element, name, value))
        return Read::Missing;
    const QUrl url(hostOnly ? QStringLiteral("http://") + value : value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    bool usable = url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    // Refuses whatever goes beyond host and port. "localhost/" fails because its path is "/", and
    // a value that already carries a scheme fails here or in the parse.
    if (hostOnly)
        usable = usable && url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
    if (!usable)
        return invalid(tag, name, value);
    // The text is kept as the file wrote it, without the scheme added for the check, so a
    // host-only field never gains a prefix.
    field = value;
    return Read::Taken;
}

// Any text (a file name, a key); an empty one counts as given.
Read text(const QDomElement& element, const char* name, QString& field)
{
    QString value;
    if (!attribute(element, name, value))
        return Read::Missing;
    field = value;
    return Read::Taken;
}

// `where` is the parent's tag, empty for children of the root; an unknown Foo under
// GeneralSettings is logged as "GeneralSettings/Foo".
void unknownElement(const QDomElement& element, const QString& where)
{
    systemLog()->warn("Unknown element %1 ignored", where.isEmpty() ? element.tagName()
                                                                    : where + QLatin1Char('/') + element.tagName());
}

// Pairs an attribute name with the field it fills. The pointer is used only during the
// readPositiveLimits() call, so it may point straight into the settings object.
struct PositiveLimit
{
    const char* name;
    int* field;
};

// Attributes of a developer's limits element: each a whole number above
// zero; any other value is logged and the limit kept.
void readPositiveLimits(const QDomElement& element, const char* tag, std::initializer_list<PositiveLimit> limits)
{
    // Each limit is judged by itself, so a bad one does not stop those after it. The result is
    // dropped because a limit that is not given is no mistake and needs no log line.
    for (const PositiveLimit& limit : limits)
        wholeNumber(element, tag, limit.name, 1, *limit.field);
}

} // namespace

// The object is built on the first call, and the language makes that first construction happen
// once even when threads race for it.
TestingSettings* TestingSettings::instance()
{
    static TestingSettings settings;
    return &settings;
}

// Sets the defaults at once, so the getters have usable values even if load() never runs. The
// address source handed over is a function, not a copy of the host: it asks for serverUrl() each
// time it is called, and so sees an override that load() takes later.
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

// Puts the overrides back to their built-in values. The constructor uses it for the first fill and
// load() uses it before reading, so that an override removed from the file does not survive a
// second load. The data folder is left alone, since load() still needs it. A new override needs
// its default here as well.
void TestingSettings::restoreDefaults()
{
    // The two waits are in seconds: 345600 is four days (4 * 86400) and 86400 is one day.
    m_noSearchBalloonSeconds = 345600;
    m_updateOfferSeconds = 86400;
    m_retryAutoLoginMaxRetries = 15;
    m_retryAutoLoginSeconds = 50;
    // Each slot keeps a reply bearing its own operation code even while no fake is set, so
    // getControlData() has something to return for a known code.
    for (int slot = 0; slot < FakeSlots; ++slot) {
        m_hasFake[slot] = false;
        m_fake[slot] = ServerInterfaceTypes::ControlData(kFakeOperations[slot]);
    }
    m_timeoutMsecs = 10000;
    m_hasServerRequests = false;
    // Empty rows are what serverRequest() takes as "no override for this operation".
    for (auto& row : m_serviceTable)
        row = qMakePair(QString(), QString());
    // Goes through the setter and not the field, because the logger has to be told as well.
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
    // Stays false until the file supplies a usable updateUrl, which lets callers tell an override
    // from the shipped address.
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
    // The limits from here on start at zero, a value the file cannot give, since
    // readPositiveLimits() accepts 1 and up. The XML bounds above differ: they start from the
    // defaults of their own type.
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
    setWebBudget(0, 0, 0, 0);
    m_pageLimits = PageLimits{ 0, 0, 0, 0 };
}

// Keeps the field and the logger in step; assigning m_logDebug alone would leave the logger with
// the old choice.
void TestingSettings::setLogDebug(bool enabled)
{
    m_logDebug = enabled;
    AppLog::instance()->setDebugWanted(enabled);
}

// Returns nothing and reports problems only in the log. Whatever goes wrong, the settings are
// complete: a file that is missing, unreadable or malformed leaves the plain defaults, because no
// element is applied before the whole document has been parsed.
void TestingSettings::load()
{
    systemLog()->info("Entering %1", QStringLiteral("TestingSettings::load"));
    restoreDefaults();

    const QDir folder(m_dataDir);
    // The full path serves the log message only; the reader below is given the folder and finds
    // the file in it.
    const QString path = folder.filePath(QLatin1String(TestingSettingsFile::Name));
    std::string bytes;
    std::string why;
    // Every outcome except Read leaves the method here. An absent file is logged as information
    // because it is normal, while one that exists but cannot be used is a warning with the reason
    // the reader gave.
    switch (TestingSettingsFile::read(QFile::encodeName(folder.path()).toStdString(), bytes, &why)) {
    case OwnFileReader::Status::Missing:
        // The usual case: only developers write the file.
        systemLog()->info(QStringLiteral("Testing settings file does not exist."));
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
    // The parser must accept the document as a whole. One unclosed tag therefore discards all
    // overrides, including those written before it.
    if (!document.setContent(QByteArray::fromStdString(bytes))) {
        systemLog()->warn(QStringLiteral("Error parsing settings file."));
        return;
    }

    const QDomElement root = document.documentElement();
    // A wrong root is logged as an error and none of its children are read, so the defaults stand.
    if (!tagNameEqualsNoCase(root, QStringLiteral("TestingSettings")))
        systemLog()->error(QStringLiteral("Invalid root element at %1").arg(QLatin1String(TestingSettingsFile::Name)));
    else
        forEachChildElement(root, [this](const QDomElement& element) { readElement(element); });

    systemLog()->info("Leaving %1 %2", QStringLiteral("TestingSettings::load"), QStringLiteral(" correctly"));
}

// Sends one child of the root to its reader. Simple elements are handled in place and those with
// many attributes or with children have a method of their own. The helpers have already logged an
// invalid value, so the branches add a warning only for a missing attribute, and some leave out
// even that where the attribute is optional. A new element needs a branch here, or it is logged as
// unknown.
void TestingSettings::readElement(const QDomElement& element)
{
    const auto is = [&element](const char* name) { return tagNameEqualsNoCase(element, QLatin1String(name)); };
    const auto warn = [](const char* text) { systemLog()->warn(QString::fromLatin1(text)); };

    if (is("EnabledLanguages")) {
        readEnabledLanguages(element);
    } else if (is("FakeResponses")) {
        readFakeResponses(element);
    } else if (is("Timeout")) {
        // At least 1, so a timeout of zero cannot come from the file; the default of 10000 ms then
        // stays.
        if (wholeNumber(element, "Timeout", "msecs", 1, m_timeoutMsecs) == Read::Missing)
            warn("Invalid Timeout node: missing msecs attribute");
    } else if (is("Lookups")) {
        if (address(element, "Lookups", "url", false, m_lookupBaseUrl) == Read::Missing)
            warn("Lookups node: missing url attribute");
    } else if (is("Server")) {
        // Host and scheme are stored apart, which is why the url must be bare:
        // url="localhost:8080" with scheme="https" fills m_serverUrl with "localhost:8080" and
        // m_serverScheme with "https". The three attributes of the element are independent, so a
        // bad one does not block the others.
        if (address(element, "Server", "url", true, m_serverUrl) == Read::Missing)
            warn("Server node: missing url attribute");
        QString scheme;
        QString value;
        if (attribute(element, "scheme", value)) {
            // Lower-cased before the exact comparison, so "HTTPS" is accepted and stored as
            // "https". A missing scheme is not logged and keeps the current one.
            scheme = value.toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                m_serverScheme = scheme;
            else
                invalid("Server", "scheme", value);
        }
        // Unlike url above, this is a full address with its scheme. The flag is raised only when
        // the address was taken, so an invalid one leaves both the address and the flag as they
        // were.
        const Read update = address(element, "Server", "updateUrl", false, m_updateUrl);
        if (update == Read::Taken)
            m_useTestingUpdateUrl = true;
        else if (update == Read::Missing)
            warn("Server node: missing updateUrl attribute");
    } else if (is("ReinstallHooksOption")) {
        if (flag(element, "ReinstallHooksOption", "Value", m_reinstallHooksOption) == Read::Missing)
            warn("Invalid ReinstallHooksOption node: missing Value attribute");
    } else if (is("UpdateParams")) {
        readUpdateParams(element);
    } else if (is("WebView")) {
        // "true" keeps the menu and "false" turns it off.
        if (flag(element, "WebView", "contextMenuEnabled", m_webViewContextMenuEnabled, true) == Read::Missing)
            warn("Invalid WebView node: missing contextMenuEnabled attribute");
    } else if (is("Output")) {
        if (text(element, "xsl", m_outputXsl) == Read::Missing)
            warn("Output node: missing xsl attribute");
        if (text(element, "html", m_outputHtml) == Read::Missing)
            warn("Output node: missing html attribute");
        if (text(element, "htmlReplaced", m_outputHtmlReplaced) == Read::Missing)
            warn("Output node: missing htmlReplaced attribute");
    } else if (is("LogDebug")) {
        // Read into a local so that the change passes through setLogDebug(). Since the local
        // starts from the current state, "false" or an invalid value leaves it equal and the
        // logger is not called.
        bool enabled = m_logDebug;
        if (flag(element, "LogDebug", "value", enabled) == Read::Missing)
            warn("Invalid LogDebug node: missing value attribute");
        else if (enabled != m_logDebug)
            setLogDebug(enabled);
    } else if (is("ShowWordAndContext")) {
        if (flag(element, "ShowWordAndContext", "value", m_showWordAndContext) == Read::Missing)
            warn("Invalid ShowWordAndContext node: missing value attribute");
    } else if (is("DisableAnalytics")) {
        if (flag(element, "DisableAnalytics", "value", m_analyticsDisabled) == Read::Missing)
            warn("Invalid DisableAnalytics node: missing value attribute");
    } else if (is("Analytics")) {
        readAnalytics(element);
    } else if (is("Compression")) {
        // The result is ignored: leaving the attribute out is allowed and keeps compression as it
        // was.
        flag(element, "Compression", "disabled", m_compressionDisabled);
    } else if (is("Settings")) {
        text(element, "text_file", m_plainSettingsFile);
    } else if (is("Speech")) {
        text(element, "wav", m_speechWavFile);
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
    } else if (is("StoreLimits")) {
        // The dictionary engine's: it reads this file for them, and checks them.
    } else {
        unknownElement(element, QString());
    }
}

// Limits for XSL work: time, string and tree sizes, and the size of the style sheet itself. Any
// subset may be given, and the others keep their values.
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

// Units follow the attribute names: msecs="500" with memoryMB="64" stores 500 and 64 as written,
// with no conversion here. The same holds for the other limit readers.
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

// Sizes come in two units here: headerBytes counts bytes while bodyMB counts megabytes, so
// bodyMB="8" means eight megabytes and not eight bytes.
void TestingSettings::readHttpLimits(const QDomElement& element)
{
    readPositiveLimits(element, "HttpLimits",
                       { { "headerLines", &m_httpLimits.headerLines },
                         { "headerBytes", &m_httpLimits.headerBytes },
                         { "bodyMB", &m_httpLimits.bodyMegabytes },
                         { "msecs", &m_httpLimits.timeoutMsecs },
                         { "connectMsecs", &m_httpLimits.connectMsecs } });
}

// The watch values are stored one by one like the rest; no order or relation between the web
// limits is checked here.
void TestingSettings::readWebLimits(const QDomElement& element)
{
    readPositiveLimits(element, "WebLimits",
                       { { "scriptMsecs", &m_webScriptMsecs },
                         { "budgetMsecs", &m_webBudgetMsecs },
                         { "windowMsecs", &m_webWindowMsecs },
                         { "memoryMB", &m_webMemoryMB },
                         { "domDepth", &m_webDomDepth },
                         { "watchMsecs", &m_webWatchMsecs },
                         { "watchEndMsecs", &m_webWatchEndMsecs } });
}

void TestingSettings::readPageLimits(const QDomElement& element)
{
    readPositiveLimits(element, "PageLimits",
                       { { "imagePixels", &m_pageLimits.imagePixels },
                         { "pagePixels", &m_pageLimits.pagePixels },
                         { "depth", &m_pageLimits.markupDepth },
                         { "svgElements", &m_pageLimits.svgElements } });
}

// Builds the list from the Language children in file order and skips those it cannot use. Repeated
// names are kept as repeated entries.
void TestingSettings::readEnabledLanguages(const QDomElement& element)
{
    QList<Language::LangEnum> list;
    forEachChildElement(element, [&list](const QDomElement& child) {
        if (!tagNameEqualsNoCase(child, QStringLiteral("Language")))
            return unknownElement(child, QStringLiteral("EnabledLanguages"));
        QString name;
        if (attribute(child, "name", name)) {
            // The code must match in case, unlike "true" and "false" elsewhere in the file. An
            // index at or below Language::Default is refused, so Default itself cannot be listed.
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
    // Replaces the former list as a whole, even by an empty one: with two EnabledLanguages
    // elements the second decides alone.
    setEnabledLanguages(list);
}

// Turns Response children into canned replies. Both opCode and errCode must be usable numbers,
// otherwise that child is skipped and the next one is read.
void TestingSettings::readFakeResponses(const QDomElement& element)
{
    forEachChildElement(element, [this](const QDomElement& child) {
        if (!tagNameEqualsNoCase(child, QStringLiteral("Response")))
            return unknownElement(child, QStringLiteral("FakeResponses"));
        int opCode = 0;
        int errCode = 0;
        // INT_MIN as the lower bound admits any int, negative ones included. Whether the operation
        // can be faked is decided later, in setFakeResponse().
        const Read operation = wholeNumber(child, "Response", "opCode", INT_MIN, opCode);
        if (operation == Read::Missing)
            systemLog()->warn(QStringLiteral("Invalid Response node: missing opCode attribute"));
        if (operation != Read::Taken)
            return;
        const Read error = wholeNumber(child, "Response", "errCode", INT_MIN, errCode);
        if (error == Read::Missing)
            systemLog()->warn(QStringLiteral("Invalid Response node: missing errCode attribute"));
        if (error != Read::Taken)
            return;
        // Only the operation and error codes come from the file; the other parts of the reply keep
        // what the ControlData constructor gives them.
        ServerInterfaceTypes::ControlData reply(opCode);
        reply.errCode = errCode;
        setFakeResponse(reply);
    });
}

void TestingSettings::readUpdateParams(const QDomElement& element)
{
    QString checkSpan;
    QString delaySpan;
    // The two attributes are required together: an element with DelayUpdateSpanSecs alone is
    // logged and changes nothing.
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

// Reads either the switch or the connection details, not both. A `disabled` attribute with any
// value, even "false" or an invalid one, ends the reading, so url, id and pwd count only in an
// element without it.
void TestingSettings::readAnalytics(const QDomElement& element)
{
    if (flag(element, "Analytics", "disabled", m_analyticsDisabled) != Read::Missing)
        return;
    address(element, "Analytics", "url", false, m_analyticsUrl);
    text(element, "id", m_analyticsId);
    // The key is never logged, whatever it holds.
    text(element, "pwd", m_analyticsKey);
}

// A wait given in after_hours, else after_seconds.
void TestingSettings::readHoursOrSeconds(const QDomElement& element, const char* name, int& seconds)
{
    // Hours win whenever they are given: after_hours="2" stores 7200 and after_seconds is not
    // looked at. An invalid after_hours also keeps after_seconds from being tried, so the earlier
    // wait stays. 600000 hours would be 2160000000 seconds, beyond the int range, and is held at
    // 2147483647; the product is formed in 64 bits so that it cannot overflow first.
    int hours = 0;
    const Read byHours = wholeNumber(element, name, "after_hours", 1, hours);
    if (byHours == Read::Taken) {
        // Hours beyond the int range of seconds are held at the limit.
        seconds = int(qMin(qint64(hours) * 3600, qint64(INT_MAX)));
    } else if (byHours == Read::Missing && wholeNumber(element, name, "after_seconds", 1, seconds) == Read::Missing) {
        systemLog()->warn(QStringLiteral("Invalid %1 node: missing after_hours or after_seconds attribute")
                              .arg(QLatin1String(name)));
    }
}

// Reads the retry and reminder waits. Children may come in any order, and each touches only its
// own fields.
void TestingSettings::readGeneralSettings(const QDomElement& element)
{
    forEachChildElement(element, [this](const QDomElement& child) {
        if (tagNameEqualsNoCase(child, QStringLiteral("RetryAutoLogin"))) {
            // Zero is allowed for both retry values, unlike the limits and waits that start at 1.
            const Read retries = wholeNumber(child, "RetryAutoLogin", "max_retries", 0, m_retryAutoLoginMaxRetries);
            if (retries == Read::Missing)
                systemLog()->warn(QStringLiteral("Invalid RetryAutoLogin node: missing max_retries attribute"));
            // Without a usable max_retries the element's retry_seconds is ignored too. The reverse
            // does not hold: a good max_retries stays even when retry_seconds is bad.
            if (retries != Read::Taken)
                return;
            if (wholeNumber(child, "RetryAutoLogin", "retry_seconds", 0, m_retryAutoLoginSeconds) == Read::Missing)
                systemLog()->warn(QStringLiteral("Invalid RetryAutoLogin node: missing retry_seconds attribute"));
        } else if (tagNameEqualsNoCase(child, QStringLiteral("NoSearchBalloon"))) {
            readHoursOrSeconds(child, "NoSearchBalloon", m_noSearchBalloonSeconds);
        } else if (tagNameEqualsNoCase(child, QStringLiteral("UpdateOffer"))) {
            readHoursOrSeconds(child, "UpdateOffer", m_updateOfferSeconds);
        } else {
            unknownElement(child, QStringLiteral("GeneralSettings"));
        }
    });
}

// Fills the table of request paths and methods, indexed by operation code. A child is checked
// completely before its row is written, so a row never holds a path without its method.
void TestingSettings::readServerRequests(const QDomElement& element)
{
    // Set as soon as the element is present, before any child is looked at, so it does not promise
    // that a row was filled.
    m_hasServerRequests = true;
    forEachChildElement(element, [this](const QDomElement& child) {
        if (!tagNameEqualsNoCase(child, QStringLiteral("Request")))
            return unknownElement(child, QStringLiteral("ServerRequests"));
        QString name;
        QString path;
        QString method;
        if (!attribute(child, "name", name)) {
            systemLog()->warn(QStringLiteral("Invalid Request node: missing name attribute"));
            return;
        }
        const int code = operationCode(name);
        // The code becomes an array index below, so it must lie from 1 to ServiceTableSize - 1.
        // Row 0 is never filled from the file.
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
        // The path goes after the host as it is.
        if (!path.startsWith(QLatin1Char('/'))) {
            invalid("Request", "path", path);
            return;
        }
        // An empty method would make serverRequest() treat the row as absent, so it is refused
        // here where it can be logged.
        if (method.isEmpty()) {
            invalid("Request", "method", method);
            return;
        }
        // Overwrites an earlier row: when two Request children name the same operation, the later
        // one counts.
        m_serviceTable[code] = qMakePair(path, method);
    });
}

// Overrides single XML bounds; a bound that is not named keeps the XmlBounds default that
// restoreDefaults() set.
void TestingSettings::readXmlLimits(const QDomElement& element)
{
    readPositiveLimits(element, "XmlLimits",
                       { { "depth", &m_xmlBounds.maxDepth },
                         { "nodes", &m_xmlBounds.maxNodes },
                         { "attributes", &m_xmlBounds.maxAttributes } });
}

// Looks up the override for one operation. On false, `path` and `method` are untouched, so a
// caller can fill them with its own values first and keep those when there is no override.
bool TestingSettings::serverRequest(int opCode, QString& path, QString& method) const
{
    // Codes outside the table are an ordinary "no override" and not an error.
    if (opCode < 0 || opCode >= ServiceTableSize)
        return false;
    const QPair<QString, QString>& row = m_serviceTable[opCode];
    if (row.first.isEmpty() || row.second.isEmpty())
        return false;
    path = row.first;
    method = row.second;
    return true;
}

// Maps an operation code to its slot by a linear search of kFakeOperations, or gives -1 for an
// operation that cannot be faked. The fake-reply methods all go through it, so they agree on which
// codes are known.
int TestingSettings::fakeSlot(int opCode)
{
    for (int slot = 0; slot < FakeSlots; ++slot) {
        if (kFakeOperations[slot] == opCode)
            return slot;
    }
    return -1;
}

// Also false for an operation that has no slot, so any code may be asked about here without
// risking the exception of getControlData().
bool TestingSettings::hasFakeResponse(int opCode) const
{
    const int slot = fakeSlot(opCode);
    return slot >= 0 && m_hasFake[slot];
}

// Throws for an operation without a slot. A known operation whose fake was never set does not
// throw: it returns the blank reply from restoreDefaults(), so ask hasFakeResponse() first to tell
// the two apart.
ServerInterfaceTypes::ControlData TestingSettings::getControlData(int opCode) const
{
    const int slot = fakeSlot(opCode);
    if (slot < 0)
        throw std::runtime_error("TestingSettings::getControlData() for an unknown operation code");
    return m_fake[slot];
}

// Stores a reply under its own opCode, replacing an earlier one for the same operation. It stays
// in force until restoreDefaults() runs, which load() does too.
void TestingSettings::setFakeResponse(const ServerInterfaceTypes::ControlData& reply)
{
    const int slot = fakeSlot(reply.opCode);
    // A reply for an operation outside kFakeOperations is dropped with a warning, and the other
    // slots are not affected.
    if (slot < 0) {
        systemLog()->warn(QStringLiteral("TestingSettings unhandled opCode."));
        return;
    }
    m_fake[slot] = reply;
    m_hasFake[slot] = true;
}

// Takes the list as given, without checking it for order or repeats.
void TestingSettings::setEnabledLanguages(const QList<Language::LangEnum>& languages)
{
    m_enabledLanguages = languages;
}
