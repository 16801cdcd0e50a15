// The real program under Xvfb, logged in online against stand-ins whose
// advert, welcome page and image search library are hostile: a page that
// builds a document deep enough to break the web engine, or runs or keeps
// too much, fails and the program goes on; one that still ends the program,
// or holds its window, does it once: its source is not loaded at the next
// start; and a look-up page that searches as it loads does not load itself
// again.
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "EnvironmentValue.h"
#include "FileContents.h"
#include "XvfbProgramTest.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>

#include "FixedAnswers.h"
#include "FixtureStore.h"
#include "HostileImages.h"
#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"
#include "PageStandIn.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "WindowPings.h"
#include "mainwindow/MainWindow.h"
#include "pageguard/OutsidePageRecord.h"
#include "platform/SingleInstance.h"
#include "services/PageNetworkAccess.h"

namespace {

// Appends elements a hundred thousand deep.
const char kDeepDocument[] =
    "<html><body><p>advert</p><script>var node = document.body;"
    "for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
    "</script></body></html>";

// Sixty nested flexible columns: laying them out holds the window for
// minutes.
QByteArray flexBoxes()
{
    return QByteArray("<div style=\"display:flex;flex-direction:column\">").repeated(60) + "advert"
           + QByteArray("</div>").repeated(60);
}

// A one-pixel GIF.
const QByteArray kPicture = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==");

// An xdg-open first on PATH while it lives: each start appends its
// arguments as one line, and it ends as one that finds no browser (3).
class NoBrowserOpener
{
public:
    NoBrowserOpener()
        : calls(folder.filePath("calls"))
    {
        QFile script(folder.filePath("xdg-open"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write(QString("#!/bin/sh\necho \"$*\" >> '%1'\nexit 3\n").arg(calls).toUtf8());
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        path = std::make_unique<EnvironmentValue>("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    QStringList started() const
    {
        QFile file(calls);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                               : QStringList();
    }

private:
    QTemporaryDir folder;
    QString calls;
    std::unique_ptr<EnvironmentValue> path;
};

// The address space of what this process starts held to `kilobytes`, as
// `ulimit -v` does; put back when it goes.
class ChildAddressSpace
{
public:
    explicit ChildAddressSpace(rlim_t kilobytes)
    {
        if (getrlimit(RLIMIT_AS, &before) != 0)
            return;
        rlimit held = before;
        held.rlim_cur = kilobytes * 1024;
        set = setrlimit(RLIMIT_AS, &held) == 0;
    }
    ~ChildAddressSpace()
    {
        if (set)
            setrlimit(RLIMIT_AS, &before);
    }

    rlimit before {};
    bool set = false;
};

class OutsidePagesEndToEnd : public XvfbProgramTest
{
protected:
    void SetUp() override
    {
        XvfbProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(fixtures.isValid());
        ASSERT_TRUE(QDir().mkpath(fixtures.filePath("pages")) && QDir().mkpath(fixtures.filePath("lookups")));
        auto webService = std::make_shared<WebServiceStandIn>();
        auto styleSheets = std::make_shared<StyleSheetStandIn>();
        auto pages = std::make_shared<PageStandIn>();
        auto lookups = std::make_shared<LookupStandIn>();
        webService->setFixtureFolder(fixtures.path());
        styleSheets->setFixtureFolder(fixtures.path());
        pages->setFixtureFolder(fixtures.path());
        lookups->setFixtureFolder(fixtures.path());
        for (const auto& service : std::initializer_list<std::shared_ptr<StandInService>>{ answers, webService,
                                                                                          styleSheets, pages, lookups })
            server.addService(service);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(folders.make());
        ASSERT_NO_FATAL_FAILURE(webLimits(QString()));
        storeAutoLoginAccount(folders.dataFolder);
    }

    void TearDown() override
    {
        XvfbProgramTest::TearDown();
        server.stop();
        other.stop();
    }

    // A second stand-in for pages of other sources (its two names,
    // 127.0.0.1 and localhost, are two sources), answering what `others` holds.
    void startOther()
    {
        other.addService(others);
        ASSERT_TRUE(other.start());
    }

    void writeFixture(const QString& name, const QByteArray& text)
    {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The log-in answer shows adverts from the stand-in's advert page, at
    // `host` (another name of the stand-in is another source).
    void showAdverts(const QByteArray& page, const QString& host = QString())
    {
        QByteArray login = FixtureStore::read("loginDesktop.xml");
        const QByteArray off = "<showAds xsi:type=\"xsd:boolean\">false</showAds><adsURL xsi:type=\"xsd:string\"></adsURL>";
        ASSERT_TRUE(login.contains(off));
        login.replace(off, "<showAds xsi:type=\"xsd:boolean\">true</showAds><adsURL xsi:type=\"xsd:string\">http://"
                               + (host.isEmpty() ? server.hostAndPort() : host).toUtf8()
                               + "/zd2/html/iframeOpenx.php</adsURL>");
        writeFixture("loginDesktop.xml", login);
        writeFixture("pages/iframeOpenx.html", page);
    }

    // A page meant to break the engine inside one script run is not cut
    // short by the engine's watchdog first, however busy the machine.
    void allowLongScripts() { webLimits("<WebLimits scriptMsecs=\"120000\"/>"); }

    // The service's stand-in with these web limits (a <WebLimits …/> line).
    void webLimits(const QString& limits)
    {
        ASSERT_TRUE(folders.writeTestingSettings(
            QString("<Server url=\"%1\" scheme=\"http\"/><Lookups url=\"http://%1\"/>%2").arg(server.hostAndPort(), limits)));
    }

    // The watch's bounds made short: a verdict at 2 s, the end at 8 s.
    void shortWatch() { webLimits("<WebLimits watchMsecs=\"2000\" watchEndMsecs=\"8000\"/>"); }

    // The program held the window, was ended through the crash dialog, and
    // is started again.
    void heldEndedAndStartedAgain()
    {
        ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000)) << logTail().toStdString();
        ASSERT_TRUE(program.waitForFinished(30000));
        XvfbProgramTest::TearDown();
        startLoggedIn();
    }

    // The welcome page shown after the log-in, in either language.
    void showWelcomePage(const QByteArray& page)
    {
        writeFixture("pages/desktopWelcomeVideo-en-v2.html", page);
        writeFixture("pages/desktopWelcomeVideo-es-v2.html", page);
    }

    int welcomeRequests() const
    {
        return requestsTo("/zd2/html/desktopWelcomeVideo-en-v2.html")
               + requestsTo("/zd2/html/desktopWelcomeVideo-es-v2.html");
    }

    QString source() const { return "http://" + server.hostAndPort(); }

    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    int searches() const
    {
        int count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.soapMethod.contains("search", Qt::CaseInsensitive) ? 1 : 0;
        return count;
    }

    // Starts the program and waits for its log-in.
    void startLoggedIn()
    {
        started = startOnXvfb(xvfb, xvfbPath, program, loader, xdotool, folders, true);
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        ASSERT_TRUE(logShows(folders.log(), "Time <getContents>")) << "no log-in: " << logTail().toStdString();
    }

    // Where a person clicks in the window: the same window built here,
    // off screen. The term field, and the tab of images.
    struct Points {
        QPoint term;
        QPoint imagesTab;
    };
    static Points windowPoints()
    {
        Points points;
        const EnvironmentValue offline("ZELTO_FORCE_ONLINE", "0");
        const EnvironmentValue dictionaries("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        points.term = term->mapTo(&layout, term->rect().center());
        term->setEditText("casa");
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return layout.isSearchState(MainWindow::Results); }, 30000));
        auto* imagesTab = layout.findChild<QPushButton*>("pushButtonImagesTab");
        points.imagesTab = imagesTab->mapTo(&layout, imagesTab->rect().center());
        return points;
    }

    void click(const QPoint& point)
    {
        run(xdotool, { "mousemove", "--window", started.window, QString::number(point.x()), QString::number(point.y()),
                       "click", "1" }, started.env);
    }

    // Types the word in the term field and searches, as a person does.
    void search(const QPoint& term, const QString& word)
    {
        EXPECT_TRUE(screenSettles(started.env));
        click(term);
        run(xdotool, { "key", "ctrl+a" }, started.env);
        run(xdotool, { "type", "--delay", "50", word }, started.env);
        run(xdotool, { "key", "Return" }, started.env);
    }

    // The web definitions look-up's answer frames the page `path`, served
    // by the stand-in under `framed` (another source).
    void frameInTheLookUpAnswer(const QString& framed, const QByteArray& path, const QByteArray& page)
    {
        answers->set(path, "text/html", page);
        writeFixture("lookups/define-none.json", "(function () { var frame = document.createElement('iframe');"
                                                 " frame.src = '" + framed.toUtf8() + path
                                                     + "'; document.body.appendChild(frame); return {}; })()");
    }

    int lookUps() const { return requestsTo("/dictionary/json"); }

    // Searches a word no dictionary holds, whose page asks the look-up, and
    // waits until the look-up and the page it frames were asked for.
    void searchFramed(const QPoint& term, const QByteArray& path)
    {
        search(term, "zzqxv");
        ASSERT_TRUE(QTest::qWaitFor([&] { return lookUps() == 1 && requestsTo(path) == 1; }, 30000))
            << lookUps() << " " << logTail().toStdString();
    }

    // The largest resident size the program had, in MB.
    qint64 peakResidentMB() const
    {
        QFile status(QString("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
        }
        return -1;
    }

    // True when the program crashed or ended within `msecs`.
    bool endsWithin(int msecs)
    {
        return QTest::qWaitFor(
            [&] {
                if (program.state() != QProcess::Running)
                    return true;
                QFile commandLine(QString("/proc/%1/cmdline").arg(program.processId()));
                return commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("/crashdialog");
            },
            msecs);
    }

    QString logTail() const
    {
        QFile log(folders.log());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
    }

    // The window's thread answers a second start's "activate".
    void expectAnswering()
    {
        QProcess second;
        second.setProcessEnvironment(started.env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(loader, { "/nocopy" });
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(program.state(), QProcess::Running);
        QFile commandLine(QString("/proc/%1/cmdline").arg(program.processId()));
        ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
        EXPECT_FALSE(commandLine.readAll().contains("/crashdialog"));
    }

    std::shared_ptr<FixedAnswers> answers = std::make_shared<FixedAnswers>();
    QTemporaryDir fixtures;
    QTemporaryDir home;
    const ProgramFolders folders { home.path() };
    LoopbackHttpServer server;
    std::shared_ptr<FixedAnswers> others = std::make_shared<FixedAnswers>();
    LoopbackHttpServer other;
    StartedProgram started;
};

// The advert's script puts elements a hundred thousand deep: the deep part
// is taken out before the engine lays it out, its scripts are stopped, and
// the program goes on.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatBuildsADeepDocumentFailsAlone)
{
    showAdverts(kDeepDocument);
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "stopped for good: an element deeper than 512 levels was taken out"))
        << requestsTo("/zd2/html/iframeOpenx.php") << " " << logTail().toStdString();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
    expectAnswering();
}

// An advert that breaks the engine inside its own script (it has the deep
// document laid out at once) still ends the program; the next start does
// not load it, and says why.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatEndedTheProgramIsNotLoadedAtTheNextStart)
{
    showAdverts("<html><body><script>var node = document.body;"
                "for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
                "document.body.offsetHeight;</script></body></html>");
    allowLongScripts();
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000));
    ASSERT_TRUE(program.waitForFinished(30000));
    XvfbProgramTest::TearDown();
    ASSERT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);

    startLoggedIn();
    EXPECT_TRUE(logShows(folders.log(), "The program ended in a crash while the page from outside " + source()
                                            + " was at work"));
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + source() + " is held back"));
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
}

