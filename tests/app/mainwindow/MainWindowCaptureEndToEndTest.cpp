// Word capture for real under Xvfb: a small Qt window (or a GTK 3 one) shows
// "el gato negro come pescado" on the accessibility bus; xdotool holds Ctrl
// and right-clicks "gato"; the real hook library and the real capture program
// bring the word and its context into the running program, which shows the
// sample's entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "X11Session.h"
#include "EndToEndSupport.h"
#include "PrivateHome.h"
#include "core/Settings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include "ComboGrab.h"

namespace {

QString runTool(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class CaptureEndToEnd : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000))
                program.kill();
            program.waitForFinished(2000);
        }
        for (pid_t& pid : { std::ref(fixtureWindow), std::ref(gtkWindow) }) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
            pid = -1;
        }
        if (gtkOut >= 0)
            close(gtkOut);
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            if (!windowManager.waitForFinished(5000))
                windowManager.kill();
        }
    }

    // A private home; the stored account logs in offline at start, the
    // capture combination is `combo` (Ctrl and the right button unless
    // told), and the window stays on the right, away from the other program
    // and whole on the screen.
    void prepareHome(int combo = 1)
    {
        const QString data = home.path() + "/data";
        dataFolder = data + "/Orvantis/Zelto";
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        dump = home.path() + "/page.html";
        {
            QFile testing(dataFolder + "/testing_settings.xml");
            ASSERT_TRUE(testing.open(QIODevice::WriteOnly));
            testing.write(QString("<TestingSettings><Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/>"
                                  "<ShowWordAndContext value=\"true\"/><LogDebug value=\"true\"/></TestingSettings>")
                              .arg(dump).toUtf8());
        }
        storeAutoLoginAccount(dataFolder, [combo](Settings& start) {
            start.setCaptureCombo(combo);
            start.setZeltoDecidesWindowPosition(false);
            start.setMainWindowXPosition(620);
            start.setMainWindowYPosition(60);
        });

        env = QProcessEnvironment::systemEnvironment();   // the session's display and bus
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_CACHE_HOME", home.path() + "/cache");
        env.insert("ZELTO_REGISTRY_DIR", home.path() + "/registry");
        env.insert("ZELTO_FORCE_ONLINE", "0");
        env.insert("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
        env.remove("ZELTO_HOOKS_SCRIPT");
        env.remove("ZELTO_CAPTURE_FIXTURE");
    }

    // Starts the program and waits for its window and its hooks.
    void startProgram()
    {
        const QString loader = QStringLiteral(ZELTO_BIN_DIR "/zelto_loader");
        ASSERT_TRUE(QFile::exists(loader));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(loader, { "/nocopy" });
        ASSERT_TRUE(program.waitForStarted());
        QString window;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            window = runTool(xdotool, { "search", "--onlyvisible", "--name", "^Zelto$" }, 2000).section('\n', 0, 0);
            return !window.isEmpty();
        }, 30000)) << "no window";
        ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains("OrvantisHooks correctly initialized"); }, 30000))
            << logText().right(2000).toStdString();
        EXPECT_TRUE(screenSettles(env));
    }

    // Starts the GTK 3 window; false (with the test failed) when it did not
    // come up; `x`, `y` is the centre of "gato".
    bool startGtkWindow(int& x, int& y)
    {
        const QString script = QStringLiteral(ZELTO_TEST_FIXTURES_MAINWINDOW "/gtk_capture_window.py");
        gtkWindow = X11Session::spawn({ "/usr/bin/python3", script.toStdString() }, -1, false, &gtkOut);
        x = y = -1;
        for (std::string line; (line = X11Session::readLine(gtkOut, 30000)) != "ready";) {
            if (line.empty()) {
                ADD_FAILURE() << "the GTK window did not start";
                return false;
            }
            std::istringstream(line.substr(line.find(' ') + 1)) >> x >> y;
        }
        return x > 0;
    }

    // The session with its bus (and a window manager when asked), the GTK 3
    // window (gtkX, gtkY: "gato") and the program with the capture
    // combination `combo`; skips the test when a tool is missing.
    void startWithGtkWindow(int combo, bool withWindowManager = false)
    {
        const std::string missing = X11Session::missingTools(true, true);
        if (!missing.empty())
            GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
        if (QProcess::execute("/usr/bin/python3", { "-c", "import gi; gi.require_version('Gtk', '3.0')" }) != 0)
            GTEST_SKIP() << "needs python3-gi and gir1.2-gtk-3.0 (scripts/setup-deps.sh installs them)";
        ASSERT_TRUE(session.start(true));
        prepareHome(combo);
        if (withWindowManager) {
            ASSERT_TRUE(startOpenbox(windowManager, xdotool, env)) << "openbox is missing or did not start";
        }
        ASSERT_TRUE(startGtkWindow(gtkX, gtkY));
        startProgram();
    }

    // Logged in with the stored account: the search page is up.
    bool loggedIn() { return logShows(dataFolder + "/zelto.log", "Event: Server.Login.Ok"); }

    int logCount(const QString& line) const { return logText().count(line); }

    QString logText() const
    {
        QFile file(dataFolder + "/zelto.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The page the program shows contains `text` (it waits for it).
    bool pageShows(const QString& text, QString& page, int timeoutMs = 30000)
    {
        return ::pageShows(dump, text, page, timeoutMs);
    }

    void grabScreen(const QString& name)
    {
        QDir().mkpath(ZELTO_E2E_ARTEFACTS);
        const QString shot = QStringLiteral(ZELTO_E2E_ARTEFACTS "/") + name;
        QFile::remove(shot);
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"), { shot });
        grab.waitForFinished(10000);
        EXPECT_TRUE(QFile::exists(shot)) << shot.toStdString();
    }

    // What the GTK window reported until it got the middle button's press,
    // which the test clicks last (the X server delivers in order).
    std::vector<std::string> gtkReportsUntilMiddleClick()
    {
        std::vector<std::string> lines;
        for (std::string line; (line = X11Session::readLine(gtkOut, 30000)) != "press 2";) {
            if (line.empty()) {
                lines.push_back("(no middle click)");
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }

    const QString xdotool = QStringLiteral("xdotool");
    QTemporaryDir home;
    X11Session session;
    QProcess program;
    QProcess windowManager;
    QProcessEnvironment env;
    QString dataFolder, dump;
    pid_t fixtureWindow = -1;
    pid_t gtkWindow = -1;
    int gtkOut = -1;
    int gtkX = -1, gtkY = -1;
};

TEST_F(CaptureEndToEnd, CtrlRightClickOnAWordInAnotherProgramShowsItsEntry)
{
    const std::string missing = X11Session::missingTools(true, true);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
    ASSERT_TRUE(session.start(true));
    prepareHome();

    // The other program, with its word's place on the screen.
    int out = -1;
    fixtureWindow = X11Session::spawn({ ZELTO_BIN_DIR "/zelto_capture_fixture_window" }, -1, false, &out);
    std::map<std::string, std::pair<int, int>> points;
    for (std::string line; (line = X11Session::readLine(out, 30000)) != "ready";) {
        ASSERT_FALSE(line.empty()) << "the fixture window did not start";
        std::istringstream words(line);
        std::string what, kind;
        int x = 0, y = 0;
        words >> what >> kind >> x >> y;
        points[what + " " + kind] = { x, y };
    }
    close(out);
    const auto word = points.at("word lineedit");
    startProgram();

    // Hold Ctrl and right-click "gato" (the program may need a moment on
    // the accessibility bus: a second click if the first finds nothing).
    QString page;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        runTool(xdotool, { "keydown", "ctrl", "mousemove", QString::number(word.first), QString::number(word.second),
                           "click", "3", "keyup", "ctrl" });
        shown = pageShows("cat", page);
    }
    EXPECT_TRUE(screenSettles(env));
    grabScreen("capture_gato.png");

    const QString text = logText();
    ASSERT_TRUE(shown) << "page: " << page.left(300).toStdString() << "\nlog: " << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains(QString("Capturing at another window (%1, %2)").arg(word.first).arg(word.second)));
    EXPECT_TRUE(text.contains("WM_COPYDATA bytes: ") && text.contains("data: gato;el <w> negro come pescado"))
        << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(
        "OK - Finished loading a web page containing search results \\[ [0-9;]+;gato;el <w> negro come pescado \\]")))
        << text.right(3000).toStdString();
}

