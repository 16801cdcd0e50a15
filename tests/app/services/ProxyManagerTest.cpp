/*
 * Checks how proxy settings become the proxy that Qt's network classes really use. The fixture
 * runs an origin server and a forwarding proxy on the loopback; a test writes a mode to Settings,
 * calls ProxyManager::refreshProxySettings, and then looks at the application proxy, at the
 * requests each server counted and at the log. Settings, the application proxy, the log and the
 * environment are shared by the whole process, so they are put in a known state around each test.
 * The last tests leave the servers out and run PAC scripts directly in ProxyAutoConfig, with
 * made-up addresses and short time limits.
 */
#include "services/ProxyAutoConfig.h"
#include "services/ProxyManager.h"

#include "core/PacLimits.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "EnvironmentValue.h"
#include "ForwardProxyStandIn.h"
#include "LoopbackHttpServer.h"
#include "NoDefaultRoute.h"
#include "PacScriptStandIn.h"

namespace {

// The origin server's name: clients never send loopback addresses through a
// proxy, so requests that should go through it name the server instead.
const QString kOriginName = QStringLiteral("origin.zelto.test");

// The error starts as UnknownNetworkError, so a request that never finished cannot be taken for a
// success.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QByteArray body;
};

// Uses the caller's manager, because the proxy that manager ends up with is what the tests are
// about. It waits up to 8 seconds; after that the untouched result is returned and the unfinished
// reply is destroyed with its pointer.
Fetched fetch(QNetworkAccessManager& manager, const QString& url)
{
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    Fetched result;
    if (!finished.wait(8000))
        return result;
    result.error = reply->error();
    result.body = reply->readAll();
    return result;
}

// Gives each test an origin that serves PAC scripts, a proxy that relays and counts, and a log of
// its own. Tests choose a mode with setManual, setScript or setMode; nothing takes effect until
// they call refreshProxySettings.
class ProxyManagerOverLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        AppLog::instance()->init(logDir.path());
        // Several tests look for messages in the log, so none may be dropped for its level.
        AppLog::instance()->setLevel(AppLogger::Debug);
        scripts = std::make_shared<PacScriptStandIn>();
        origin.addService(scripts);
        ASSERT_TRUE(origin.start());
        forwarder = std::make_shared<ForwardProxyStandIn>();
        // Only the forwarder learns this name. A request for it succeeds through the proxy and
        // fails without it, which is how the tests tell the two ways apart.
        forwarder->addLoopbackName(kOriginName);
        proxy.addService(forwarder);
        ASSERT_TRUE(proxy.start());
        // The scripts name the proxy by address and port, and the port is known only once the
        // proxy has started.
        scripts->setProxyAddress(proxy.hostAndPort());
        // An earlier test in the same process may have left a mode or a proxy behind; both are
        // cleared before the test starts.
        setMode(ProxyManager::NoProxy);
        ProxyManager::unsetApplicationProxy(true);
    }

    void TearDown() override
    {
        // The proxy is taken out of use before its server stops, so that no later request is sent
        // to a port where nobody listens any more.
        setMode(ProxyManager::NoProxy);
        ProxyManager::unsetApplicationProxy(true);
        Settings::instance()->setProxyUsername(QString());
        Settings::instance()->setProxyPassword(QString());
        proxy.stop();
        origin.stop();
        // The log is closed here because its folder is a member, removed right after TearDown.
        AppLog::instance()->shutdown();
    }

    // Settings keep the mode as three separate switches. Setting all of them each time leaves at
    // most one on; NoProxy is the state with all three off.
    static void setMode(ProxyManager::Mode mode)
    {
        Settings* settings = Settings::instance();
        settings->setUseProxy(mode == ProxyManager::ProxyManual);
        settings->setUseScriptAuto(mode == ProxyManager::ProxyScriptURL);
        settings->setUseAutoDetect(mode == ProxyManager::ProxyAutoDetect);
    }

    // Points the settings at the loopback proxy. User and password are written every time, so a
    // call without them also clears those of an earlier call.
    void setManual(const QString& user = QString(), const QString& password = QString())
    {
        setMode(ProxyManager::ProxyManual);
        Settings::instance()->setProxyServer(QStringLiteral("127.0.0.1"));
        Settings::instance()->setProxyPort(QString::number(proxy.port()));
        Settings::instance()->setProxyUsername(user);
        Settings::instance()->setProxyPassword(password);
    }

    // The location may be an address or the path of a local file; tests pass both.
    void setScript(const QString& location)
    {
        setMode(ProxyManager::ProxyScriptURL);
        Settings::instance()->setProxyScriptUrl(location);
    }

    QString scriptUrl(const QString& name) const
    {
        return QStringLiteral("http://%1/pac/%2.pac").arg(origin.hostAndPort(), name);
    }

    // A file our own fetcher reads; the origin is reached by name.
    QString originUrl(const QString& host) const
    {
        // The PAC file serves here as any small file would. Its text contains DIRECT, by which a
        // test can tell that the body arrived.
        return QStringLiteral("http://%1:%2/pac/direct.pac").arg(host).arg(origin.port());
    }

    // Reads the whole log from its beginning. A test that cares only about its current row notes
    // the length first and searches the rest, or compares counts.
    QString log() const
    {
        QFile file(AppLog::instance()->filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A sentinel proxy, so that "left as it was" shows.
    static void installSentinel()
    {
        // Forced, so that it is installed whatever was there before. Its port, 9, also differs
        // from that of the loopback proxy, so either host or port is enough to recognise it.
        ProxyManager::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("sentinel"), 9), true);
    }

    // The scripts are downloaded online, whatever an earlier test left.
    const EnvironmentValue forcedOnline { "ZELTO_FORCE_ONLINE", "1" };
    QTemporaryDir logDir;
    LoopbackHttpServer origin;
    LoopbackHttpServer proxy;
    std::shared_ptr<PacScriptStandIn> scripts;
    std::shared_ptr<ForwardProxyStandIn> forwarder;
};

} // namespace

