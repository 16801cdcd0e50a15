// The real program under Xvfb, logged in online against stand-ins whose
// advert and image search library are hostile: a page that builds a
// document deep enough to break the web engine fails and the program goes
// on; one that still ends the program is not loaded at the next start; and
// a look-up page that searches as it loads does not load itself again.
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "EnvironmentValue.h"
#include "XvfbProgramTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FixtureStore.h"
#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"
#include "PageStandIn.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "mainwindow/MainWindow.h"

namespace {

// Appends elements a hundred thousand deep.
const char kDeepDocument[] =
    "<html><body><p>advert</p><script>var node = document.body;"
    "for (var i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'));"
    "</script></body></html>";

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
        for (const auto& service : std::initializer_list<std::shared_ptr<StandInService>>{ webService, styleSheets,
                                                                                          pages, lookups })
            server.addService(service);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(folders.make());
        ASSERT_TRUE(folders.writeTestingSettings(QString("<Server url=\"%1\" scheme=\"http\"/><Lookups url=\"http://%1\"/>")
                                                     .arg(server.hostAndPort())));
        storeAutoLoginAccount(folders.dataFolder);
    }

    void TearDown() override
    {
        XvfbProgramTest::TearDown();
        server.stop();
    }

    void writeFixture(const QString& name, const QByteArray& text)
    {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The log-in answer shows adverts from the stand-in's advert page.
    void showAdverts(const QByteArray& page)
    {
        QByteArray login = FixtureStore::read("loginDesktop.xml");
        const QByteArray off = "<showAds xsi:type=\"xsd:boolean\">false</showAds><adsURL xsi:type=\"xsd:string\"></adsURL>";
        ASSERT_TRUE(login.contains(off));
        login.replace(off, "<showAds xsi:type=\"xsd:boolean\">true</showAds><adsURL xsi:type=\"xsd:string\">http://"
                               + server.hostAndPort().toUtf8() + "/zd2/html/iframeOpenx.php</adsURL>");
        writeFixture("loginDesktop.xml", login);
        writeFixture("pages/iframeOpenx.html", page);
    }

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

    QTemporaryDir fixtures;
    QTemporaryDir home;
    const ProgramFolders folders { home.path() };
    LoopbackHttpServer server;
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
    const EnvironmentValue answer("ZELTO_TEST_CRASH_ANSWER", "close");
    startLoggedIn();
    ASSERT_TRUE(logShows(folders.log(), "showing the crash dialog", 60000));
    ASSERT_TRUE(program.waitForFinished(30000));
    XvfbProgramTest::TearDown();
    ASSERT_EQ(requestsTo("/zd2/html/iframeOpenx.php"), 1);

    startLoggedIn();
    EXPECT_TRUE(logShows(folders.log(), "The last run ended while the advert page from outside was loaded"));
    EXPECT_TRUE(logShows(folders.log(), "The advert page from outside is held back"));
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

    // Where a person clicks: the same window built here, off screen.
    QPoint termPoint;
    QPoint imagesTabPoint;
    {
        const EnvironmentValue offline("ZELTO_FORCE_ONLINE", "0");
        const EnvironmentValue dictionaries("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        termPoint = term->mapTo(&layout, term->rect().center());
        term->setEditText("casa");
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return layout.isSearchState(MainWindow::Results); }, 30000));
        auto* imagesTab = layout.findChild<QPushButton*>("pushButtonImagesTab");
        imagesTabPoint = imagesTab->mapTo(&layout, imagesTab->rect().center());
    }

    startLoggedIn();
    const QProcessEnvironment& env = started.env;
    auto click = [&](const QPoint& point) {
        run(xdotool, { "mousemove", "--window", started.window, QString::number(point.x()), QString::number(point.y()),
                       "click", "1" }, env);
    };
    EXPECT_TRUE(screenSettles(env));
    click(termPoint);
    run(xdotool, { "type", "--delay", "50", "casa" }, env);
    run(xdotool, { "key", "Return" }, env);
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 1; }, 30000)) << logTail().toStdString();
    EXPECT_TRUE(screenSettles(env));
    click(imagesTabPoint);
    // The tab's search, then the page's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/jsapi") >= 1; }, 30000)) << searches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 3; }, 30000)) << searches();
    expectAnswering();
    // Were the answer to load the page again, its library would come within this.
    EXPECT_FALSE(QTest::qWaitFor([&] { return requestsTo("/jsapi") > 1; }, 5000));
    EXPECT_EQ(requestsTo("/jsapi"), 1);
    EXPECT_EQ(searches(), 3);
}

} // namespace