// The image search library asks the window for a search 5,000 times as it
// loads: one search is made, and its answer does not load the image page
// and its library again.
TEST_F(OutsidePagesEndToEnd, ALookUpPageThatSearchesAsItLoadsIsNotLoadedAgain)
{
    writeFixture("lookups/jsapi.js",
                 "for (var i = 0; i < 5000; ++i) mainWindow.slotJSCaptureText('casa', '', false);\n");

    const Points points = windowPoints();
    startLoggedIn();
    search(points.term, "casa");
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 1; }, 30000)) << logTail().toStdString();
    EXPECT_TRUE(screenSettles(started.env));
    click(points.imagesTab);
    // The tab's search, then the page's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/jsapi") >= 1; }, 30000)) << searches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 3; }, 30000)) << searches();
    expectAnswering();
    // Were the answer to load the page again, its library would come within this.
    EXPECT_FALSE(QTest::qWaitFor([&] { return requestsTo("/jsapi") > 1; }, 5000));
    EXPECT_EQ(requestsTo("/jsapi"), 1);
    EXPECT_EQ(searches(), 3);
}

// A welcome page that builds a deep document, runs a chain of timers or
// keeps memory loses its scripts, as an advert does, and the window goes on
// answering.
TEST_F(OutsidePagesEndToEnd, AHostileWelcomePageLosesItsScriptsAndTheWindowGoesOn)
{
    const struct {
        const char* name;
        QByteArray page;
        const char* why;
        const char* limits;
    } rows[] = {
        { "a deep document", kDeepDocument, "an element deeper than 512 levels was taken out", "" },
        { "a chain of timers",
          "<html><body><p>welcome</p><script>function run() { var end = Date.now() + 200;"
          " while (Date.now() < end) {} setTimeout(run, 0); } run();</script></body></html>",
          "ms of script", "" },
        { "memory kept",
          "<html><body><p>welcome</p><script>var kept = []; setInterval(function () {"
          // One write a memory page: the growth is the row's, not the time.
          " for (var i = 0; i < 4; ++i) { var block = new Float64Array(1 << 20);"
          " for (var j = 0; j < block.length; j += 512) block[j] = i + 1; kept.push(block); }"
          " }, 20);</script></body></html>",
          // A busy machine's page faults count as script time: the time
          // budget is past reach, so the row is judged by memory alone. Its
          // bound is named, as a sanitizer build has none of its own.
          "memory grew by", "<WebLimits budgetMsecs=\"60000\" windowMsecs=\"10000\" memoryMB=\"256\"/>" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        webLimits(QString::fromLatin1(row.limits));
        showWelcomePage(row.page);
        const int before = welcomeRequests();
        startLoggedIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() > before; }, 30000)) << logTail().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QFile log(folders.log());
            if (!log.open(QIODevice::ReadOnly))
                return false;
            for (const QString& line : QString::fromUtf8(log.readAll()).split('\n')) {
                if (line.contains("desktopWelcomeVideo-") && line.contains(" stopped for good: ")
                    && line.contains(QString::fromLatin1(row.why)))
                    return true;
            }
            return false;
        }, 60000)) << logTail().toStdString();
        expectAnswering();
        XvfbProgramTest::TearDown();
        QFile::remove(folders.log());
        // A page stopped is held, and one that held the window past the
        // watch's first bound (a slow build) too: the next row's welcome
        // page comes anew.
        QFile::remove(folders.dataFolder + "/outside_pages");
        QFile::remove(folders.dataFolder + "/outside_pages.verdict");
    }
}

// A welcome page whose script has a deep document laid out at once ends the
// program: the verdict names its source, not the advert's (another name of
// the stand-in) that did nothing. The next start does not ask for the
// welcome page, shows the advert, and answers.
TEST_F(OutsidePagesEndToEnd, AWelcomePageThatEndedTheProgramIsHeldBackAndNotTheAdvert)
{
    // The welcome page's picture never comes, so the page is still loading
    // when its script runs, after the advert's load has ended.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    showWelcomePage("<html><body><p>welcome</p><img src=\"http://127.0.0.1:" + QByteArray::number(silent.serverPort())
                    + "/never.png\"><script>setTimeout(function () { var node = document.body;"
                      " for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
                      " document.body.offsetHeight; }, 3000);</script></body></html>");
    const QString advertSource = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><p>advert</p></body></html>", advertSource.mid(7));
    allowLongScripts();
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000)) << logTail().toStdString();
    ASSERT_TRUE(program.waitForFinished(30000));
    XvfbProgramTest::TearDown();
    const int welcomeAsked = welcomeRequests();
    ASSERT_GE(welcomeAsked, 1);
    ASSERT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);

    startLoggedIn();
    EXPECT_TRUE(logShows(folders.log(), "The program ended in a crash while the page from outside " + source()
                                            + " was at work"))
        << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + source() + " is held back"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 2; }, 30000));
    expectAnswering();
    EXPECT_EQ(welcomeRequests(), welcomeAsked);
    EXPECT_FALSE(logShows(folders.log(), advertSource + " was at work", 0));
}

// A run that is killed (or loses its power) while an advert is loaded
// holds nothing back: the next start shows the advert.
TEST_F(OutsidePagesEndToEnd, AKilledRunHoldsNothingBack)
{
    showAdverts("<html><body><p>advert</p></body></html>");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 1; }, 30000));
    program.kill();
    ASSERT_TRUE(program.waitForFinished(30000));
    XvfbProgramTest::TearDown();

    startLoggedIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 2; }, 30000))
        << logTail().toStdString();
    expectAnswering();
    EXPECT_FALSE(logShows(folders.log(), "is held back", 0));
}

// A plugin in the user's plugin folder and one in the folder
// MOZ_PLUGIN_PATH names; the advert lists the plugins and holds an embed
// and an object of their type. No plugin is loaded into the program, even
// to be listed, and the advert finds none.
TEST_F(OutsidePagesEndToEnd, AnAdvertNeitherLoadsNorListsAPlugin)
{
    QTemporaryDir named;
    ASSERT_TRUE(named.isValid());
    const QString userFolder = folders.home + "/.mozilla/plugins";
    ASSERT_TRUE(QDir().mkpath(userFolder));
    const QStringList plugins{ userFolder + "/libzeltoprobe.so", named.filePath("libzeltoprobe.so") };
    for (const QString& plugin : plugins)
        ASSERT_TRUE(QFile::copy(ZELTO_NPAPI_PROBE, plugin)) << plugin.toStdString();
    const EnvironmentValue path("MOZ_PLUGIN_PATH", QFile::encodeName(named.path()));
    answers->set("/probe.zprobe", "application/x-zelto-probe", "probe");
    showAdverts("<html><body><p>advert</p>"
                "<embed type=\"application/x-zelto-probe\" src=\"/probe.zprobe\" width=\"40\" height=\"40\">"
                "<object type=\"application/x-zelto-probe\" data=\"/probe.zprobe\" width=\"40\" height=\"40\"></object>"
                "<script>new Image().src = '/listed-' + navigator.plugins.length + '-' + navigator.mimeTypes.length;"
                "window.onload = function () { new Image().src = '/shown'; };</script></body></html>");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/shown") >= 1; }, 30000)) << logTail().toStdString();
    EXPECT_EQ(requestsTo("/listed-0-0"), 1);
    expectAnswering();
    for (const QString& plugin : plugins)
        EXPECT_FALSE(QFile::exists(plugin + ".record")) << readAll(plugin + ".record").toStdString();
}