TEST_F(ProxyManagerOverLoopback, ManualProxyCarriesTheApplicationsTraffic)
{
    setManual();
    ProxyManager::refreshProxySettings();

    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    EXPECT_EQ(applied.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(applied.hostName(), QString("127.0.0.1"));
    EXPECT_EQ(applied.port(), proxy.port());

    QNetworkAccessManager manager;
    const Fetched fetched = fetch(manager, originUrl(kOriginName));
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_TRUE(fetched.body.contains("DIRECT"));
    // ASSERT, because taking the first request of an empty list on the next line would not be
    // valid.
    ASSERT_EQ(proxy.requestCount(), 1);
    // A client that talks to a proxy puts the full address in the request line, not just the path.
    // Finding it whole proves that the request was made as a proxy request.
    EXPECT_EQ(proxy.requests().first().path, originUrl(kOriginName).toLatin1());
    // One request at each server and one relayed: the proxy passed it on instead of answering it.
    EXPECT_EQ(origin.requestCount(), 1);
    EXPECT_EQ(forwarder->relayedCount(), 1);
    EXPECT_TRUE(log().contains("Setting up proxy: 127.0.0.1:" + QString::number(proxy.port())));
}

// The right credentials are relayed, a wrong password and no credentials at all both end in the
// authentication error. None of the rows may leave the password in the log.
TEST_F(ProxyManagerOverLoopback, ProxyCredentialsAreSentAndARefusalEndsTheRequest)
{
    forwarder->requireCredentials("ana", "s3creto");
    struct Row {
        const char* user;
        const char* password;
        bool relayed;
    };
    const Row rows[] = { { "ana", "s3creto", true }, { "ana", "wrong", false }, { "", "", false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.user) + ":" + row.password);
        proxy.clearRequests();
        // The relay counter runs on from row to row, unlike the request list cleared above, so the
        // rows compare it with its value before the fetch.
        const int relayedBefore = forwarder->relayedCount();
        setManual(row.user, row.password);
        ProxyManager::refreshProxySettings();
        // A new manager for each row: one that is kept remembers credentials that worked and could
        // send them again in the next row.
        QNetworkAccessManager manager;
        const Fetched fetched = fetch(manager, originUrl(kOriginName));
        if (row.relayed) {
            EXPECT_EQ(fetched.error, QNetworkReply::NoError);
            // The last request is looked at because one without credentials may have come before
            // it. Basic authentication sends user, colon and password in Base64.
            EXPECT_EQ(proxy.requests().last().header("Proxy-Authorization"), "Basic " + QByteArray("ana:s3creto").toBase64());
            EXPECT_EQ(forwarder->relayedCount(), relayedBefore + 1);
        } else {
            // The refused request has to end with this error and not hang until the wait runs out,
            // which would show as UnknownNetworkError.
            EXPECT_EQ(fetched.error, QNetworkReply::ProxyAuthenticationRequiredError);
            EXPECT_EQ(forwarder->relayedCount(), relayedBefore);
        }
    }
    // Searched after all rows, so it covers the accepted log-in as well as the refused ones.
    EXPECT_FALSE(log().contains("s3creto"));
}

TEST_F(ProxyManagerOverLoopback, NoProxyModeGoesDirect)
{
    // A proxy is installed first; otherwise the test would pass even if switching to no proxy did
    // nothing.
    setManual();
    ProxyManager::refreshProxySettings();
    setMode(ProxyManager::NoProxy);
    ProxyManager::refreshProxySettings();

    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    QNetworkAccessManager manager;
    EXPECT_EQ(fetch(manager, originUrl(QStringLiteral("127.0.0.1"))).error, QNetworkReply::NoError);
    // The name only the proxy knows cannot be reached directly.
    EXPECT_EQ(fetch(manager, originUrl(kOriginName)).error, QNetworkReply::HostNotFoundError);
    EXPECT_EQ(proxy.requestCount(), 0);
    // One, from the request by address. The request by name failed at the look-up and never
    // reached the origin.
    EXPECT_EQ(origin.requestCount(), 1);
    EXPECT_TRUE(log().contains("ProxyManager: Unsetting application proxy"));
}