// The chosen right click on a GTK 3 window is the program's alone: the word
// is captured and the GTK window gets no press and opens no context menu;
// a plain right click still reaches it.
TEST_F(CaptureEndToEnd, TheCaptureClickNeverReachesTheOtherProgram)
{
    startWithGtkWindow(1);
    if (IsSkipped() || HasFatalFailure())
        return;
    const int x = gtkX, y = gtkY;
    const QString px = QString::number(x), py = QString::number(y);

    // Ctrl and the right button on "gato" (again if the first finds nothing
    // on the accessibility bus yet); the pointer rests there first, as a
    // hand's would.
    QString page;
    bool shown = false;
    std::vector<std::string> reports;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        runTool(xdotool, { "mousemove", px, py });
        QTest::qWait(300);
        // The click comes once the program has taken the held key, as a
        // hand's does: one made before it is not the program's to take.
        runTool(xdotool, { "keydown", "ctrl" });
        const bool held = grabComes(3, true, env.value("DISPLAY").toLatin1().constData());
        runTool(xdotool, { "click", "3", "keyup", "ctrl" });
        ASSERT_TRUE(held) << "the capture key was never taken";
        shown = pageShows("cat", page);
        runTool(xdotool, { "mousemove", px, py, "click", "2" });
        for (const std::string& line : gtkReportsUntilMiddleClick())
            reports.push_back(line);
    }
    grabScreen("capture_gtk_gato.png");
    const QString text = logText();
    ASSERT_TRUE(shown) << "page: " << page.left(300).toStdString() << "\nlog: " << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains("data: gato;el <w> negro come pescado")) << text.right(3000).toStdString();
    EXPECT_EQ(reports, std::vector<std::string>()) << "the GTK window got the capture click";

    // Without Ctrl the right click is the GTK window's: it opens its menu.
    runTool(xdotool, { "mousemove", px, py });
    QTest::qWait(300);
    runTool(xdotool, { "click", "3" });
    runTool(xdotool, { "key", "Escape" });
    runTool(xdotool, { "mousemove", px, py, "click", "2" });
    EXPECT_EQ(gtkReportsUntilMiddleClick(), (std::vector<std::string>{ "press 3", "popup" }));
}

