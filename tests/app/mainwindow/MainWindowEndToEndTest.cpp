// The real program under Xvfb, driven with xdotool as a person would: it
// starts as run.sh starts it, logs in offline with the stored account, and a
// word typed into the search box shows the sample dictionary's entry.
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "EnvironmentValue.h"
#include "XvfbProgramTest.h"

#include <algorithm>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRect>
#include <QLineEdit>
#include <QMap>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebView>

#include "FixedAnswers.h"
#include "HostileImages.h"
#include "HttpExchange.h"
#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"
#include "PageStandIn.h"
#include "StyleSheetStandIn.h"
#include "WindowSizeKeeper.h"
#include "WebServiceStandIn.h"
#include "capture/WordCapture.h"
#include "core/Settings.h"
#include "dialogs/MessageWindow.h"
#include "mainwindow/MainWindow.h"

#include <linux/kcmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The children of process `parent` running the program file named `name`.
QList<qint64> childrenRunning(qint64 parent, const QString& name)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces and brackets.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent
            && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith("/" + name))
            children << pid;
    }
    return children;
}

// The descriptors process `pid` has open: number -> what it names. Those of
// files and folders too: a link that resolves is no "system" entry.
QMap<int, QString> openDescriptors(qint64 pid)
{
    QMap<int, QString> open;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& entry :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        open.insert(entry.toInt(), QFile::symLinkTarget(folder + "/" + entry));
    return open;
}

// True when descriptor `fd` of `child` is the very open file of descriptor
// `theirs` of `parent`: one it inherited, not one it opened itself. Where
// the kernel cannot compare open files, the same file or socket counts.
bool sameOpenFile(qint64 child, int fd, qint64 parent, int theirs)
{
    const long same = ::syscall(SYS_kcmp, static_cast<pid_t>(child), static_cast<pid_t>(parent), KCMP_FILE,
                                static_cast<unsigned long>(fd), static_cast<unsigned long>(theirs));
    if (same >= 0)
        return same == 0;
    struct stat a {}, b {};
    return ::stat(QStringLiteral("/proc/%1/fd/%2").arg(child).arg(fd).toLocal8Bit().constData(), &a) == 0
        && ::stat(QStringLiteral("/proc/%1/fd/%2").arg(parent).arg(theirs).toLocal8Bit().constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptors past standard error that `child` holds of what `parent`
// has open, each as "child's number -> what it names".
QStringList inheritedPastStandardError(qint64 child, qint64 parent)
{
    QStringList inherited;
    const QMap<int, QString> its = openDescriptors(child);
    const QMap<int, QString> theirs = openDescriptors(parent);
    for (auto mine = its.lowerBound(3); mine != its.end(); ++mine)
        for (auto other = theirs.begin(); other != theirs.end(); ++other)
            if (sameOpenFile(child, mine.key(), parent, other.key())) {
                inherited << QStringLiteral("%1 -> %2").arg(mine.key()).arg(mine.value());
                break;
            }
    return inherited;
}

class EndToEnd : public XvfbProgramTest
{
protected:
    // Starts the program under an Xvfb of its own in the folders of `home`;
    // a test asserts started.failure is empty.
    void start(bool online)
    {
        started = startOnXvfb(xvfb, xvfbPath, program, loader, xdotool, folders, online);
    }

    // Keeps a picture of the screen among the test artefacts.
    void shoot(const char* name)
    {
        const QString shot = QStringLiteral(ZELTO_E2E_ARTEFACTS "/") + QLatin1String(name);
        EXPECT_TRUE(saveScreen(started.env, shot)) << shot.toStdString();
    }

    QTemporaryDir home;
    const ProgramFolders folders { home.path() };
    StartedProgram started;
};

// The settings a test stores for the program it starts are its own: what
// earlier tests left in this process's settings (the welcome page skipped
// for the account, another language) does not go with them.
TEST_F(EndToEnd, TheSettingsStoredForAStartCarryNothingOfThisProcess)
{
    const QString user = QStringLiteral("lector@example.org");
    ASSERT_TRUE(folders.make());
    Settings* mine = Settings::instance();
    const bool skipped = mine->skipWelcomeVideoForUser(user);
    const Language::LangEnum language = mine->language();
    mine->setSkipWelcomeVideoForUser(user, true);
    mine->setLanguage(Language::Italian);
    storeAutoLoginAccount(folders.dataFolder, [](Settings& start) { start.setCaptureCombo(3); }, user);
    mine->setSkipWelcomeVideoForUser(user, skipped);
    mine->setLanguage(language);

    Settings stored;
    stored.setDataDir(folders.dataFolder);
    stored.load();
    EXPECT_TRUE(stored.autoLogin());
    EXPECT_EQ(user, stored.username());
    EXPECT_EQ(3, stored.captureCombo());
    EXPECT_FALSE(stored.skipWelcomeVideoForUser(user));
    EXPECT_EQ(Language::Default, stored.language());
}

// After a search, a program the program starts (here the capture program,
// started again after it was ended) gets nothing of it but its standard
// channels.
TEST_F(EndToEnd, AProgramStartedAfterASearchGetsNoneOfTheProgramsFiles)
{
    ASSERT_TRUE(folders.make());
    const QString dump = home.path() + "/page.html";
    ASSERT_TRUE(folders.writeTestingSettings(
        QString("<Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/><ShowWordAndContext value=\"true\"/>").arg(dump)));
    storeAutoLoginAccount(folders.dataFolder);
    start(false);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    ASSERT_TRUE(logShows(folders.log(), "Event: Server.Login.Ok")) << "no log-in";
    const qint64 pid = program.processId();
    const QString helper = QLatin1String(WordCapture::ProgramName);
    QList<qint64> helpers;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(helpers = childrenRunning(pid, helper)).isEmpty(); }, 30000))
        << "no capture program";
    const qint64 first = helpers.first();

    EXPECT_TRUE(screenSettles(started.env));
    run(xdotool, { "windowfocus", "--sync", started.window }, started.env);
    run(xdotool, { "type", "--delay", "50", "casa" }, started.env);
    run(xdotool, { "key", "Return" }, started.env);
    QString page;
    ASSERT_TRUE(pageShows(dump, "house", page)) << page.left(300).toStdString();

    // The search opened the stores: they are among what is compared.
    const QMap<int, QString> programs = openDescriptors(pid);
    EXPECT_TRUE(std::any_of(programs.begin(), programs.end(), [](const QString& target) {
        return target.endsWith(QLatin1String(".tcb"));
    })) << QStringList(programs.values()).join(", ").toStdString();

    ASSERT_EQ(0, ::kill(static_cast<pid_t>(first), SIGKILL));
    // It is handed its standard channels; what it opens itself afterwards
    // (its own display connections) is its own. Of the program's open
    // files (stores, log, settings, sockets) it holds none. Read while it
    // runs: one that ended in between holds nothing, and the next is read.
    QMap<int, QString> its;
    QStringList inherited;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        helpers = childrenRunning(pid, helper);
        helpers.removeAll(first);
        for (const qint64 second : helpers) {
            its = openDescriptors(second);
            inherited = inheritedPastStandardError(second, pid);
            if (its.contains(0) && its.contains(1) && its.contains(2) && !openDescriptors(second).isEmpty())
                return true;
        }
        return false;
    }, 30000)) << "the capture program was not started again: " << QStringList(its.values()).join(", ").toStdString();
    EXPECT_TRUE(inherited.isEmpty()) << inherited.join(", ").toStdString();
}