// An advert that asks for every dialog of the engine and a window as it
// loads, and asks the user whether to leave as it unloads (at each search,
// which loads it again): no window of the program's opens, the advert's
// script runs through, it is loaded again, and the window answers.
TEST_F(OutsidePagesEndToEnd, AnAdvertOpensNoDialogNorWindow)
{
    showAdverts("<html><body><p>advert</p><script>"
                "window.onbeforeunload = function () { return 'Leave?'; };"
                "alert('alert');"
                "var answers = [confirm('confirm'), prompt('prompt', 'text') === null, !window.open('/popup.html')];"
                "window.print();"
                "new Image().src = '/asked-' + answers.join('-');"
                "</script></body></html>");
    const Points points = windowPoints();
    startLoggedIn();
    const auto asked = [&] {
        QStringList paths;
        for (const RecordedRequest& request : server.requests())
            if (request.path.startsWith("/asked-"))
                paths << QString::fromUtf8(request.path);
        return paths;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked().isEmpty(); }, 30000)) << logTail().toStdString();
    EXPECT_EQ(asked(), QStringList{ "/asked-true-true-true" });
    const auto windowsOfTheProgram = [&] {
        return run(xdotool, { "search", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", "." },
                   started.env)
            .split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(windowsOfTheProgram(), QStringList{ started.window });
    search(points.term, "casa");
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 2; }, 30000))
        << logTail().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked().size() == 2; }, 30000)) << asked().join(' ').toStdString();
    EXPECT_EQ(windowsOfTheProgram(), QStringList{ started.window });
    expectAnswering();
    EXPECT_EQ(requestsTo("/popup.html"), 0);
}

// Sixty nested flexible columns hold the window in the engine's layout, with
// no script; the layout runs as the checked page is handed to the engine.
// Past the first bound the verdict names the advert's source; past the
// second the program ends through the crash dialog. The next start holds
// the advert back and answers.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatHoldsTheWindowEndsItOnceThroughTheCrashDialog)
{
    shortWatch();
    QByteArray boxes = "<html><body>";
    for (int i = 0; i < 60; ++i)
        boxes += "<div style=\"display:flex;flex-direction:column\">";
    boxes += "advert" + QByteArray("</div>").repeated(60) + "</body></html>";
    showAdverts(boxes);
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 1; }, 30000));
    const QString verdict = folders.dataFolder + "/outside_pages.verdict";
    const auto verdictNames = [&] {
        QFile file(verdict);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(source().toUtf8() + '\n');
    };
    ASSERT_TRUE(QTest::qWaitFor(verdictNames, 30000)) << logTail().toStdString();
    // The verdict comes at the first bound of the window thread's
    // processor time, well before the end at the second.
    EXPECT_FALSE(logShows(folders.log(), "showing the crash dialog", 0)) << logTail().toStdString();
    ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000)) << logTail().toStdString();
    ASSERT_TRUE(program.waitForFinished(30000));
    XvfbProgramTest::TearDown();

    startLoggedIn();
    EXPECT_TRUE(logShows(folders.log(), "page from outside " + source() + " held the window"))
        << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + source() + " is held back"));
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
}

// An advert whose 20,000 style rules are matched again at each step of an
// animation holds the window for seconds at a time, with no script. Once
// the verdict names it, it is stopped and emptied as soon as the window
// answers, and the window goes on answering; the program is not ended.
TEST_F(OutsidePagesEndToEnd, AnAdvertHeldByTheVerdictIsEmptiedAndTheWindowAnswers)
{
    webLimits("<WebLimits watchMsecs=\"1000\" watchEndMsecs=\"120000\"/>");
    QByteArray rules;
    for (int i = 0; i < 20000; ++i)
        rules += "*:nth-child(" + QByteArray::number(i + 2) + "n+1) > * { outline-offset: " + QByteArray::number(i % 7)
                 + "px }\n";
    showAdverts("<html><head><style>@keyframes turn { from { margin-left: 0 } to { margin-left: 40px } }\n"
                "div { animation: turn 1s infinite alternate }\n"
                + rules + "</style></head><body>"
                + QByteArray("<div><p>advert</p></div>").repeated(400) + "</body></html>");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 1; }, 30000));
    ASSERT_TRUE(logShows(folders.log(), "page from outside " + source() + " held the window", 60000))
        << logTail().toStdString();
    ASSERT_TRUE(logShows(folders.log(), "The page " + source() + "/zd2/html/iframeOpenx.php is emptied", 30000))
        << logTail().toStdString();
    expectAnswering();
    EXPECT_FALSE(endsWithin(3000));
    expectAnswering();
}

// An advert of 20,000 animated style rules on 25,000 elements, with no
// script: the engine restyles it at each step of its animations, which
// kept the window's thread busy for good once its budget had stopped its
// scripts, stopping the welcome page's and the look-ups' scripts in turn.
// Stopped, it still bears that work, and past its budget again it is
// emptied; from then on the window idles and answers at once.
TEST_F(OutsidePagesEndToEnd, AnAdvertWhoseStyleAloneHoldsTheWindowIsEmptiedAndCostsNothingMore)
{
    QByteArray page = "<html><head><style>\n";
    for (int i = 0; i < 20000; ++i) {
        const QByteArray n = QByteArray::number(i);
        page += "@keyframes k" + n + " { from { margin-left: 0 } to { margin-left: " + QByteArray::number(i % 40 + 1)
                + "px } }\n.c" + n + " { animation: k" + n + " 1s infinite alternate }\n";
    }
    page += "</style></head><body>";
    for (int i = 0; i < 25000; ++i)
        page += "<div class=\"c" + QByteArray::number(i % 20000) + "\">advert</div>";
    // A source of its own, apart from the welcome page's.
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts(page + "</body></html>", advert.mid(7));
    startLoggedIn();
    // Emptied past its budget, or by a verdict should its first styling
    // alone hold the window that long.
    ASSERT_TRUE(logShows(folders.log(), "The page " + advert + "/zd2/html/iframeOpenx.php is emptied", 120000))
        << logTail().toStdString();
    const WindowPings pings(started.env.value("DISPLAY"), started.window.toULong());
    ASSERT_TRUE(pings.isValid());
    // The processor time of the window's thread, in ms.
    const auto windowThreadMs = [&] {
        QFile stat(QString("/proc/%1/task/%1/stat").arg(program.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QByteArray text = stat.readAll();
        // The fields after the command's closing parenthesis; utime and
        // stime are the 12th and 13th of them.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK)
                                  : qint64(-1);
    };
    const qint64 ranBefore = windowThreadMs();
    QElapsedTimer observed;
    observed.start();
    // Some 20 s of pings, one each 200 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pings.answered() >= 100; }, 180000)) << pings.answered();
    const qint64 ran = windowThreadMs() - ranBefore;
    RecordProperty("windowThreadRanMs", int(ran));
    RecordProperty("observedMs", int(observed.elapsed()));
    RecordProperty("longestWaitMs", int(pings.longestWaitMs()));
    QStringList longWaits;
    for (const qint64 wait : pings.waitsLongerThan(200))
        longWaits << QString::number(wait);
    // A sanitized build runs the window's own work several times slower.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kLongWaitMs = 2000;
#else
    constexpr qint64 kLongWaitMs = 500;
#endif
    EXPECT_LT(pings.longestWaitMs(), kLongWaitMs) << "waits over 200 ms: " << longWaits.join(' ').toStdString();
    // Before, its animations kept the window's thread running all along.
    EXPECT_GE(ranBefore, 0);
    EXPECT_LT(ran * 4, observed.elapsed()) << ran << " ms run in " << observed.elapsed() << " ms";
    // Neither the welcome page nor a look-up page bore its work.
    QFile log(folders.log());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.contains("stopped for good")) {
            EXPECT_TRUE(line.contains("iframeOpenx.php")) << line.constData();
        }
    }
    expectAnswering();
}