// The main menu's button in the program's window, in the window's
// coordinates: the same window built here, off screen, shows where.
QPoint menuButtonPoint()
{
    static QTemporaryDir windowHome;
    enterPrivateHome(windowHome);
    MainWindow layout(nullptr);
    layout.show();
    layout.showLoggedInUi();
    auto* button = layout.findChild<QPushButton*>("pushButtonMainMenu");
    return button->mapTo(&layout, button->rect().center());
}

// With only the main menu open, the combination on a word in another
// program captures it, and the menu closes. Under a window manager the menu
// holds no pointer grab of its own, so the click is the capture's alone.
TEST_F(CaptureEndToEnd, ACaptureWithTheMainMenuOpenIsCaptured)
{
    const QPoint menuPoint = menuButtonPoint();
    startWithGtkWindow(1, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const int x = gtkX, y = gtkY;
    ASSERT_TRUE(loggedIn()) << logText().right(2000).toStdString();
    const QString window = runTool(xdotool, { "search", "--onlyvisible", "--name", "^Zelto$" }).section('\n', 0, 0);
    const auto menuOpen = [&] {
        return !runTool(xdotool, { "search", "--onlyvisible", "--name", QStringLiteral("^Men(u|\u00fa)$") }).isEmpty();
    };

    QString page;
    bool shown = false;
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        runTool(xdotool, { "mousemove", "--window", window, QString::number(menuPoint.x()),
                           QString::number(menuPoint.y()), "click", "1" });
        // On a busy machine the first click may come before the window
        // takes clicks: it is made again.
        if (!QTest::qWaitFor(menuOpen, 15000))
            continue;
        opened = true;
        runTool(xdotool, { "mousemove", QString::number(x), QString::number(y), "keydown", "ctrl", "click", "3",
                           "keyup", "ctrl" });
        shown = pageShows("cat", page);
    }
    ASSERT_TRUE(opened) << "the menu did not open";
    const QString text = logText();
    ASSERT_TRUE(shown) << "page: " << page.left(300).toStdString() << "\nlog: " << text.right(3000).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuOpen(); }, 30000)) << "the menu stayed open";
    EXPECT_FALSE(text.contains("Cannot search with an open dialog")) << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains("data: gato;el <w> negro come pescado")) << text.right(3000).toStdString();
}