TEST_F(EndToEnd, TypedWordShowsTheSampleEntry)
{
    // A private home; the stored account logs in offline at start.
    const QString dataFolder = folders.dataFolder;
    ASSERT_TRUE(folders.make());
    const QString dump = home.path() + "/page.html";
    ASSERT_TRUE(folders.writeTestingSettings(
        QString("<Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/><ShowWordAndContext value=\"true\"/>").arg(dump)));
    storeAutoLoginAccount(dataFolder);

    // Where a person would click: the same window built here, off screen.
    QPoint termPoint;
    QSize windowSize;
    {
        // The result tabs appear with the first result.
        const EnvironmentValue offline("ZELTO_FORCE_ONLINE", "0");
        const EnvironmentValue dictionaries("ZELTO_DICTIONARY_FOLDER",
                                            qEnvironmentVariableIsEmpty("ZELTO_DICTIONARY_FOLDER")
                                                ? QByteArray(ZELTO_SAMPLE_FOLDER)
                                                : qgetenv("ZELTO_DICTIONARY_FOLDER"));
        // Laid out at the size the program starts with (its settings are
        // fresh), not one an earlier test's window left here; put back after.
        const Settings fresh;
        const WindowSizeKeeper freshSize(QSize(fresh.mainWindowWidth(), fresh.mainWindowHeight()));
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        termPoint = term->mapTo(&layout, term->rect().center());
        term->setEditText("casa");
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return layout.isSearchState(MainWindow::Results); }, 30000));
        windowSize = layout.size();
    }

    start(false);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    const QProcessEnvironment& env = started.env;
    const QString& window = started.window;
    // The stored account logged in: the search box is there. (The X server
    // hands the click and the keys over in order; no pause between them.)
    ASSERT_TRUE(logShows(dataFolder + "/zelto.log", "Event: Server.Login.Ok")) << "no log-in";
    EXPECT_TRUE(screenSettles(env));

    auto click = [&](const QPoint& point) {
        run(xdotool, { "mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()),
                       "click", "1" }, env);
    };
    click(termPoint);
    run(xdotool, { "type", "--delay", "50", "casa" }, env);
    run(xdotool, { "key", "Return" }, env);

    QString page;
    const bool shown = pageShows(dump, "house", page);
    EXPECT_TRUE(screenSettles(env));
    const QString geometry = run(xdotool, { "getwindowgeometry", window }, env);
    EXPECT_TRUE(geometry.contains(QString("%1x%2").arg(windowSize.width()).arg(windowSize.height())))
        << geometry.toStdString();

    shoot("mainwindow_casa.png");

    ASSERT_TRUE(shown) << "page shown: " << page.left(300).toStdString();
    // No window draws with OpenGL: no GL driver came in with the windows.
    QFile maps(QString("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("_dri.so"));
    QFile log(dataFolder + "/zelto.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logText.contains(QRegularExpression(
        "OK - Finished loading a web page containing search results \\[ [0-9;]+;casa; \\]")))
        << logText.right(3000).toStdString();
}

