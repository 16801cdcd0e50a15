/*
 * Checks how usage events and device data are queued, logged, sent in batches, retried and kept on
 * disk. The first group of tests works on the process-wide Analytics object and looks only at its
 * queue and its log lines. The second group builds short-timed clients of its own that post to a
 * collector on the loopback, then compares what the collector received with what the client still
 * holds. Log, overrides and environment are shared by the whole process, so each case notes where
 * its log begins, and overrides or variables it changes are put back afterwards.
 */
#include "AnalyticsQueue.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/Analytics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Base fixture for both groups. The log is never emptied between tests; a case sees only its own
// lines because SetUp notes the file's size and newLog reads from there.
class AnalyticsQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static, so the folder outlives the suite: the log object keeps writing there until the
        // program ends. The derived fixture inherits this function, so it runs again for that
        // suite and gets the same folder.
        static QTemporaryDir logDir;
        AppLog::instance()->init(logDir.path());
        // The queue's file, which each test clears, goes there too, not into
        // the folder the tests run in.
        Analytics::instance()->setDataDir(logDir.path());
    }
    void SetUp() override
    {
        // The queue is bounded: a full one from earlier tests would drop what a test adds.
        clearAnalytics();
        // Taken after the queue is cleared, so lines written by the clearing stay out of newLog.
        // The value is a byte offset and matches the seek there.
        m_logStart = QFileInfo(AppLog::instance()->filePath()).size();
    }

    // Text logged since SetUp. The file is opened afresh on each call, so a test can call this
    // repeatedly while waiting for a line to appear.
    QString newLog() const
    {
        QFile file(AppLog::instance()->filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        file.seek(m_logStart);
        return QString::fromUtf8(file.readAll());
    }

    // Replaces the test overrides with the given XML by way of a file. They live in a process-wide
    // object and hold until the next load, which is why tests finish by loading an empty element.
    // A failed ASSERT here leaves this helper only, not the calling test.
    static void loadOverrides(const QByteArray& xml)
    {
        static QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath("testing_settings.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        // Closed before loading, so that the buffered text is on disk when load reads the file.
        file.close();
        TestingSettings::instance()->setDataDir(dir.path());
        TestingSettings::instance()->load();
    }

    qint64 m_logStart = 0;
};

} // namespace

TEST_F(AnalyticsQueue, ItemsAreEscapedQueuedAndLogged)
{
    Analytics* analytics = Analytics::instance();
    analytics->event("UI.Menu.About&More");
    analytics->eventWithData("Global.FirstExecution", "1.0&beta");
    analytics->deviceData("Settings.Language", "es");

    // Looks at the last three items only, so the case does not depend on the queue having been
    // empty.
    const QList<Analytics::Item> items = analytics->pending().mid(analytics->pending().size() - 3);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].type, int(Analytics::EventItem));
    // The ampersand is already escaped in the queue, not first when the batch is built; the log
    // lines below show the same escaped text.
    EXPECT_EQ(items[0].name, QString("UI.Menu.About%26More"));
    EXPECT_TRUE(items[0].value.isEmpty());
    EXPECT_EQ(items[1].type, int(Analytics::EventItem));
    EXPECT_EQ(items[1].value, QString("1.0%26beta"));
    EXPECT_EQ(items[2].type, int(Analytics::DeviceDataItem));
    EXPECT_EQ(items[2].name, QString("Settings.Language"));
    EXPECT_EQ(items[2].value, QString("es"));
    for (const Analytics::Item& item : items)
        EXPECT_EQ(item.flushIndex, -1);

    const QString log = newLog();
    EXPECT_TRUE(log.contains("INFO Analytics - [KiB mem="));
    EXPECT_TRUE(log.contains("] Event: UI.Menu.About%26More\n"));
    EXPECT_TRUE(log.contains("] Event: Global.FirstExecution, Data: 1.0%26beta\n"));
    // Device data is written at debug level only.
    EXPECT_TRUE(log.contains("DEBUG Analytics - [KiB mem="));
    EXPECT_TRUE(log.contains("] DeviceData: Settings.Language, es\n"));
    // At Info the second value must leave no line. A new value, "ca", is used because the "es"
    // line is already in the part of the log being read.
    AppLog::instance()->setLevel(AppLogger::Info);
    analytics->deviceData("Settings.Language", "ca");
    // The log is shared with later cases, some of which look for DEBUG lines, so the level goes
    // back before the check.
    AppLog::instance()->setLevel(AppLogger::Debug);
    EXPECT_FALSE(newLog().contains("DeviceData: Settings.Language, ca"));
}

