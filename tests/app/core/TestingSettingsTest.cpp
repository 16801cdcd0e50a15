/*
 * Checks how TestingSettings reads testing_settings.xml, both by the values it ends up with and by
 * the exact lines it logs. A test writes a file into a temporary data folder, calls load() through
 * loadBody() or loadAndCollect(), and compares the new log messages and the getters.
 * TestingSettings and AppLog are single shared objects, so the fixture points both at the new
 * folder before each test, and values of an earlier test remain until the next load(). One test
 * also compares the reader's source text with the documents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <climits>
#include <functional>
#include <stdexcept>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "core/ServerInterfaceTypes.h"

namespace {

// Gives each test its own data folder and log file while it works on the shared settings object.
// Tests that look at values have to load first, since SetUp() only sets the folder.
class TestingSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/log"));
        // The log may still be open on the folder of an earlier test, so it is closed before it is
        // opened in the new one.
        AppLog::instance()->shutdown();
        AppLog::instance()->init(dir.path() + "/log");
        settings = TestingSettings::instance();
        settings->setDataDir(dir.path());
    }
    void TearDown() override
    {
        // Closes the log file before the temporary directory is deleted; the directory is a member
        // and goes only after TearDown().
        AppLog::instance()->shutdown();
        // A test may have changed the level of the shared log, and later tests expect to find
        // debug messages in it.
        AppLog::instance()->setLevel(AppLogger::Debug);
    }

    // Replaces the whole file, so a test can write several versions one after the other.
    void writeSettings(const QByteArray& xml)
    {
        QFile file(dir.path() + "/testing_settings.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }

    // Loads `body` inside the root element and returns the log messages
    // written by the load.
    QStringList loadBody(const QByteArray& body)
    {
        // The body is put in unchanged and may hold several elements, text or none at all. The XML
        // declaration has to be the very start of the file.
        writeSettings("<?xml version='1.0'?>\n<TestingSettings>" + body + "</TestingSettings>");
        return loadAndCollect();
    }

    // The log only grows during a test, so the messages of this load are those behind the count
    // taken before it. Several loads in one test can thus be checked separately.
    QStringList loadAndCollect()
    {
        const int before = logMessages().size();
        settings->load();
        return logMessages().mid(before);
    }

    // "LEVEL message" of every line in the log.
    QStringList logMessages() const
    {
        QFile file(dir.path() + "/log/zelto.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList messages;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // The level is the fourth word of a line, counted by single spaces.
            const QStringList words = line.split(' ');
            // The message starts after the first "] " that follows the "[KiB mem=" marker.
            // Starting the search at the marker skips brackets that stand earlier in the line.
            const int prefixEnd = line.indexOf("] ", line.indexOf("[KiB mem="));
            messages << words.value(3) + ' ' + line.mid(prefixEnd + 2);
        }
        return messages;
    }

    QTemporaryDir dir;
    // Points to the shared object, which the fixture does not own and must not delete.
    TestingSettings* settings = nullptr;
};

// These helpers compare a whole group of limits at once, so a value stored in the wrong field
// shows up too.
void expectXmlBounds(const TestingSettings* s, int depth, int nodes, int attributes)
{
    EXPECT_EQ(s->xmlBounds().maxDepth, depth);
    EXPECT_EQ(s->xmlBounds().maxNodes, nodes);
    EXPECT_EQ(s->xmlBounds().maxAttributes, attributes);
}

// The megabytes and the script size stand side by side as plain ints; callers have to keep the
// order of the parameters.
void expectPacLimits(const TestingSettings* s, int msecs, int memoryMegabytes, int scriptBytes, int startMsecs)
{
    const PacLimits limits = s->pacLimits();
    EXPECT_EQ(limits.timeMsecs, msecs);
    EXPECT_EQ(limits.memoryMegabytes, memoryMegabytes);
    EXPECT_EQ(limits.scriptBytes, scriptBytes);
    EXPECT_EQ(limits.startMsecs, startMsecs);
}

void expectImageLimits(const TestingSettings* s, int msecs, int memoryMegabytes, int side, int scans, int startMsecs)
{
    const ImageLimits limits = s->imageLimits();
    EXPECT_EQ(limits.timeMsecs, msecs);
    EXPECT_EQ(limits.memoryMegabytes, memoryMegabytes);
    EXPECT_EQ(limits.maxSide, side);
    EXPECT_EQ(limits.maxScans, scans);
    EXPECT_EQ(limits.startMsecs, startMsecs);
}

// The full state after a load that read nothing. It is used for a missing file, a wrong root,
// broken XML and unknown elements, so a new setting with a default should be added here.
void expectDefaults(const TestingSettings* s)
{
    // 345600 seconds are 4 days of 86400 seconds; the update offer below waits one day.
    EXPECT_EQ(s->noSearchBalloonSeconds(), 345600);
    EXPECT_EQ(s->updateOfferSeconds(), 86400);
    EXPECT_EQ(s->retryAutoLoginMaxRetries(), 15);
    EXPECT_EQ(s->retryAutoLoginSeconds(), 50);
    EXPECT_EQ(s->timeoutMsecs(), 10000);
    EXPECT_FALSE(s->hasServerRequests());
    EXPECT_FALSE(s->logDebug());
    EXPECT_FALSE(s->showWordAndContext());
    EXPECT_FALSE(s->analyticsDisabled());
    EXPECT_TRUE(s->analyticsUrl().isEmpty());
    EXPECT_TRUE(s->analyticsId().isEmpty());
    EXPECT_TRUE(s->analyticsKey().isEmpty());
    EXPECT_EQ(s->serverUrl(), TestingSettings::defaultServerUrl());
    EXPECT_FALSE(s->serverUrl().isEmpty());
    // Only the end of the address is fixed here; the host in front of it is left open.
    EXPECT_TRUE(s->updateUrl().endsWith("/zd/update/"));
    EXPECT_FALSE(s->useTestingUpdateUrl());
    EXPECT_FALSE(s->compressionDisabled());
    EXPECT_FALSE(s->reinstallHooksOption());
    // 14400 seconds are 4 hours.
    EXPECT_EQ(s->delayUpdateSpanSecs(), 14400);
    EXPECT_TRUE(s->webViewContextMenuEnabled());
    EXPECT_TRUE(s->outputXsl().isEmpty());
    EXPECT_TRUE(s->outputHtml().isEmpty());
    EXPECT_TRUE(s->outputHtmlReplaced().isEmpty());
    EXPECT_TRUE(s->plainSettingsFile().isEmpty());
    EXPECT_TRUE(s->enabledLanguages().isEmpty());
    EXPECT_TRUE(s->lookupBaseUrl().isEmpty());
    // The XML bounds carry their real default numbers. The limits below are 0 instead, which means
    // that the file sets no limit and the shipped one stays in force.
    expectXmlBounds(s, 256, 50000, 50000);
    EXPECT_FALSE(s->xmlBounds().internalSubsetAllowed);
    EXPECT_EQ(s->xslTimeMsecs(), 0);
    EXPECT_EQ(s->xslStringBytes(), 0);
    EXPECT_EQ(s->xslTreeNodes(), 0);
    EXPECT_EQ(s->xslTreeBytes(), 0);
    EXPECT_EQ(s->xslSheetElements(), 0);
    EXPECT_EQ(s->xslSheetAttributeChars(), 0);
    EXPECT_EQ(s->xslSheetTotalAttributeChars(), 0);
    expectPacLimits(s, 0, 0, 0, 0);
    expectImageLimits(s, 0, 0, 0, 0, 0);
    EXPECT_EQ(s->httpLimits().headerLines, 0);
    EXPECT_EQ(s->httpLimits().bodyMegabytes, 0);
    EXPECT_EQ(s->pageLimits().imagePixels, 0);
    EXPECT_EQ(s->pageLimits().markupDepth, 0);
    EXPECT_EQ(s->pageLimits().svgElements, 0);
    // Goes through the codes 0 to 109, so a leftover fake response or request under any of them is
    // noticed, whichever test stored it.
    for (int code = 0; code < 110; ++code) {
        QString path;
        QString method;
        EXPECT_FALSE(s->hasFakeResponse(code)) << code;
        EXPECT_FALSE(s->serverRequest(code, path, method)) << code;
    }
}

// A missing file is normal and logged only as information. The load ends there, so no "Leaving"
// line follows.
TEST_F(TestingSettingsTest, WithoutFileEverythingHasItsDefault)
{
    const QStringList messages = loadAndCollect();
    expectDefaults(settings);
    EXPECT_EQ(messages, QStringList({ "INFO Entering TestingSettings::load",
                                      "INFO Testing settings file does not exist." }));
    // A code that can be faked but has no stored response yields a reply with its own code and
    // error 0. A code that cannot be faked throws instead, as the last test shows.
    EXPECT_EQ(settings->getControlData(7).opCode, 7);
    EXPECT_EQ(settings->getControlData(7).errCode, 0);
}

// Element names, attribute names and the words true and false are matched without regard to case,
// so the file below mixes them on purpose. Every number differs from its default, so that a value
// that was not read is noticed.
TEST_F(TestingSettingsTest, EveryElementIsReadWhateverItsCase)
{
    const QStringList messages = loadBody(R"(
        <enabledLANGUAGES><LANGUAGE NAME="it"/><language name="ca"/><Language Name="es"/></enabledLANGUAGES>
        <FAKERESPONSES>
          <response OPCODE="1" errcode="301"/>
          <Response opCode="7" errCode="1"/>
          <Response opCode="4" errCode="303"/>
        </FAKERESPONSES>
        <TIMEOUT MSECS="2500"/>
        <server URL="127.0.0.1:8080" UPDATEURL="http://127.0.0.1:9090/zd/update/"/>
        <LOOKUPS url="http://127.0.0.1:8081"/>
        <reinstallhooksoption value="TRUE"/>
        <UPDATEPARAMS updatecheckspansecs="30" delayupdatespansecs="90"/>
        <WebView ContextMenuEnabled="FALSE"/>
        <output XSL="/tmp/a.xsl" HTML="/tmp/b.html" htmlreplaced="/tmp/c.html"/>
        <LOGDEBUG VALUE="True"/>
        <ShowWordAndContext Value="tRuE"/>
        <analytics URL="http://127.0.0.1:7070/collect" ID="app-7" PWD="s3cret-key"/>
        <COMPRESSION Disabled="TRUE"/>
        <settings TEXT_FILE="/tmp/settings.txt"/>
        <generalsettings>
          <retryautologin MAX_RETRIES="3" Retry_Seconds="7"/>
          <NOSEARCHBALLOON AFTER_SECONDS="90"/>
        </generalsettings>
        <xmllimits DEPTH="12" Nodes="300" attributes="400"/>
        <SERVERREQUESTS>
          <request NAME="login" PATH="/ws/auth2.php" METHOD="login2"/>
          <REQUEST name="GETCONTENTS" path="/ws/c.php" method="c"/>
        </SERVERREQUESTS>
        <XSLLIMITS MSECS="250" STRINGBYTES="1000" TreeNodes="50" treebytes="2000" SheetElements="60"
                   sheetattributechars="70" SHEETTOTALATTRIBUTECHARS="80"/>
        <paclimits MSECS="150" MemoryMB="32" scriptbytes="4096" STARTMSECS="900"/>)");

    // The languages keep the order of the file.
    EXPECT_EQ(settings->enabledLanguages(),
              QList<Language::LangEnum>({ Language::Italian, Language::Catalan, Language::Spanish }));
    EXPECT_TRUE(settings->hasFakeResponse(1));
    EXPECT_TRUE(settings->hasFakeResponse(7));
    EXPECT_TRUE(settings->hasFakeResponse(4));
    // A code that is not listed stays without a fake response although others have one.
    EXPECT_FALSE(settings->hasFakeResponse(2));
    EXPECT_EQ(settings->getControlData(1).opCode, 1);
    EXPECT_EQ(settings->getControlData(1).errCode, 301);
    EXPECT_EQ(settings->getControlData(7).errCode, 1);
    EXPECT_EQ(settings->getControlData(4).errCode, 303);
    // The file gives only the operation and error codes; the sequence number stays 0.
    EXPECT_EQ(settings->getControlData(1).seqNum, 0);
    EXPECT_EQ(settings->timeoutMsecs(), 2500);
    EXPECT_EQ(settings->serverUrl(), QString("127.0.0.1:8080"));
    EXPECT_EQ(settings->lookupBaseUrl(), QString("http://127.0.0.1:8081"));
    EXPECT_EQ(settings->updateUrl(), QString("http://127.0.0.1:9090/zd/update/"));
    // This becomes true because the file gives a valid updateUrl; there is no switch of its own
    // for it.
    EXPECT_TRUE(settings->useTestingUpdateUrl());
    EXPECT_TRUE(settings->reinstallHooksOption());
    EXPECT_EQ(settings->delayUpdateSpanSecs(), 90);
    EXPECT_FALSE(settings->webViewContextMenuEnabled());
    EXPECT_EQ(settings->outputXsl(), QString("/tmp/a.xsl"));
    EXPECT_EQ(settings->outputHtml(), QString("/tmp/b.html"));
    EXPECT_EQ(settings->outputHtmlReplaced(), QString("/tmp/c.html"));
    EXPECT_TRUE(settings->logDebug());
    EXPECT_TRUE(settings->showWordAndContext());
    // An Analytics element without a disabled attribute leaves analytics on, and its address, id
    // and key are read.
    EXPECT_FALSE(settings->analyticsDisabled());
    EXPECT_EQ(settings->analyticsUrl(), QString("http://127.0.0.1:7070/collect"));
    EXPECT_EQ(settings->analyticsId(), QString("app-7"));
    EXPECT_EQ(settings->analyticsKey(), QString("s3cret-key"));
    EXPECT_TRUE(settings->compressionDisabled());
    EXPECT_EQ(settings->plainSettingsFile(), QString("/tmp/settings.txt"));
    EXPECT_EQ(settings->retryAutoLoginMaxRetries(), 3);
    EXPECT_EQ(settings->retryAutoLoginSeconds(), 7);
    EXPECT_EQ(settings->noSearchBalloonSeconds(), 90);
    expectXmlBounds(settings, 12, 300, 400);
    EXPECT_TRUE(settings->hasServerRequests());
    QString path;
    QString method;
    // Requests are named in the file but looked up by code: login is 1 and GetContents is 14.
    // These are asserted because the output strings mean nothing after a failed lookup.
    ASSERT_TRUE(settings->serverRequest(1, path, method));
    EXPECT_EQ(path, QString("/ws/auth2.php"));
    EXPECT_EQ(method, QString("login2"));
    ASSERT_TRUE(settings->serverRequest(14, path, method));
    EXPECT_EQ(path, QString("/ws/c.php"));
    // Having some requests does not mean having all: a code without an entry still reports false.
    EXPECT_FALSE(settings->serverRequest(7, path, method));
    EXPECT_EQ(settings->xslTimeMsecs(), 250);
    EXPECT_EQ(settings->xslStringBytes(), 1000);
    EXPECT_EQ(settings->xslTreeNodes(), 50);
    EXPECT_EQ(settings->xslTreeBytes(), 2000);
    EXPECT_EQ(settings->xslSheetElements(), 60);
    EXPECT_EQ(settings->xslSheetAttributeChars(), 70);
    EXPECT_EQ(settings->xslSheetTotalAttributeChars(), 80);
    expectPacLimits(settings, 150, 32, 4096, 900);

    // A clean file logs nothing but the frame, and never the analytics key.
    EXPECT_EQ(messages, QStringList({ "INFO Entering TestingSettings::load",
                                      "INFO Leaving TestingSettings::load  correctly" }));
    // Searches the whole log of the test, not only the messages of this load.
    EXPECT_FALSE(logMessages().join('\n').contains("s3cret"));
}

// Loading stores the wish only; applyLevel() is what the test calls to bring the log to it.
TEST_F(TestingSettingsTest, LogDebugSetsTheLogLevel)
{
    loadBody("<LOGDEBUG VALUE='True'/>");
    AppLog::instance()->applyLevel();
    EXPECT_EQ(AppLog::instance()->level(), AppLogger::Debug);
    // "yes" is not a valid switch value, so the setting falls back to false and the level becomes
    // Info, although the load before had set it to true.
    loadBody("<LogDebug value='yes'/>");
    AppLog::instance()->applyLevel();
    EXPECT_EQ(AppLog::instance()->level(), AppLogger::Info);
}

// One faulty file body with the warnings it must cause, in order, and a check of the values that
// result.
struct BadInputCase
{
    // Shown in the failure trace, as it is the only thing that tells the rows apart.
    const char* name;
    QByteArray body;
    QStringList warnings;   // besides the Entering and Leaving lines
    // Receives the shared settings after the load. It may only read them, which the const pointer
    // enforces.
    std::function<void(const TestingSettings*)> check;
};

// A faulty element or attribute costs a warning and keeps the default, while the rest of the file
// is still read. Each row therefore tends to mix bad entries with good ones; new cases need only a
// new row.
TEST_F(TestingSettingsTest, BadInputCostsOnlyItsElement)
{
    const BadInputCase cases[] = {
        { "language names are exact codes",
          "<EnabledLanguages><Language name='ES'/><Language name='es'/><Language/><Other name='en'/>"
          "<Language name='es'/></EnabledLanguages>",
          { "WARN Invalid Language node: unknown name attribute ES",
            "WARN Invalid Language node: missing name attribute",
            "WARN Unknown element EnabledLanguages/Other ignored" },
          [](const TestingSettings* s) {
              // "ES" is refused because codes are matched exactly, unlike element names. The two
              // valid "es" entries are both kept, so the list does not remove duplicates.
              EXPECT_EQ(s->enabledLanguages(), QList<Language::LangEnum>({ Language::Spanish, Language::Spanish }));
          } },
        { "a look-up host that is no web address",
          "<Lookups url='file:///etc'/><Lookups/>",
          { "WARN Invalid Lookups url value: file:///etc",
            "WARN Lookups node: missing url attribute" },
          [](const TestingSettings* s) { EXPECT_TRUE(s->lookupBaseUrl().isEmpty()); } },
        { "an empty language list is a list",
          "<EnabledLanguages/>", {},
          [](const TestingSettings* s) { EXPECT_TRUE(s->enabledLanguages().isEmpty()); } },
        { "responses that cannot be faked or lack attributes",
          "<FakeResponses><Response opCode='5' errCode='1'/><Response errCode='1'/><Response opCode='2'/>"
          "<Response opCode='x' errCode='2'/><Response opCode='3' errCode='9'/><Response opCode='3' errCode='abc'/>"
          "</FakeResponses>",
          { "WARN TestingSettings unhandled opCode.",
            "WARN Invalid Response node: missing opCode attribute",
            "WARN Invalid Response node: missing errCode attribute",
            "WARN Invalid Response opCode value: x",
            "WARN Invalid Response errCode value: abc" },
          [](const TestingSettings* s) {
              // Code 5 is a number but cannot be faked, and code 2 came without an error code.
              // Code 0 is checked because a failed conversion of "x" would yield 0.
              EXPECT_FALSE(s->hasFakeResponse(5));
              EXPECT_FALSE(s->hasFakeResponse(2));
              EXPECT_FALSE(s->hasFakeResponse(0));
              EXPECT_TRUE(s->hasFakeResponse(3));
              EXPECT_EQ(s->getControlData(3).errCode, 9);   // the bad later one is ignored
          } },
        { "a later response replaces an earlier one",
          "<FakeResponses><Response opCode='3' errCode='9'/><Response opCode='3' errCode='-1'/></FakeResponses>", {},
          [](const TestingSettings* s) { EXPECT_EQ(s->getControlData(3).errCode, -1); } },
        { "transformation limits that are no positive number keep the shipped ones",
          "<XslLimits msecs='soon' stringBytes='0' treeNodes='-5' treeBytes='99999999999'/><XslLimits treeNodes='7'/>",
          { "WARN Invalid XslLimits msecs value: soon", "WARN Invalid XslLimits stringBytes value: 0",
            "WARN Invalid XslLimits treeNodes value: -5", "WARN Invalid XslLimits treeBytes value: 99999999999" },
          [](const TestingSettings* s) {
              // Zero, negative numbers, words and numbers beyond the range of an int are all
              // refused. The second XslLimits element adds its treeNodes of 7 to what the first
              // one left, so elements of the same name work one after the other.
              EXPECT_EQ(s->xslTimeMsecs(), 0);
              EXPECT_EQ(s->xslStringBytes(), 0);
              EXPECT_EQ(s->xslTreeNodes(), 7);
              EXPECT_EQ(s->xslTreeBytes(), 0);
          } },
        { "PAC limits that are no positive number keep the shipped ones",
          "<PacLimits msecs='soon' memoryMB='0' scriptBytes='-5' startMsecs='99999999999'/><PacLimits memoryMB='7'/>",
          { "WARN Invalid PacLimits msecs value: soon", "WARN Invalid PacLimits memoryMB value: 0",
            "WARN Invalid PacLimits scriptBytes value: -5", "WARN Invalid PacLimits startMsecs value: 99999999999" },
          [](const TestingSettings* s) { expectPacLimits(s, 0, 7, 0, 0); } },
        { "image limits are read, and those that are no positive number keep the shipped ones",
          "<ImageLimits msecs='250' memoryMB='0' side='64' scans='-1' startMsecs='900'/>",
          { "WARN Invalid ImageLimits memoryMB value: 0", "WARN Invalid ImageLimits scans value: -1" },
          [](const TestingSettings* s) { expectImageLimits(s, 250, 0, 64, 0, 900); } },
        { "HTTP limits are read, and those that are no positive number keep the shipped ones",
          "<HttpLimits headerLines='50' headerBytes='x' bodyMB='3' msecs='-1' connectMsecs='900'/>",
          { "WARN Invalid HttpLimits headerBytes value: x", "WARN Invalid HttpLimits msecs value: -1" },
          [](const TestingSettings* s) {
              // Each attribute is judged on its own: the unusable headerBytes and msecs stay 0
              // while the three good ones around them are taken.
              const HttpLimits limits = s->httpLimits();
              EXPECT_EQ(limits.headerLines, 50);
              EXPECT_EQ(limits.headerBytes, 0);
              EXPECT_EQ(limits.bodyMegabytes, 3);
              EXPECT_EQ(limits.timeoutMsecs, 0);
              EXPECT_EQ(limits.connectMsecs, 900);
          } },
        { "the web page script bound is read, and one that is no positive number keeps the shipped one",
          "<WebLimits scriptMsecs='1500'/><WebLimits scriptMsecs='soon'/>",
          { "WARN Invalid WebLimits scriptMsecs value: soon" },
          [](const TestingSettings* s) { EXPECT_EQ(s->webScriptMsecs(), 1500); } },
        { "page limits are read, and those that are no positive number keep the shipped ones",
          "<pagelimits imagePixels='1000' depth='0' svgElements='many'/><PageLimits depth='64'/>",
          { "WARN Invalid PageLimits depth value: 0", "WARN Invalid PageLimits svgElements value: many" },
          [](const TestingSettings* s) {
              // The depth of 0 is refused, but the later element still sets it to 64. The warnings
              // use the regular spelling of the name although the file wrote it in lower case.
              const PageLimits limits = s->pageLimits();
              EXPECT_EQ(limits.imagePixels, 1000);
              EXPECT_EQ(limits.markupDepth, 64);
              EXPECT_EQ(limits.svgElements, 0);
          } },
        { "the budgets of outside pages are read, and those that are no positive number keep the shipped ones",
          "<WebLimits budgetMsecs='1500' windowMsecs='0' memoryMB='64' domDepth='deep'/>",
          { "WARN Invalid WebLimits windowMsecs value: 0", "WARN Invalid WebLimits domDepth value: deep" },
          [](const TestingSettings* s) {
              // These four come from the same WebLimits element as scriptMsecs; a refused window
              // or depth does not affect the budget and the memory next to it.
              EXPECT_EQ(s->webBudgetMsecs(), 1500);
              EXPECT_EQ(s->webWindowMsecs(), 0);
              EXPECT_EQ(s->webMemoryMB(), 64);
              EXPECT_EQ(s->webDomDepth(), 0);
          } },
        { "a time-out that is no positive number keeps the default",
          "<Timeout msecs='abc'/><Timeout msecs='0'/><Timeout msecs='-5'/><Timeout msecs='99999999999'/>",
          { "WARN Invalid Timeout msecs value: abc", "WARN Invalid Timeout msecs value: 0",
            "WARN Invalid Timeout msecs value: -5", "WARN Invalid Timeout msecs value: 99999999999" },
          [](const TestingSettings* s) { EXPECT_EQ(s->timeoutMsecs(), 10000); } },
        { "a time-out without msecs",
          "<Timeout ms='5'/>", { "WARN Invalid Timeout node: missing msecs attribute" },
          [](const TestingSettings* s) { EXPECT_EQ(s->timeoutMsecs(), 10000); } },
        { "a server without url keeps the host",
          "<Server updateUrl='http://127.0.0.1:1/zd/update/'/>", { "WARN Server node: missing url attribute" },
          [](const TestingSettings* s) {
              // The two addresses are independent: without url the default host stays, yet the
              // updateUrl of the same element is used.
              EXPECT_EQ(s->serverUrl(), TestingSettings::defaultServerUrl());
              EXPECT_TRUE(s->useTestingUpdateUrl());
          } },
        { "a server without updateUrl",
          "<Server url='h'/>", { "WARN Server node: missing updateUrl attribute" },
          [](const TestingSettings* s) {
              // The reverse of the case before: the host is taken, and the update address remains
              // the default one.
              EXPECT_EQ(s->serverUrl(), QString("h"));
              EXPECT_FALSE(s->useTestingUpdateUrl());
              EXPECT_EQ(s->updateUrl(), TestingSettings::defaultUpdateUrl());
          } },
        { "reinstall hooks false and missing",
          "<ReinstallHooksOption Value='false'/><ReinstallHooksOption/>",
          { "WARN Invalid ReinstallHooksOption node: missing Value attribute" },
          [](const TestingSettings* s) { EXPECT_FALSE(s->reinstallHooksOption()); } },
        { "update check span that is no number",
          "<UpdateParams UpdateCheckSpanSecs='daily' DelayUpdateSpanSecs='60'/>",
          { "WARN Invalid UpdateCheckSpanSecs value: daily" },
          [](const TestingSettings* s) { EXPECT_EQ(s->delayUpdateSpanSecs(), 60); } },
        { "update delay that is no number, zero or negative",
          "<UpdateParams UpdateCheckSpanSecs='1' DelayUpdateSpanSecs='later'/>"
          "<UpdateParams UpdateCheckSpanSecs='1' DelayUpdateSpanSecs='0'/>"
          "<UpdateParams UpdateCheckSpanSecs='1' DelayUpdateSpanSecs='-5'/>"
          "<UpdateParams UpdateCheckSpanSecs='1' DelayUpdateSpanSecs='99999999999'/>",
          { "WARN Invalid DelayUpdateSpanSecs value: later", "WARN Invalid DelayUpdateSpanSecs value: 0",
            "WARN Invalid DelayUpdateSpanSecs value: -5", "WARN Invalid DelayUpdateSpanSecs value: 99999999999" },
          [](const TestingSettings* s) { EXPECT_EQ(s->delayUpdateSpanSecs(), 14400); } },
        { "update parameters missing one attribute",
          "<UpdateParams DelayUpdateSpanSecs='60'/>",
          { "WARN Invalid UpdateParams node: missing UpdateCheckSpanSecs/DelayUpdateSpanSecs attribute" },
          [](const TestingSettings* s) { EXPECT_EQ(s->delayUpdateSpanSecs(), 14400); } },
        { "web view values",
          "<WebView contextMenuEnabled='maybe'/><WebView/>",
          { "WARN Invalid WebView contextMenuEnabled value: maybe",
            "WARN Invalid WebView node: missing contextMenuEnabled attribute" },
          [](const TestingSettings* s) { EXPECT_TRUE(s->webViewContextMenuEnabled()); } },
        { "output with one attribute",
          "<Output html='/tmp/o.html'/>",
          { "WARN Output node: missing xsl attribute", "WARN Output node: missing htmlReplaced attribute" },
          [](const TestingSettings* s) {
              // A missing output path is reported but does not keep the given one from being
              // stored.
              EXPECT_EQ(s->outputHtml(), QString("/tmp/o.html"));
              EXPECT_TRUE(s->outputXsl().isEmpty());
          } },
        { "flags without value or with another value",
          "<LogDebug/><ShowWordAndContext/><DisableAnalytics/>"
          "<LogDebug value='1'/><ShowWordAndContext value='yes'/><DisableAnalytics value='on'/>",
          { "WARN Invalid LogDebug node: missing value attribute",
            "WARN Invalid ShowWordAndContext node: missing value attribute",
            "WARN Invalid DisableAnalytics node: missing value attribute",
            "WARN Invalid LogDebug value value: 1",
            "WARN Invalid ShowWordAndContext value value: yes",
            "WARN Invalid DisableAnalytics value value: on" },
          [](const TestingSettings* s) {
              // Only true and false count as values. "1", "yes" and "on" are reported like a
              // missing value and leave the switch off; the warnings follow the order of the file.
              EXPECT_FALSE(s->logDebug());
              EXPECT_FALSE(s->showWordAndContext());
              EXPECT_FALSE(s->analyticsDisabled());
          } },
        { "analytics disabled=false reads nothing else",
          "<Analytics disabled='false' url='http://collector' id='x' pwd='y'/>", {},
          [](const TestingSettings* s) {
              // Once the disabled attribute is present, the other attributes are not looked at,
              // even when it says false. That is why the address and the key stay empty here
              // without a warning.
              EXPECT_FALSE(s->analyticsDisabled());
              EXPECT_TRUE(s->analyticsUrl().isEmpty());
              EXPECT_TRUE(s->analyticsKey().isEmpty());
          } },
        { "analytics disabled by either element",
          "<Analytics Disabled='TRUE'/><Analytics/><DisableAnalytics value='false'/><Compression/><Settings/>", {},
          [](const TestingSettings* s) {
              // One element that says true is enough; neither the empty Analytics nor the
              // DisableAnalytics with false after it switches analytics on again. Compression and
              // Settings without attributes are accepted in silence.
              EXPECT_TRUE(s->analyticsDisabled());
              EXPECT_FALSE(s->compressionDisabled());
              EXPECT_TRUE(s->plainSettingsFile().isEmpty());
          } },
        { "retry values missing",
          "<GeneralSettings><RetryAutoLogin retry_seconds='9'/></GeneralSettings>"
          "<GeneralSettings><RetryAutoLogin max_retries='4'/></GeneralSettings>",
          { "WARN Invalid RetryAutoLogin node: missing max_retries attribute",
            "WARN Invalid RetryAutoLogin node: missing retry_seconds attribute" },
          [](const TestingSettings* s) {
              // The retry count is read first, and without it the seconds are skipped too, so the
              // 9 of the first element is lost. The second element sets the count to 4 and only
              // lacks the seconds, which stay at 50.
              EXPECT_EQ(s->retryAutoLoginMaxRetries(), 4);
              EXPECT_EQ(s->retryAutoLoginSeconds(), 50);
          } },
        { "balloon hours win over seconds",
          "<GeneralSettings><NoSearchBalloon after_hours='2' after_seconds='5'/></GeneralSettings>", {},
          [](const TestingSettings* s) { EXPECT_EQ(s->noSearchBalloonSeconds(), 7200); } },
        { "balloon hours beyond range and missing",
          "<GeneralSettings><NoSearchBalloon after_hours='2000000'/><NoSearchBalloon/></GeneralSettings>",
          { "WARN Invalid NoSearchBalloon node: missing after_hours or after_seconds attribute" },
          [](const TestingSettings* s) { EXPECT_EQ(s->noSearchBalloonSeconds(), INT_MAX); } },
        { "update offer in seconds, hours, and missing",
          "<GeneralSettings><UpdateOffer after_seconds='5'/><UpdateOffer/></GeneralSettings>",
          { "WARN Invalid UpdateOffer node: missing after_hours or after_seconds attribute" },
          [](const TestingSettings* s) { EXPECT_EQ(s->updateOfferSeconds(), 5); } },
        { "update offer hours win over seconds",
          "<GeneralSettings><UpdateOffer after_hours='3' after_seconds='5'/></GeneralSettings>", {},
          [](const TestingSettings* s) { EXPECT_EQ(s->updateOfferSeconds(), 10800); } },
        { "empty server requests",
          "<ServerRequests/>", {},
          [](const TestingSettings* s) {
              // Filled beforehand to show that a failed lookup leaves the caller's strings alone.
              QString path = "p";
              QString method = "m";
              // An empty element still counts as having server requests, so this answer does not
              // promise that any lookup succeeds.
              EXPECT_TRUE(s->hasServerRequests());
              EXPECT_FALSE(s->serverRequest(1, path, method));
              EXPECT_EQ(path, QString("p"));
              EXPECT_EQ(method, QString("m"));
          } },
        { "bad requests",
          "<ServerRequests><Request path='/p' method='m'/><Request name='Nope' path='/p' method='m'/>"
          "<Request name='' path='/p' method='m'/><Request name='Ping' method='m'/><Request name='Ping' path='/p'/>"
          "<Request name='logout' path='/out' method='bye'/></ServerRequests>",
          { "WARN Invalid Request node: missing name attribute",
            "WARN Invalid Request node: invalid name attribute",
            "WARN Invalid Request node: invalid name attribute",
            "WARN Invalid Request node: missing path attribute",
            "WARN Invalid Request node: missing method attribute" },
          [](const TestingSettings* s) {
              QString path;
              QString method;
              // Both Ping requests lack an attribute and are dropped whole. The valid logout at
              // the end of the list is still stored, under code 2.
              EXPECT_FALSE(s->serverRequest(24, path, method));
              EXPECT_TRUE(s->serverRequest(2, path, method));
              EXPECT_EQ(path, QString("/out"));
          } },
        { "XML limits that are no positive numbers",
          "<XmlLimits depth='0' nodes='many' attributes='-5'/><XmlLimits Nodes='1.5'/>",
          { "WARN Invalid XmlLimits depth value: 0", "WARN Invalid XmlLimits nodes value: many",
            "WARN Invalid XmlLimits attributes value: -5", "WARN Invalid XmlLimits nodes value: 1.5" },
          [](const TestingSettings* s) { expectXmlBounds(s, 256, 50000, 50000); } },
        { "an XML limit on its own",
          "<XmlLimits nodes='70'/>", {},
          [](const TestingSettings* s) { expectXmlBounds(s, 256, 70, 50000); } },
        { "unknown elements, comments and text",
          "text<!-- note --><Unknown value='true'/><Timeout2 msecs='1'/><![CDATA[x]]><?pi data?>"
          "<Outer><Timeout msecs='1'/></Outer>",
          { "WARN Unknown element Unknown ignored", "WARN Unknown element Timeout2 ignored",
            "WARN Unknown element Outer ignored" },
          [](const TestingSettings* s) { expectDefaults(s); } },
        { "server addresses that are no host or web address",
          "<Server url='http://h/x' scheme='ftp' updateUrl='not an address'/><Server url='h:99999' updateUrl='file:///u'/>",
          { "WARN Invalid Server url value: http://h/x", "WARN Invalid Server scheme value: ftp",
            "WARN Invalid Server updateUrl value: not an address", "WARN Invalid Server url value: h:99999",
            "WARN Invalid Server updateUrl value: file:///u" },
          [](const TestingSettings* s) {
              EXPECT_EQ(s->serverUrl(), TestingSettings::defaultServerUrl());
              // The unknown scheme "ftp" is not taken over; http stays.
              EXPECT_EQ(s->serverScheme(), QString("http"));
              EXPECT_FALSE(s->useTestingUpdateUrl());
              EXPECT_EQ(s->updateUrl(), TestingSettings::defaultUpdateUrl());
          } },
        { "retry and balloon values that are no number, and an unknown setting",
          "<GeneralSettings><RetryAutoLogin max_retries='x' retry_seconds='9'/><NoSearchBalloon after_hours='soon'/>"
          "</GeneralSettings><GeneralSettings><RetryAutoLogin max_retries='2' retry_seconds='-1'/>"
          "<NoSearchBalloon after_seconds='-1'/><Other/></GeneralSettings>",
          { "WARN Invalid RetryAutoLogin max_retries value: x", "WARN Invalid NoSearchBalloon after_hours value: soon",
            "WARN Invalid RetryAutoLogin retry_seconds value: -1",
            "WARN Invalid NoSearchBalloon after_seconds value: -1",
            "WARN Unknown element GeneralSettings/Other ignored" },
          [](const TestingSettings* s) {
              // In the first element the bad count of "x" also keeps the 9 seconds from being
              // used. The second one sets the count to 2, but its -1 seconds are refused, so 50
              // stays.
              EXPECT_EQ(s->retryAutoLoginMaxRetries(), 2);
              EXPECT_EQ(s->retryAutoLoginSeconds(), 50);
              // Neither the word in hours nor the negative number of seconds replaces the default
              // of 4 days.
              EXPECT_EQ(s->noSearchBalloonSeconds(), 345600);
          } },
        { "switches that are neither true nor false",
          "<ReinstallHooksOption Value='yes'/><Compression disabled='1'/><Analytics disabled='no' url='http://c'/>",
          { "WARN Invalid ReinstallHooksOption Value value: yes", "WARN Invalid Compression disabled value: 1",
            "WARN Invalid Analytics disabled value: no" },
          [](const TestingSettings* s) {
              // A value that is neither true nor false is reported and leaves the switch as it was
              // by default.
              EXPECT_FALSE(s->reinstallHooksOption());
              EXPECT_FALSE(s->compressionDisabled());
              EXPECT_FALSE(s->analyticsDisabled());
              // The disabled attribute is present though invalid, so the address next to it is not
              // read, just as with a valid false.
              EXPECT_TRUE(s->analyticsUrl().isEmpty());
          } },
        { "an analytics address that is no web address",
          "<Analytics url='collector' id='7' pwd='k-secret'/>", { "WARN Invalid Analytics url value: collector" },
          [](const TestingSettings* s) {
              // Only the address is dropped; the id and the key of the same element are kept. The
              // warning quotes the address and never the key.
              EXPECT_TRUE(s->analyticsUrl().isEmpty());
              EXPECT_EQ(s->analyticsId(), QString("7"));
              EXPECT_EQ(s->analyticsKey(), QString("k-secret"));
          } },
        { "requests with a path that is no path or without a method, and an unknown request",
          "<ServerRequests><Request name='login' path='ws/a.php' method='m'/>"
          "<Request name='logout' path='/out' method=''/><Other/></ServerRequests>",
          { "WARN Invalid Request path value: ws/a.php", "WARN Invalid Request method value: ",
            "WARN Unknown element ServerRequests/Other ignored" },
          [](const TestingSettings* s) {
              // A path has to begin with a slash, and a method must not be empty. Either fault
              // drops the whole request, so both codes stay without an entry.
              QString path;
              QString method;
              EXPECT_FALSE(s->serverRequest(1, path, method));
              EXPECT_FALSE(s->serverRequest(2, path, method));
          } },
    };

    // All rows run on the same settings object and log. This works because each load starts from
    // the defaults and only its own messages are collected.
    for (const BadInputCase& row : cases) {
        SCOPED_TRACE(row.name);
        const QStringList messages = loadBody(row.body);
        // Fatal, because first(), last() and the cut below need both frame lines to be there.
        ASSERT_GE(messages.size(), 2);
        EXPECT_EQ(messages.first(), QString("INFO Entering TestingSettings::load"));
        EXPECT_EQ(messages.last(), QString("INFO Leaving TestingSettings::load  correctly"));
        // Removes the Entering and Leaving lines, so 5 messages leave 3 warnings. Number, wording
        // and order must match exactly; an extra warning fails as well.
        EXPECT_EQ(messages.mid(1, messages.size() - 2), row.warnings);
        row.check(settings);
    }
    // Covers the log of every row, including the one above that reads this key and warns about the
    // address beside it.
    EXPECT_FALSE(logMessages().join('\n').contains("k-secret"));
}

// Reads a file of the source tree, so the tests need that tree at the path fixed when they were
// built. A failure gives an empty string, which callers have to notice themselves.
QString sourceText(const QString& relative)
{
    QFile file(QStringLiteral(ZELTO_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The examples of the documents load without a warning, and the overrides
// document names every element the program reads, and every limit.
TEST_F(TestingSettingsTest, TheDocumentsShowWhatTheProgramReads)
{
    // The indented blocks of the documents that hold a whole file.
    const QRegularExpression example(QStringLiteral("^ +<TestingSettings>.*?</TestingSettings>"),
                                     QRegularExpression::DotMatchesEverythingOption
                                         | QRegularExpression::MultilineOption);
    // Counts the examples over both documents, so that the test cannot pass by finding none.
    int examples = 0;
    for (const char* document : { "README.md", "docs/developer-overrides.md" }) {
        SCOPED_TRACE(document);
        const QString text = sourceText(QString::fromLatin1(document));
        ASSERT_FALSE(text.isEmpty());
        // The count goes up in the loop header, once for each block found. Each block is written
        // as the settings file just as it stands, indentation included.
        for (auto match = example.globalMatch(text); match.hasNext(); ++examples) {
            const QString xml = match.next().captured(0);
            SCOPED_TRACE(xml.toStdString());
            writeSettings(xml.toUtf8());
            // Only the two frame lines may appear, so an example with an unknown element or a
            // refused value fails here.
            EXPECT_EQ(loadAndCollect(), QStringList({ "INFO Entering TestingSettings::load",
                                                      "INFO Leaving TestingSettings::load  correctly" }));
        }
    }
    EXPECT_GE(examples, 2);

    // Every name the reader compares an element's name with.
    const QString reader = sourceText(QStringLiteral("app/core/TestingSettings.cpp"));
    const QString document = sourceText(QStringLiteral("docs/developer-overrides.md"));
    // Finds the element names in the reader's source by the two call forms is("...") and
    // tagNameEqualsNoCase(child, QStringLiteral("...")). If the reader compares names in another
    // way, this pattern has to follow.
    const QRegularExpression readName(
        QStringLiteral(R"re((?:is\(|tagNameEqualsNoCase\(child, QStringLiteral\()"(\w+)"\))re"));
    QStringList names;
    for (auto match = readName.globalMatch(reader); match.hasNext();)
        names << match.next().captured(1);
    // Guards against a pattern that no longer fits the source: without names the loop below would
    // check nothing and pass.
    EXPECT_GE(names.size(), 25);
    for (const QString& name : names)
        EXPECT_TRUE(document.contains("`<" + name + ">`")) << name.toStdString() << " is not in the document";

    // Every attribute of each limits element, in that element's row.
    const QRegularExpression limits(QStringLiteral(R"re(readPositiveLimits\(element, "(\w+)",(.*?)\}\);)re"),
                                    QRegularExpression::DotMatchesEverythingOption);
    // Applied to the table inside one readPositiveLimits() call, where each entry opens with the
    // attribute name in quotes followed by the address of its target.
    const QRegularExpression limit(QStringLiteral(R"re(\{ "(\w+)", &)re"));
    int attributes = 0;
    for (auto match = limits.globalMatch(reader); match.hasNext();) {
        const QRegularExpressionMatch element = match.next();
        // The document must have a table row that starts with exactly this text, including the
        // spaces and the backquotes.
        const QString rowStart = "| `<" + element.captured(1) + ">` |";
        const int at = document.indexOf(rowStart);
        ASSERT_GE(at, 0) << element.captured(1).toStdString();
        // Cut to a single line, so an attribute that is mentioned only in another element's row
        // does not count.
        const QString row = document.mid(at, document.indexOf('\n', at) - at);
        for (auto named = limit.globalMatch(element.captured(2)); named.hasNext(); ++attributes) {
            const QString attribute = named.next().captured(1);
            EXPECT_TRUE(row.contains("`" + attribute + "`"))
                << element.captured(1).toStdString() << " " << attribute.toStdString() << " is not in its row";
        }
    }
    // As with the names above, a lower bound on the matches shows that both patterns still find
    // the limits.
    EXPECT_GE(attributes, 30);
}

// A file with another root is an error in the log, but the load still ends in the regular way with
// its Leaving line.
TEST_F(TestingSettingsTest, WrongRootReadsNothing)
{
    // The elements inside are valid ones whose values differ from the defaults, so reading them in
    // spite of the root would show.
    writeSettings("<Settings><Timeout msecs='5'/><LogDebug value='true'/></Settings>");
    const QStringList messages = loadAndCollect();
    EXPECT_EQ(messages, QStringList({ "INFO Entering TestingSettings::load",
                                      "ERROR Invalid root element at testing_settings.xml",
                                      "INFO Leaving TestingSettings::load  correctly" }));
    expectDefaults(settings);

    // The root name itself matches without regard to case.
    writeSettings("<TESTINGSETTINGS><Timeout msecs='5'/></TESTINGSETTINGS>");
    loadAndCollect();
    EXPECT_EQ(settings->timeoutMsecs(), 5);
}

// None of these files can be used, and each leaves the defaults in place with a single warning.
// The load stops there, so the Leaving line is absent.
TEST_F(TestingSettingsTest, BrokenOrUnreadableFilesKeepTheDefaults)
{
    // The Timeout element is never closed. Its value of 5 comes before the error and still must
    // not be applied, since the file counts as a whole.
    writeSettings("<TestingSettings><Timeout msecs='5'></TestingSettings>");
    EXPECT_EQ(loadAndCollect(), QStringList({ "INFO Entering TestingSettings::load",
                                              "WARN Error parsing settings file." }));
    expectDefaults(settings);

    writeSettings("");
    // value(1) gives an empty string when the list is too short, so a missing warning is a plain
    // failure and not a crash.
    EXPECT_EQ(loadAndCollect().value(1), QString("WARN Error parsing settings file."));

    ASSERT_TRUE(QFile::remove(dir.path() + "/testing_settings.xml"));
    // A folder now has the name of the settings file, so the path exists but cannot be read as a
    // file.
    ASSERT_TRUE(QDir().mkdir(dir.path() + "/testing_settings.xml"));
    EXPECT_EQ(loadAndCollect(),
              QStringList({ "INFO Entering TestingSettings::load",
                            "WARN Testing settings file " + dir.path()
                                + "/testing_settings.xml is a folder, not a regular file; it is taken as absent" }));
    expectDefaults(settings);
}

// A second load must not keep anything from the first one, or values that were removed from the
// file would live on.
TEST_F(TestingSettingsTest, ReloadStartsFromTheDefaults)
{
    loadBody("<Output xsl='a' html='b' htmlReplaced='c'/><Timeout msecs='1'/><XmlLimits nodes='9'/>"
             "<FakeResponses><Response opCode='2' errCode='1'/></FakeResponses>");
    // Makes sure the first load took effect; otherwise the empty values after the second one would
    // prove nothing.
    EXPECT_EQ(settings->outputXsl(), QString("a"));
    EXPECT_TRUE(settings->hasFakeResponse(2));

    writeSettings("<TestingSettings><Timeout msecs='2'/></TestingSettings>");
    settings->load();
    EXPECT_TRUE(settings->outputXsl().isEmpty());
    EXPECT_TRUE(settings->outputHtml().isEmpty());
    EXPECT_TRUE(settings->outputHtmlReplaced().isEmpty());
    EXPECT_FALSE(settings->hasFakeResponse(2));
    EXPECT_EQ(settings->timeoutMsecs(), 2);
    expectXmlBounds(settings, 256, 50000, 50000);
    // The data folder is not a value from the file. It survives the reset, as the next load has to
    // find the file through it.
    EXPECT_EQ(settings->dataDir(), dir.path());
}

TEST_F(TestingSettingsTest, FakeRepliesThroughTheInterface)
{
    // There is no file in the new folder, so this load just clears what an earlier test left in
    // the shared object.
    settings->load();
    // A reply set from code is stored whole, sequence number included, whereas one read from the
    // file has only the two codes.
    ServerInterfaceTypes::ControlData reply(2);
    reply.errCode = 302;
    reply.seqNum = 9;
    settings->setFakeResponse(reply);
    ASSERT_TRUE(settings->hasFakeResponse(2));
    EXPECT_EQ(settings->getControlData(2).errCode, 302);
    EXPECT_EQ(settings->getControlData(2).seqNum, 9);

    // Setting a reply from code is subject to the same rule as reading one: code 26 cannot be
    // faked, so it is dropped with a warning and not stored.
    const QStringList before = logMessages();
    settings->setFakeResponse(ServerInterfaceTypes::ControlData(26));
    EXPECT_FALSE(settings->hasFakeResponse(26));
    EXPECT_EQ(logMessages().mid(before.size()), QStringList({ "WARN TestingSettings unhandled opCode." }));

    // Written out by hand because the text of the exception is compared too. FAIL() catches the
    // case that nothing is thrown at all.
    try {
        settings->getControlData(5);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TestingSettings::getControlData() for an unknown operation code");
    }

    // Takes effect at once and without a load; the getter returns exactly the list that was set.
    settings->setEnabledLanguages({ Language::Russian });
    EXPECT_EQ(settings->enabledLanguages(), QList<Language::LangEnum>({ Language::Russian }));
}

} // namespace