TEST_F(EndToEnd, LogInFromThePageThenSearch)
{
    // A fresh user: nothing stored, so the program starts on the log-in page.
    const QString dataFolder = folders.dataFolder;
    ASSERT_TRUE(folders.make());
    const QString dump = home.path() + "/page.html";
    ASSERT_TRUE(folders.writeTestingSettings(QString("<Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/>").arg(dump)));

    start(false);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    const QProcessEnvironment& env = started.env;
    const QString& window = started.window;
    ASSERT_TRUE(logShows(folders.log(), "MainWindow shown")) << "the program did not start";
    EXPECT_TRUE(screenSettles(env));

    // The e-mail field has the focus: a person types at once.
    run(xdotool, { "windowfocus", "--sync", window }, env);
    run(xdotool, { "type", "--delay", "40", "lector@example.org" }, env);
    run(xdotool, { "key", "Tab" }, env);
    run(xdotool, { "type", "--delay", "40", "secreto1" }, env);
    EXPECT_TRUE(screenSettles(env));
    shoot("login_form.png");
    run(xdotool, { "key", "Return" }, env);
    ASSERT_TRUE(logShows(dataFolder + "/zelto.log", "Event: Server.Login.Ok")) << "no log-in";
    EXPECT_TRUE(screenSettles(env));
    shoot("login_done.png");
    run(xdotool, { "type", "--delay", "50", "casa" }, env);
    run(xdotool, { "key", "Return" }, env);

    QString page;
    const bool shown = pageShows(dump, "house", page);
    EXPECT_TRUE(screenSettles(env));
    shoot("login_casa.png");
    ASSERT_TRUE(shown) << "page shown: " << page.left(300).toStdString();

    QFile log(dataFolder + "/zelto.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logText.contains("Performing offline login")) << logText.right(3000).toStdString();
    // The password never reaches the log.
    EXPECT_FALSE(logText.contains("secreto1"));
}

TEST_F(EndToEnd, LogInOnlineThenSearch)
{
    const QString standinPath = QStringLiteral(ZELTO_BIN_DIR "/zelto_services_standin");
    ASSERT_TRUE(QFile::exists(standinPath)) << standinPath.toStdString();

    // The stand-in web services on free loopback ports, as run.sh --online.
    // It takes the port given and the next two: another program may take
    // one of them between the probe and the start, so a few tries.
    quint16 port = 0;
    QProcess standin;
    standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString banner;
    for (int attempt = 0; attempt < 5 && !banner.contains("listening"); ++attempt) {
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        if (port > 65533)
            continue;
        standin.start(standinPath, { "--port", QString::number(port) });
        ASSERT_TRUE(standin.waitForStarted());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return standin.canReadLine() || standin.state() != QProcess::Running; }, 30000));
        banner = QString::fromUtf8(standin.readLine());
        if (!banner.contains("listening"))
            standin.waitForFinished(30000);
    }
    ASSERT_TRUE(banner.contains("listening")) << banner.toStdString();

    // A fresh user pointed at the stand-in: the program starts on the log-in page.
    const QString dataFolder = folders.dataFolder;
    ASSERT_TRUE(folders.make());
    const QString dump = home.path() + "/page.html";
    ASSERT_TRUE(folders.writeTestingSettings(QString("<Server url=\"127.0.0.1:%1\" scheme=\"http\"/>"
                                                     "<Output xsl=\"\" html=\"%2\" htmlReplaced=\"\"/>")
                                                 .arg(port).arg(dump)));

    start(true);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    const QProcessEnvironment& env = started.env;
    const QString& window = started.window;
    ASSERT_TRUE(logShows(folders.log(), "MainWindow shown")) << "the program did not start";
    EXPECT_TRUE(screenSettles(env));

    // The stand-in's demo account.
    run(xdotool, { "windowfocus", "--sync", window }, env);
    run(xdotool, { "type", "--delay", "40", "demo@example.org" }, env);
    run(xdotool, { "key", "Tab" }, env);
    run(xdotool, { "type", "--delay", "40", "demo1234" }, env);
    run(xdotool, { "key", "Return" }, env);
    QFile log(dataFolder + "/zelto.log");
    const auto logText = [&] {
        log.close();
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    // Logged in once the content list has come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().contains("Time <getContents>"); }, 30000))
        << logText().right(3000).toStdString();
    // The welcome video's page has loaded and taken the focus.
    EXPECT_TRUE(screenSettles(env));
    shoot("online_login_done.png");
    // The welcome video's page holds the focus online: click into the search
    // box first, as a person would.
    run(xdotool, { "mousemove", "--window", window, "283", "39", "click", "1" }, env);
    run(xdotool, { "type", "--delay", "50", "casa" }, env);
    run(xdotool, { "key", "Return" }, env);

    QString page;
    const bool shown = pageShows(dump, QString::fromUtf8("Edificio para habitar"), page);
    EXPECT_TRUE(screenSettles(env));
    shoot("online_casa.png");
    ASSERT_TRUE(shown) << "page shown: " << page.left(300).toStdString();

    const QString text = logText();
    EXPECT_TRUE(text.contains("SOAP REQUEST:ServerInterface::performNextRequest WS:http://127.0.0.1"));
    EXPECT_FALSE(text.contains("Performing offline login"));
    EXPECT_FALSE(text.contains("demo1234"));  // the password never reaches the log

    standin.terminate();
    if (!standin.waitForFinished(5000))
        standin.kill();
}