TEST_F(AnalyticsQueue, ASettingTheUserChangesIsQueuedAndLoggedAsDeviceData)
{
    // Device data is logged at debug level, so the level is raised for this case and the one found
    // is put back before the checks.
    const AppLogger::Level level = AppLog::instance()->level();
    AppLog::instance()->setLevel(AppLogger::Debug);
    Settings settings;
    // As the entry point does: the settings report to analytics.
    settings.setAnalytics(Analytics::instance());
    settings.setSpeechRate(-2);
    AppLog::instance()->setLevel(level);
    const Analytics::Item item = Analytics::instance()->pending().last();
    EXPECT_EQ(item.type, int(Analytics::DeviceDataItem));
    EXPECT_EQ(item.name, QString("Settings.SpeechRate"));
    EXPECT_EQ(item.value, QString("-2"));
    EXPECT_TRUE(newLog().contains("DeviceData: Settings.SpeechRate, -2"));
}

// The queue holds 101 items. Once it is full a new item takes the place of the last one, so the
// oldest events survive and the most recent one is always present.
TEST_F(AnalyticsQueue, FullQueueReplacesItsNewestItem)
{
    // A queue of its own: the shared one stays usable for the other cases.
    auto own = std::make_unique<Analytics>();
    own->setOffline(true);
    Analytics* analytics = own.get();
    // Events 0 to 100 fill the queue; 101 to 119 then each overwrite index 100, which ends as
    // Test.Event119.
    for (int i = 0; i < 120; ++i)
        analytics->event(QString("Test.Event%1").arg(i));
    const QList<Analytics::Item> items = analytics->pending();
    ASSERT_EQ(items.size(), 101);
    EXPECT_EQ(items.last().name, QString("Test.Event119"));
    // Tells replacing the newest from dropping the oldest: had the oldest been dropped, the queue
    // would hold events 19 to 119 and index 99 would be Test.Event118.
    EXPECT_NE(items.at(99).name, QString("Test.Event118"));
}

TEST_F(AnalyticsQueue, DisabledAnalyticsLogsButQueuesNothing)
{
    // Gives the queue a known last item, so the checks can show that the disabled event was
    // neither added nor put in its place.
    Analytics::instance()->event("Test.Before");
    const int before = Analytics::instance()->pending().size();
    loadOverrides("<TestingSettings><DisableAnalytics value=\"true\"/></TestingSettings>");
    Analytics::instance()->event("UI.Tray.Open");
    // Enabled again before the checks, since the override would otherwise stay in force for later
    // cases.
    loadOverrides("<TestingSettings/>");

    EXPECT_EQ(Analytics::instance()->pending().size(), before);
    EXPECT_EQ(Analytics::instance()->pending().last().name, QString("Test.Before"));
    EXPECT_TRUE(newLog().contains("Event: UI.Tray.Open"));
}

#include "AnalyticsCollectorStandIn.h"
#include "EnvironmentValue.h"
#include "LoopbackHttpServer.h"
#include "NoDefaultRoute.h"
#include "desktop/MachineId.h"

#include <QCryptographicHash>
#include <QTest>

#include <memory>

namespace {

// The collector and the overrides are given the same id and key; the signature and decryption
// checks on received batches depend on the two sides agreeing.
const QByteArray kAppId = "54321";
const QByteArray kKey = "0123456789abcdef0123456789ABCDEF";

// A client of its own (short timings) posting to the stand-in collector.
class AnalyticsOverLoopback : public AnalyticsQueue
{
protected:
    void SetUp() override
    {
        AnalyticsQueue::SetUp();
        // Online unless a test says otherwise; put back as found.
        hadForcedOnline = qEnvironmentVariableIsSet("ZELTO_FORCE_ONLINE");
        // Saved before the first ASSERT in this function: TearDown runs even when SetUp fails, and
        // it restores from these fields.
        forcedOnline = qgetenv("ZELTO_FORCE_ONLINE");
        qputenv("ZELTO_FORCE_ONLINE", "1");
        ASSERT_TRUE(dataDir.isValid());
        collector = std::make_shared<AnalyticsCollectorStandIn>(kAppId, kKey);
        server.addService(collector);
        ASSERT_TRUE(server.start());
        // Comes after the server has started, because the address contains the port it listens on.
        // Clients must be created after this point to post to the collector.
        loadOverrides("<TestingSettings><Analytics url=\"http://" + server.hostAndPort().toLatin1()
                      + "/capture_004\" id=\"" + kAppId + "\" pwd=\"" + kKey + "\"/></TestingSettings>");
    }