// Where a person clicks to open Preferences: the menu button, "Configuración"
// and "Preferencias", in the window's coordinates.
struct PreferencesPoints
{
    QPoint menu, configuration, preferences;
};

PreferencesPoints preferencesPoints()
{
    static QTemporaryDir windowHome;
    enterPrivateHome(windowHome);
    MainWindow layout(nullptr);
    layout.show();
    layout.showLoggedInUi();
    const QPoint origin = layout.mapToGlobal(QPoint(0, 0));
    PreferencesPoints points;
    auto* button = layout.findChild<QPushButton*>("pushButtonMainMenu");
    points.menu = button->mapTo(&layout, button->rect().center());
    button->click();
    QWidget* configuration = layout.mainMenu()->entry(QCustomMainMenu::menuConfiguracion);
    points.configuration = configuration->mapToGlobal(QPoint(40, configuration->height() / 2)) - origin;
    static_cast<QPushButton*>(configuration)->click();
    QWidget* preferences = layout.mainMenu()->entry(QCustomMainMenu::submenuPreferencias);
    points.preferences = preferences->mapToGlobal(QPoint(40, preferences->height() / 2)) - origin;
    return points;
}

// The place of the top-level window holding `window` in the stacking order
// of the screen's windows (higher is nearer the user; a window manager's
// frame counts for the window in it); -1 when it is not there.
int stackingPlace(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    Window parent = 0, unusedRoot = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    for (Window w = window; w && w != root; w = parent) {
        if (!XQueryTree(display, w, &unusedRoot, &parent, &children, &count))
            return -1;
        if (children)
            XFree(children);
        if (parent == root) {
            window = w;
            break;
        }
    }
    if (!XQueryTree(display, root, &unusedRoot, &parent, &children, &count))
        return -1;
    int place = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == window)
            place = static_cast<int>(i);
    }
    if (children)
        XFree(children);
    return place;
}

// The window that holds the keyboard, as its top-level ancestor's place
// (see stackingPlace).
int keyboardPlace(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus > 1 ? stackingPlace(display, focus) : -1;
}

// A capture refused because Preferences are open leaves them over the main
// window, with the message over them, however often it comes, and the
// keyboard in what the user sees: Escape closes the message and then the
// dialog. With a window manager and without one.
void refusedCaptureLeavesTheDialogInFront(const QString& xdotool, const QProcessEnvironment& env, int x, int y,
                                          const QString& logPath, bool withWindowManager)
{
    const PreferencesPoints points = preferencesPoints();
    const auto windowNamed = [&](const QString& name) {
        return run(xdotool, { "search", "--onlyvisible", "--name", name }, env).section('\n', 0, 0).trimmed();
    };
    const auto shown = [&](const QString& name, bool open) {
        return QTest::qWaitFor([&] { return windowNamed(name).isEmpty() != open; }, 30000);
    };
    const QString window = windowNamed("^Zelto$");
    const auto click = [&](const QPoint& point) {
        run(xdotool, { "mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()),
                       "click", "1" }, env);
    };
    click(points.menu);
    ASSERT_TRUE(shown(QStringLiteral("^Men(u|\u00fa)$"), true)) << "the menu did not open";
    click(points.configuration);
    click(points.preferences);
    ASSERT_TRUE(shown("^Preferencias$", true)) << "the preferences did not open";
    const QString preferences = windowNamed("^Preferencias$");

    Display* display = XOpenDisplay(env.value("DISPLAY").toLatin1().constData());
    ASSERT_NE(display, nullptr);
    const auto place = [&](const QString& id) { return stackingPlace(display, id.toULong()); };
    for (int capture = 1; capture <= 2; ++capture) {
        SCOPED_TRACE(capture == 1 ? "first capture" : "second capture");
        run(xdotool, { "mousemove", QString::number(x), QString::number(y), "keydown", "ctrl" }, env);
        const bool held = grabComes(3, true, env.value("DISPLAY").toLatin1().constData());
        run(xdotool, { "click", "3", "keyup", "ctrl" }, env);
        ASSERT_TRUE(held) << "the capture key was never taken";
        ASSERT_TRUE(logShows(logPath, "*** Cannot search with an open dialog ***", 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QFile log(logPath);
            return log.open(QIODevice::ReadOnly)
                && QString::fromUtf8(log.readAll()).count("*** Cannot search with an open dialog ***") == capture;
        }, 30000));
        ASSERT_TRUE(shown("^No se puede buscar ahora$", true)) << "no message";
        const QString notice = windowNamed("^No se puede buscar ahora$");
        // The window manager (or the X server) carries out the raises in
        // their order: wait for the stacking to settle.
        const bool inFront = QTest::qWaitFor([&] {
            XSync(display, False);
            return place(window) >= 0 && place(preferences) > place(window) && place(notice) > place(preferences)
                && keyboardPlace(display) == place(notice);
        }, 10000);
        EXPECT_TRUE(inFront) << "main window " << place(window) << ", preferences " << place(preferences)
                             << ", message " << place(notice) << ", keyboard " << keyboardPlace(display);
    }
    QDir().mkpath(ZELTO_E2E_ARTEFACTS);
    run(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"),
        { QStringLiteral(ZELTO_E2E_ARTEFACTS "/capture_refused_") + (withWindowManager ? "openbox" : "plain")
          + ".png" }, env);
    run(xdotool, { "key", "Escape" }, env);
    EXPECT_TRUE(shown("^No se puede buscar ahora$", false)) << "Escape did not reach the message";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        XSync(display, False);
        return place(preferences) > place(window) && keyboardPlace(display) == place(preferences);
    }, 10000)) << "main window " << place(window) << ", preferences " << place(preferences) << ", keyboard "
               << keyboardPlace(display);
    run(xdotool, { "key", "Escape" }, env);
    EXPECT_TRUE(shown("^Preferencias$", false)) << "Escape did not reach the preferences";
    XCloseDisplay(display);
}