// An advert that starts workers, each posting a message every 100 ms or
// keeping what it allocates, from a blob or an address: it finds none to
// start, and the searches that reload it cost the program nothing.
TEST_F(OutsidePagesEndToEnd, AnAdvertsWorkersDoNotRunNorEndTheProgram)
{
    answers->set("/worker.js", "application/javascript", "setInterval(function () { postMessage(Date.now()); }, 100);");
    showAdverts("<html><body><p>advert</p><script>"
                "function start(from) { try { var w = new Worker(from); w.onmessage = function (e) {"
                " document.title = e.data; }; return true; } catch (e) { return false; } }"
                "var ticking = 'setInterval(function () { postMessage(Date.now()); }, 100);';"
                "var keeping = 'var kept = []; setInterval(function () { var a = new Uint8Array(32 << 20);"
                " for (var i = 0; i < a.length; i += 4096) a[i] = 1; kept.push(a); postMessage(kept.length); }, 100);';"
                "var started = 0;"
                "for (var i = 0; i < 50; ++i) started += start(URL.createObjectURL(new Blob([ticking]))) ? 1 : 0;"
                "started += start(URL.createObjectURL(new Blob([keeping]))) ? 1 : 0;"
                "started += start('/worker.js') ? 1 : 0;"
                "new Image().src = '/workers-' + typeof Worker + '-' + started;"
                "</script></body></html>");
    const Points points = windowPoints();
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/workers-undefined-0") >= 1; }, 30000))
        << logTail().toStdString();
    for (const char* word : { "casa", "perro" }) {
        const int before = searches();
        search(points.term, word);
        ASSERT_TRUE(QTest::qWaitFor([&] { return searches() > before; }, 30000)) << logTail().toStdString();
        // Where workers ran, the program ended within 1 to 3 s of a search.
        EXPECT_FALSE(endsWithin(5000)) << logTail().toStdString();
    }
    expectAnswering();
    EXPECT_LT(peakResidentMB(), 600);
    EXPECT_EQ(requestsTo("/worker.js"), 0);
}

// What a reply is comes from its bytes: an SVG that fans out a thousand
// million times, sent as text/xsl in a frame and an object, is refused,
// and an XML page whose own style-sheet transform doubles its output 22
// times is shown as it came; the window goes on.
TEST_F(OutsidePagesEndToEnd, ADeclaredTypeDoesNotWalkAroundTheChecks)
{
    answers->set("/fan.xsl", "text/xsl", HostileImages::svgFanOut(9, 10));
    answers->set("/double.xsl", "text/xsl",
                 "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                 "<xsl:template match=\"/\"><html><body><xsl:call-template name=\"d\">"
                 "<xsl:with-param name=\"n\" select=\"22\"/></xsl:call-template></body></html></xsl:template>"
                 "<xsl:template name=\"d\"><xsl:param name=\"n\"/><xsl:choose><xsl:when test=\"$n = 0\"><p>x</p>"
                 "</xsl:when><xsl:otherwise><xsl:call-template name=\"d\"><xsl:with-param name=\"n\" select=\"$n - 1\"/>"
                 "</xsl:call-template><xsl:call-template name=\"d\"><xsl:with-param name=\"n\" select=\"$n - 1\"/>"
                 "</xsl:call-template></xsl:otherwise></xsl:choose></xsl:template></xsl:stylesheet>");
    answers->set("/doubled.xml", "text/xml",
                 "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" href=\"/double.xsl\"?><doc>doc</doc>");
    showAdverts("<html><body><p>advert</p><iframe src=\"/fan.xsl\"></iframe>"
                "<object data=\"/fan.xsl\" width=\"120\" height=\"90\"></object>"
                "<iframe src=\"/doubled.xml\"></iframe></body></html>");
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "Page style-sheet transform not run")) << logTail().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/fan.xsl") >= 2; }, 30000)) << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "markup whose SVG makes more than 100000 elements: http://"
                                            + server.hostAndPort() + "/fan.xsl"))
        << logTail().toStdString();
    EXPECT_FALSE(endsWithin(3000));
    expectAnswering();
    EXPECT_EQ(requestsTo("/double.xsl"), 0);
    EXPECT_LT(peakResidentMB(), 600);
}

// An advert whose chain of timers burns 2.5 s a run, each under the bound
// of one run: the window answers between the runs, both a window manager's
// pings and a second start's "activate", so it is never held past that
// bound, and the advert's scripts are stopped at the budget.
TEST_F(OutsidePagesEndToEnd, AnAdvertsChainOfLongRunsLetsTheWindowAnswerBetweenThem)
{
    // The next run is asked for first: on a busy machine the engine's
    // watchdog may cut a run short.
    showAdverts("<html><body><p>advert</p><script>function burn() { setTimeout(burn, 0); var t = Date.now();"
                " while (Date.now() - t < 2500) {} } setTimeout(burn, 0);</script></body></html>");
    startLoggedIn();
    const WindowPings pings(started.env.value("DISPLAY"), started.window.toULong());
    ASSERT_TRUE(pings.isValid());
    // A second start asks the program to show its window, as a person
    // does, over the program's own socket, every 200 ms while the chain runs.
    const EnvironmentValue runtime("XDG_RUNTIME_DIR", QFile::encodeName(folders.runtime));
    SingleInstance second(folders.dataFolder);
    ASSERT_TRUE(second.isClient());
    const QString stopped = "iframeOpenx.php stopped for good: ";
    qint64 longestAnswerMs = 0;
    int asked = 0;
    QElapsedTimer chain;
    chain.start();
    while (!logShows(folders.log(), stopped, 0) && chain.elapsed() < 60000) {
        QElapsedTimer answer;
        answer.start();
        ASSERT_TRUE(second.sendMessage("activate", 30000));
        longestAnswerMs = std::max(longestAnswerMs, answer.elapsed());
        ++asked;
        (void)QTest::qWaitFor([&] { return logShows(folders.log(), stopped, 0); }, 200);
    }
    ASSERT_TRUE(logShows(folders.log(), stopped, 0)) << logTail().toStdString();
    EXPECT_GE(asked, 1);
    // The window goes on answering once the advert is stopped.
    const int answered = pings.answered();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pings.answered() >= answered + 5; }, 30000)) << pings.answered();
    EXPECT_TRUE(logShows(folders.log(), "ms of script", 0)) << logTail().toStdString();
    // The bound of one run, 3 s, and a second for a busy machine; two runs
    // back to back held the answer to "activate" 5 s.
    EXPECT_LT(pings.longestWaitMs(), 4000) << logTail().toStdString();
    EXPECT_LT(longestAnswerMs, 4000) << asked << " asked; " << logTail().toStdString();
    expectAnswering();
}

// A welcome page that costs its scripts nothing and its painting much:
// blurred, shadowed layers, scrolled by a timer or moved by an animation of
// its style. Each painting holds the window for less than the watch's
// bound, so only their sum tells: painting is charged like the page's
// scripts, which stop at the budget; a page that still paints past it is
// emptied, and the window answers again.
TEST_F(OutsidePagesEndToEnd, AWelcomePageCostlyToPaintIsStoppedAndTheWindowAnswers)
{
    QByteArray layers;
    for (int i = 0; i < 100; ++i)
        layers += "<div class=\"layer\" style=\"background:#" + QByteArray::number(0x204080 + i * 0x020101, 16)
                  + "\">welcome</div>";
    const QByteArray style = "<style>.layer { width: 300px; height: 300px; transform: translateZ(0);"
                             " -webkit-filter: blur(80px); box-shadow: 0 0 200px 100px rgba(0,0,0,0.5) }";
    const struct {
        const char* name;
        QByteArray page;
        const char* expected;
    } rows[] = {
        { "scrolled",
          style + "</style>" + layers
              + "<script>var y = 0; setInterval(function () { y = (y + 37) % 20000;"
                " window.scrollTo(0, y); }, 30);</script>",
          "-v2.html is emptied: " },
        { "animated",
          style + " @keyframes move { from { margin-left: 0 } to { margin-left: 60px } }"
                  " .layer { animation: move 0.5s infinite alternate }</style>"
              + layers,
          "-v2.html is emptied: " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        showWelcomePage("<html><body>" + row.page + "</body></html>");
        const int before = welcomeRequests();
        // The log goes on from the row before.
        const qint64 logStart = QFileInfo(folders.log()).size();
        const auto logSays = [&](const QString& line, int waitMs) {
            return QTest::qWaitFor([&] {
                QFile file(folders.log());
                return file.open(QIODevice::ReadOnly) && file.seek(logStart)
                       && QString::fromUtf8(file.readAll()).contains(line);
            }, waitMs);
        };
        startLoggedIn();
        // Ends before its display does.
        auto pings = std::make_unique<WindowPings>(started.env.value("DISPLAY"), started.window.toULong());
        ASSERT_TRUE(pings->isValid());
        ASSERT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() > before; }, 30000));
        ASSERT_TRUE(logSays("-v2.html stopped for good: ", 60000))
            << "pings answered " << pings->answered() << ", longest wait " << pings->longestWaitMs() << " ms\n"
            << logTail().toStdString();
        EXPECT_TRUE(logSays(row.expected, 60000)) << logTail().toStdString();
        EXPECT_TRUE(logSays(" ms of painting in ", 0)) << logTail().toStdString();
        const int answered = pings->answered();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pings->answered() >= answered + 10; }, 30000)) << pings->answered();
        expectAnswering();
        // Held, as a verdict's source is: one start is all it costs.
        EXPECT_TRUE(logSays("The page from outside " + source() + " was stopped for its budget", 0))
            << logTail().toStdString();
        pings.reset();
        XvfbProgramTest::TearDown();
        QFile::remove(folders.dataFolder + "/outside_pages");
        QFile::remove(folders.dataFolder + "/outside_pages.verdict");
    }
}

