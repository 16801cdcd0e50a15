#pragma once
// Helpers of the tests that run the real program under their own Xvfb.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/Settings.h"

inline QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// Starts Xvfb on a display no other server holds (tests and people run
// theirs side by side), searching from firstDisplay, and answers its name,
// or "" when none came up.
inline QString startXvfb(QProcess& xvfb, const QString& xvfbPath, int firstDisplay)
{
    for (int n = firstDisplay + QCoreApplication::applicationPid() % 400, tries = 0; tries < 50; ++n, ++tries) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) || QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        const QString display = QString(":%1").arg(n);
        xvfb.start(xvfbPath, { display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" });
        if (!xvfb.waitForStarted())
            return QString();
        // A server that lost the race for the display ends at once.
        if (!xvfb.waitForFinished(500) && QTest::qWaitFor([&] {
                return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, 30000))
            return display;
        xvfb.kill();
        xvfb.waitForFinished();
    }
    return QString();
}

// Runs a short command and answers its standard output; empty on failure.
inline QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                   int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The program's environment on `display`: folders of its own under `home`,
// the sample dictionary, and the connection forced on or off.
inline QProcessEnvironment programEnvironment(const QString& display, const QString& home, const QString& data,
                                              const QString& runtime, bool online)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display);
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("ZELTO_REGISTRY_DIR", home + "/registry");
    env.insert("ZELTO_FORCE_ONLINE", online ? "1" : "0");
    env.insert("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
    return env;
}

// The folders of the program under the private home `root`: the XDG data
// folder, the program's data folder in it (settings, zelto.log) and a
// runtime folder.
struct ProgramFolders
{
    explicit ProgramFolders(const QString& root)
        : home(root), data(root + "/data"), dataFolder(data + "/Orvantis/Zelto"), runtime(root + "/runtime") {}

    // Makes the folders; the runtime folder private, as a session's is.
    bool make() const
    {
        return QDir().mkpath(dataFolder) && QDir().mkpath(runtime)
            && QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The testing settings the program reads at start: `elements` inside <TestingSettings>.
    bool writeTestingSettings(const QString& elements) const
    {
        QFile testing(dataFolder + "/testing_settings.xml");
        return testing.open(QIODevice::WriteOnly)
            && testing.write(("<TestingSettings>" + elements + "</TestingSettings>").toUtf8()) > 0;
    }

    QString log() const { return dataFolder + "/zelto.log"; }

    const QString home;
    const QString data;
    const QString dataFolder;
    const QString runtime;
};

// Saves in `dataFolder` the settings of an account that logs in by itself at
// the next start; `extra` sets more for that start. They start from the
// defaults: nothing this process's settings hold (what earlier tests of it
// changed) goes into them.
inline void storeAutoLoginAccount(const QString& dataFolder, const std::function<void(Settings&)>& extra = nullptr,
                                  const QString& user = QStringLiteral("lector@example.org"),
                                  const QString& password = QStringLiteral("clave-de-prueba"))
{
    Settings settings;
    settings.setDataDir(dataFolder);
    settings.setAutoLogin(true);
    settings.setUsername(user);
    settings.setPassword(password);
    if (extra)
        extra(settings);
    settings.save();
}

// True once the X server of `env` answers.
inline bool xServerAnswers(const QString& xdotool, const QProcessEnvironment& env)
{
    return QTest::qWaitFor([&] { return !run(xdotool, { "getmouselocation" }, env, 2000).isEmpty(); }, 30000);
}

// Starts the launcher (on the program folder as built: "/nocopy") and
// answers the id of the main window once it shows, or "" when none did
// within `waitMs`.
inline QString startProgram(QProcess& program, const QString& loader, const QString& xdotool,
                            const QProcessEnvironment& env, const QStringList& arguments = { "/nocopy" },
                            int waitMs = 30000)
{
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(loader, arguments);
    if (!program.waitForStarted())
        return QString();
    QString window;
    const bool shown = QTest::qWaitFor([&] {
        window = run(xdotool, { "search", "--onlyvisible", "--name", "^Zelto$" }, env, 2000).section('\n', 0, 0);
        return !window.isEmpty();
    }, waitMs);
    return shown ? window : QString();
}

// The program started under an Xvfb of its own: the environment it runs in
// and its main window, or what did not come up.
struct StartedProgram
{
    QProcessEnvironment env;
    QString window;
    QString failure;
};

// Starts Xvfb (see startXvfb) and the launcher on it in the environment of
// `folders` (see programEnvironment), and waits for the main window.
inline StartedProgram startOnXvfb(QProcess& xvfb, const QString& xvfbPath, QProcess& program, const QString& loader,
                                  const QString& xdotool, const ProgramFolders& folders, bool online,
                                  int firstDisplay = 40)
{
    StartedProgram started;
    const QString display = startXvfb(xvfb, xvfbPath, firstDisplay);
    if (display.isEmpty()) {
        started.failure = QStringLiteral("no free display for Xvfb");
        return started;
    }
    started.env = programEnvironment(display, folders.home, folders.data, folders.runtime, online);
    if (!xServerAnswers(xdotool, started.env)) {
        started.failure = QStringLiteral("Xvfb did not come up on ") + display;
        return started;
    }
    started.window = startProgram(program, loader, xdotool, started.env);
    if (started.window.isEmpty())
        started.failure = QStringLiteral("no window");
    return started;
}

// Saves a picture of the screen of `env` as `file` (a test artefact) and
// answers whether it is there.
inline bool saveScreen(const QProcessEnvironment& env, const QString& file)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file);
    run(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"), { file }, env);
    return QFile::exists(file);
}

// True once the page the program writes to `dumpPath` (the Output element
// of its developer settings) contains `text`; `page` keeps what was read last.
inline bool pageShows(const QString& dumpPath, const QString& text, QString& page, int waitMs = 30000)
{
    return QTest::qWaitFor([&] {
        QFile file(dumpPath);
        if (file.open(QIODevice::ReadOnly))
            page = QString::fromUtf8(file.readAll());
        return page.contains(text);
    }, waitMs);
}

// True once the program's log (zelto.log in its data folder) holds `line`.
inline bool logShows(const QString& logPath, const QString& line, int waitMs = 30000)
{
    return QTest::qWaitFor([&] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(line);
    }, waitMs);
}

// True once two pictures of the screen taken one after the other are the
// same: what the program draws has settled.
inline bool screenSettles(const QProcessEnvironment& env)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("a.png");
    const QString second = folder.filePath("b.png");
    const auto grab = [&env](const QString& file) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"), { file });
        return process.waitForFinished(10000) && process.exitCode() == 0;
    };
    const auto bytes = [](const QString& file) {
        QFile picture(file);
        return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
    };
    return QTest::qWaitFor([&] {
        return grab(first) && grab(second) && bytes(first) == bytes(second);
    }, 30000);
}

// Starts openbox on the display of `env` and answers true once it manages
// the screen (it then answers the desktop count). Focus and activation
// follow its rules from then on, as on a person's desktop.
inline bool startOpenbox(QProcess& wm, const QString& xdotool, const QProcessEnvironment& env)
{
    const QString openbox = tool("openbox");
    if (openbox.isEmpty())
        return false;
    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm.start(openbox, { "--sm-disable" });
    if (!wm.waitForStarted())
        return false;
    return QTest::qWaitFor([&] { return !run(xdotool, { "get_num_desktops" }, env, 2000).isEmpty(); }, 30000);
}
