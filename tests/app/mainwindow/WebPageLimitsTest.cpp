// What the program's web pages load and run from outside is bounded: their
// loads go through the program's network access (its caps, no inflation),
// a script that runs on is stopped, and offline they fetch nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPainter>
#include <QImage>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

#include <algorithm>

#include "EnvironmentValue.h"
#include "FixedAnswers.h"
#include "core/TestingSettings.h"
#include "HttpExchange.h"
#include "LoopbackHttpServer.h"
#include "NoDefaultRoute.h"
#include "LookupStandIn.h"
#include "dialogs/QZeltoWebPage.h"
#include "log/ProcessMemory.h"
#include "pageguard/PageScriptGuard.h"
#include "pageguard/ScriptTimeLimit.h"
#include "platform/OutsidePageVerdict.h"
#include "platform/WindowWatch.h"

#include <QWebView>

namespace {

// The connection override as a test sets it, put back afterwards.
class ForcedOnline
{
public:
    explicit ForcedOnline(const char* value)
        : m_had(qEnvironmentVariableIsSet("ZELTO_FORCE_ONLINE")), m_old(qgetenv("ZELTO_FORCE_ONLINE"))
    {
        qputenv("ZELTO_FORCE_ONLINE", value);
    }
    ~ForcedOnline()
    {
        if (m_had)
            qputenv("ZELTO_FORCE_ONLINE", m_old);
        else
            qunsetenv("ZELTO_FORCE_ONLINE");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Where asked, the page budget's time is put out of reach (six times the
// window it is counted in), so a row about memory is judged by memory
// alone; the budget is put back afterwards.
class TimeBudgetOutOfReach
{
public:
    TimeBudgetOutOfReach(bool outOfReach, const PageScriptGuard::Limits& limits)
    {
        if (outOfReach)
            TestingSettings::instance()->setWebBudget(6 * limits.windowMsecs, 0, 0, 0);
    }
    ~TimeBudgetOutOfReach() { TestingSettings::instance()->setWebBudget(0, 0, 0, 0); }
    TimeBudgetOutOfReach(const TimeBudgetOutOfReach&) = delete;
    TimeBudgetOutOfReach& operator=(const TimeBudgetOutOfReach&) = delete;
};

class WebPageLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.addService(std::make_shared<LookupStandIn>());
        ASSERT_TRUE(server.start());
        base = "http://" + server.hostAndPort();
    }
    void TearDown() override { server.stop(); }

    // Loads a page of the program's own that takes a script from the
    // stand-in; answers whether the load ended within `waitMs`, and the
    // most memory the process took meanwhile, over what it had before.
    bool loadWithScript(QZeltoWebPage& page, int waitMs, int* grownKiB = nullptr)
    {
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        const int before = processPrivateKiB();
        int most = before;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { most = std::max(most, processPrivateKiB()); });
        sampler.start(20);
        page.mainFrame()->setHtml("<html><head><script src=\"" + base + "/jsapi\"></script></head>"
                                  "<body><p id=\"after\">after</p></body></html>",
                                  QUrl("qrc:/root/resources/"));
        const bool ended = QTest::qWaitFor([&] { return !finished.isEmpty(); }, waitMs);
        if (grownKiB)
            *grownKiB = most - before;
        return ended;
    }

    LoopbackHttpServer server;
    QString base;
};