TEST_F(ProxyManagerOverLoopback, PacScriptsChooseTheProxy)
{
    // A script that was stopped or has no function to call answers DIRECT, so the proxy is
    // removed. A thrown error becomes the answer's text, which names no proxy, and then the
    // installed one stays; the same holds for a script that could not be downloaded.
    enum Outcome { ThroughProxy, Direct, LeftAsItWas, UnreachableProxy };
    struct Row {
        const char* script;
        Outcome outcome;
    };
    const Row rows[] = {
        { "proxy", ThroughProxy },         { "slow", ThroughProxy },         { "direct", Direct },
        { "missing-function", Direct },    { "not-javascript", Direct },     { "endless-loop", Direct },
        { "throwing", LeftAsItWas },       { "garbage", LeftAsItWas },       { "no-such-script", LeftAsItWas },
        { "unreachable", UnreachableProxy },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        // Put back for each row, so that what the previous row installed cannot pass for this
        // row's result.
        installSentinel();
        proxy.clearRequests();
        setScript(scriptUrl(row.script));
        QElapsedTimer clock;
        clock.start();
        ProxyManager::refreshProxySettings();
        // The looping script is stopped after about a second, not left to run.
        EXPECT_LT(clock.elapsed(), 15000);

        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        QNetworkAccessManager manager;
        switch (row.outcome) {
        case ThroughProxy:
            EXPECT_EQ(applied.type(), QNetworkProxy::HttpProxy);
            // The port is compared because it was picked when the server started: no fixed value
            // in a script could match it by luck.
            EXPECT_EQ(applied.port(), proxy.port());
            EXPECT_EQ(fetch(manager, originUrl(kOriginName)).error, QNetworkReply::NoError);
            // This is the fetch just above. The script's own download went to the origin without
            // passing through the proxy.
            EXPECT_EQ(proxy.requestCount(), 1);
            break;
        case Direct:
            EXPECT_EQ(applied.type(), QNetworkProxy::NoProxy);
            EXPECT_EQ(fetch(manager, originUrl(QStringLiteral("127.0.0.1"))).error, QNetworkReply::NoError);
            EXPECT_EQ(proxy.requestCount(), 0);
            break;
        case LeftAsItWas:
            EXPECT_EQ(applied.hostName(), QString("sentinel"));
            break;
        case UnreachableProxy:
            // The script names port 1, where nothing listens. The proxy is installed all the same:
            // whether it can be reached shows only when a request uses it.
            EXPECT_EQ(applied.port(), 1);
        {
            // Qt may report the refusal as the proxy's or as a plain one; either counts.
            const QNetworkReply::NetworkError error = fetch(manager, originUrl(kOriginName)).error;
            EXPECT_TRUE(error == QNetworkReply::ProxyConnectionRefusedError
                        || error == QNetworkReply::ConnectionRefusedError) << error;
            break;
        }
        }
    }
    // Read once after all rows, since each message belongs to one of them: the loop, an answer
    // that names no proxy, and the missing script.
    const QString text = log();
    EXPECT_TRUE(text.contains("ProxyManager: PAC script stopped after 1000 ms"));
    EXPECT_TRUE(text.contains("ProxyManager: Error configuring a proxy"));
    EXPECT_TRUE(text.contains("Cannot get contents located in " + scriptUrl("no-such-script")));
}

TEST_F(ProxyManagerOverLoopback, PacScriptFromALocalFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("local.pac");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written here and not kept ready because it has to contain the port this run's
    // proxy was given.
    file.write("function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" + QByteArray::number(proxy.port())
               + "\"; }\n");
    // Closed before it is used, so that the text has left the buffer when ProxyManager reads the
    // file.
    file.close();

    installSentinel();
    setScript(path);
    ProxyManager::refreshProxySettings();
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), proxy.port());

    // A file that is missing must not undo a proxy that works, so the sentinel has to survive the
    // refresh.
    installSentinel();
    setScript(path + ".missing");
    ProxyManager::refreshProxySettings();
    EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("sentinel"));
    EXPECT_TRUE(log().contains("Cannot get contents located in " + path + ".missing"));
}

// Offline the script is not downloaded: no name is looked up, no connection
// opened, and the log says why; a local file still reads. The loopback,
// where no network is used, is reached on a machine without a network.
TEST_F(ProxyManagerOverLoopback, OfflineNoScriptIsDownloaded)
{
    QTemporaryDir dir;
    const QString local = QDir(dir.path()).filePath("local.pac");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" + QByteArray::number(proxy.port())
               + "\"; }\n");
    file.close();
    // A routing table without a default route. Rows that use it make the machine look as if it had
    // no network, without touching the real one.
    const NoDefaultRoute noRoute;
    ASSERT_TRUE(noRoute.isValid());

    enum Outcome { Refused, ThroughProxy };
    const struct {
        // "0" declares the machine offline outright; nullptr leaves the variable out, so that the
        // routing table decides.
        const char* forced;
        bool noRoute;
        QString location;
        Outcome outcome;
    } rows[] = {
        { "0", false, scriptUrl("proxy"), Refused },
        { "0", false, local, ThroughProxy },
        { "0", false, QUrl::fromLocalFile(local).toString(), ThroughProxy },
        // A name no resolver knows: refused before any look-up.
        { nullptr, true, QStringLiteral("http://pac.zelto.test:%1/pac/proxy.pac").arg(origin.port()), Refused },
        { nullptr, true, scriptUrl("proxy"), ThroughProxy },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(row.forced).arg(row.noRoute).arg(row.location).toStdString());
        // These two replace the fixture's forced online state and are made anew for each row.
        const EnvironmentValue forced("ZELTO_FORCE_ONLINE", row.forced, row.forced != nullptr);
        const EnvironmentValue routing("ZELTO_ROUTE_TABLE", noRoute.path(), row.noRoute);
        installSentinel();
        // Counted before the refresh: a refused script must not even open a connection.
        const int connections = origin.connectionCount();
        const QString refusal = "ProxyManager: PAC script not fetched offline: " + row.location;
        // The address of the script named proxy is refused in the first row and allowed in the
        // last. The rows therefore compare counts; a plain search of the log would find the first
        // row's message again in the last.
        const int refusals = log().count(refusal);
        setScript(row.location);
        ProxyManager::refreshProxySettings();
        if (row.outcome == Refused) {
            EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("sentinel"));
            EXPECT_EQ(origin.connectionCount(), connections);
            EXPECT_EQ(log().count(refusal), refusals + 1);
            // This message belongs to a download that was tried and failed. It must be absent,
            // because offline the download is not to be tried at all.
            EXPECT_FALSE(log().contains("Cannot get contents located in " + row.location));
        } else {
            EXPECT_EQ(QNetworkProxy::applicationProxy().port(), proxy.port());
            EXPECT_EQ(log().count(refusal), refusals);
        }
    }
}