// The lines of the program's logs in `dataFolder` (its own and the
// engine's) that speak of an error or a warning.
QStringList errorAndWarningLines(const QString& dataFolder)
{
    QStringList found;
    for (const char* name : { "zelto.log", "liborvantis_dict.log" }) {
        QFile log(dataFolder + "/" + name);
        if (!log.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(log.readAll()).split('\n')) {
            if (line.contains(QRegularExpression(R"(^\S+ \S+ \[[^]]*\] (ERROR|WARN|FATAL) )"))
                || line.contains(QRegularExpression(R"(\*\* warning \*\*|\*\*\* (ERROR|CRITICAL) \*\*\*)")))
                found << line;
        }
    }
    return found;
}

// A start and a "quit" as a person's, on a desktop without a tray, first
// with a fresh home and then with what the first left: nothing in them is
// an error or a warning, so that a real one stands out.
TEST_F(EndToEnd, AStartAndAQuitLogNoErrorOrWarning)
{
    ASSERT_TRUE(folders.make());
    for (const char* row : { "first start", "next start" }) {
        SCOPED_TRACE(row);
        TearDown();
        start(false);
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        ASSERT_TRUE(logShows(folders.log(), "MainWindow shown"));
        ASSERT_TRUE(logShows(folders.log(), "Dictionary engine set up in "));
        QProcess quit;
        quit.setProcessEnvironment(started.env);
        quit.start(loader, { "/nocopy", "/quit" });
        ASSERT_TRUE(quit.waitForFinished(60000));
        EXPECT_EQ(quit.exitCode(), 0);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0);
        ASSERT_TRUE(logShows(folders.log(), "EXITING Zelto gracefully"));
        EXPECT_EQ(errorAndWarningLines(folders.dataFolder), QStringList());
    }
}

// A new program folder (the first start's copy, on trial) is proven by the
// user's own quit whatever control it comes from: the window's own close
// button on a plain display (no tray, no window manager: the click ends
// the program), and the window manager's close. The launcher watches the
// trial on the X server.
TEST_F(EndToEnd, TheUsersCloseOfTheWindowProvesANewFolder)
{
    for (const char* row : { "close button", "window manager" }) {
        SCOPED_TRACE(row);
        TearDown();
        QTemporaryDir rowHome;
        const ProgramFolders rowFolders { rowHome.path() };
        ASSERT_TRUE(rowFolders.make());
        const QString display = startXvfb(xvfb, xvfbPath, 40);
        ASSERT_FALSE(display.isEmpty()) << "no free display for Xvfb";
        const QProcessEnvironment env
            = programEnvironment(display, rowFolders.home, rowFolders.data, rowFolders.runtime, false);
        ASSERT_TRUE(xServerAnswers(xdotool, env));
        QProcess wm;
        const bool managed = QString(row) == "window manager";
        if (managed && !startOpenbox(wm, xdotool, env)) {
            ADD_FAILURE() << "openbox did not come up";
            continue;
        }
        // Without "/nocopy": the launcher copies the program and tries the copy.
        const QString window = startProgram(program, loader, xdotool, env, {}, 120000);
        ASSERT_FALSE(window.isEmpty()) << "no window";
        ASSERT_TRUE(logShows(rowFolders.log(), "MainWindow shown"));
        QString trial;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QDirIterator it(rowFolders.dataFolder, { ".start_window" }, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            trial = it.hasNext() ? QFileInfo(it.next()).path() : QString();
            return !trial.isEmpty();
        }, 60000)) << "no folder on trial";
        EXPECT_TRUE(trial.endsWith("/libs_001")) << trial.toStdString();
        EXPECT_FALSE(QFileInfo::exists(trial + "/.started"));
        // The window has taken its place and size.
        EXPECT_TRUE(screenSettles(env));
        if (managed) {
            run(xdotool, { "windowactivate", "--sync", window }, env);
            run(xdotool, { "key", "--clearmodifiers", "alt+F4" }, env);
        } else {
            const QString shape = run(xdotool, { "getwindowgeometry", "--shell", window }, env);
            const int width = QRegularExpression("WIDTH=(\\d+)").match(shape).captured(1).toInt();
            ASSERT_GT(width, 30) << shape.toStdString();
            // The close button's middle, at the window's top right.
            run(xdotool, { "mousemove", "--window", window, QString::number(width - 18), "18" }, env);
            run(xdotool, { "click", "1" }, env);
        }
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(trial + "/.started")) << "the user's quit proves the new folder";
        if (wm.state() != QProcess::NotRunning) {
            wm.terminate();
            wm.waitForFinished(5000);
        }
    }
}