    void TearDown() override
    {
        server.stop();
        loadOverrides("<TestingSettings/>");
        // An unset variable and an empty one both read back as empty bytes, so the flag decides
        // between restoring the value and removing the variable.
        if (hadForcedOnline)
            qputenv("ZELTO_FORCE_ONLINE", forcedOnline);
        else
            qunsetenv("ZELTO_FORCE_ONLINE");
    }

    bool hadForcedOnline = false;
    QByteArray forcedOnline;

    // The request time-out is long unless a test means to meet it.
    std::unique_ptr<Analytics> client(bool offline = false, int requestTimeoutMs = 60000)
    {
        Analytics::Timing timing;
        timing.flushIntervalMs = 50;
        timing.requestTimeoutMs = requestTimeoutMs;
        // The wait after a failure starts here and doubles up to the cap: 100, 200, 400, then 400
        // again. It returns to 0 once a batch is confirmed.
        timing.firstRetryDelayMs = 100;
        timing.maxRetryDelayMs = 400;
        auto analytics = std::make_unique<Analytics>(timing);
        // All clients of one test share this folder, so a second client can load what the first
        // one saved.
        analytics->setDataDir(dataDir.path());
        analytics->setOffline(offline);
        return analytics;
    }

    // A missing or unreadable file gives empty bytes, the same as an empty file.
    QByteArray fileText() const
    {
        QFile file(QDir(dataDir.path()).filePath("analytics.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& text) const
    {
        QFile file(QDir(dataDir.path()).filePath("analytics.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dataDir;
    LoopbackHttpServer server;
    std::shared_ptr<AnalyticsCollectorStandIn> collector;
};

} // namespace

// Twenty-five items are queued at first and one more while the first batch is unanswered, so 26 go
// out as 10, 10 and 6.
TEST_F(AnalyticsOverLoopback, BatchesOfTenOneInFlightRemovedOnlyWhenConfirmed)
{
    Behaviour slow;
    slow.delayMs = 1500;  // the first batch is still unanswered when the checks below run
    server.queueBehaviour(slow);
    auto analytics = client();
    // The device id is the MD5, in hex, of the machine identifier without its dashes.
    EXPECT_EQ(analytics->device(),
              QString(QCryptographicHash::hash(machineIdentifier().remove('-').toLatin1(), QCryptographicHash::Md5).toHex()));
    analytics->event("UI.Menu.About&More");
    analytics->eventWithData("Global.FirstExecution", "1.0");
    analytics->deviceData("Settings.AutoRun", "true");
    // The user applies to items queued from here on. The three before it carry none, so the first
    // item has no "usr" and the fourth has the hash of "ana".
    analytics->setUser("ana");
    for (int i = 3; i < 25; ++i)
        analytics->event(QString("Test.Event%1").arg(i));

    // While the first batch waits for its answer nothing leaves the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 30000));
    // The ten items already sent are still counted: an item leaves the queue when its batch is
    // confirmed, not when it is posted.
    EXPECT_EQ(analytics->pending().size(), 25);
    analytics->event("Test.Late");
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->pending().isEmpty(); }, 30000));

    const QList<AnalyticsCollectorStandIn::Batch> batches = collector->batches();
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].items.size(), 10);
    EXPECT_EQ(batches[1].items.size(), 10);
    EXPECT_EQ(batches[2].items.size(), 6);
    EXPECT_EQ(server.maxRequestsInFlight(), 1);
    for (const auto& batch : batches) {
        EXPECT_TRUE(batch.signatureValid);
        EXPECT_TRUE(batch.decrypted);
    }
    const auto& first = batches[0].items;
    EXPECT_EQ(first[0].value("cmd"), QString("1"));
    EXPECT_EQ(first[0].value("evt"), QString("UI.Menu.About%26More"));
    EXPECT_EQ(first[0].value("dev"), analytics->device());
    EXPECT_FALSE(first[0].contains("usr"));
    EXPECT_EQ(first[1].value("data"), QString("1.0"));
    EXPECT_EQ(first[2].value("cmd"), QString("2"));
    EXPECT_EQ(first[2].value("key"), QString("Settings.AutoRun"));
    EXPECT_EQ(first[2].value("val"), QString("true"));
    EXPECT_EQ(first[3].value("usr"), QString(QCryptographicHash::hash("ana", QCryptographicHash::Md5).toHex()));
    // The item queued while the first batch was out went with the last one.
    EXPECT_EQ(batches[2].items.last().value("evt"), QString("Test.Late"));
    EXPECT_EQ(server.requests().first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The batch text stays out of the log unless debugging.
    EXPECT_TRUE(newLog().contains("DEBUG Analytics - [KiB mem="));
}

TEST_F(AnalyticsOverLoopback, FailedBatchesStayQueuedAndRetryWithADoublingCappedDelay)
{
    Behaviour silent;
    silent.action = Behaviour::Silence;
    Behaviour failing;
    failing.httpStatus = 500;
    // Answers are used up in order: one silence, then four 500s. The sixth request meets the
    // server's normal answer, which confirms the batch, hence six requests and five gaps.
    server.queueBehaviour(silent);
    for (int i = 0; i < 4; ++i)
        server.queueBehaviour(failing);
    // The short time-out applies to the silent first request; the 500s come back at once, so their
    // gaps consist of the retry delay alone.
    auto analytics = client(false, 300);
    for (int i = 0; i < 10; ++i)
        analytics->event(QString("Test.Event%1").arg(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->retryDelayMs() > 0; }, 30000));
    // Until a batch is confirmed every item stays queued, none in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // A delay above zero means a failed batch is waiting to be retried. This runs on every
        // poll, so the count of ten is checked across the whole series of failures.
        if (analytics->retryDelayMs() > 0) {
            EXPECT_EQ(analytics->pending().size(), 10);
        }
        return analytics->pending().isEmpty();
    }, 30000));
    EXPECT_EQ(analytics->retryDelayMs(), 0);

    // The gaps between attempts: the time-out, then 100, 200, 400, 400, 400 ms.
    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 6);
    const int expectedGaps[] = { 300 + 100, 200, 400, 400, 400 };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const qint64 gap = requests[i + 1].receivedMs - requests[i].receivedMs;
        // Measured where the requests arrive, so a late first arrival under
        // load shortens the next gap; the bounds still tell 200 from 400
        // and a capped 400 from an uncapped 800.
        EXPECT_GE(gap, expectedGaps[i] * 3 / 4);
        // For an expected 400 the accepted range is 300 to 749 ms, which leaves out both 200 and
        // 800.
        EXPECT_LT(gap, expectedGaps[i] + 350);
    }
    // Every retry starts again from the front of the queue.
    for (const auto& batch : collector->batches()) {
        EXPECT_EQ(batch.items.size(), 10);
        EXPECT_EQ(batch.items.first().value("evt"), QString("Test.Event0"));
    }
    const QString log = newLog();
    EXPECT_TRUE(log.contains("Aborting request (timeout) flushIndex: 0"));
    EXPECT_TRUE(log.contains("Reply error: InternalServerError"));
    // Delays here are all under a second, so the seconds shown are 0. The match is on the log's
    // exact wording, spelling included.
    EXPECT_TRUE(log.contains("retryPending: retry timout in 0 s"));
}