// Offline a script read from a file runs, but its name look-ups answer no
// address instead of asking the resolver.
TEST_F(ProxyManagerOverLoopback, OfflineTheScriptLooksUpNoName)
{
    QTemporaryDir dir;
    const QString local = QDir(dir.path()).filePath("resolving.pac");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script turns the look-up into a visible choice: null gives the proxy, any address gives
    // DIRECT. The name localhost resolves without a network, so a null can only come from the
    // offline rule.
    file.write("function FindProxyForURL(url, host) {\n"
               "    return dnsResolve(\"localhost\") === null ? \"PROXY 127.0.0.1:" + QByteArray::number(proxy.port())
               + "\" : \"DIRECT\";\n}\n");
    file.close();
    const struct {
        const char* forced;
        bool looksUp;
    } rows[] = { { "0", false }, { "1", true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.forced);
        const EnvironmentValue forced("ZELTO_FORCE_ONLINE", row.forced);
        installSentinel();
        // A local file, since a script to be downloaded would be refused offline and would never
        // get as far as its look-up.
        setScript(local);
        ProxyManager::refreshProxySettings();
        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        if (row.looksUp) {
            EXPECT_EQ(applied.type(), QNetworkProxy::NoProxy);
        } else {
            EXPECT_EQ(applied.port(), proxy.port());
        }
    }
}

// A PAC file is a few kilobytes: a larger one is refused before anything
// runs it, read from disk or downloaded (stopped as soon as more than the
// limit has arrived, also when it arrives compressed and small).
TEST_F(ProxyManagerOverLoopback, ScriptsLargerThanTheSizeLimitAreRefusedBeforeTheyRun)
{
    const int limit = PacLimits().scriptBytes;
    // The limit is pinned because the message expected below spells it out as 1048576.
    ASSERT_EQ(limit, 1024 * 1024);
    // A script of exactly `size` bytes that chooses the proxy.
    const auto script = [this](int size) {
        // The text ends by opening a comment, and the filling goes into that comment. The script
        // can so be brought to any size, from its own length up, without changing what it does.
        QByteArray text = "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:"
                          + QByteArray::number(proxy.port()) + "\"; }\n//";
        return text + QByteArray(size - text.size(), 'x');
    };
    enum Source { LocalFile, Download, CompressedDownload };
    const struct {
        const char* name;
        Source source;
        // The size as the script would be run. For compressed rows it is the size after unpacking;
        // a long run of one letter travels as far less.
        int size;
        bool refused;
    } rows[] = {
        { "a file at the limit", LocalFile, limit, false },
        { "a file one byte larger", LocalFile, limit + 1, true },
        { "a download at the limit", Download, limit, false },
        { "a download one byte larger", Download, limit + 1, true },
        { "a compressed download at the limit", CompressedDownload, limit, false },
        { "a compressed download of 4 MB", CompressedDownload, 4 * limit, true },
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString location;
        if (row.source == LocalFile) {
            location = QDir(dir.path()).filePath("sized.pac");
            QFile file(location);
            // Both file rows use the same path, so what the earlier one wrote is cut away first.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(script(row.size));
        } else {
            Behaviour sized;
            sized.body = script(row.size);
            sized.gzip = row.source == CompressedDownload ? Behaviour::GzipAlways : Behaviour::GzipOff;
            // The queued answer takes the place of the script named in the address. That script
            // would answer DIRECT, so finding the proxy's port below shows that the sized body is
            // the one that ran.
            origin.queueBehaviour(sized);
            location = scriptUrl("direct");
        }
        installSentinel();
        const int logStart = log().size();
        setScript(location);
        ProxyManager::refreshProxySettings();
        if (row.refused) {
            // Refusal counts as having no script: the proxy in use stays, and is not replaced by a
            // direct connection.
            EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("sentinel"));
            EXPECT_TRUE(log().mid(logStart).contains(
                QString("ProxyManager: PAC script larger than 1048576 bytes refused: %1").arg(location)));
        } else {
            EXPECT_EQ(QNetworkProxy::applicationProxy().port(), proxy.port());
        }
        // Drops a queued answer that was not used, which would otherwise be served in the next
        // row.
        origin.clearBehaviours();
    }
}