// A script that never ends is stopped after the bound; the page goes on
// and the window's own timers run again.
TEST_F(WebPageLimitsTest, AnEndlessScriptIsStopped)
{
    ASSERT_TRUE(ScriptTimeLimit::installed());
    const ForcedOnline online("1");
    const struct {
        const char* name;
        bool fromService;
    } rows[] = { { "in the page", false }, { "from the service", true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Behaviour endless;
        endless.body = "while (true) {}";
        server.setDefaultBehaviour(endless);
        QZeltoWebPage page;
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        QElapsedTimer clock;
        clock.start();
        if (row.fromService) {
            ASSERT_TRUE(loadWithScript(page, 60000));
        } else {
            QSignalSpy finished(&page, &QWebPage::loadFinished);
            page.mainFrame()->setHtml("<html><body><script>while (true) {}</script><p id=\"after\">after</p>"
                                      "</body></html>", QUrl("qrc:/root/resources/"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        }
        EXPECT_LT(clock.elapsed(), 3 * ScriptTimeLimit::msecs());
        EXPECT_EQ(page.mainFrame()->evaluateJavaScript("document.getElementById('after').textContent").toString(),
                  QString("after"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 30000));
        server.setDefaultBehaviour(Behaviour());
    }
}

// The address sanitizer's red zones and quarantine (256 MiB) keep what a
// cap let through long after it is dropped: the bound holds in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kGrowthBoundKiB = 1024 * 1024;
#else
constexpr int kGrowthBoundKiB = 200 * 1024;
#endif

// A script that comes as an endless chunked body, or as a small gzip body
// that inflates to 256 MiB, is refused at its cap or at its headers: the
// page loads without it and the process does not grow by the body.
TEST_F(WebPageLimitsTest, HostileScriptBodiesAreRefusedWithinTheirCaps)
{
    const ForcedOnline online("1");
    server.setEndlessLimitBytes(512LL * 1024 * 1024);
    const struct {
        const char* name;
        Behaviour::Action action;
    } rows[] = { { "endless chunked body", Behaviour::EndlessChunked }, { "gzip bomb", Behaviour::GzipBomb } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Behaviour hostile;
        hostile.action = row.action;
        hostile.body = QByteArray("var filler = 1;\n").repeated(4096);
        hostile.bombBytes = 256LL * 1024 * 1024;
        server.setDefaultBehaviour(hostile);
        QZeltoWebPage page;
        int grownKiB = 0;
        ASSERT_TRUE(loadWithScript(page, 120000, &grownKiB));
        EXPECT_EQ(page.mainFrame()->evaluateJavaScript("typeof filler").toString(), QString("undefined"));
        // The body cap is 64 MiB; what it holds is dropped with the answer.
        EXPECT_LT(grownKiB, kGrowthBoundKiB);
        server.setDefaultBehaviour(Behaviour());
    }
}

// Offline a page fetches nothing: no connection is opened, no name looked up.
TEST_F(WebPageLimitsTest, OfflineAPageFetchesNothing)
{
    const ForcedOnline offline("0");
    QZeltoWebPage page;
    QSignalSpy finished(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml("<html><head><script src=\"" + base + "/jsapi\"></script>"
                              "<link rel=\"stylesheet\" href=\"" + base + "/style.css\"></head>"
                              "<body><img src=\"" + base + "/images/thumb-1.svg\"><p id=\"after\">after</p>"
                              "</body></html>", QUrl("qrc:/root/resources/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 30000));
    EXPECT_EQ(page.mainFrame()->evaluateJavaScript("typeof google").toString(), QString("undefined"));
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(server.requestCount(), 0);
}

// On a machine without a network a page fetches only from the loopback: a
// name elsewhere is not even looked up.
TEST_F(WebPageLimitsTest, WithoutANetworkAPageFetchesOnlyFromTheLoopback)
{
    const NoDefaultRoute noRoute;
    ASSERT_TRUE(noRoute.isValid());
    const EnvironmentValue routing("ZELTO_ROUTE_TABLE", noRoute.path());
    const EnvironmentValue forced("ZELTO_FORCE_ONLINE", QByteArray(), false);
    const struct {
        QString base;
        int requests;
    } rows[] = {
        {QString("http://lookups.zelto.test:%1").arg(server.port()), 0},
        {base, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.base.toStdString());
        const int requests = server.requestCount();
        QZeltoWebPage page;
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        QStringList errors;
        QObject::connect(page.networkAccessManager(), &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
            if (reply->url().scheme() == "http")
                errors << reply->errorString();
        });
        page.mainFrame()->setHtml("<html><body><img src=\"" + row.base + "/images/thumb-1.svg\"></body></html>",
                                  QUrl("qrc:/root/resources/"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() && !errors.isEmpty(); }, 30000));
        EXPECT_EQ(server.requestCount() - requests, row.requests);
        // Refused before any look-up, not for a name no resolver knows.
        EXPECT_EQ(errors.first().startsWith("Offline: "), row.requests == 0) << errors.first().toStdString();
    }
}

// Scripts of an outside page that keep the window's thread busy a run at
// a time, each under the bound of one run, or that keep what they allocate,
// are stopped for good once past their budget; the page stays, its timers
// no longer run and the window answers again. A page that works a little
// now and then keeps its scripts.
TEST_F(WebPageLimitsTest, AnOutsidePagePastItsScriptBudgetIsStoppedForGood)
{
    ASSERT_TRUE(ScriptTimeLimit::installed());
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    const struct {
        const char* name;
        const char* script;
        bool stopped;
        const char* why;
    } rows[] = {
        { "a chain of timers", "function burn() { var t = Date.now(); while (Date.now() - t < 1200) {}"
                               " document.title = ++runs; setTimeout(burn, 0); } burn();", true, "ms of script" },
        { "an interval", "setInterval(function () { var t = Date.now(); while (Date.now() - t < 1200) {}"
                         " document.title = ++runs; }, 50);", true, "ms of script" },
        { "kept allocations", "var kept = []; setInterval(function () { var a = new Uint8Array(32 << 20);"
                              " for (var i = 0; i < a.length; i += 4096) a[i] = 1; kept.push(a);"
                              " document.title = ++runs; }, 100);", true, "memory grew" },
        // Each run is short, but takes an element out of a large document:
        // the walk of the document that checks it before the engine's next
        // run is the page's cost.
        { "a large document changed at every run",
          "var list = document.createElement('div'); list.innerHTML = new Array(40001).join('<p></p>');"
          " document.body.appendChild(list); setInterval(function () { list.lastChild.remove();"
          " document.title = ++runs; }, 5);", true, "ms of script" },
        { "a little now and then", "setInterval(function () { var t = Date.now(); while (Date.now() - t < 5) {}"
                                   " document.title = ++runs; }, 50);", false, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A sanitizer build has no memory bound.
        if (QByteArray(row.why).startsWith("memory") && limits.memoryMB == 0)
            continue;
        // The allocating row is about memory: on a busy machine its page
        // faults would count against the time budget first, so the budget
        // is out of reach.
        const TimeBudgetOutOfReach timeBudget(QByteArray(row.why).startsWith("memory"), limits);
        const int before = processPrivateKiB();
        QZeltoWebPage page;
        PageScriptGuard* guard = page.guardOutsideScripts();
        QSignalSpy stopped(guard, &PageScriptGuard::scriptsStopped);
        page.mainFrame()->setHtml(QString("<html><body><script>var runs = 0; %1</script></body></html>").arg(row.script),
                                  QUrl("qrc:/root/resources/"));
        if (!row.stopped) {
            // A whole window's worth of it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.mainFrame()->title().toInt() >= limits.windowMsecs / 50; },
                                        120000))
                << page.mainFrame()->title().toStdString() << " runs; " << guard->why().toStdString();
            EXPECT_FALSE(guard->stopped());
            continue;
        }
        ASSERT_TRUE(stopped.wait(60000) || guard->stopped());
        EXPECT_TRUE(guard->why().contains(row.why)) << guard->why().toStdString();
        const QString runs = page.mainFrame()->title();
        // From now on the window's timers come on time and the page's never.
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        int ticks = 0;
        QTimer ping;
        QObject::connect(&ping, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.restart());
            ++ticks;
        });
        ping.start(50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 40; }, 60000));
        EXPECT_LT(longest, 1000);
        EXPECT_EQ(page.mainFrame()->title(), runs);
        EXPECT_FALSE(page.mainFrame()->findFirstElement("body").isNull());
        if (limits.memoryMB > 0) {
            EXPECT_LT(processPrivateKiB() - before, (limits.memoryMB + 256) * 1024);
        }
    }
}