// An advert past its script budget loses its own scripts, never those of
// the program's own look-up pages: the searches after it go on and no
// page of the program's own is stopped.
TEST_F(OutsidePagesEndToEnd, AnAdvertPastItsBudgetStopsOnlyItself)
{
    showAdverts("<html><body><p>advert</p><script>function burn() { var t = Date.now();"
                " while (Date.now() - t < 1500) {} setTimeout(burn, 0); } burn();</script></body></html>");
    const Points points = windowPoints();
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "Scripts of the page http://" + server.hostAndPort()
                                            + "/zd2/html/iframeOpenx.php stopped for good", 60000))
        << logTail().toStdString();
    for (const char* word : { "casa", "perro" }) {
        SCOPED_TRACE(word);
        const int before = searches();
        search(points.term, word);
        EXPECT_TRUE(QTest::qWaitFor([&] { return searches() > before; }, 30000)) << logTail().toStdString();
    }
    EXPECT_FALSE(logShows(folders.log(), "Scripts of the page qrc:", 1000)) << logTail().toStdString();
    expectAnswering();
}

} // namespace

namespace {

// An advert that, once loaded, moves itself to another source, where it
// lays out the nested columns a while after its load: the next start holds back the
// advert's own address, which the program gave it, and the source it moved
// to; the advert is not loaded again.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatMovesItselfIsHeldUnderItsOwnAddress)
{
    shortWatch();
    ASSERT_NO_FATAL_FAILURE(startOther());
    const QString moved = QString("http://127.0.0.1:%1").arg(other.port());
    others->set("/moved.html", "text/html",
                "<html><body><p>moved</p><script>setTimeout(function () { document.body.innerHTML = '"
                    + flexBoxes() + "'; }, 2000);</script></body></html>");
    // Not the welcome page's source, the service's.
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><script>window.onload = function () { setTimeout(function () { location.href = '"
                    + moved.toUtf8() + "/moved.html'; }, 500); };</script></body></html>",
                advert.mid(7));
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(other.waitForRequests(1, 30000)) << logTail().toStdString();
    heldEndedAndStartedAgain();
    for (const QString& held : { advert, moved })
        EXPECT_TRUE(logShows(folders.log(), "page from outside " + held + " held the window")) << held.toStdString();
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
    EXPECT_EQ(other.requestCount(), 1);
}

// An innocent advert frames a page of another source that lays out the
// nested columns once the welcome page, with a script of a source of its
// own, is on screen beside them and does nothing. The verdict names the
// advert's address and the framed page's source only: the next start asks
// for the welcome page and its script again, and not for the advert.
TEST_F(OutsidePagesEndToEnd, AVerdictNamesTheFrameAtWorkAndNotThePagesBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(startOther());
    const QString guilty = QString("http://127.0.0.1:%1").arg(other.port());
    const QString welcomeScript = QString("http://localhost:%1").arg(other.port());
    // It lays the columns out once the test says so (its answer to /go).
    others->set("/guilty.html", "text/html",
                "<html><body><p>framed</p><script>function poll() { var asked = new XMLHttpRequest();"
                " asked.onloadend = function () { if (asked.status == 200) setTimeout(function () {"
                " document.body.innerHTML = '" + flexBoxes() + "'; }, 0); else setTimeout(poll, 50); };"
                " asked.open('GET', '/go'); asked.send(); } poll();</script></body></html>");
    others->set("/welcome.js", "application/javascript", "document.title = 'welcome';");
    showWelcomePage("<html><body><p>welcome</p><script src=\"" + welcomeScript.toUtf8()
                    + "/welcome.js\"></script></body></html>");
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><iframe src=\"" + guilty.toUtf8() + "/guilty.html\"></iframe></body></html>",
                advert.mid(7));
    shortWatch();
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    const auto scriptRequests = [&] {
        int count = 0;
        for (const RecordedRequest& request : other.requests())
            count += request.path == "/welcome.js" ? 1 : 0;
        return count;
    };
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() >= 1 && scriptRequests() >= 1; }, 30000))
        << welcomeRequests() << " " << scriptRequests() << " " << logTail().toStdString();
    others->set("/go", "text/plain", "go");
    ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000)) << logTail().toStdString();
    // Held, the window asks for nothing more.
    const int welcomeAsked = welcomeRequests();
    const int scriptAsked = scriptRequests();
    EXPECT_EQ(welcomeAsked, 1);
    heldEndedAndStartedAgain();
    for (const QString& held : { advert, guilty })
        EXPECT_TRUE(logShows(folders.log(), "page from outside " + held + " held the window")) << held.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() == welcomeAsked + 1; }, 30000))
        << logTail().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scriptRequests() == scriptAsked + 1; }, 30000))
        << logTail().toStdString();
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
    for (const QString& innocent : { source(), welcomeScript })
        EXPECT_FALSE(logShows(folders.log(), innocent + " held the window", 0)) << innocent.toStdString();
}

// The definition look-up's answer to a word not found frames a page of
// another source whose timers burn 2.5 s a run: that frame is emptied past
// its budget, the look-up page keeps its scripts, and the next search asks
// the look-up service again.
TEST_F(OutsidePagesEndToEnd, ALookUpPageGoesOnWithoutAFramePastItsBudget)
{
    const QString framed = QString("http://localhost:%1").arg(server.port());
    frameInTheLookUpAnswer(framed, "/burn.html",
                 // The next run is asked for first: the engine may cut a run
                 // short of its bound, which would end the chain.
                 "<html><body><p>framed</p><script>function burn() { setTimeout(burn, 0); var t = Date.now();"
                 " while (Date.now() - t < 2500) {} } setTimeout(burn, 0);</script></body></html>");
    const Points points = windowPoints();
    startLoggedIn();
    ASSERT_NO_FATAL_FAILURE(searchFramed(points.term, "/burn.html"));
    ASSERT_TRUE(logShows(folders.log(), "The frame " + framed + "/burn.html of the page qrc:", 60000))
        << logTail().toStdString();
    search(points.term, "qqzxw");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lookUps() == 2; }, 30000)) << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "Scripts of the page qrc:", 0)) << logTail().toStdString();
    expectAnswering();
}

// At the log-in an advert grows the process beside a welcome page that
// polls lightly with a script of a source of its own: by its script
// (32 MB every 100 ms), or with no script at all, by a style's animation
// over 20,000 elements that the engine styles, lays out and paints. The
// growth is the advert's: it is stopped and held; the welcome page keeps
// its scripts, and neither the service's host nor the welcome script's
// source is held, for its memory or for a verdict of the watch on the
// engine's work for the advert: the next start asks for the welcome page
// and its script again, and not for the advert.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatGrowsMemoryAtTheLogInHoldsNeitherTheWelcomePageNorTheServicesHost)
{
    ASSERT_NO_FATAL_FAILURE(startOther());
    const QString welcomeScript = QString("http://127.0.0.1:%1").arg(other.port());
    others->set("/welcome.js", "application/javascript",
                "setInterval(function () { new Image().src = '/poll?' + Date.now(); }, 100);");
    const auto scriptRequests = [&] {
        int count = 0;
        for (const RecordedRequest& request : other.requests())
            count += request.path == "/welcome.js" ? 1 : 0;
        return count;
    };
    // Twenty thousand elements, each turning in a layer of its own; a
    // hundred groups of them begin one after the other, from 2 s on.
    QByteArray animated = "<html><head><style>@-webkit-keyframes turn { from { -webkit-transform: rotate(0deg); }"
                          " to { -webkit-transform: rotate(360deg); } }"
                          " b { display: inline-block; -webkit-animation: turn 1s infinite alternate; }";
    for (int group = 0; group < 100; ++group)
        animated += " b:nth-child(100n+" + QByteArray::number(group + 1) + ") { -webkit-animation-delay: "
                    + QByteArray::number(2000 + group * 50) + "ms; }";
    animated += "</style></head><body><p>advert</p>" + QByteArray("<b>x</b>").repeated(20000) + "</body></html>";
    const struct {
        const char* name;
        QByteArray advert;
        const char* limits;
    } rows[] = {
        { "its script keeps memory",
          "<html><body><p>advert</p><script>var kept = []; setInterval(function () {"
          " for (var i = 0; i < 4; ++i) { var block = new Float64Array(1 << 20);"
          " for (var j = 0; j < block.length; j += 512) block[j] = i + 1; kept.push(block); }"
          " }, 100);</script></body></html>",
          // Judged by memory alone (a busy machine's page faults count as
          // time), under a bound named, as a sanitizer build has none.
          "<WebLimits budgetMsecs=\"60000\" windowMsecs=\"10000\" memoryMB=\"256\"/>" },
        // The engine takes some 90 MB for it as it loads, and 30 MB more
        // as its groups begin: the bound is below either, and an advert
        // stopped must not go on taking memory beside the welcome page.
        { "a style's animation over 20,000 elements", animated,
          "<WebLimits budgetMsecs=\"60000\" windowMsecs=\"10000\" memoryMB=\"24\"/>" },
    };
    const QString advert = QString("http://localhost:%1").arg(server.port());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        showWelcomePage("<html><body><p>welcome</p><script src=\"" + welcomeScript.toUtf8()
                        + "/welcome.js\"></script></body></html>");
        showAdverts(row.advert, advert.mid(7));
        webLimits(QString::fromLatin1(row.limits));
        const int welcomeAsked = welcomeRequests();
        const int scriptAsked = scriptRequests();
        const int advertAsked = requestsTo("/zd2/html/iframeOpenx.php");
        startLoggedIn();
        ASSERT_TRUE(logShows(folders.log(), "iframeOpenx.php stopped for good: memory grew by", 60000))
            << logTail().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() == welcomeAsked + 1; }, 30000))
            << logTail().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return scriptRequests() == scriptAsked + 1; }, 30000))
            << logTail().toStdString();
        for (const char* language : { "en", "es" })
            EXPECT_FALSE(
                logShows(folders.log(), QString("desktopWelcomeVideo-%1-v2.html stopped for good").arg(language), 0))
                << logTail().toStdString();
        for (const QString& innocent : { source(), welcomeScript })
            EXPECT_FALSE(logShows(folders.log(), "The page from outside " + innocent + " was stopped", 0))
                << innocent.toStdString() << " " << logTail().toStdString();
        expectAnswering();
        XvfbProgramTest::TearDown();

        startLoggedIn();
        EXPECT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() == welcomeAsked + 2; }, 30000))
            << logTail().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return scriptRequests() == scriptAsked + 2; }, 30000))
            << logTail().toStdString();
        EXPECT_TRUE(logShows(folders.log(), "The page from outside " + advert + " is held back"))
            << logTail().toStdString();
        // Nor did a verdict of the watch name them, should the engine's
        // work for the advert have held the window.
        for (const QString& innocent : { source(), welcomeScript })
            EXPECT_FALSE(logShows(folders.log(), "The page from outside " + innocent + " held the window", 0))
                << innocent.toStdString() << " " << logTail().toStdString();
        expectAnswering();
        EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), advertAsked + 1);
        XvfbProgramTest::TearDown();
        QFile::remove(folders.log());
        // The next row's advert comes anew.
        QFile::remove(folders.dataFolder + "/outside_pages");
    }
}