// The developer overrides set the limits (testing_settings.xml, PacLimits).
TEST_F(ProxyManagerOverLoopback, TheDevelopersPacLimitsApply)
{
    TestingSettings* testing = TestingSettings::instance();
    // The limits sit in an object shared by the whole process. The destructor puts the earlier
    // ones back however the test is left.
    struct Restore {
        TestingSettings* testing;
        PacLimits before;
        ~Restore() { testing->setPacLimits(before); }
    } restore{ testing, testing->pacLimits() };
    // A 0 leaves that limit as shipped. The first row sets only the time, to 200 ms, and its
    // script still runs; taken literally, a size limit of 0 bytes would have refused it.
    const auto overridden = [](int msecs, int memoryMegabytes, int scriptBytes) {
        return PacLimits{ msecs, memoryMegabytes, scriptBytes, 0 };
    };
    // One step that no check inside the engine can stop, some 16 s (with
    // memory enough for its two flat texts).
    const QByteArray oneLongStep = "function FindProxyForURL(url, host) { var s = 'x', t = 'y';"
                                   " for (var i = 0; i < 28; i++) { s += s; t += t; }"
                                   " return s == t ? 'PROXY 127.0.0.1:1' : 'PROXY 127.0.0.1:2'; }";
    // Two of the limits end a script that is already running, the third keeps it from starting.
    // That is why the outcomes differ: a stopped script means a direct connection, a refused one
    // leaves the sentinel.
    const struct {
        const char* name;
        const char* script;
        QByteArray body;  // served instead of the script when set
        PacLimits limits;
        bool direct;  // else: refused, left as it was
        const char* logged;
    } rows[] = {
        { "a loop", "endless-loop", {}, overridden(200, 0, 0), true,
          "ProxyManager: PAC script stopped after 200 ms" },
        { "one long step", "direct", oneLongStep, overridden(200, 2048, 0), true,
          "ProxyManager: PAC script stopped after 200 ms" },
        { "a script over a small size limit", "proxy", {}, overridden(0, 0, 100), false,
          "ProxyManager: PAC script larger than 100 bytes refused" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the refresh, which is when the script is fetched and run under them.
        testing->setPacLimits(row.limits);
        if (!row.body.isEmpty()) {
            Behaviour served;
            served.body = row.body;
            origin.queueBehaviour(served);
        }
        installSentinel();
        // Both of the first two rows log the same message, so only what is added from here on
        // counts for this row.
        const int logStart = log().size();
        setScript(scriptUrl(row.script));
        QElapsedTimer clock;
        clock.start();
        ProxyManager::refreshProxySettings();
        // Whatever the load, a fraction of what the long step takes here.
        EXPECT_LT(clock.elapsed(), 10000);
        if (row.direct)
            EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        else
            EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("sentinel"));
        EXPECT_TRUE(log().mid(logStart).contains(row.logged)) << log().mid(logStart).toStdString();
        origin.clearBehaviours();
    }
}

TEST_F(ProxyManagerOverLoopback, ASilentScriptServerCostsAtMostTheFetchWait)
{
    // The lambda is called on the spot and its result becomes the answer to every request: the
    // server takes the request and says nothing.
    origin.setDefaultBehaviour([] {
        Behaviour silent;
        silent.action = Behaviour::Silence;
        return silent;
    }());
    installSentinel();
    setScript(scriptUrl("proxy"));
    QElapsedTimer clock;
    clock.start();
    // The call blocks while it waits for the script. The lower bound after it shows that the
    // silent server was really waited for, and that the script was not simply refused.
    ProxyManager::refreshProxySettings();
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 2840);
    // Without a limit on the wait the call would not come back, since the server never answers.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("sentinel"));
}

// In this mode the proxy is read from http_proxy, the variable common on Unix systems. The mode
// gives no address itself, so what gets installed can only have come from there.
TEST_F(ProxyManagerOverLoopback, SystemProxyComesFromTheEnvironment)
{
    // A null value means that the variable was not set, which differs from set but empty. The
    // restoring below keeps the two apart.
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
    setMode(ProxyManager::ProxyAutoDetect);
    // The variable has to be in place for this call only. It is restored straight afterwards,
    // before any check, so that a failing check cannot leave it changed.
    ProxyManager::refreshProxySettings();
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);

    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), proxy.port());
    QNetworkAccessManager manager;
    // The variable has its old value again by now: the proxy once read stays in force without it.
    EXPECT_EQ(fetch(manager, originUrl(kOriginName)).error, QNetworkReply::NoError);
    EXPECT_EQ(proxy.requestCount(), 1);
}

// A manager given a proxy directly uses it for everything, while the application's proxy is passed
// over for loopback addresses. The manager must therefore also lose it when the mode changes.
TEST_F(ProxyManagerOverLoopback, WebPageManagersGetTheProxyAsTheirOwn)
{
    setManual();
    ProxyManager::refreshProxySettings();
    QNetworkAccessManager manager;
    ProxyManager::applyToNetworkManager(&manager);
    EXPECT_EQ(manager.proxy().type(), QNetworkProxy::HttpProxy);
    // A proxy of its own carries even loopback requests.
    EXPECT_EQ(fetch(manager, originUrl(QStringLiteral("127.0.0.1"))).error, QNetworkReply::NoError);
    // The proxy saw the request although it named 127.0.0.1.
    EXPECT_EQ(proxy.requestCount(), 1);

    setMode(ProxyManager::NoProxy);
    // There is no refresh in between: handing the manager over again after the change of mode has
    // to be enough to take its proxy away.
    ProxyManager::applyToNetworkManager(&manager);
    EXPECT_EQ(manager.proxy().type(), QNetworkProxy::NoProxy);

    // A null manager is accepted and only leaves a line in the log.
    ProxyManager::applyToNetworkManager(nullptr);
    EXPECT_TRUE(log().contains("QNetworkAccessManager in QWebPage is null"));
}