// How many levels deep the deepest element of the frame's document lies
// (the root element is at 1).
int deepestLevel(QWebFrame* frame)
{
    const QWebElement root = frame->documentElement();
    if (root.isNull())
        return 0;
    QWebElement node = root;
    int depth = 1;
    int deepest = 1;
    for (;;) {
        const QWebElement child = node.firstChild();
        if (!child.isNull()) {
            node = child;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        while (node != root && node.nextSibling().isNull()) {
            node = node.parent();
            --depth;
        }
        if (node == root)
            return deepest;
        node = node.nextSibling();
    }
}

// A script that puts elements a hundred thousand deep, which the engine's
// styling would recurse through until the stack runs out, loses the
// elements below the limit and its scripts before the engine styles the
// document; the page is laid out and drawn. So does one that makes its
// elements as a list and then moves them into a chain by the insertion
// call of another frame, which leaves their count as it was: before the
// engine's next run, or, in a run past the budget, by the stop of its
// scripts if that comes first.
TEST_F(WebPageLimitsTest, ADocumentBuiltDeeperThanTheLimitLosesTheDeepPart)
{
    ASSERT_TRUE(ScriptTimeLimit::installed());
    const int depth = PageScriptGuard::limits().domDepth;
    const struct {
        const char* name;
        const char* script;
        int budgetMsecs;
        const char* why;
        const char* title;
    } rows[] = {
        { "built in one run", "setTimeout(function () { var node = document.body;"
                              " for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
                              " }, 0);", 0, "deeper than", "" },
        { "chained in a run past the budget",
          // Its title is made beforehand: a new element would have the count change.
          // The list is hidden, so that laying it out takes next to nothing
          // of the budget on a busy machine: the run that chains it is the
          // one past the budget.
          "document.title = 'listed'; var frame = document.body.appendChild(document.createElement('iframe')), divs = [];"
          " for (var i = 0; i < 10000; ++i) { var div = document.createElement('div'); div.style.display = 'none';"
          " divs.push(document.body.appendChild(div)); }"
          " setTimeout(function () { var append = frame.contentWindow.Node.prototype.appendChild;"
          " for (var i = 1; i < divs.length; ++i) append.call(divs[i - 1], divs[i]);"
          " document.title = 'chained'; var t = Date.now(); while (Date.now() - t < 1100) {} }, 0);",
          // The check of such moves, or the budget if it came first.
          1000, "", "chained" },
        { "chained by another frame's insertion call",
          // The run after the chaining one names itself in the title: it
          // runs only if the chain was not found first.
          "document.title = 'listed'; var frame = document.body.appendChild(document.createElement('iframe')), divs = [];"
          " for (var i = 0; i < 10000; ++i) { var div = document.createElement('div'); div.style.display = 'none';"
          " divs.push(document.body.appendChild(div)); }"
          " setTimeout(function () { var append = frame.contentWindow.Node.prototype.appendChild;"
          " for (var i = 1; i < divs.length; ++i) append.call(divs[i - 1], divs[i]);"
          " document.title = 'chained'; setTimeout(function () { document.title = 'not taken out'; }, 0); }, 0);",
          0, "deeper than", "chained" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows are of depth and time: a hundred thousand elements take
        // close to the memory bound, which a busy machine's allocator may
        // pass first, so the bound stands well above them.
        struct TimeBudget {
            explicit TimeBudget(int msecs) { TestingSettings::instance()->setWebBudget(msecs, 0, 2048, 0); }
            ~TimeBudget() { TestingSettings::instance()->setWebBudget(0, 0, 0, 0); }
        } timeBudget(row.budgetMsecs);
        QZeltoWebPage page;
        PageScriptGuard* guard = page.guardOutsideScripts();
        QSignalSpy stopped(guard, &PageScriptGuard::scriptsStopped);
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.setViewportSize(QSize(400, 300));
        page.mainFrame()->setHtml(QString("<html><body><div id=\"kept\">kept</div><script>%1</script></body></html>")
                                      .arg(row.script),
                                  QUrl("qrc:/root/resources/"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        ASSERT_TRUE(stopped.wait(30000) || guard->stopped());
        EXPECT_TRUE(guard->why().contains(row.why)) << guard->why().toStdString();
        EXPECT_EQ(page.mainFrame()->title(), QString(row.title));
        ASSERT_LE(deepestLevel(page.mainFrame()), depth);
        EXPECT_FALSE(page.mainFrame()->findFirstElement("#kept").isNull());
        QImage picture(400, 300, QImage::Format_ARGB32);
        QPainter painter(&picture);
        page.mainFrame()->render(&painter);
        painter.end();
    }
}

// No page of the views, nor a frame in one, has workers or style-sheet
// transforms, however its script looks for them.
TEST_F(WebPageLimitsTest, PagesHaveNoWorkersNorTransforms)
{
    const struct {
        const char* name;
        const char* expression;
    } rows[] = {
        { "a worker", "typeof Worker" },
        { "a shared worker", "typeof SharedWorker" },
        { "a transform", "typeof XSLTProcessor" },
        { "a worker put back", "(function () { try { delete window.Worker; window.Worker = function () {}; }"
                               " catch (e) {} return typeof Worker; })()" },
        { "a worker of the window's prototype", "typeof Object.getPrototypeOf(window).Worker" },
        { "a worker of a frame made by script", "(function () { var f = document.createElement('iframe');"
                                                " document.body.appendChild(f); return typeof f.contentWindow.Worker; })()" },
        { "a worker of a frame of the page", "typeof frames[0].Worker" },
        { "a worker started from a blob", "(function () { try { new Worker(URL.createObjectURL(new Blob(['postMessage(1)'])));"
                                          " return 'started'; } catch (e) { return 'undefined'; } })()" },
    };
    for (const char* from : { "qrc:/root/resources/", "http://advert.example/" }) {
        QZeltoWebPage page;
        page.guardOutsideScripts();
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->setHtml("<html><body><iframe srcdoc=\"<p>framed</p>\"></iframe></body></html>", QUrl(from));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 30000));
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(from) + " " + row.name);
            EXPECT_EQ(page.mainFrame()->evaluateJavaScript(row.expression).toString(), QString("undefined"));
        }
    }
}