// The definition look-up's answer frames a page of another source that
// keeps 32 MB every 100 ms, beside a harmless advert. The growth is the
// frame's: it is emptied and its source held, the advert keeps its scripts,
// and the look-up service is never held: the next search asks it again.
TEST_F(OutsidePagesEndToEnd, AFrameThatGrowsMemoryInALookUpPageIsStoppedAndNotTheAdvert)
{
    const QString framed = QString("http://localhost:%1").arg(server.port());
    frameInTheLookUpAnswer(framed, "/grow.html",
                 "<html><body><p>framed</p><script>var kept = []; setInterval(function () {"
                 " for (var i = 0; i < 4; ++i) { var block = new Float64Array(1 << 20);"
                 " for (var j = 0; j < block.length; j += 512) block[j] = i + 1; kept.push(block); }"
                 " }, 100);</script></body></html>");
    showAdverts("<html><body><p>advert</p></body></html>");
    // Judged by memory alone (a busy machine's page faults count as time),
    // under a bound named, as a sanitizer build has none of its own.
    webLimits("<WebLimits budgetMsecs=\"60000\" windowMsecs=\"10000\" memoryMB=\"256\"/>");
    const Points points = windowPoints();
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 1; }, 30000));
    ASSERT_NO_FATAL_FAILURE(searchFramed(points.term, "/grow.html"));
    ASSERT_TRUE(logShows(folders.log(), "The frame " + framed + "/grow.html of the page qrc:", 60000))
        << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "memory grew by", 0)) << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + framed + " was stopped", 0))
        << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "iframeOpenx.php stopped for good", 0)) << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "Scripts of the page qrc:", 0)) << logTail().toStdString();
    search(points.term, "qqzxw");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lookUps() == 2; }, 30000)) << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "The page from outside " + source() + " was stopped", 0))
        << logTail().toStdString();
    expectAnswering();
}

// The definition look-up's answer frames a page of another source whose
// one script run keeps 16 MB after 16 MB, up to 1 GB. Only memory stops
// it (the bound of one run and the watch are out of reach): the run is
// stopped as the process passes the memory bound inside it, well before
// the 1 GB, and the frame is emptied and its source held; the look-up
// service is not: the next search asks it again.
TEST_F(OutsidePagesEndToEnd, AFrameThatGrowsMemoryInsideOneLongRunIsStoppedNearTheBound)
{
    const QString framed = QString("http://localhost:%1").arg(server.port());
    frameInTheLookUpAnswer(framed, "/longgrow.html",
                 "<html><body><p>framed</p><script>setTimeout(function () { var kept = [], t = Date.now();"
                 " while (kept.length < 64 && Date.now() - t < 90000) { var block = new Uint8Array(16 << 20);"
                 " for (var i = 0; i < block.length; i += 4096) block[i] = 1; kept.push(block); }"
                 " new Image().src = '/grew-' + kept.length; }, 0);</script></body></html>");
    webLimits("<WebLimits scriptMsecs=\"120000\" budgetMsecs=\"120000\" windowMsecs=\"10000\" memoryMB=\"256\""
              " watchMsecs=\"120000\" watchEndMsecs=\"240000\"/>");
    const Points points = windowPoints();
    startLoggedIn();
    ASSERT_NO_FATAL_FAILURE(searchFramed(points.term, "/longgrow.html"));
    ASSERT_TRUE(logShows(folders.log(), "The frame " + framed + "/longgrow.html of the page qrc:", 120000))
        << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "memory grew by", 0)) << logTail().toStdString();
    const qint64 peak = peakResidentMB();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 800) << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + framed + " was stopped", 0))
        << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "Scripts of the page qrc:", 0)) << logTail().toStdString();
    search(points.term, "qqzxw");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lookUps() == 2; }, 30000)) << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "The page from outside " + source() + " was stopped", 0))
        << logTail().toStdString();
    expectAnswering();
}

// The advert moves itself to a page of another source that lays out the
// nested columns while the search's results page loads (a picture of it
// comes slowly). The engine's timers work for all pages at once: the watch
// counts them all the same, the verdict names the advert's address and
// where it went, the program ends once, and the next start loads neither.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatHoldsTheWindowWhileOurPagesLoadEndsItOnce)
{
    shortWatch();
    // The results page goes on loading until its picture comes.
    LoopbackHttpServer slow;
    Behaviour late;
    late.httpStatus = 200;
    late.gzip = Behaviour::GzipOff;
    late.body = kPicture;
    late.delayMs = 30000;
    slow.setDefaultBehaviour(late);
    ASSERT_TRUE(slow.start());
    ASSERT_TRUE(QDir().mkpath(fixtures.filePath("xsl")));
    for (const char* language : { "en", "es", "ca", "ru", "it" }) {
        const QString name = QString("xsl/results-%1.xsl").arg(language);
        QByteArray sheet = FixtureStore::read(name);
        ASSERT_TRUE(sheet.contains("</body>")) << language;
        sheet.replace("</body>", "<img width=\"1\" height=\"1\" src=\"http://" + slow.hostAndPort().toUtf8()
                                     + "/late.gif\"/></body>");
        writeFixture(name, sheet);
    }
    ASSERT_NO_FATAL_FAILURE(startOther());
    const QString moved = QString("http://127.0.0.1:%1").arg(other.port());
    // It lays the columns out once the test says so (its answer to /go),
    // from one of the engine's timers: its script asks for the layout at
    // once, before the window paints it.
    others->set("/moved.html", "text/html",
                "<html><body><p>moved</p><script>function poll() { var asked = new XMLHttpRequest();"
                " asked.onloadend = function () { if (asked.status == 200) setTimeout(function () {"
                " document.body.innerHTML = '" + flexBoxes() + "'; document.body.offsetHeight; }, 0);"
                " else setTimeout(poll, 50); };"
                " asked.open('GET', '/go'); asked.send(); } poll();</script></body></html>");
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><script>window.onload = function () { setTimeout(function () { location.href = '"
                    + moved.toUtf8() + "/moved.html'; }, 200); };</script></body></html>",
                advert.mid(7));
    const Points points = windowPoints();
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(other.waitForRequests(2, 30000)) << logTail().toStdString();
    search(points.term, "casa");
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 1; }, 30000)) << logTail().toStdString();
    // The results page is loading.
    ASSERT_TRUE(slow.waitForRequests(1, 30000)) << logTail().toStdString();
    others->set("/go", "text/plain", "go");
    ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000)) << logTail().toStdString();
    const auto movedRequests = [&] {
        int count = 0;
        for (const RecordedRequest& request : other.requests())
            count += request.path == "/moved.html" ? 1 : 0;
        return count;
    };
    // The search may have shown the advert again.
    const int advertAsked = requestsTo("/zd2/html/iframeOpenx.php");
    const int movedAsked = movedRequests();
    heldEndedAndStartedAgain();
    for (const QString& held : { advert, moved })
        EXPECT_TRUE(logShows(folders.log(), "page from outside " + held + " held the window")) << held.toStdString();
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), advertAsked);
    EXPECT_EQ(movedRequests(), movedAsked);
    slow.stop();
}