TEST_F(ProxyManagerOverLoopback, ScriptAnswersAreTakenApartPieceByPiece)
{
    struct Row {
        const char* answer;
        const char* host;  // "sentinel": nothing configured
        int port;
    };
    // Pieces are split at semicolons and tried in turn. In the third row "h:1:2" has one colon too
    // many, so DIRECT is used, which shows as an empty host and port 0. In the second row the
    // piece is " DIRECT" with its blank, which is not recognised, so nothing is configured. A port
    // that is no number and an empty answer also leave the sentinel.
    const Row rows[] = {
        { "PROXY h:8080; DIRECT", "h", 8080 },
        { "PROXY h:1:2; DIRECT", "sentinel", 9 },  // the blank before DIRECT is kept
        { "PROXY h:1:2;DIRECT", "", 0 },
        { "PROXY   h:3128", "h", 3128 },
        { "PROXY h:port", "sentinel", 9 },
        { "", "sentinel", 9 },
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        const QString path = QDir(dir.path()).filePath("answer.pac");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The answer goes between double quotes in the script, so the rows must not contain a
        // quote or a backslash.
        file.write(QByteArray("function FindProxyForURL(url, host) { return \"") + row.answer + "\"; }");
        file.close();
        installSentinel();
        setScript(path);
        ProxyManager::refreshProxySettings();
        EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString(row.host));
        EXPECT_EQ(QNetworkProxy::applicationProxy().port(), row.port);
    }
    EXPECT_TRUE(log().contains("Wrong format on Proxy port: port"));
}

// makeHttpProxy does two things: it fills the out value and, under conditions, installs the proxy.
// The checks keep them apart by comparing the returned value and the application's proxy
// separately.
TEST_F(ProxyManagerOverLoopback, WithoutForceOnlyAWhollyDifferentProxyIsInstalled)
{
    QNetworkProxy out;
    // Forced, so that the unforced calls below start from a known proxy, first:8080.
    ASSERT_TRUE(ProxyManager::makeHttpProxy(out, "first", "8080", "", "", true));
    // Differs in the port only: returned, not installed.
    ASSERT_TRUE(ProxyManager::makeHttpProxy(out, "first", "8081", "", "", false));
    EXPECT_EQ(out.port(), 8081);
    // The out value says 8081 while the application still uses 8080: without force, a difference
    // in the port alone is not enough.
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), 8080);
    // Host and port differ, the type does not.
    ProxyManager::makeHttpProxy(out, "second", "8082", "", "", false);
    EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("first"));
    // A bad port leaves the out value alone.
    EXPECT_FALSE(ProxyManager::makeHttpProxy(out, "third", "80a", "", "", true));
    EXPECT_EQ(out.hostName(), QString("second"));
    // No proxy mode never forces: with nothing installed it changes nothing.
    ProxyManager::unsetApplicationProxy(true);
    installSentinel();
    ProxyManager::unsetApplicationProxy(true);
    // Installed straight through Qt, past ProxyManager, which has just removed its own. The
    // unforced call that follows must leave this foreign proxy where it is.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "outside", 1));
    ProxyManager::configureProxy(false);
    EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("outside"));
}

namespace {

// What a machine's interfaces and resolver could give, so that the rows do
// not depend on the machine running them.
QList<QHostAddress> addresses(const QStringList& texts)
{
    QList<QHostAddress> list;
    // The order is kept, and it matters: dnsResolve and myIpAddress take the first address that
    // suits them.
    for (const QString& text : texts)
        list << QHostAddress(text);
    return list;
}

// Replaces the machine's interfaces and resolver for one ProxyAutoConfig. Call it before the
// script runs.
void giveMadeUpAddresses(ProxyAutoConfig& pac)
{
    pac.setInterfaceAddresses(addresses({ "127.0.0.1", "::1", "fe80::1", "192.0.2.7", "198.51.100.1" }));
    // Debian's hosts file gives localhost ::1 first.
    pac.setNameTable({ { "localhost", addresses({ "::1", "127.0.0.1" }) },
                       { "v6only.test", addresses({ "2001:db8::1" }) },
                       { "pair.test", addresses({ "192.0.2.20", "192.0.2.21" }) } });
}

// Runs one expression inside a PAC script and returns its value as text. String() turns null and
// undefined into the words "null" and "undefined", so a row can expect them like any other value.
// The script gets ProxyManager's own probe address and host.
QString answerOf(ProxyAutoConfig& pac, const QString& expression)
{
    pac.setConfig(QStringLiteral("function FindProxyForURL(url, host) { return String(%1); }").arg(expression));
    return pac.findProxyForUrl(ProxyManager::probeUrl(), ProxyManager::probeHost());
}

} // namespace