// An outside page past its budget, of time or of memory, loses its own
// scripts only: a guarded page of the program's own beside it (a look-up
// page) keeps its timers and the program's calls into it, and a guarded
// page that was never given anything (the advert's while no advert is
// shown) keeps its scripts for what it is given later.
TEST_F(WebPageLimitsTest, APagePastItsBudgetStopsNoOtherPage)
{
    ASSERT_TRUE(ScriptTimeLimit::installed());
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    const struct {
        const char* name;
        const char* script;
    } rows[] = {
        { "a chain of timers", "function burn() { var t = Date.now(); while (Date.now() - t < 1200) {}"
                               " setTimeout(burn, 0); } burn();" },
        { "kept allocations", "var kept = []; setInterval(function () { var a = new Uint8Array(32 << 20);"
                              " for (var i = 0; i < a.length; i += 4096) a[i] = 1; kept.push(a); }, 100);" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (QByteArray(row.name).startsWith("kept") && limits.memoryMB == 0)
            continue;
        QZeltoWebPage own;
        PageScriptGuard* ownGuard = own.guardOutsideScripts();
        QSignalSpy ownLoaded(&own, &QWebPage::loadFinished);
        own.mainFrame()->setHtml("<html><body><script>var ticks = 0;"
                                 " setInterval(function () { document.title = ++ticks; }, 100);</script></body></html>",
                                 QUrl("qrc:/root/resources/"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ownLoaded.isEmpty(); }, 30000));
        QZeltoWebPage empty;
        const PageScriptGuard* emptyGuard = empty.guardOutsideScripts();
        QZeltoWebPage advert;
        PageScriptGuard* advertGuard = advert.guardOutsideScripts();
        QSignalSpy stopped(advertGuard, &PageScriptGuard::scriptsStopped);
        advert.mainFrame()->setHtml(QString("<html><body><script>%1</script></body></html>").arg(row.script),
                                    QUrl("http://advert.example/"));
        ASSERT_TRUE(stopped.wait(60000) || advertGuard->stopped());
        EXPECT_FALSE(ownGuard->stopped()) << ownGuard->why().toStdString();
        EXPECT_FALSE(emptyGuard->stopped()) << emptyGuard->why().toStdString();
        // The program's own page goes on: its timers, and a call into it.
        const int ticks = own.mainFrame()->title().toInt();
        EXPECT_TRUE(QTest::qWaitFor([&] { return own.mainFrame()->title().toInt() >= ticks + 5; }, 30000));
        EXPECT_EQ(own.mainFrame()->evaluateJavaScript("1 + 1").toInt(), 2);
        EXPECT_FALSE(ownGuard->stopped()) << ownGuard->why().toStdString();
    }
}