// The advert asks ten sources at once; each answer's handler burns 2.8 s.
// The answers arrive together, yet their handlers are charged one by one,
// with the window's events between them: the advert is stopped for its
// budget, the window never waits past the bound of one run, and it answers.
TEST_F(OutsidePagesEndToEnd, AnAdvertsHandlersOfAnswersThatArriveTogetherAreChargedOneByOne)
{
    std::vector<std::unique_ptr<LoopbackHttpServer>> sources;
    QByteArray asks;
    for (int i = 0; i < 10; ++i) {
        auto answers = std::make_shared<FixedAnswers>();
        answers->set("/answer", "text/plain", "answer");
        sources.push_back(std::make_unique<LoopbackHttpServer>());
        sources.back()->addService(answers);
        ASSERT_TRUE(sources.back()->start());
        asks += "ask('http://127.0.0.1:" + QByteArray::number(sources.back()->port()) + "/answer');";
    }
    showAdverts("<html><body><p>advert</p><script>function ask(address) { var asked = new XMLHttpRequest();"
                " asked.onloadend = function () { var t = Date.now(); while (Date.now() - t < 2800) {} };"
                " asked.open('GET', address); asked.send(); }"
                " window.onload = function () { setTimeout(function () { " + asks + " }, 1000); };</script></body></html>");
    startLoggedIn();
    const WindowPings pings(started.env.value("DISPLAY"), started.window.toULong());
    ASSERT_TRUE(pings.isValid());
    for (const auto& source : sources)
        ASSERT_TRUE(source->waitForRequests(1, 30000)) << logTail().toStdString();
    ASSERT_TRUE(logShows(folders.log(), "iframeOpenx.php stopped for good: ", 60000)) << logTail().toStdString();
    const int answered = pings.answered();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pings.answered() >= answered + 5; }, 30000)) << pings.answered();
    // The budget stops the advert after its second handler, and the window
    // answers between the two: the bound of one run, 3 s, and a second for
    // a busy machine. Ten runs back to back held the window 25 s; two, 5.6 s.
    EXPECT_LT(pings.longestWaitMs(), 4000) << logTail().toStdString();
    expectAnswering();
    for (const auto& source : sources)
        source->stop();
}

// The advert lays the nested columns out from a timer, by showing what it
// had hidden, while the welcome page beside it fetches all the time. The
// engine's timer cannot tell whose work it is: the advert, a third party,
// is held, not the service's host; the next start asks for the welcome page
// again and not for the advert.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatHoldsTheWindowBesideABusyWelcomePageIsHeldAndNotTheWelcomePage)
{
    shortWatch();
    showWelcomePage("<html><body><p>welcome</p><script>setInterval(function () {"
                    " new Image().src = '/poll?' + Date.now(); }, 100);</script></body></html>");
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><p>advert</p><div id=\"boxes\" style=\"display:none\">" + flexBoxes()
                    + "</div><script>window.onload = function () { setTimeout(function () {"
                      " document.getElementById('boxes').style.display = 'block'; }, 2000); };</script></body></html>",
                advert.mid(7));
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() == 1; }, 30000)) << logTail().toStdString();
    heldEndedAndStartedAgain();
    EXPECT_TRUE(logShows(folders.log(), "page from outside " + advert + " held the window")) << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), source() + " held the window", 0)) << logTail().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return welcomeRequests() == 2; }, 30000)) << logTail().toStdString();
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
}

// An advert whose script burns 2.8 s at a time is stopped for its budget,
// and its source is held as a verdict's is: the next start does not load
// it, and says why.
TEST_F(OutsidePagesEndToEnd, AnAdvertStoppedForItsBudgetIsNotLoadedAtTheNextStart)
{
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><p>advert</p><script>function burn() { setTimeout(burn, 500); var t = Date.now();"
                " while (Date.now() - t < 2800) {} } setTimeout(burn, 0);</script></body></html>",
                advert.mid(7));
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "iframeOpenx.php stopped for good: ", 60000)) << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + advert + " was stopped for its budget", 0))
        << logTail().toStdString();
    expectAnswering();
    XvfbProgramTest::TearDown();

    startLoggedIn();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + advert + " is held back")) << logTail().toStdString();
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
}

// A harmless advert runs 1.5 s once; the process is stopped for 6 s inside
// that run (a debugger, a suspended job). The time it stood still is no
// work of the advert's: it is not stopped, and the next start loads it again.
TEST_F(OutsidePagesEndToEnd, AnAdvertWhoseProcessStoodStillInsideItsRunIsNotStopped)
{
    const QString advert = QString("http://localhost:%1").arg(server.port());
    answers->set("/running", "text/plain", "running");
    answers->set("/ran", "text/plain", "ran");
    // The run tells the test it began (the answer comes before its work),
    // and a while after it ended.
    showAdverts("<html><body><p>advert</p><script>window.onload = function () { setTimeout(function () {"
                " var asked = new XMLHttpRequest(); asked.open('GET', '/running', false); asked.send();"
                " var t = Date.now(); while (Date.now() - t < 1500) {}"
                " setTimeout(function () { new Image().src = '/ran'; }, 1000); }, 500); };</script></body></html>",
                advert.mid(7));
    // The engine's own bound on one run is not what this asks.
    webLimits("<WebLimits scriptMsecs=\"120000\"/>");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/running") == 1; }, 60000)) << logTail().toStdString();
    const pid_t pid = static_cast<pid_t>(program.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // The stop itself: longer than the budget, a wait by design.
    QTest::qSleep(6000);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/ran") == 1 || logShows(folders.log(), "stopped for good", 0); },
                                60000))
        << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "stopped for good", 0)) << logTail().toStdString();
    EXPECT_EQ(requestsTo("/ran"), 1);
    expectAnswering();
    XvfbProgramTest::TearDown();

    startLoggedIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 2; }, 30000))
        << logTail().toStdString();
    EXPECT_FALSE(logShows(folders.log(), "is held back", 0)) << logTail().toStdString();
    expectAnswering();
}

// An advert builds a chain of elements a hundred thousand deep, detached,
// and appends it from one of the engine's timers, to be laid out there:
// the window freezes, with or without a budget passed. That freeze costs
// one start (the window answers again, or the program ends once through
// the crash dialog): the next start does not ask for the advert.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatFreezesTheWindowOnceIsNotAskedAgain)
{
    const QString advert = QString("http://localhost:%1").arg(server.port());
    showAdverts("<html><body><p>advert</p><script>window.onload = function () { setTimeout(function () {"
                " var top = document.createElement('div'), node = top;"
                " for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
                " document.body.appendChild(top); }, 500); };</script></body></html>",
                advert.mid(7));
    allowLongScripts();
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") == 1; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return logShows(folders.log(), "The page from outside " + advert + " held the window", 0)
                   || logShows(folders.log(), "The page from outside " + advert + " was stopped for its budget", 0)
                   || program.state() == QProcess::NotRunning;
        },
        90000))
        << logTail().toStdString();
    XvfbProgramTest::TearDown();

    startLoggedIn();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + advert + " is held back")) << logTail().toStdString();
    expectAnswering();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
}

// An advert asks a thousand sources for a picture (other loopback
// addresses: nothing listens there, each is refused at once), then holds
// the window in an endless script. The verdict names far more sources than
// the record keeps; the address the program gave the advert sorts before
// them all, so a record that let the first ones give way dropped it and the
// next start loaded the advert and ended again. It is held whatever the cap.
TEST_F(OutsidePagesEndToEnd, AnAdvertThatAskedAThousandSourcesIsHeldPastTheRecordsCap)
{
    webLimits("<WebLimits scriptMsecs=\"120000\" watchMsecs=\"2000\" watchEndMsecs=\"8000\"/>");
    constexpr int kSources = 1000;
    // Fifty at a time, the next once the last has failed: the failures of
    // many at once, handled back to back, may hold the window past the
    // short bound themselves (a sanitized build on a busy machine did with
    // a hundred). It holds the window once every picture has failed, so
    // each source was asked.
    showAdverts("<html><body><p>advert</p><script>var pictures = [], failed = 0;"
                " function ask(from) { for (var i = from; i < from + 50; ++i) { var picture = new Image();"
                " picture.onload = picture.onerror = fail; pictures.push(picture);"
                " picture.src = 'http://127.1.' + (i >> 8) + '.' + ((i & 255) + 1) + ':"
                + QByteArray::number(server.port()) + "/p.gif'; } }"
                " function fail() { if (++failed % 50 != 0) return;"
                " if (failed < " + QByteArray::number(kSources) + ") { setTimeout(function () { ask(failed); }, 100);"
                " return; } new Image().src = '/asked-' + failed; setTimeout(function () { while (true) {} }, 1000); }"
                " ask(0);</script></body></html>");
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/asked-" + QByteArray::number(kSources)) == 1; }, 60000))
        << logTail().toStdString();
    // The verdict, past the cap, names the advert's address first.
    const QString verdict = folders.dataFolder + "/outside_pages.verdict";
    QStringList named;
    const bool pastTheCap = QTest::qWaitFor([&] {
        named = QString::fromUtf8(readAll(verdict)).split('\n', Qt::SkipEmptyParts);
        return named.size() > 1 + OutsidePageRecord::kMaxSources;
    }, 30000);
    ASSERT_TRUE(pastTheCap) << named.size() << " lines; " << logTail().toStdString();
    EXPECT_EQ(named.value(1), source());
    heldEndedAndStartedAgain();
    EXPECT_TRUE(logShows(folders.log(), "page from outside " + source() + " held the window"))
        << logTail().toStdString();
    EXPECT_TRUE(logShows(folders.log(), "The page from outside " + source() + " is held back"));
    const QStringList record
        = QString::fromUtf8(readAll(folders.dataFolder + "/outside_pages")).split('\n', Qt::SkipEmptyParts);
    EXPECT_LE(record.size(), OutsidePageRecord::kMaxSources);
    EXPECT_EQ(record.filter(QRegularExpression("^held " + QRegularExpression::escape(source()) + " \\d+$")).size(), 1)
        << record.join('\n').toStdString();
    expectAnswering();
    EXPECT_FALSE(endsWithin(3000)) << logTail().toStdString();
    EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);
}