TEST(ProxyAutoConfig, PacFunctions)
{
    struct Row {
        const char* expression;
        const char* expected;
    };
    const Row rows[] = {
        { "isInNet('192.168.1.20', '192.168.0.0', '255.255.0.0')", "true" },
        { "isInNet('10.1.1.1', '192.168.0.0', '255.255.0.0')", "false" },
        { "isInNet('myhost', '0.0.0.0', '255.0.0.0')", "true" },
        { "shExpMatch('http://a.example/b', 'http://*/b')", "true" },
        { "shExpMatch('ABC.example', 'abc.*')", "false" },
        { "shExpMatch('a1', 'a[0-9]')", "true" },
        { "shExpMatch('a1x', 'a?')", "false" },
        // PAC addresses are IPv4, whatever else the name has.
        { "dnsResolve('localhost')", "127.0.0.1" },
        { "dnsResolve('pair.test')", "192.0.2.20" },
        { "dnsResolve('v6only.test')", "null" },
        { "isInNet(dnsResolve('localhost'), '127.0.0.0', '255.0.0.0')", "true" },
        { "dnsResolve('no-such-host.invalid')", "null" },
        { "myIpAddress()", "192.0.2.7" },
        { "isInNet(myIpAddress(), '192.0.2.0', '255.255.255.0')", "true" },
        { "debug('x')", "undefined" },
        { "(function() { try { isInNet(1); } catch (e) { return e.message; } })()", "isInNet takes three arguments" },
        { "(function() { try { shExpMatch(); } catch (e) { return e.message; } })()", "shExpMatch takes two arguments" },
        { "(function() { try { dnsResolve(); } catch (e) { return e.message; } })()", "dnsResolve takes one arguments" },
        { "(function() { try { myIpAddress(1); } catch (e) { return e.message; } })()", "myIpAddress takes no arguments" },
        { "(function() { try { debug(); } catch (e) { return e.message; } })()", "Debug takes one argument" },
        { "url + ' ' + host", "http://www.zelto.orvantis.example/ .zelto.orvantis.example" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        // A minute is far more than any row needs, so that a busy machine does not turn a slow
        // answer into DIRECT.
        ProxyAutoConfig pac(60000);
        giveMadeUpAddresses(pac);
        EXPECT_EQ(answerOf(pac, row.expression), QString(row.expected));
        EXPECT_FALSE(pac.timedOut());
    }
    // A new object without a script: getConfig then returns a fixed text instead of an empty one.
    ProxyAutoConfig pac;
    EXPECT_EQ(pac.getConfig(), QString("UNDEFINED ProxyAutoConfig::getConfig()"));
    pac.setConfig("function FindProxyForURL(url, host) { throw new Error('boom'); }");
    // An uncaught error is handed back as the answer, with its text. The caller has to find out
    // that this names no proxy.
    EXPECT_EQ(pac.findProxyForUrl("u", "h"), QString("Error: boom"));
}

// The first IPv4 address in the interfaces' order that is not 127.0.0.1;
// undefined when there is none.
TEST(ProxyAutoConfig, MyIpAddressSkipsTheLoopbackAddressAndIsUndefinedWithoutAnother)
{
    const struct {
        QStringList interfaces;
        const char* expected;
    } rows[] = {
        { { "127.0.0.1", "::1", "10.0.0.5" }, "10.0.0.5" },
        { { "2001:db8::5", "fe80::1", "172.16.0.9", "10.0.0.5" }, "172.16.0.9" },
        { { "127.0.0.1", "::1" }, "undefined" },
        { { "127.0.0.1" }, "undefined" },
        { { "::1", "2001:db8::5" }, "undefined" },
        { {}, "undefined" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.interfaces.join(' ').toStdString());
        ProxyAutoConfig pac(60000);
        // An empty list has to mean a machine without addresses, as the last row expects, and must
        // not fall back to the real interfaces.
        pac.setInterfaceAddresses(addresses(row.interfaces));
        EXPECT_EQ(answerOf(pac, "typeof myIpAddress() === 'undefined' ? 'undefined' : myIpAddress()"),
                  QString(row.expected));
    }
}

// Unless told otherwise the functions ask the machine: address literals
// need no resolver, and myIpAddress picks from the interfaces' own list.
TEST(ProxyAutoConfig, ByDefaultTheMachineAnswers)
{
    QString expectedOwn = "undefined";
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress(QHostAddress::LocalHost)) {
            expectedOwn = address.toString();
            break;
        }
    }
    const struct {
        const char* expression;
        QString expected;
    } rows[] = {
        { "dnsResolve('127.0.0.1')", "127.0.0.1" },
        { "dnsResolve('192.0.2.44')", "192.0.2.44" },
        { "dnsResolve('::1')", "null" },
        { "String(myIpAddress())", expectedOwn },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        // No addresses are set on this object, unlike in the tests above, so the answers come from
        // the machine.
        ProxyAutoConfig pac(60000);
        EXPECT_EQ(answerOf(pac, row.expression), row.expected);
    }
}

