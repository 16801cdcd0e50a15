// Word capture for real under Xvfb: a small Qt window (or a GTK 3 one) shows
// "el gato negro come pescado" on the accessibility bus; xdotool holds Ctrl
// and right-clicks "gato"; the real hook library and the real capture program
// bring the word and its context into the running program, which shows the
// sample's entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

#include "X11Session.h"
#include "EndToEndSupport.h"
#include "core/Settings.h"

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
    }

    // A private home; the stored account logs in offline at start, the
    // capture combination is Ctrl and the right button, and the window
    // stays on the right, away from the other program.
    void prepareHome()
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
        Settings* settings = Settings::instance();
        const int previousCombo = settings->captureCombo();
        const bool previousPlacing = settings->zeltoDecidesWindowPosition();
        const int previousX = settings->mainWindowXPosition();
        const int previousY = settings->mainWindowYPosition();
        storeAutoLoginAccount(dataFolder, [](Settings& start) {
            start.setCaptureCombo(1);
            start.setZeltoDecidesWindowPosition(false);
            start.setMainWindowXPosition(760);
            start.setMainWindowYPosition(60);
        });
        settings->setCaptureCombo(previousCombo);
        settings->setZeltoDecidesWindowPosition(previousPlacing);
        settings->setMainWindowXPosition(previousX);
        settings->setMainWindowYPosition(previousY);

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
    QProcessEnvironment env;
    QString dataFolder, dump;
    pid_t fixtureWindow = -1;
    pid_t gtkWindow = -1;
    int gtkOut = -1;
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
    const std::string missing = X11Session::missingTools(true, true);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
    const QString script = QStringLiteral(ZELTO_TEST_FIXTURES_MAINWINDOW "/gtk_capture_window.py");
    if (QProcess::execute("/usr/bin/python3", { "-c", "import gi; gi.require_version('Gtk', '3.0')" }) != 0)
        GTEST_SKIP() << "needs python3-gi and gir1.2-gtk-3.0 (scripts/setup-deps.sh installs them)";
    ASSERT_TRUE(session.start(true));
    prepareHome();

    gtkWindow = X11Session::spawn({ "/usr/bin/python3", script.toStdString() }, -1, false, &gtkOut);
    int x = -1, y = -1;
    for (std::string line; (line = X11Session::readLine(gtkOut, 30000)) != "ready";) {
        ASSERT_FALSE(line.empty()) << "the GTK window did not start";
        std::istringstream(line.substr(line.find(' ') + 1)) >> x >> y;
    }
    ASSERT_GT(x, 0);
    startProgram();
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
        runTool(xdotool, { "keydown", "ctrl", "click", "3", "keyup", "ctrl" });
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

} // namespace