// A collector answer that never ends is cut at a few KiB, not at the
// time-out, and its batch stays queued for the next attempt.
TEST_F(AnalyticsOverLoopback, AnEndlessAnswerIsCutAtItsCapAndTheBatchSentAgain)
{
    const qint64 plenty = 64 * 1024 * 1024;
    // The server's own limit is 256 MiB, four times the amount checked below, so a count under 64
    // MiB shows that the client ended the answer.
    server.setEndlessLimitBytes(4 * plenty);
    Behaviour endless;
    endless.action = Behaviour::EndlessChunked;
    server.queueBehaviour(endless);
    auto analytics = client();
    for (int i = 0; i < 10; ++i)
        analytics->event(QString("Test.Event%1").arg(i));
    // The wait of 30 s is shorter than this client's 60 s request time-out, so the time-out cannot
    // be what ended the endless answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->pending().isEmpty(); }, 30000));
    EXPECT_LT(server.endlessBytesSent(), plenty);
    EXPECT_EQ(server.requestCount(), 2);
    // The same batch both times.
    const QList<AnalyticsCollectorStandIn::Batch> batches = collector->batches();
    ASSERT_EQ(batches.size(), 2);
    for (const auto& batch : batches) {
        EXPECT_EQ(batch.items.size(), 10);
        EXPECT_EQ(batch.items.first().value("evt"), QString("Test.Event0"));
    }
    EXPECT_TRUE(newLog().contains("Reply error: answer over 16384 bytes"));
}