// An advert frames two pages of two other sources: one is hostile, the
// other only ticks a title. Whether the hostile frame runs past the budget,
// keeps memory, holds the window in the engine's layout or breaks the engine
// in its script, what is held for a day is the address the program gave the
// advert and the hostile frame's source; the harmless frame's source is
// not, so the next start may ask for it again.
TEST_F(OutsidePagesEndToEnd, AHarmlessFrameBesideAGuiltyOneInAnAdvertIsNotHeld)
{
    ASSERT_NO_FATAL_FAILURE(startOther());
    const QString guilty = QString("http://127.0.0.1:%1").arg(other.port());
    const QString harmless = QString("http://localhost:%1").arg(other.port());
    const QString advert = QString("http://localhost:%1").arg(server.port());
    others->set("/harmless.html", "text/html",
                "<html><body><p>harmless</p><script>var ticks = 0; setInterval(function () {"
                " document.title = 'tick ' + ++ticks; }, 300);</script></body></html>");
    showAdverts("<html><body><iframe src=\"" + harmless.toUtf8() + "/harmless.html\"></iframe><iframe src=\""
                    + guilty.toUtf8() + "/guilty.html\"></iframe></body></html>",
                advert.mid(7));
    const struct {
        const char* name;
        QByteArray page;
        const char* limits;
        // Stopped with the program going on, else ended through the crash
        // dialog.
        const char* stopped;
    } rows[] = {
        { "past its budget",
          "<html><body><p>guilty</p><script>function burn() { setTimeout(burn, 500); var t = Date.now();"
          " while (Date.now() - t < 1500) {} } setTimeout(burn, 0);</script></body></html>",
          "", "iframeOpenx.php stopped for good: " },
        { "memory kept",
          "<html><body><p>guilty</p><script>var kept = []; setInterval(function () {"
          " for (var i = 0; i < 4; ++i) { var block = new Float64Array(1 << 20);"
          " for (var j = 0; j < block.length; j += 512) block[j] = i + 1; kept.push(block); }"
          " }, 100);</script></body></html>",
          // Judged by memory alone (a busy machine's page faults count as
          // time), under a bound named, as a sanitizer build has none.
          "<WebLimits budgetMsecs=\"60000\" windowMsecs=\"10000\" memoryMB=\"256\"/>",
          "iframeOpenx.php stopped for good: memory grew by" },
        { "the window held in layout",
          "<html><body><p>guilty</p><script>window.onload = function () { setTimeout(function () {"
          " document.body.innerHTML = '" + flexBoxes() + "'; }, 2000); };</script></body></html>",
          "<WebLimits watchMsecs=\"2000\" watchEndMsecs=\"8000\"/>", nullptr },
        { "the engine broken",
          "<html><body><p>guilty</p><script>window.onload = function () { setTimeout(function () {"
          " var node = document.body;"
          " for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
          " document.body.offsetHeight; }, 2000); };</script></body></html>",
          "<WebLimits scriptMsecs=\"120000\"/>", nullptr },
    };
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    const QString recordPath = folders.dataFolder + "/outside_pages";
    const auto held = [&] {
        QStringList sources;
        for (const QString& line : QString::fromUtf8(readAll(recordPath)).split('\n', Qt::SkipEmptyParts))
            sources << line.section(' ', 1, 1);
        sources.sort();
        return sources;
    };
    const auto framesAsked = [&](const QByteArray& path) {
        int count = 0;
        for (const RecordedRequest& request : other.requests())
            count += request.path == path ? 1 : 0;
        return count;
    };
    QStringList wanted { advert, guilty };
    wanted.sort();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        others->set("/guilty.html", "text/html", row.page);
        webLimits(QString::fromLatin1(row.limits));
        const int advertsBefore = requestsTo("/zd2/html/iframeOpenx.php");
        const int harmlessBefore = framesAsked("/harmless.html");
        startLoggedIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return framesAsked("/harmless.html") > harmlessBefore; }, 30000))
            << logTail().toStdString();
        if (row.stopped) {
            ASSERT_TRUE(logShows(folders.log(), row.stopped, 60000)) << logTail().toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&] { return held().contains(guilty); }, 30000)) << logTail().toStdString();
            expectAnswering();
            XvfbProgramTest::TearDown();
            startLoggedIn();
        } else {
            ASSERT_NO_FATAL_FAILURE(heldEndedAndStartedAgain());
        }
        EXPECT_EQ(held(), wanted) << logTail().toStdString();
        EXPECT_TRUE(logShows(folders.log(), "The page from outside " + advert + " is held back"))
            << logTail().toStdString();
        EXPECT_FALSE(logShows(folders.log(), "page from outside " + harmless + " ", 0)) << logTail().toStdString();
        expectAnswering();
        EXPECT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), advertsBefore + 1);
        XvfbProgramTest::TearDown();
        QFile::remove(folders.log());
        QFile::remove(recordPath);
        QFile::remove(recordPath + ".verdict");
    }
}

} // namespace

// An advert that asks for a thousand pictures at once, from ten servers
// that each take a while to answer, as the checks run it (`ulimit -v
// 6291456`): its transfers run a few at a time, every picture is fetched,
// no transfer goes without a thread and the program goes on.
TEST_F(OutsidePagesEndToEnd, AnAdvertOfAThousandPicturesTakesAFewTransfersAtATime)
{
    constexpr int kServers = 10;
    constexpr int kPictures = 1000;
    std::vector<std::unique_ptr<LoopbackHttpServer>> pictures;
    Behaviour slow;
    slow.httpStatus = 200;
    slow.gzip = Behaviour::GzipOff;
    slow.body = kPicture;
    slow.delayMs = 300;
    QByteArray page = "<html><body><p>advert</p>";
    for (int i = 0; i < kServers; ++i) {
        pictures.push_back(std::make_unique<LoopbackHttpServer>());
        pictures.back()->setDefaultBehaviour(slow);
        ASSERT_TRUE(pictures.back()->start());
    }
    for (int i = 0; i < kPictures; ++i)
        page += "<img width=1 height=1 src=\"http://" + pictures[i % kServers]->hostAndPort().toUtf8() + "/p/"
                + QByteArray::number(i) + ".gif\">";
    showAdverts(page + "</body></html>");
    {
        // The address sanitizer's own mappings do not fit a held address
        // space (its shadow alone is terabytes): there the transfers are
        // counted without the hold.
#if !defined(__SANITIZE_ADDRESS__)
        const ChildAddressSpace limited(6291456);
        ASSERT_TRUE(limited.set);
#endif
        startLoggedIn();
    }
    int mostAtOnce = 0;
    const auto fetched = [&] {
        int open = 0;
        int requests = 0;
        for (const auto& server : pictures) {
            open += server->openConnectionCount();
            requests += server->requestCount();
        }
        mostAtOnce = std::max(mostAtOnce, open);
        return requests;
    };
    const bool all = QTest::qWaitFor([&] { return fetched() >= kPictures || program.state() != QProcess::Running; },
                                     300000);
    EXPECT_TRUE(all) << fetched() << " pictures fetched; " << logTail().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << logTail().toStdString();
    // A closed connection is seen by its server a moment after the next
    // one opened.
    EXPECT_LE(mostAtOnce, 2 * PageNetworkAccess::kTransfersAtOnce);
    QFile log(folders.log());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("no thread for")) << logTail().toStdString();
    expectAnswering();
}

// The advert's script clicks its own link, which covers it, twice a
// second, with no browser to open: nothing is opened and no message comes.
// The user's own click is the view's test (QZeltoWebPageTest).
TEST_F(OutsidePagesEndToEnd, AnAdvertsScriptThatClicksItsLinkOpensNoBrowser)
{
    const QString landing = "http://" + server.hostAndPort() + "/landing";
    showAdverts(("<html><body style=\"margin:0\"><a id=\"l\" href=\"" + landing
                 + "\" style=\"position:fixed;left:0;top:0;right:0;bottom:0;display:block\">advert</a>"
                   "<script>setInterval(function () { document.getElementById('l').click(); }, 500);</script>"
                   "</body></html>")
                    .toUtf8());
    NoBrowserOpener opener;
    startLoggedIn();
    const auto told = [&] {
        QFile log(folders.log());
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("Unable to ShellExecute") : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/zd2/html/iframeOpenx.php") > 0; }, 30000));
    EXPECT_TRUE(logShows(folders.log(), "followed a link without the user's click")) << logTail().toStdString();
    QTest::qWait(5000);  // ten of the script's clicks
    EXPECT_EQ(opener.started(), QStringList());
    EXPECT_EQ(told(), 0);
    expectAnswering();
}