TEST(ProxyAutoConfig, EveryStepThatRunsScriptCodeIsUnderTheLimit)
{
    // A memory-hungry script meets the memory limit or the time limit,
    // whichever comes first.
    enum Stop { Answers, TimedOut, TimedOutOrFailed };
    // Script code can run at several points: when the function is looked up, through a getter,
    // when it is called, and when its answer or a thrown value is turned into text. The rows put a
    // loop or an endless allocation at these points and then check that ordinary scripts still
    // answer through the same ones.
    const struct {
        const char* name;
        const char* script;
        // What is thrown is turned into text like an answer: 'PROXY e:3' comes back as it is, and
        // a value whose own toString throws gives an empty text. If no function can be had, the
        // answer is DIRECT.
        const char* answer;
        Stop stop;
    } rows[] = {
        { "answer whose toString loops",
          "function FindProxyForURL(u, h) { return { toString: function () { for (;;) {} } }; }", "DIRECT", TimedOut },
        { "getter on FindProxyForURL that loops",
          "Object.defineProperty(this, 'FindProxyForURL', { get: function () { for (;;) {} } });", "DIRECT", TimedOut },
        { "thrown object whose toString loops",
          "function FindProxyForURL(u, h) { throw { toString: function () { for (;;) {} } }; }", "DIRECT", TimedOut },
        { "memory-hungry answer",
          "function FindProxyForURL(u, h) { var a = []; for (;;) a.push(new Array(100000).join('x')); }", "DIRECT",
          TimedOutOrFailed },
        { "memory-hungry arrays",
          "function FindProxyForURL(u, h) { var a = []; for (;;) a.push(new Array(1000000)); }", "DIRECT",
          TimedOutOrFailed },
        { "getter that gives the function",
          "Object.defineProperty(this, 'FindProxyForURL', { get: function () {"
          " return function (u, h) { return 'PROXY g:1'; }; } });", "PROXY g:1", Answers },
        { "answer whose toString answers",
          "function FindProxyForURL(u, h) { return { toString: function () { return 'PROXY t:2'; } }; }", "PROXY t:2",
          Answers },
        { "thrown text", "function FindProxyForURL(u, h) { throw 'PROXY e:3'; }", "PROXY e:3", Answers },
        { "thrown object whose toString throws",
          "function FindProxyForURL(u, h) { throw { toString: function () { throw 1; } }; }", "", Answers },
        { "a number", "function FindProxyForURL(u, h) { return 5; }", "5", Answers },
        { "not a function", "var FindProxyForURL = 'PROXY n:4';", "DIRECT", Answers },
        { "getter that throws",
          "Object.defineProperty(this, 'FindProxyForURL', { get: function () { throw 'x'; } });", "DIRECT", Answers },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Short, because the looping rows always use all of it.
        ProxyAutoConfig pac(300);
        pac.setConfig(row.script);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(pac.findProxyForUrl("http://u/", "h"), QString(row.answer));
        switch (row.stop) {
        case Answers:
            // An odd answer, such as the number 5 or an empty text, is still an answer: neither
            // flag may be set for it.
            EXPECT_FALSE(pac.timedOut() || pac.failed());
            break;
        case TimedOut:
            EXPECT_TRUE(pac.timedOut());
            break;
        case TimedOutOrFailed:
            EXPECT_TRUE(pac.timedOut() || pac.failed());
            break;
        }
        // Unlimited, the looping ones would never end: whatever the load,
        // they end within a fraction of this.
        EXPECT_LT(clock.elapsed(), 30000);
    }
    // Here the endless code stands outside any function, so it runs as soon as the script is
    // evaluated, before there is a FindProxyForURL to call.
    ProxyAutoConfig pac(300);
    QElapsedTimer clock;
    // Started before setConfig, so that the bound covers both calls, whichever of them evaluates
    // the script.
    clock.start();
    pac.setConfig("var a = []; for (;;) a.push(new Array(100000).join('x'));");
    EXPECT_EQ(pac.findProxyForUrl("http://u/", "h"), QString("DIRECT"));
    EXPECT_TRUE(pac.timedOut() || pac.failed());
    EXPECT_LT(clock.elapsed(), 30000);
}

// One object takes three scripts in turn: a loop at the top level, a script that answers, and a
// loop inside the function. Being stopped once must not spoil the object for the next script.
TEST(ProxyAutoConfig, EveryEvaluationHasATimeLimit)
{
    ProxyAutoConfig pac(200);
    QElapsedTimer clock;
    clock.start();
    pac.setConfig("var n = 0; while (true) { n++; }");
    EXPECT_EQ(pac.findProxyForUrl("u", "h"), QString("DIRECT"));
    EXPECT_TRUE(pac.timedOut());
    EXPECT_LT(clock.elapsed(), 20000);
    // The next script runs as before.
    pac.setConfig("function FindProxyForURL(url, host) { return 'PROXY a:1'; }");
    // Checked before the new script is asked anything: giving a script clears the flag the
    // previous one left.
    EXPECT_FALSE(pac.timedOut());
    EXPECT_EQ(pac.findProxyForUrl("u", "h"), QString("PROXY a:1"));
    pac.setConfig("function FindProxyForURL(url, host) { for (;;) {} }");
    // Restarted, so that the time of the first loop does not count against this one.
    clock.restart();
    EXPECT_EQ(pac.findProxyForUrl("u", "h"), QString("DIRECT"));
    EXPECT_TRUE(pac.timedOut());
    EXPECT_LT(clock.elapsed(), 20000);
}
