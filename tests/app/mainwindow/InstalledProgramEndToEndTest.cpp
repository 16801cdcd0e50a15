// What `cmake --install` makes, started as a desktop menu starts it: the
// Exec line of the installed menu entry, with nothing of ours in the
// environment and a fresh home, on a machine that may well be connected.
// The shipped web-service address is a placeholder, so the program works
// offline: it opens on the log-in page, logs in and finds "casa" in the
// dictionary folder installed with it. The installed tree carries no test
// hook (those asked for in the environment here do nothing) and names an
// icon of its own in its menu entry.
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "KeptFile.h"
#include "XvfbProgramTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The arguments of a menu entry's Exec value: the escapes of a string value
// undone first, then the line split with the entry format's quoting rules.
QStringList execArguments(const QString& value)
{
    QString line;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            line += value[i];
            continue;
        }
        const QChar next = value[++i];
        line += next == 's' ? QChar(' ') : next == 'n' ? QChar('\n') : next == 't' ? QChar('\t')
            : next == 'r' ? QChar('\r') : next;
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && QStringLiteral("\"`$\\").contains(line[i + 1]))
                current += line[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == '"') {
            quoted = started = true;
        } else if (c == ' ') {
            if (started)
                arguments << current.replace(QStringLiteral("%%"), QStringLiteral("%"));
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

// The value of `key` in the menu entry's text; empty when it has none.
QString entryValue(const QString& entry, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

class InstalledProgram : public XvfbProgramTest
{
protected:
    // Installs the build into `prefix`. The install writes the list of what
    // it installed into the build tree, where the removal recipe reads the
    // real install's list: the one found there is put back.
    static bool install(const QString& prefix, QString& output)
    {
        const KeptFile manifest(ZELTO_BUILD_DIR "/install_manifest.txt");
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(CMAKE_COMMAND), { "--install", ZELTO_BUILD_DIR, "--prefix", prefix });
        const bool done = cmake.waitForFinished(300000);
        output = QString::fromUtf8(cmake.readAll());
        return done && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
    }

    QTemporaryDir root;
};

TEST_F(InstalledProgram, StartsFromItsMenuEntryAndSearchesItsOwnDictionary)
{
    const QString prefix = root.path() + "/pre fix";
    QString output;
    ASSERT_TRUE(install(prefix, output)) << output.toStdString();

    // The test hooks' names appear in no installed file.
    for (QDirIterator files(prefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); files.hasNext();) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        for (const char* marker : { "ZELTO_TEST_CRASH", "ZELTO_TEST_EXIT_CODE", "ZELTO_DEVELOPER_CA" })
            EXPECT_FALSE(bytes.contains(marker)) << marker << " in " << file.fileName().toStdString();
    }

    // The menu entry names the icon installed into the hicolor theme.
    QFile desktopFile(prefix + "/share/applications/zelto.desktop");
    ASSERT_TRUE(desktopFile.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktopFile.readAll());
    const QString icon = entryValue(entry, "Icon");
    ASSERT_FALSE(icon.isEmpty()) << entry.toStdString();
    const QString icons = prefix + "/share/icons/hicolor";
    EXPECT_TRUE(QFile::exists(icons + "/scalable/apps/" + icon + ".svg"));
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QString file = QString("%1/%2x%2/apps/%3.png").arg(icons).arg(size).arg(icon);
        EXPECT_EQ(QImage(file).size(), QSize(size, size)) << file.toStdString();
    }

    // The dictionary folder came with the program.
    const QString contents = prefix + "/bin/contents";
    ASSERT_TRUE(QFileInfo(contents + "/dictionaries.cfg").isFile());

    // A desktop session: a display, a home and a runtime folder; nothing else.
    const QString home = root.path() + "/home";
    const QString runtime = root.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The page shown goes to a file: the only developer override here.
    const QString dataFolder = home + "/.local/share/Orvantis/Zelto";
    const QString dump = root.path() + "/page.html";
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    {
        QFile testing(dataFolder + "/testing_settings.xml");
        ASSERT_TRUE(testing.open(QIODevice::WriteOnly));
        testing.write(QString("<TestingSettings><Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/></TestingSettings>")
                          .arg(dump).toUtf8());
    }

    const QString display = startXvfb(xvfb, xvfbPath, 80);
    ASSERT_FALSE(display.isEmpty()) << "no free display for Xvfb";
    QProcessEnvironment env;
    env.insert("PATH", "/usr/local/bin:/usr/bin:/bin");
    env.insert("HOME", home);
    env.insert("DISPLAY", display);
    env.insert("XDG_RUNTIME_DIR", runtime);
    // A sanitizer build's options (leak detection off, docs/sanitizers.md)
    // reach the program too.
    for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS" }) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(name, qEnvironmentVariable(name));
    }
    // Hooks a test build would act on: a window closed at once, a crash.
    env.insert("ZELTO_TEST_EXIT_CODE", "3");
    env.insert("ZELTO_TEST_CRASH", "segv");
    ASSERT_TRUE(xServerAnswers(xdotool, env)) << "Xvfb did not come up on " << display.toStdString();

    const QStringList command = execArguments(entryValue(entry, "Exec"));
    ASSERT_FALSE(command.isEmpty()) << entry.toStdString();
    EXPECT_EQ(command.first(), prefix + "/bin/zelto_loader");
    // The first start also copies the program folder for this user.
    const QString window = startProgram(program, command.first(), xdotool, env, command.mid(1), 120000);
    ASSERT_FALSE(window.isEmpty()) << "no window";
    const QString log = dataFolder + "/zelto.log";
    ASSERT_TRUE(logShows(log, "MainWindow shown")) << "the program did not start";
    EXPECT_TRUE(screenSettles(env));

    // The log-in page has the focus on the e-mail field.
    run(xdotool, { "windowfocus", "--sync", window }, env);
    run(xdotool, { "type", "--delay", "40", "lector@example.org" }, env);
    run(xdotool, { "key", "Tab" }, env);
    run(xdotool, { "type", "--delay", "40", "secreto1" }, env);
    run(xdotool, { "key", "Return" }, env);
    ASSERT_TRUE(logShows(log, "Event: Server.Login.Ok")) << "no log-in";
    EXPECT_TRUE(screenSettles(env));
    run(xdotool, { "type", "--delay", "50", "casa" }, env);
    run(xdotool, { "key", "Return" }, env);

    QString page;
    const bool shown = pageShows(dump, "house", page);
    EXPECT_TRUE(screenSettles(env));
    EXPECT_TRUE(saveScreen(env, QStringLiteral(ZELTO_E2E_ARTEFACTS "/installed_casa.png")));
    ASSERT_TRUE(shown) << "page shown: " << page.left(300).toStdString();

    // Offline, and the hooks did nothing: the program still runs.
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logText.contains("Performing offline login")) << logText.right(3000).toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    // The dictionary engine read the installed folder and nothing of the
    // build tree's: the files the program holds open or mapped.
    QStringList held;
    // The launcher runs the program itself, or, for a folder on trial (the
    // first start's copy), in a process of its own image that it watches.
    QString process = QStringLiteral("/proc/%1").arg(program.processId());
    const QString launcherImage = QFileInfo(process + "/exe").symLinkTarget();
    QFile children(QStringLiteral("%1/task/%2/children").arg(process).arg(program.processId()));
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : children.readAll().split(' ')) {
            const QString candidate = QStringLiteral("/proc/") + QString::fromLatin1(child.trimmed());
            if (!child.trimmed().isEmpty() && QFileInfo(candidate + "/exe").symLinkTarget() == launcherImage)
                process = candidate;
        }
    }
    for (const QFileInfo& fd : QDir(process + "/fd").entryInfoList(QDir::Files | QDir::System))
        held << fd.symLinkTarget();
    QFile maps(process + "/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    held << QString::fromUtf8(maps.readAll());
    const QString heldText = held.join('\n');
    EXPECT_TRUE(heldText.contains(contents + "/")) << heldText.left(3000).toStdString();
    EXPECT_FALSE(heldText.contains(QStringLiteral(ZELTO_SAMPLE_FOLDER))) << heldText.left(3000).toStdString();
}

} // namespace