TEST_F(AnalyticsOverLoopback, OfflineHoldsSendingUntilOnlineAgain)
{
    auto analytics = client(true);
    analytics->event("Test.WhileOffline");
    QTest::qWait(200);  // four flush intervals: nothing is sent
    EXPECT_EQ(server.requestCount(), 0);
    analytics->setOffline(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->pending().isEmpty(); }, 30000));

    // Going offline while a retry waits does not stop sending for good.
    server.queueBehaviour([] { Behaviour b; b.httpStatus = 500; return b; }());
    // The 500 is set up before the item is queued, so the item's first sending is the one that
    // fails and starts a retry.
    analytics->event("Test.Retried");
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->retryDelayMs() > 0; }, 30000));
    analytics->setOffline(true);
    // The retry comes due while offline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return newLog().contains("retryTimeout: will retry to flush"); }, 30000));
    analytics->setOffline(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->pending().isEmpty(); }, 30000));
    EXPECT_EQ(collector->batches().last().items.first().value("evt"), QString("Test.Retried"));
}

// Offline by the connection override, nothing is sent: the collector sees
// no connection, and the queue goes out once online again.
TEST_F(AnalyticsOverLoopback, OfflineByTheOverrideOpensNoConnection)
{
    qputenv("ZELTO_FORCE_ONLINE", "0");
    auto analytics = client();
    analytics->event("Test.WhileForcedOffline");
    // Ten flush intervals pass. Connections are counted rather than requests, so even one opened
    // and left unused would fail the check.
    EXPECT_FALSE(QTest::qWaitFor([&] { return server.connectionCount() > 0; }, 500));
    // The same client must pick up the change while it runs; it is not created anew.
    qputenv("ZELTO_FORCE_ONLINE", "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->pending().isEmpty(); }, 30000));
    EXPECT_EQ(collector->batches().last().items.first().value("evt"), QString("Test.WhileForcedOffline"));
}

// On a machine without a network only a collector on the loopback is
// reached; one elsewhere is not even looked up: no batch is attempted, so no
// reply error and no retry.
TEST_F(AnalyticsOverLoopback, WithoutANetworkOnlyTheLoopbackIsReached)
{
    const NoDefaultRoute noRoute;
    ASSERT_TRUE(noRoute.isValid());
    const EnvironmentValue routing("ZELTO_ROUTE_TABLE", noRoute.path());
    const EnvironmentValue forced("ZELTO_FORCE_ONLINE", QByteArray(), false);
    {
        // The host is a name this time, with the port of the running server, so only the kind of
        // host differs from the second half.
        loadOverrides("<TestingSettings><Analytics url=\"http://collector.zelto.test:" + QByteArray::number(server.port())
                      + "/capture_004\" id=\"" + kAppId + "\" pwd=\"" + kKey + "\"/></TestingSettings>");
        auto analytics = client();
        analytics->event("Test.ByName");
        // Either sign would betray an attempt: a retry delay follows a failed request, a
        // connection one that got through. The wait must therefore run out.
        EXPECT_FALSE(QTest::qWaitFor([&] { return analytics->retryDelayMs() > 0 || server.connectionCount() > 0; },
                                     500));
        EXPECT_EQ(analytics->pending().size(), 1);
        EXPECT_FALSE(newLog().contains("Reply error"));
    }
    loadOverrides("<TestingSettings><Analytics url=\"http://" + server.hostAndPort().toLatin1() + "/capture_004\" id=\""
                  + kAppId + "\" pwd=\"" + kKey + "\"/></TestingSettings>");
    auto analytics = client();
    analytics->event("Test.OnTheLoopback");
    ASSERT_TRUE(QTest::qWaitFor([&] { return analytics->pending().isEmpty(); }, 30000));
    EXPECT_EQ(collector->batches().last().items.first().value("evt"), QString("Test.OnTheLoopback"));
}

TEST_F(AnalyticsOverLoopback, QueueIsKeptAcrossARestart)
{
    {
        auto analytics = client(true);
        // An empty queue is saved as null, not as an empty list.
        analytics->savePending();
        EXPECT_EQ(fileText(), QByteArray("{\"pending\":null}\n"));
        analytics->event("UI.Menu.About");
        analytics->deviceData("Settings.AutoRun", "true");
        analytics->setUser("ana");
        // The accented letter survives the save, while the euro sign, which Latin-1 lacks, becomes
        // a question mark. The loss is lasting: the reloaded item has the question mark too.
        analytics->eventWithData("Global.Name", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
        analytics->savePending();
    }
    const QByteArray device = QCryptographicHash::hash(machineIdentifier().remove('-').toLatin1(),
                                                       QCryptographicHash::Md5).toHex();
    const QByteArray user = QCryptographicHash::hash("ana", QCryptographicHash::Md5).toHex();
    // Compared byte for byte, so the alphabetical order of the keys and the closing line break
    // count. Type 1 items use "event" and, when there is a value, "data"; type 2 items use "key"
    // and "value".
    EXPECT_EQ(fileText(), "{\"pending\":[{\"device\":\"" + device + "\",\"event\":\"UI.Menu.About\",\"type\":1,\"user\":\"\"},"
                          "{\"device\":\"" + device + "\",\"key\":\"Settings.AutoRun\",\"type\":2,\"user\":\"\",\"value\":\"true\"},"
                          "{\"data\":\"caf\xc3\xa9 ?\",\"device\":\"" + device + "\",\"event\":\"Global.Name\",\"type\":1,\"user\":\"" + user + "\"}]}\n");

    auto restarted = client();
    // A different user is set before loading to show that saved items keep the user they were
    // queued under.
    restarted->setUser("somebody else");
    restarted->loadPending();
    ASSERT_EQ(restarted->pending().size(), 3);
    EXPECT_EQ(restarted->pending().at(2).user, QString(user));
    EXPECT_EQ(restarted->pending().at(2).value, QString::fromUtf8("caf\xc3\xa9 ?"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarted->pending().isEmpty(); }, 30000));
    ASSERT_EQ(collector->batches().size(), 1);
    // The file holds the hash of the user already, and it is sent as it stands, not hashed a
    // second time.
    EXPECT_EQ(collector->batches().first().items.at(2).value("usr"), QString(user));
}

TEST_F(AnalyticsOverLoopback, DamagedQueueFilesLoadAsAnEmptyQueue)
{
    // One row is one state of the queue file. With no file the item queued beforehand stays,
    // giving 1; with a file that is refused that item goes as well, giving 0.
    struct Row {
        const char* name;
        QByteArray text;  // null: no file
        int expected;     // one item was queued before loading
    };
    const QByteArray good = "{\"pending\":[{\"device\":\"d\",\"event\":\"E\",\"type\":1,\"user\":\"\"},"
                            "{\"device\":\"d\",\"event\":\"X\",\"type\":3,\"user\":\"\"},{\"event\":\"NoType\"}]}\n";
    // The last two rows are well-formed JSON, so it is their size and their depth, one object
    // around 1,000 arrays, that get them refused.
    const Row rows[] = {
        { "no file", QByteArray(), 1 },
        { "good, with a type 3 item and one without type", good, 1 },
        { "truncated", good.left(40), 0 },
        { "not JSON", "<pending/>", 0 },
        { "a comment", "// queue\n" + good, 0 },
        { "a bare string", "\"pending\"", 0 },
        { "huge", "{\"pending\":[" + QByteArray(5 * 1024 * 1024, ' ') + "]}", 0 },
        { "nested 1,001 deep", "{\"pending\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}", 0 },
    };
    const QDir folder(dataDir.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one folder, so the queue file and any copy set aside by an earlier row
        // are removed first; a leftover would upset the count below.
        QFile::remove(folder.filePath("analytics.json"));
        for (const QString& name : folder.entryList({ "analytics.json.broken-*" }))
            QFile::remove(folder.filePath(name));
        if (!row.text.isNull())
            writeFile(row.text);
        auto analytics = client(true);
        analytics->event("Test.Before");
        analytics->loadPending();
        EXPECT_EQ(analytics->pending().size(), row.expected);
        // A file that does not parse is set aside beside itself, whole.
        const QStringList aside = folder.entryList({ "analytics.json.broken-*" });
        // Holds for this table because the rows expecting 0 are exactly those whose file is
        // refused.
        const bool broken = !row.text.isNull() && row.expected == 0;
        // Stops the test on a wrong count, since front() below needs an entry to be there.
        ASSERT_EQ(aside.size(), broken ? 1 : 0);
        if (broken) {
            QFile kept(folder.filePath(aside.front()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), row.text);
        }
    }
}
