// Word capture for real under Xvfb: a small Qt window shows "el gato negro
// come pescado" on the accessibility bus; xdotool holds Ctrl and right-clicks
// "gato"; the real hook library and the real capture program bring the word
// and its context into the running program, which shows the sample's entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <sstream>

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
        if (fixtureWindow > 0) {
            kill(fixtureWindow, SIGTERM);
            waitpid(fixtureWindow, nullptr, 0);
        }
    }

    QTemporaryDir home;
    X11Session session;
    QProcess program;
    pid_t fixtureWindow = -1;
};

TEST_F(CaptureEndToEnd, CtrlRightClickOnAWordInAnotherProgramShowsItsEntry)
{
    const std::string missing = X11Session::missingTools(true, true);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
    const QString loader = QStringLiteral(ZELTO_BIN_DIR "/zelto_loader");
    ASSERT_TRUE(QFile::exists(loader));
    ASSERT_TRUE(session.start(true));

    // A private home; the stored account logs in offline at start, the
    // capture combination is Ctrl and the right button, and the window
    // stays on the right, away from the other program.
    const QString data = home.path() + "/data";
    const QString dataFolder = data + "/Orvantis/Zelto";
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    const QString dump = home.path() + "/page.html";
    {
        QFile testing(dataFolder + "/testing_settings.xml");
        ASSERT_TRUE(testing.open(QIODevice::WriteOnly));
        testing.write(QString("<TestingSettings><Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/>"
                              "<ShowWordAndContext value=\"true\"/><LogDebug value=\"true\"/></TestingSettings>")
                          .arg(dump).toUtf8());
    }
    Settings* settings = Settings::instance();
    const QString previousDir = settings->settingsFilePath().section('/', 0, -2);
    settings->setDataDir(dataFolder);
    settings->setAutoLogin(true);
    settings->setUsername("lector@example.org");
    settings->setPassword("clave-de-prueba");
    settings->setCaptureCombo(1);
    settings->setZeltoDecidesWindowPosition(false);
    settings->setMainWindowXPosition(760);
    settings->setMainWindowYPosition(60);
    settings->save();
    settings->setAutoLogin(false);
    settings->setUsername(QString());
    settings->setPassword(QString());
    settings->setCaptureCombo(0);
    settings->setZeltoDecidesWindowPosition(true);
    settings->setDataDir(previousDir);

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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();   // the session's display and bus
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("ZELTO_REGISTRY_DIR", home.path() + "/registry");
    env.insert("ZELTO_FORCE_ONLINE", "0");
    env.insert("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
    env.remove("ZELTO_HOOKS_SCRIPT");
    env.remove("ZELTO_CAPTURE_FIXTURE");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(loader, { "/nocopy" });
    ASSERT_TRUE(program.waitForStarted());
    const QString xdotool = QStringLiteral("xdotool");
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window = runTool(xdotool, { "search", "--onlyvisible", "--name", "^Zelto$" }, 2000).section('\n', 0, 0);
        return !window.isEmpty();
    }, 30000)) << "no window";
    const QString log = dataFolder + "/zelto.log";
    auto logText = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains("OrvantisHooks correctly initialized"); }, 30000))
        << logText().right(2000).toStdString();
    EXPECT_TRUE(screenSettles(env));

    // Hold Ctrl and right-click "gato" (the program may need a moment on
    // the accessibility bus: a second click if the first finds nothing).
    QString page;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        runTool(xdotool, { "keydown", "ctrl", "mousemove", QString::number(word.first), QString::number(word.second),
                           "click", "3", "keyup", "ctrl" });
        runTool(xdotool, { "key", "Escape" });   // the other program's context menu
        shown = QTest::qWaitFor([&] {
            QFile file(dump);
            if (file.open(QIODevice::ReadOnly))
                page = QString::fromUtf8(file.readAll());
            return page.contains("cat");
        }, 30000);
    }
    EXPECT_TRUE(screenSettles(env));

    QDir().mkpath(ZELTO_E2E_ARTEFACTS);
    const QString shot = QStringLiteral(ZELTO_E2E_ARTEFACTS "/capture_gato.png");
    QFile::remove(shot);
    QProcess grab;
    grab.setProcessEnvironment(env);
    grab.start(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"), { shot });
    grab.waitForFinished(10000);
    EXPECT_TRUE(QFile::exists(shot)) << shot.toStdString();

    const QString text = logText();
    ASSERT_TRUE(shown) << "page: " << page.left(300).toStdString() << "\nlog: " << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains(QString("Capturing at another window (%1, %2)").arg(word.first).arg(word.second)));
    EXPECT_TRUE(text.contains("WM_COPYDATA bytes: ") && text.contains("data: gato;el <w> negro come pescado"))
        << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(
        "OK - Finished loading a web page containing search results \\[ [0-9;]+;gato;el <w> negro come pescado \\]")))
        << text.right(3000).toStdString();
}

} // namespace