// A look-up service whose every answer is a script that never ends holds
// nothing up: the start asks it for nothing, the window comes, and a second
// start's "activate" is answered at once.
TEST_F(EndToEnd, AHostileLookUpServiceHoldsUpNothing)
{
    LoopbackHttpServer service;
    service.addService(std::make_shared<LookupStandIn>());
    Behaviour endless;
    endless.body = "while (true) {}";
    service.setDefaultBehaviour(endless);
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(folders.make());
    // Online, with the web service and the look-ups at the same hostile host.
    ASSERT_TRUE(folders.writeTestingSettings(QString("<Server url=\"%1\" scheme=\"http\"/><Lookups url=\"http://%1\"/>")
                                                 .arg(service.hostAndPort())));

    start(true);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    ASSERT_TRUE(logShows(folders.log(), "MainWindow shown")) << "the program did not start";
    EXPECT_TRUE(logShows(folders.log(), "Web page scripts are stopped after 3000 ms"));

    QProcess second;
    second.setProcessEnvironment(started.env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer answered;
    answered.start();
    second.start(loader, { "/nocopy" });
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(logShows(folders.log(), "QtSingleApplication::activateWindow()"));
    EXPECT_LT(answered.elapsed(), 15000);
    EXPECT_TRUE(screenSettles(started.env));
    shoot("hostile_lookups.png");

    for (const RecordedRequest& request : service.requests())
        EXPECT_NE(request.path, QByteArray("/jsapi"));
    QFile status(QString("/proc/%1/status").arg(program.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch resident =
        QRegularExpression("VmRSS:\\s+(\\d+) kB").match(QString::fromLatin1(status.readAll()));
    ASSERT_TRUE(resident.hasMatch());
    EXPECT_LT(resident.captured(1).toLongLong(), 600LL * 1024);
}

// The same data folder started again on a second display: the running
// instance raises its window on the first, and the second start says so on
// its own display before it ends, so that the user there is not left with
// nothing.
TEST_F(EndToEnd, ASecondStartOnAnotherDisplaySaysWhereZeltoRuns)
{
    ASSERT_TRUE(folders.make());
    start(false);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    QProcess secondXvfb;
    const QString secondDisplay = startXvfb(secondXvfb, xvfbPath, 700);
    ASSERT_FALSE(secondDisplay.isEmpty()) << "no free display for the second Xvfb";
    QProcessEnvironment env = programEnvironment(secondDisplay, folders.home, folders.data, folders.runtime, false);
    env.insert("LANG", "es_ES.UTF-8");
    env.remove("LC_ALL");
    env.remove("LANGUAGE");
    ASSERT_TRUE(xServerAnswers(xdotool, env));
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(loader, { "/nocopy" });
    ASSERT_TRUE(second.waitForStarted());

    QString notice;
    const bool shown = QTest::qWaitFor([&] {
        notice = run(xdotool, { "search", "--onlyvisible", "--name", QStringLiteral("^Zelto ya est\u00e1 abierto$") },
                     env, 2000).section('\n', 0, 0);
        return !notice.isEmpty();
    }, 30000);
    EXPECT_TRUE(shown) << "nothing shown on the second display";
    EXPECT_EQ(second.state(), QProcess::Running);
    if (shown) {
        shoot("second_display_first.png");
        const QString shot = QStringLiteral(ZELTO_E2E_ARTEFACTS "/second_display_notice.png");
        EXPECT_TRUE(saveScreen(env, shot));
        run(xdotool, { "windowfocus", "--sync", notice, "key", "Return" }, env);
    }
    // Accepted, the second start ends; the first goes on.
    EXPECT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(logShows(folders.log(), "shows its window on display " + started.env.value("DISPLAY")));
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
    }
    secondXvfb.terminate();
    secondXvfb.waitForFinished(5000);
}

// The welcome page of a hostile web-service host, shown after the log-in:
// pictures whose headers claim 20000 x 20000 pixels, an SVG of 10^12 uses
// as a picture and as an object, then 100,000 nested elements. The pictures
// and the SVG are refused, the markup is cut, and the window still answers
// a second start at once, in little memory.
TEST_F(EndToEnd, AHostileWelcomePageCostsTheWindowNothing)
{
    QTemporaryDir fixtures;
    QByteArray page = "<html><body><p id=\"welcome\">Welcome</p>";
    for (int i = 0; i < 8; ++i)
        page += "<img src=\"/hostile/big-" + QByteArray::number(i) + ".png\">";
    page += "<img src=\"/hostile/big.jpg\"><img src=\"/hostile/fan.svg\">"
            "<object type=\"image/svg+xml\" data=\"/hostile/fan-object.svg\"></object>";
    page += QByteArray("<div>").repeated(100000) + "</body></html>";
    ASSERT_TRUE(QDir().mkpath(fixtures.path() + "/pages"));
    for (const char* name : { "desktopWelcomeVideo-en-v2.html", "desktopWelcomeVideo-es-v2.html" }) {
        QFile file(fixtures.path() + "/pages/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(page) == page.size());
    }
    QByteArray fan = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"100\" height=\"100\"><defs><g id=\"l0\"><rect width=\"100\" height=\"100\"/></g>";
    for (int level = 1; level <= 12; ++level) {
        fan += "<g id=\"l" + QByteArray::number(level) + "\">";
        fan += QByteArray("<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>").repeated(10);
        fan += "</g>";
    }
    fan += "</defs><use xlink:href=\"#l12\"/></svg>";

    LoopbackHttpServer server;
    auto webService = std::make_shared<WebServiceStandIn>();
    webService->setAccount(QStringLiteral("lector@example.org"), QStringLiteral("clave-de-prueba"));
    auto pages = std::make_shared<PageStandIn>();
    pages->setFixtureFolder(fixtures.path());
    auto hostile = std::make_shared<FixedAnswers>();
    for (int i = 0; i < 8; ++i)
        hostile->set("/hostile/big-" + QByteArray::number(i) + ".png", "image/png",
                     HostileImages::pngClaiming(20000, 20000));
    hostile->set("/hostile/big.jpg", "image/jpeg", HostileImages::jpegClaiming(20000, 20000));
    hostile->set("/hostile/fan.svg", "image/svg+xml", fan);
    hostile->set("/hostile/fan-object.svg", "image/svg+xml", fan);
    server.addService(webService);
    server.addService(std::make_shared<StyleSheetStandIn>());
    server.addService(pages);
    server.addService(hostile);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(folders.make());
    storeAutoLoginAccount(folders.dataFolder);
    ASSERT_TRUE(folders.writeTestingSettings(QString("<Server url=\"%1\" scheme=\"http\"/>").arg(server.hostAndPort())));

    start(true);
    ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    // The welcome page and everything it names have been fetched.
    const QByteArrayList hostilePaths{ "/hostile/big-0.png", "/hostile/big-7.png", "/hostile/big.jpg",
                                       "/hostile/fan.svg", "/hostile/fan-object.svg" };
    const auto fetched = [&server](const QByteArray& path) {
        for (const RecordedRequest& request : server.requests()) {
            if (request.path == path)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return fetched("/zd2/html/desktopWelcomeVideo-es-v2.html") || fetched("/zd2/html/desktopWelcomeVideo-en-v2.html");
    }, 60000)) << "the welcome page was not asked for";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(hostilePaths.begin(), hostilePaths.end(), fetched);
    }, 30000)) << "the welcome page's pictures were not asked for";

    QProcess second;
    second.setProcessEnvironment(started.env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer answered;
    answered.start();
    second.start(loader, { "/nocopy" });
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(logShows(folders.log(), "QtSingleApplication::activateWindow()"));
    EXPECT_LT(answered.elapsed(), 15000);
    EXPECT_TRUE(screenSettles(started.env));
    shoot("hostile_welcome_page.png");

    QFile status(QString("/proc/%1/status").arg(program.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch peak =
        QRegularExpression("VmHWM:\\s+(\\d+) kB").match(QString::fromLatin1(status.readAll()));
    ASSERT_TRUE(peak.hasMatch());
    EXPECT_LT(peak.captured(1).toLongLong(), 600LL * 1024);

    // The page cut, and each of its pictures refused once.
    EXPECT_TRUE(logShows(folders.log(), "Page markup cut at 512 elements deep"));
    QFile logFile(folders.log());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(logFile.readAll()).split('\n');
    for (const QByteArray& path : hostilePaths) {
        const QString address = server.hostAndPort() + QString::fromLatin1(path);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&address](const QString& line) {
                      return line.contains("Page content refused") && line.endsWith(address);
                  }), 1) << path.data();
    }
}