// An outside page frames two pages of two other sources. Stopped for its
// budget, it holds the address it was given and the sources of the frames
// that spent the most of it: a frame that only ticks beside one that burns
// or keeps memory is not held; two that burn alike are both held. (Timers
// of two frames due together run in one run of the engine, which cannot
// tell them apart: the ticks come at another pace.)
TEST_F(WebPageLimitsTest, APageStoppedForItsBudgetHoldsTheFramesThatSpentIt)
{
    ASSERT_TRUE(ScriptTimeLimit::installed());
    // The frames come from the loopback, whatever state of the connection
    // a test before left.
    const ForcedOnline online("1");
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    auto answers = std::make_shared<FixedAnswers>();
    LoopbackHttpServer frames;
    frames.addService(answers);
    ASSERT_TRUE(frames.start());
    const QString first = QString("http://127.0.0.1:%1").arg(frames.port());
    const QString second = QString("http://localhost:%1").arg(frames.port());
    const QByteArray burns = "<html><body><script>function burn() { var t = Date.now();"
                             " while (Date.now() - t < 800) {} setTimeout(burn, 100); } setTimeout(burn, 0);"
                             "</script></body></html>";
    const QByteArray keeps = "<html><body><script>var kept = []; setInterval(function () {"
                             " var a = new Uint8Array(32 << 20); for (var i = 0; i < a.length; i += 4096) a[i] = 1;"
                             " kept.push(a); }, 100);</script></body></html>";
    const QByteArray ticks = "<html><body><script>var ticks = 0; setInterval(function () {"
                             " document.title = ++ticks; }, 170);</script></body></html>";
    const QString advert = "http://advert.example";
    const struct {
        const char* name;
        QByteArray first;
        QByteArray second;
        QStringList held;
    } rows[] = {
        { "one burns, one ticks", burns, ticks, { advert, first } },
        { "one ticks, one burns", ticks, burns, { advert, second } },
        { "both burn", burns, burns, { advert, first, second } },
        { "one keeps memory, one ticks", keeps, ticks, { advert, first } },
    };
    QStringList held;
    PageScriptGuard::setHoldSources([&held](const QStringList& sources) { held += sources; });
    const auto unhook = qScopeGuard([] { PageScriptGuard::setHoldSources({}); });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool memory = row.first == keeps;
        if (memory && limits.memoryMB == 0)
            continue;
        // The memory row is judged by memory alone (its page faults would
        // count against the time budget on a busy machine).
        const TimeBudgetOutOfReach timeBudget(memory, limits);
        held.clear();
        answers->set("/first.html", "text/html", row.first);
        answers->set("/second.html", "text/html", row.second);
        QZeltoWebPage page;
        PageScriptGuard* guard = page.guardOutsideScripts();
        QSignalSpy stopped(guard, &PageScriptGuard::scriptsStopped);
        const QUrl address(advert + "/advert.html");
        PageScriptGuard::give(&page, address);
        page.mainFrame()->setHtml("<html><body><iframe src=\"" + first + "/first.html\"></iframe><iframe src=\""
                                      + second + "/second.html\"></iframe></body></html>",
                                  address);
        ASSERT_TRUE(stopped.wait(60000) || guard->stopped());
        EXPECT_TRUE(guard->why().contains(memory ? "memory grew" : "ms of script")) << guard->why().toStdString();
        held.sort();
        QStringList wanted = row.held;
        wanted.sort();
        EXPECT_EQ(held, wanted) << guard->why().toStdString();
    }
}