TEST_F(CaptureEndToEnd, ACaptureRefusedByPreferencesLeavesThemInFront)
{
    startWithGtkWindow(1, false);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(loggedIn()) << logText().right(2000).toStdString();
    refusedCaptureLeavesTheDialogInFront(xdotool, env, gtkX, gtkY, dataFolder + "/zelto.log", false);
}

TEST_F(CaptureEndToEnd, ACaptureRefusedByPreferencesLeavesThemInFrontUnderAWindowManager)
{
    startWithGtkWindow(1, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(loggedIn()) << logText().right(2000).toStdString();
    refusedCaptureLeavesTheDialogInFront(xdotool, env, gtkX, gtkY, dataFolder + "/zelto.log", true);
}

// The key's code on the session's display, as text for xdotool.
QString keycodeOf(const char* keysym)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return QStringLiteral("0");
    const QString code = QString::number(XKeysymToKeycode(d, XStringToKeysym(keysym)));
    XCloseDisplay(d);
    return code;
}

// The capture program's process id, a child of `parent`; -1 when none runs.
pid_t helperOf(qint64 parent)
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat("/proc/" + entry + "/stat");
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."
        const QString line = QString::fromUtf8(stat.readAll());
        const int close = line.lastIndexOf(')');
        const QString name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QStringList rest = line.mid(close + 2).split(' ');
        if (name == "ZizavedIV" && rest.size() > 1 && rest[0] != "Z" && rest[1].toLongLong() == parent)
            return pid;
    }
    return -1;
}

// The capture program ends while it owes a capture: the new one is asked
// for it, and the word comes long before the 22.5 s time-out. The hooks
// and the capture program answer from this test's script and fixture.
TEST_F(CaptureEndToEnd, ACaptureOwedByAnEndedHelperIsAskedAgain)
{
    const std::string missing = X11Session::missingTools(false, true);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
    ASSERT_TRUE(session.start(false));
    prepareHome();
    const QString fifo = home.path() + "/hooks";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fixture = home.path() + "/fixture";
    const QString record = home.path() + "/asked";
    const auto writeFixture = [&](const QByteArray& text) {
        QSaveFile file(fixture);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    };
    // Silent: the program keeps the capture it owes.
    ASSERT_TRUE(writeFixture(("silent\nrecord " + record + "\n").toUtf8()));
    env.insert("ZELTO_HOOKS_SCRIPT", fifo);
    env.insert("ZELTO_CAPTURE_FIXTURE", fixture);
    startProgram();
    ASSERT_TRUE(loggedIn()) << logText().right(2000).toStdString();

    QFile hooks(fifo);
    ASSERT_TRUE(hooks.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    hooks.write("capture 100 800\n");
    hooks.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(record).size() > 0; }, 30000))
        << logText().right(2000).toStdString();
    ASSERT_TRUE(writeFixture("answer gato;el <w> negro\n"));
    const pid_t helper = helperOf(program.processId());
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    QString page;
    EXPECT_TRUE(pageShows("cat", page, 15000)) << logText().right(3000).toStdString();
    EXPECT_EQ(logCount("Asking ZizavedIV again for capture"), 1);
    EXPECT_EQ(logCount("Unable to capture <timeout>!!"), 0);
}