// Starts Xvfb, openbox when `withWindowManager`, and the program in the
// folders of `folders`; answers the main window's id, "" when it did not
// come (the test has failed then).
QString startWithOrWithoutManager(QProcess& xvfb, const QString& xvfbPath, QProcess& openbox, QProcess& program,
                                  const QString& loader, const QString& xdotool, const ProgramFolders& folders,
                                  bool online, bool withWindowManager, QProcessEnvironment& env)
{
    const QString display = startXvfb(xvfb, xvfbPath, 40);
    EXPECT_FALSE(display.isEmpty()) << "no free display for Xvfb";
    if (display.isEmpty())
        return QString();
    env = programEnvironment(display, folders.home, folders.data, folders.runtime, online);
    EXPECT_TRUE(xServerAnswers(xdotool, env)) << "Xvfb did not come up on " << display.toStdString();
    if (withWindowManager && !startOpenbox(openbox, xdotool, env)) {
        ADD_FAILURE() << "openbox is missing or did not start (scripts/setup-deps.sh)";
        return QString();
    }
    const QString window = startProgram(program, loader, xdotool, env);
    EXPECT_FALSE(window.isEmpty()) << "no window";
    return window;
}

// A wrong password refused online, and the message closed with Escape or
// with "Cancelar": the keyboard is back in the password field with its text
// selected, so what is typed next replaces the wrong password (typed into
// the e-mail field, it would make the address invalid and nothing would be
// asked). The right one then logs in. With a window manager and without.
TEST_F(EndToEnd, AfterARefusedPasswordTheKeyboardIsBackInThePasswordField)
{
    // Where "Cancelar" is on the message: the same message built here.
    QPoint cancelPoint;
    {
        MessageWindow message(MessageWindow::ErrorInitSession);
        message.show();
        auto* cancel = message.findChild<QPushButton*>("pushButtonCancelInitSession");
        ASSERT_NE(cancel, nullptr);
        cancelPoint = cancel->mapTo(&message, cancel->rect().center());
    }
    LoopbackHttpServer server;
    auto webService = std::make_shared<WebServiceStandIn>();
    webService->setAccount(QStringLiteral("demo@example.org"), QStringLiteral("demo1234"));
    server.addService(webService);
    server.addService(std::make_shared<StyleSheetStandIn>());
    ASSERT_TRUE(server.start());

    for (const bool manager : { false, true }) {
        SCOPED_TRACE(manager ? "openbox" : "no window manager");
        TearDown();
        QProcess openbox;
        QTemporaryDir rowHome;
        const ProgramFolders rowFolders(rowHome.path());
        ASSERT_TRUE(rowFolders.make());
        ASSERT_TRUE(rowFolders.writeTestingSettings(QString("<Server url=\"%1\" scheme=\"http\"/>").arg(server.hostAndPort())));
        QProcessEnvironment env;
        const QString window = startWithOrWithoutManager(xvfb, xvfbPath, openbox, program, loader, xdotool, rowFolders,
                                                         true, manager, env);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(logShows(rowFolders.log(), "MainWindow shown"));
        EXPECT_TRUE(screenSettles(env));

        const QString title = QString::fromUtf8("^Error al iniciar sesión$");
        const auto message = [&] {
            return run(xdotool, { "search", "--onlyvisible", "--name", title }, env).section('\n', 0, 0).trimmed();
        };
        const auto refusals = [&] {
            QFile log(rowFolders.log());
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).count("Event: Server.Login.Invalid")
                                                 : 0;
        };
        run(xdotool, { "windowfocus", "--sync", window }, env);
        run(xdotool, { "type", "--delay", "40", "demo@example.org" }, env);
        run(xdotool, { "key", "Tab" }, env);
        run(xdotool, { "type", "--delay", "40", "equivocada1" }, env);
        run(xdotool, { "key", "Return" }, env);

        for (const char* closing : { "Escape", "Cancelar" }) {
            SCOPED_TRACE(closing);
            QString shown;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !(shown = message()).isEmpty(); }, 30000))
                << "no message after a wrong password; refusals " << refusals();
            EXPECT_TRUE(screenSettles(env));
            if (closing == QString("Escape")) {
                run(xdotool, { "key", "Escape" }, env);
            } else {
                EXPECT_TRUE(saveScreen(env, QStringLiteral(ZELTO_E2E_ARTEFACTS "/")
                                                + (manager ? "login_refused_openbox.png" : "login_refused_plain.png")));
                run(xdotool, { "mousemove", "--window", shown, QString::number(cancelPoint.x()),
                               QString::number(cancelPoint.y()), "click", "1" }, env);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return message().isEmpty(); }, 30000)) << "the message stayed";
            EXPECT_TRUE(screenSettles(env));
            const int before = refusals();
            run(xdotool, { "type", "--delay", "40", closing == QString("Escape") ? "equivocada2" : "demo1234" }, env);
            run(xdotool, { "key", "Return" }, env);
            if (closing == QString("Escape")) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return refusals() > before; }, 30000))
                    << "the second password was not asked for: the keyboard was elsewhere";
            }
        }
        EXPECT_TRUE(logShows(rowFolders.log(), "Event: Server.Login.Ok"))
            << "the right password typed after the message did not log in";
        TearDown();
    }
}