// The verdict of the watch of the window's thread names the sources when
// the engine works for pages from outside, their painting included, and
// not for a page of the program's own (a result page) painted while an
// outside page is on screen: a slow layout of its own does not name the
// advert.
TEST_F(WebPageLimitsTest, TheWatchCountsTheWorkOfOutsidePagesAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString verdict = folder.filePath("verdict");
    // Nested flexible columns: their layout doubles at each level.
    const QString slow = "<html><body>" + QString("<div style=\"display:flex;flex-direction:column\">").repeated(19)
                         + "slow" + QString("</div>").repeated(19) + "</body></html>";
    const struct {
        const char* name;
        bool outside;
        bool named;
    } rows[] = {
        { "a page of the program's own", false, false },
        { "a page from outside", true, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(OutsidePageVerdict::open(verdict));
        // An advert on screen, at work.
        QZeltoWebPage advert;
        advert.guardOutsideScripts();
        advert.mainFrame()->setHtml("<html><body><p>advert</p></body></html>", QUrl("http://advert.example/"));
        OutsidePageVerdict::setSources("http://advert.example\n");
        {
            WindowWatch watch({ 300, 600000 }, [] {});
            QWebView view;
            auto* page = new QZeltoWebPage(&view);
            if (row.outside)
                page->guardOutsideScripts();
            view.setPage(page);
            view.resize(640, 480);
            view.show();
            QSignalSpy loaded(page, &QWebPage::loadFinished);
            page->mainFrame()->setHtml(slow, QUrl(row.outside ? "http://advert.example/" : "qrc:/root/resources/"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 60000));
            // Laid out again for the new size, as it paints, in one
            // delivery of the window's.
            {
                const WindowWatch::Delivery delivery;
                view.resize(600, 480);
                view.repaint();
            }
            EXPECT_EQ(QTest::qWaitFor([&] { return QFileInfo(verdict).size() > 0; }, row.named ? 30000 : 500),
                      row.named);
        }
        OutsidePageVerdict::setSources(QByteArray());
        OutsidePageVerdict::close();
        QFile::remove(verdict);
    }
}

} // namespace