// The program stopped (kill -STOP) while the combination's key, left
// Shift, is held: its grab stays. Left Shift let go of, right Shift held
// and a click on the other program: the click is taken meanwhile, but in
// the order the events came none of the combination's keys was held, so it
// is no capture. Once the program goes on, the other program gets it as it
// was made, with right Shift still held; with another click made
// meanwhile, it would come out of its order: it is dropped, and the log
// says so.
TEST_F(CaptureEndToEnd, AClickTakenWithoutTheKeyWhileStoppedReachesItsProgram)
{
    startWithGtkWindow(2);
    if (IsSkipped() || HasFatalFailure())
        return;
    const int x = gtkX, y = gtkY;
    ASSERT_TRUE(loggedIn()) << logText().right(2000).toStdString();
    const QString px = QString::number(x), py = QString::number(y);
    // By code: given the name of right Shift, xdotool presses left Shift too.
    const QString leftShift = keycodeOf("Shift_L");
    const QString rightShift = keycodeOf("Shift_R");
    ASSERT_NE(leftShift, QString("0"));
    const pid_t pid = static_cast<pid_t>(program.processId());

    // Left Shift held from here on; a capture shows the program sees it.
    runTool(xdotool, { "mousemove", px, py, "keydown", leftShift });
    QString page;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        runTool(xdotool, { "click", "3" });
        shown = pageShows("cat", page);
    }
    ASSERT_TRUE(shown) << logText().right(3000).toStdString();
    runTool(xdotool, { "mousemove", px, py, "click", "2" });
    EXPECT_EQ(gtkReportsUntilMiddleClick(), std::vector<std::string>());
    int captures = logCount("Capturing at another window");

    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    runTool(xdotool, { "keyup", leftShift, "keydown", rightShift, "click", "3" });
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // Given back: the GTK window gets the right click, and opens its menu.
    std::vector<std::string> given;
    for (std::string line; (given.empty() || given.back() != "popup")
                           && !(line = X11Session::readLine(gtkOut, 30000)).empty();)
        given.push_back(line);
    EXPECT_EQ(given, (std::vector<std::string>{ "press 3", "popup" }));
    runTool(xdotool, { "keyup", rightShift, "key", "Escape" });
    EXPECT_EQ(logCount("is dropped"), 0);

    // Once more, with a middle click after the taken one.
    runTool(xdotool, { "mousemove", px, py, "keydown", leftShift, "click", "3" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return logCount("Capturing at another window") > captures; }, 30000));
    captures = logCount("Capturing at another window");
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    runTool(xdotool, { "keyup", leftShift, "keydown", rightShift, "click", "3", "keyup", rightShift, "click", "2" });
    // Taken while the program is stopped; the middle click came through.
    EXPECT_EQ(gtkReportsUntilMiddleClick(), std::vector<std::string>());
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return logCount("OrvantisHooks: a click taken without the capture key is dropped: another click came "
                            "after it") == 1;
        },
        30000))
        << logText().right(3000).toStdString();
    runTool(xdotool, { "mousemove", QString::number(x + 100), py, "click", "2" });
    EXPECT_EQ(gtkReportsUntilMiddleClick(), std::vector<std::string>()) << "the dropped click reached the window";

    // The next capture is the only one after the stop.
    runTool(xdotool, { "mousemove", px, py, "keydown", leftShift, "click", "3", "keyup", leftShift });
    EXPECT_TRUE(QTest::qWaitFor([&] { return logCount("Capturing at another window") > captures; }, 30000));
    EXPECT_EQ(logCount("Capturing at another window"), captures + 1) << logText().right(3000).toStdString();
}

} // namespace