// The size and place the user gave the results window come back with the
// results at the next start, past the compact log-in; a window whose place Zelto chooses is centred
// for the size it really has, not for the size it was stored with.
TEST_F(EndToEnd, TheWindowComesBackAtItsSizeAndPlace)
{
    ASSERT_TRUE(folders.make());
    const QString dump = home.path() + "/page.html";
    ASSERT_TRUE(folders.writeTestingSettings(QString("<Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/>").arg(dump)));
    // Where the search box is: the same window built here, off screen.
    QPoint termPoint;
    {
        const EnvironmentValue offline("ZELTO_FORCE_ONLINE", "0");
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        termPoint = term->mapTo(&layout, term->rect().center());
    }
    const QRect screen(0, 0, 1024, 768);  // the Xvfb screen of the harness
    const auto geometry = [&](QRect& out) {
        const QString text = run(xdotool, { "getwindowgeometry", started.window }, started.env);
        const QRegularExpressionMatch m
            = QRegularExpression("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)",
                                 QRegularExpression::DotMatchesEverythingOption).match(text);
        if (!m.hasMatch())
            return false;
        out = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        return true;
    };
    const auto centred = [&](const QRect& window) {
        return window.topLeft() == QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
    };
    const auto quit = [&] {
        QProcess quitting;
        quitting.setProcessEnvironment(started.env);
        quitting.start(loader, { "/nocopy", "/quit" });
        ASSERT_TRUE(quitting.waitForFinished(60000));
        ASSERT_TRUE(program.waitForFinished(60000));
        TearDown();
    };
    // Waits for `line` in what this start adds to the log.
    const auto startAndWaitFor = [&](const QString& line) {
        const qint64 before = QFileInfo(folders.log()).size();
        start(false);
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QFile log(folders.log());
            if (!log.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = log.readAll();
            return QString::fromUtf8(text.size() >= before ? text.mid(before) : text).contains(line);
        }, 30000)) << line.toStdString();
        EXPECT_TRUE(screenSettles(started.env));
    };
    // The results window is the one the user sizes.
    const auto search = [&] {
        QFile::remove(dump);
        run(xdotool, { "mousemove", "--window", started.window, QString::number(termPoint.x()),
                       QString::number(termPoint.y()), "click", "1" }, started.env);
        run(xdotool, { "type", "--delay", "50", "casa" }, started.env);
        run(xdotool, { "key", "Return" }, started.env);
        QString page;
        ASSERT_TRUE(pageShows(dump, "house", page)) << page.left(300).toStdString();
        EXPECT_TRUE(screenSettles(started.env));
    };
    QRect window;

    // A first start: the log-in page, centred as it is.
    ASSERT_NO_FATAL_FAILURE(startAndWaitFor("MainWindow shown"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return geometry(window) && centred(window); }, 30000))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    ASSERT_NO_FATAL_FAILURE(quit());

    // The stored account logs in; the user sizes and places the window.
    const bool zeltoPlaces = Settings::instance()->zeltoDecidesWindowPosition();
    storeAutoLoginAccount(folders.dataFolder, [](Settings& settings) { settings.setZeltoDecidesWindowPosition(false); });
    Settings::instance()->setZeltoDecidesWindowPosition(zeltoPlaces);
    ASSERT_NO_FATAL_FAILURE(startAndWaitFor("Event: Server.Login.Ok"));
    ASSERT_NO_FATAL_FAILURE(search());
    run(xdotool, { "windowsize", started.window, "800", "600" }, started.env);
    run(xdotool, { "windowmove", started.window, "100", "80" }, started.env);
    const QRect given(100, 80, 800, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return geometry(window) && window == given; }, 30000));
    EXPECT_TRUE(screenSettles(started.env));
    ASSERT_NO_FATAL_FAILURE(quit());

    struct Row
    {
        const char* name;
        bool zeltoPlaces;
        QRect expected;
    };
    const Row rows[] = {
        { "own place", false, given },
        { "Zelto places it", true, QRect(QPoint((1024 - 800) / 2, (768 - 600) / 2), QSize(800, 600)) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.zeltoPlaces) {
            // The settings file is sealed: the setting is stored as the
            // program stores it, with the size and place it kept.
            Settings* settings = Settings::instance();
            const QRect kept(settings->mainWindowXPosition(), settings->mainWindowYPosition(),
                             settings->mainWindowWidth(), settings->mainWindowHeight());
            storeAutoLoginAccount(folders.dataFolder, [&](Settings& stored) {
                stored.setZeltoDecidesWindowPosition(true);
                stored.setMainWindowXPosition(given.x());
                stored.setMainWindowYPosition(given.y());
                stored.setMainWindowWidth(given.width());
                stored.setMainWindowHeight(given.height());
            });
            settings->setZeltoDecidesWindowPosition(zeltoPlaces);
            settings->setMainWindowXPosition(kept.x());
            settings->setMainWindowYPosition(kept.y());
            settings->setMainWindowWidth(kept.width());
            settings->setMainWindowHeight(kept.height());
        }
        ASSERT_NO_FATAL_FAILURE(startAndWaitFor("Event: Server.Login.Ok"));
        ASSERT_NO_FATAL_FAILURE(search());
        ASSERT_TRUE(QTest::qWaitFor([&] { return geometry(window) && window == row.expected; }, 30000))
            << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

} // namespace
