// An update end to end as a user meets it: the real launcher starts the
// program built here from a private home, the program fetches a release from
// the update server stand-in over HTTPS, and the next starts run what the
// launcher then chooses. Releases that cannot start, that are not the version
// they are announced as, and a staging folder with planted links and
// leftovers. Also the restart from the crash dialog, which the same launcher
// runs.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LoopbackHttpServer.h"
#include "NoExecMount.h"
#include "StandInCertificates.h"
#include "UpdateServerStandIn.h"
#include "platform/FileVersion.h"
#include "WaitUntil.h"
#include "FileContents.h"

namespace {

// A whole program start on a busy machine, and a release of about 90 MB
// fetched, checked and staged.
constexpr int kStartMsecs = 120000;
constexpr int kUpdateMsecs = 300000;

const char kId[] = "5a4b3c2d-1e0f-4a1b-8c2d-3e4f5a6b7c8d";

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString versionOf(const QString& library)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    if (!getFileVersion(library, major, minor, build, revision))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

// The links anywhere below a folder.
QStringList linksBelow(const QString& folder)
{
    QStringList links;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).isSymLink())
            links << it.filePath();
    }
    return links;
}

class UpdateThroughLauncher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_certificates.isValid()) << m_certificates.error().toStdString();
        m_server = std::make_unique<LoopbackHttpServer>();
        m_updates = std::make_shared<UpdateServerStandIn>();
        m_server->addService(m_updates);
        m_server->useTls(m_certificates.serverCertificate(), m_certificates.serverKey());
        ASSERT_TRUE(m_server->start());

        // The installed program: the launcher, and the program folder built
        // here as its "libs".
        ASSERT_TRUE(QDir().mkpath(path("install")));
        ASSERT_TRUE(QFile::copy(ZELTO_LOADER, path("install/zelto_loader")));
        ASSERT_TRUE(QFile::link(programFolder(), path("install/libs")));
        for (const char* folder : { "home/data/Orvantis/Zelto", "home/config", "home/cache", "registry", "run" })
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path("run")).constData(), 0700));
        ASSERT_TRUE(writeFile(path("registry/current_user.json"),
                              QByteArray("{\"SOFTWARE\": {}, \"SOFTWARE/Orvantis\": {},\n"
                                         " \"SOFTWARE/Orvantis/Zelto\": {\"ZD_CURID\": \"") + kId + "\"}}\n"));
        // No web service answers; the update server does, at once after the
        // start.
        ASSERT_TRUE(writeFile(dataFolder() + "/testing_settings.xml",
                              "<TestingSettings><Server url=\"127.0.0.1:9\" scheme=\"http\" updateUrl=\""
                                  + UpdateServerStandIn::baseUrl(*m_server).toUtf8()
                                  + "\"/><UpdateParams UpdateCheckSpanSecs=\"60\" DelayUpdateSpanSecs=\"1\"/></TestingSettings>"));

        m_running = versionOf(programFolder() + "/libzelto.so");
        ASSERT_FALSE(m_running.isEmpty());
        m_next = laterVersion(1);
    }

    void TearDown() override
    {
        for (pid_t pid : m_started) {
            if (::kill(pid, 0) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        m_server.reset();
    }

    static QString programFolder() { return QFileInfo(QStringLiteral(ZELTO_APP_LIBRARY)).absolutePath(); }
    // The version `builds` builds after the running one.
    QString laterVersion(int builds) const
    {
        const QStringList parts = m_running.split('.');
        return QStringLiteral("%1.%2.%3.%4").arg(parts[0], parts[1]).arg(parts[2].toInt() + builds).arg(parts[3]);
    }
    // A key-value module of noise: a release with it passes every check,
    // and its program ends while it loads.
    static QByteArray noiseModule(quint32 seed)
    {
        QByteArray noise(300000, '\0');
        QRandomGenerator generator(seed);
        for (char& c : noise)
            c = char(generator.bounded(256));
        return noise;
    }
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString dataFolder() const { return path("home/data/Orvantis/Zelto"); }
    QString installation() const { return dataFolder() + "/" + kId; }
    QString log() const { return QString::fromUtf8(readAll(dataFolder() + "/zelto.log")); }

    // Starts the launcher as a user does; its output goes to out-<n>.txt.
    pid_t start(const std::vector<std::string>& arguments = {}, const std::map<std::string, QString>& extra = {})
    {
        const std::map<std::string, QString> variables = {
            { "HOME", path("home") },
            { "XDG_DATA_HOME", path("home/data") },
            { "XDG_CONFIG_HOME", path("home/config") },
            { "XDG_CACHE_HOME", path("home/cache") },
            { "XDG_RUNTIME_DIR", path("run") },
            { "ZELTO_REGISTRY_DIR", path("registry") },
            { "QT_QPA_PLATFORM", "offscreen" },
            { "ZELTO_FORCE_ONLINE", "1" },
            { "ZELTO_DEVELOPER_CA", m_certificates.caPath() },
        };
        auto all = variables;
        for (const auto& entry : extra)
            all[entry.first] = entry.second;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (!all.count(entry.substr(0, entry.find('='))))
                env.push_back(entry);
        }
        for (const auto& variable : all)
            env.push_back(variable.first + "=" + variable.second.toStdString());
        const std::string loader = QFile::encodeName(path("install/zelto_loader")).toStdString();
        const std::string out = QFile::encodeName(path(QStringLiteral("out-%1.txt").arg(m_started.size()))).toStdString();
        const std::string noExec = QFile::encodeName(m_noExecFolder).toStdString();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (!noExec.empty() && !enterNoExecMount(noExec))
                ::_exit(126);
            std::vector<char*> envp;
            for (std::string& entry : env)
                envp.push_back(&entry[0]);
            envp.push_back(nullptr);
            std::vector<char*> argv { const_cast<char*>(loader.c_str()) };
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execve(loader.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        m_started.push_back(pid);
        return pid;
    }

    QString output(size_t start) const { return QString::fromUtf8(readAll(path(QStringLiteral("out-%1.txt").arg(start)))); }

    // The exit code once the process has ended, -1 when it did not end.
    static int waitForExit(pid_t pid, int msecs)
    {
        int status = 0;
        const bool ended = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, msecs);
        if (!ended)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Ends the program the way a session's end does.
    static void stop(pid_t pid)
    {
        ::kill(pid, SIGTERM);
        if (waitForExit(pid, kStartMsecs) < 0) {
            ADD_FAILURE() << "the program did not end";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The paths asked for below the update address, in order.
    QStringList requested() const
    {
        QStringList paths;
        for (const RecordedRequest& record : m_server->requests())
            paths << UpdateServerStandIn::relativePath(record.path);
        return paths;
    }

    // The program folder built here with hard links (a copy where the file
    // system refuses them), the files named in `replaced` written anew.
    QString offeredFolder(const std::map<QString, QByteArray>& replaced)
    {
        const QString offered = path("offered");
        const QDir source(programFolder());
        QDirIterator it(programFolder(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString name = source.relativeFilePath(from);
            const QString to = offered + "/" + name;
            QDir().mkpath(QFileInfo(to).path());
            if (replaced.count(name)) {
                EXPECT_TRUE(writeFile(to, replaced.at(name))) << name.toStdString();
            } else if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                EXPECT_TRUE(QFile::copy(from, to)) << name.toStdString();
            }
        }
        return offered;
    }

    QTemporaryDir m_root;
    StandInCertificates m_certificates;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::shared_ptr<UpdateServerStandIn> m_updates;
    QString m_running;
    QString m_next;
    std::vector<pid_t> m_started;
    // When set, the program runs with this folder mounted noexec.
    QString m_noExecFolder;

    // The first start: the program is copied into libs_001, which proves
    // itself by being up for a second, fetches the release offered into
    // libs_002 and ends as a session's end ends it.
    void fetchRelease()
    {
        const pid_t program = start({}, { { "ZELTO_START_PROVEN_SECS", "1" } });
        const QString updated = installation() + "/libs_002";
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(updated); }, kUpdateMsecs)) << log().toStdString();
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(installation() + "/libs_001/.started"); }, kStartMsecs));
        stop(program);
        EXPECT_EQ(m_next, versionOf(updated + "/libzelto.so"));
    }

    // The program run with "/nocopy" (as scripts/run.sh runs it) fetches the
    // release offered into the installation's first folder, which it makes,
    // and ends as a session's end ends it.
    void fetchWithNoCopy()
    {
        const pid_t program = start({ "/nocopy" });
        const QString updated = installation() + "/libs_001";
        ASSERT_TRUE(waitUntil([&] { return log().contains("Temp dir successfully renamed to: " + updated); },
                              kUpdateMsecs))
            << log().toStdString();
        stop(program);
        EXPECT_EQ(m_next, versionOf(updated + "/libzelto.so"));
    }

    // Starts the launcher; true once `text` is in the log after what it held.
    bool startUntilLogged(pid_t& program, const QString& text, const std::map<std::string, QString>& extra = {})
    {
        const int logStart = log().size();
        program = start({}, extra);
        return waitUntil([&] { return log().mid(logStart).contains(text); }, kStartMsecs);
    }
};

// A release whose key-value module is noise with a matching digest: it
// passes every check, and the process ends while the new program loads. The
// next start runs the folder before it, tells the user once, and the
// version is not fetched again. The staging folder held links to the user's
// files and leftovers of an earlier run: none of them is followed or
// installed.
TEST_F(UpdateThroughLauncher, AReleaseThatCannotStartFallsBackAndIsNotFetchedAgain)
{
    ASSERT_TRUE(m_updates->publishRelease(offeredFolder({ { "libzelto_tokyocabinet.so", noiseModule(67) } }), m_next));

    const QString notes = path("home/notes.txt");
    const QString outside = path("home/elsewhere");
    ASSERT_TRUE(writeFile(notes, "the user's own notes"));
    ASSERT_EQ(0, ::chmod(QFile::encodeName(notes).constData(), 0600));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString temp = installation() + "/temp";
    ASSERT_TRUE(QDir().mkpath(temp + "/old/names"));
    ASSERT_TRUE(writeFile(temp + "/leftover.so", "a plug-in the release dropped"));
    ASSERT_TRUE(QFile::link(notes, temp + "/libzelto.so"));
    ASSERT_TRUE(QFile::link(notes, temp + "/not-listed"));
    ASSERT_TRUE(QFile::link(outside, temp + "/WordCapture"));

    // The first start copies the program and fetches the release.
    pid_t program = start();
    const QString updated = installation() + "/libs_002";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(updated); }, kUpdateMsecs)) << log().toStdString();
    stop(program);
    EXPECT_EQ(m_next, versionOf(updated + "/libzelto.so"));
    EXPECT_EQ(QByteArray("the user's own notes"), readAll(notes));
    struct stat info {};
    ASSERT_EQ(0, ::stat(QFile::encodeName(notes).constData(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_TRUE(linksBelow(updated).isEmpty()) << linksBelow(updated).join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(updated + "/leftover.so"));
    EXPECT_FALSE(QFileInfo::exists(updated + "/old"));
    EXPECT_FALSE(QFileInfo::exists(updated + "/not-listed"));

    // The new version cannot start: the launcher finds that out before any
    // of its code runs in its own process, and this same start runs the
    // folder before it, which tells the user once; the refused version is
    // not fetched again.
    m_server->clearRequests();
    const int logStart = log().size();
    program = start();
    // The update check and the notice over the window come in either order.
    ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("was refused before, not fetched again"); },
                          kStartMsecs))
        << log().mid(logStart).toStdString() << output(m_started.size() - 1).toStdString();
    EXPECT_TRUE(waitUntil(
        [&] { return log().mid(logStart).contains(QStringLiteral("Version %1 could not start").arg(m_next)); },
        kStartMsecs))
        << log().mid(logStart).toStdString();
    EXPECT_TRUE(log().mid(logStart).contains("Zelto Version: " + m_running));
    EXPECT_EQ(QStringList({ "update.json" }), requested());
    EXPECT_EQ(m_next.toUtf8() + "\n", readAll(installation() + "/refused_version"));
    EXPECT_EQ(0, ::waitpid(program, nullptr, WNOHANG)) << "the start did not fail: the program runs";
    stop(program);
    EXPECT_TRUE(output(m_started.size() - 1).contains("skipping " + updated));

    const int secondLogStart = log().size();
    program = start();
    ASSERT_TRUE(waitUntil([&] { return log().mid(secondLogStart).contains("was refused before"); }, kStartMsecs));
    stop(program);
    EXPECT_FALSE(log().mid(secondLogStart).contains("could not start")) << "told once";
}

// Two releases that cannot start, offered in turn: each is fetched once and
// refused, and neither is fetched again while the other one is offered.
TEST_F(UpdateThroughLauncher, TwoBadReleasesOfferedInTurnAreEachFetchedOnce)
{
    const QString bad = offeredFolder({ { "libzelto_tokyocabinet.so", noiseModule(71) } });
    const QString other = laterVersion(2);
    ASSERT_TRUE(m_updates->publishRelease(bad, m_next));
    fetchRelease();

    // The first one fails at the next start, which fetches the second.
    ASSERT_TRUE(m_updates->publishRelease(bad, other));
    const QString updated = installation() + "/libs_002";
    int logStart = log().size();
    pid_t program = start();
    ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("Temp dir successfully renamed to: " + updated); },
                          kUpdateMsecs))
        << log().mid(logStart).toStdString();
    stop(program);
    EXPECT_EQ(other, versionOf(updated + "/libzelto.so"));

    // The second one fails too; then each is offered again.
    for (const QString& offered : { m_next, other, m_next }) {
        SCOPED_TRACE(offered.toStdString());
        ASSERT_TRUE(m_updates->publishRelease(bad, offered));
        m_server->clearRequests();
        logStart = log().size();
        program = start();
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("exiting update thread"); }, kUpdateMsecs))
            << log().mid(logStart).toStdString();
        stop(program);
        EXPECT_TRUE(log().mid(logStart).contains(QStringLiteral("Version %1 was refused before, not fetched again").arg(offered)))
            << log().mid(logStart).toStdString();
        EXPECT_TRUE(log().mid(logStart).contains("Zelto Version: " + m_running));
        EXPECT_EQ(QStringList({ "update.json" }), requested());
    }
    EXPECT_EQ((m_next + "\n" + other + "\n").toUtf8(), readAll(installation() + "/refused_version"));
    EXPECT_EQ(QStringList({ "libs_001" }), QDir(installation()).entryList({ "libs_*" }, QDir::Dirs));
}

// A release whose program is marked with another version than it is
// announced as is refused, and not fetched again at the next start.
TEST_F(UpdateThroughLauncher, AReleaseOfAnotherVersionThanAnnouncedIsNotFetchedAtEveryStart)
{
    const QString other = laterVersion(2);
    ASSERT_TRUE(m_updates->publishRelease(programFolder(), m_next, other));

    pid_t program = start();
    // The refusal is told first; the version is kept and the staging cleared
    // before the thread says it ends.
    ASSERT_TRUE(waitUntil([&] { return log().contains("The new version's files are refused, exiting update thread"); },
                          kUpdateMsecs))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("version %1 refused").arg(m_next)));
    stop(program);
    EXPECT_FALSE(QFileInfo::exists(installation() + "/libs_002"));
    EXPECT_EQ(m_next.toUtf8() + "\n", readAll(installation() + "/refused_version"));
    EXPECT_TRUE(QDir(installation() + "/temp").isEmpty());

    m_server->clearRequests();
    const int logStart = log().size();
    program = start();
    ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("was refused before, not fetched again"); },
                          kStartMsecs))
        << log().mid(logStart).toStdString();
    stop(program);
    EXPECT_EQ(QStringList({ "update.json" }), requested());
    EXPECT_FALSE(QFileInfo::exists(installation() + "/libs_002"));
}

// A good release whose first start is killed from outside (kill -9 before
// its window, as a log-out or a power cut does) is tried again, not refused.
// One that crashes after its window, while it is on trial, is a failed
// start: the folder before it, kept meanwhile, runs from then on, the user
// is told once, and the release is not fetched again.
TEST_F(UpdateThroughLauncher, AReleaseKilledWhileItStartsIsTriedAgainAndOneThatCrashesFallsBack)
{
    ASSERT_TRUE(m_updates->publishRelease(programFolder(), m_next));
    fetchRelease();
    const QString previous = installation() + "/libs_001";
    const QString updated = installation() + "/libs_002";

    // Killed as soon as the launcher has recorded the attempt.
    pid_t program = start();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(updated + "/.start_attempt"); }, kStartMsecs));
    ::kill(program, SIGKILL);
    EXPECT_EQ(waitForExit(program, kStartMsecs), 128 + SIGKILL);

    // Tried again: the new version comes up. Then it crashes.
    ASSERT_TRUE(startUntilLogged(program, "MainWindow shown",
                                 { { "ZELTO_TEST_CRASH", "segv" }, { "ZELTO_TEST_CRASH_ANSWER", "close" } }))
        << log().toStdString();
    EXPECT_TRUE(log().contains("Zelto Version: " + m_next));
    EXPECT_FALSE(QFileInfo::exists(installation() + "/refused_version"));
    EXPECT_GE(waitForExit(program, kStartMsecs), 0) << "the crash dialog answers by itself";
    EXPECT_TRUE(QFileInfo::exists(previous + "/libzelto.so")) << "kept while the new folder is on trial";
    EXPECT_EQ(m_next.toUtf8() + "\n", readAll(installation() + "/refused_version"));

    m_server->clearRequests();
    ASSERT_TRUE(startUntilLogged(program, QStringLiteral("Version %1 could not start").arg(m_next)))
        << log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return log().contains("was refused before, not fetched again"); }, kStartMsecs));
    stop(program);
    EXPECT_TRUE(log().contains("Zelto Version: " + m_running));
    EXPECT_EQ(QStringList({ "update.json" }), requested());
    EXPECT_TRUE(output(m_started.size() - 1).contains("skipping " + updated + ": the program crashed"))
        << output(m_started.size() - 1).toStdString();
    EXPECT_EQ(1, log().count(QStringLiteral("Version %1 could not start").arg(m_next))) << "told once";
}

// A release whose key-value module never finishes loading: the child that
// loads it first is ended at the bound, and the same start runs the folder
// before it.
TEST_F(UpdateThroughLauncher, AReleaseThatHangsWhileItLoadsFallsBackInTheSameStart)
{
    ASSERT_TRUE(m_updates->publishRelease(offeredFolder({ { "libzelto_tokyocabinet.so", readAll(HANGING_MODULE) } }),
                                          m_next));
    fetchRelease();
    pid_t program = 0;
    ASSERT_TRUE(startUntilLogged(program, QStringLiteral("Version %1 could not start").arg(m_next),
                                 { { "ZELTO_START_WINDOW_SECS", "15" } }))
        << log().toStdString() << output(m_started.size() - 1).toStdString();
    stop(program);
    EXPECT_TRUE(log().contains("Zelto Version: " + m_running));
    EXPECT_TRUE(output(m_started.size() - 1)
                    .contains("skipping " + installation() + "/libs_002: its library did not finish loading within 15 s"))
        << output(m_started.size() - 1).toStdString();
    EXPECT_EQ(m_next.toUtf8() + "\n", readAll(installation() + "/refused_version"));
}

// A data folder mounted noexec: programs copied there could never run. The
// launcher makes no copy and the installed program runs; the updater finds
// it before it asks the update server anything and drops the staging; the
// user is told once.
TEST_F(UpdateThroughLauncher, ADataFolderWhereProgramsCannotRunGetsNoCopyAndNoDownload)
{
    if (!canMakeNoExecMount(QFile::encodeName(path("home/data")).toStdString()))
        GTEST_SKIP() << "this system lets no test mount a folder noexec";
    ASSERT_TRUE(m_updates->publishRelease(programFolder(), m_next));
    const QString temp = installation() + "/temp";
    ASSERT_TRUE(writeFile(temp + "/libzelto.so", QByteArray(1 << 20, 'x')));
    m_noExecFolder = path("home/data");

    pid_t program = 0;
    const QString told = "Programs cannot run from the installation folder";
    ASSERT_TRUE(startUntilLogged(program, told)) << log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return log().contains("No update can be installed"); }, kStartMsecs));
    stop(program);
    EXPECT_TRUE(output(0).contains("programs cannot run from files there")) << output(0).toStdString();

    ASSERT_TRUE(startUntilLogged(program, "No update can be installed")) << log().toStdString();
    stop(program);
    EXPECT_EQ(1, log().count(told)) << "told once";
    EXPECT_FALSE(output(1).contains("programs cannot run")) << output(1).toStdString();
    EXPECT_TRUE(requested().isEmpty()) << requested().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(QDir(installation()).entryList({ "libs_*" }, QDir::AllEntries | QDir::System).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(installation() + "/refused_version"));
}

// A folder on trial is proven by its window and then a quit the user asked
// for, never by a program that ends by itself after its window: the first
// start's copy, whose program quits at once by itself, stays on trial; a
// quit from another start then proves it.
TEST_F(UpdateThroughLauncher, AProgramThatQuitsByItselfProvesNothing)
{
    const QString copied = installation() + "/libs_001";
    const pid_t program = start({}, { { "ZELTO_TEST_EXIT_CODE", "0" } });
    EXPECT_EQ(0, waitForExit(program, kStartMsecs)) << output(0).toStdString();
    EXPECT_TRUE(log().contains("MainWindow shown")) << log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(copied + "/.started")) << "it quit by itself";
    EXPECT_TRUE(readAll(copied + "/.start_attempt").startsWith("tries 1\n"));

    pid_t again = 0;
    ASSERT_TRUE(startUntilLogged(again, "MainWindow shown")) << log().toStdString();
    const pid_t quit = start({ "/quit" });
    EXPECT_EQ(0, waitForExit(quit, kStartMsecs));
    EXPECT_EQ(0, waitForExit(again, kStartMsecs)) << output(1).toStdString();
    EXPECT_TRUE(QFileInfo::exists(copied + "/.started")) << "a quit the user asked for proves it";
}

// A "/quit" sent by a process the program started is of the program's own
// making, however that process runs: attached, detached (re-parented away
// from the program), or put in the background by a shell that ends at once.
// It proves nothing, and the start stays counted.
TEST_F(UpdateThroughLauncher, AQuitFromAProcessTheProgramStartedProvesNothing)
{
    const QString copied = installation() + "/libs_001";
    for (const char* from : { "child", "detached", "shell" }) {
        SCOPED_TRACE(from);
        // A fresh trial of the first start's copy.
        for (const char* record : { ".start_attempt", ".started", ".start_window", ".start_failed" })
            QFile::remove(copied + "/" + record);
        const int logStart = log().size();
        const pid_t program = start({}, { { "ZELTO_TEST_QUIT_FROM", from } });
        EXPECT_EQ(0, waitForExit(program, kStartMsecs)) << output(m_started.size() - 1).toStdString();
        const QString logged = log().mid(logStart);
        EXPECT_TRUE(logged.contains("MainWindow shown")) << logged.toStdString();
        EXPECT_TRUE(logged.contains("a quit from this program's own process")) << logged.toStdString();
        EXPECT_FALSE(QFileInfo::exists(copied + "/.started")) << "its own quit proves nothing";
        EXPECT_TRUE(readAll(copied + "/.start_attempt").startsWith("tries 1\n")) << "and the start counts";
    }
}

// A start with "/nocopy" runs the installed program folder; the crash
// dialog and its restart run from it too, and no copy is left behind.
TEST_F(UpdateThroughLauncher, ACrashRestartKeepsToTheInstalledFolder)
{
    const pid_t crashed = start({ "/nocopy" }, { { "ZELTO_TEST_CRASH", "throw" }, { "ZELTO_TEST_CRASH_ANSWER", "restart" } });
    // The dialog's process ends once the restart is under way, with the
    // code of a run that crashed (-1), which the launcher passes on.
    EXPECT_EQ(waitForExit(crashed, kStartMsecs), 255) << output(0).toStdString();
    ASSERT_TRUE(waitUntil([this] { return log().contains("Application crashed") && log().count("MainWindow shown") == 2; },
                          kStartMsecs))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("/crashdialog %1 /nocopy").arg(crashed))) << log().toStdString();

    const pid_t quit = start({ "/nocopy", "/quit" });
    EXPECT_EQ(waitForExit(quit, kStartMsecs), 0);
    EXPECT_TRUE(waitUntil([this] { return log().count("EXITING Zelto gracefully") == 1; }, kStartMsecs))
        << log().toStdString();
    EXPECT_TRUE(QDir(installation()).entryList({ "libs_*" }, QDir::AllEntries | QDir::System).isEmpty())
        << QDir(installation()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(' ').toStdString();
}

// The program run with "/nocopy" (as scripts/run.sh runs the program just
// built) has no installation folder yet: the update makes it, brings the
// release into it as the first numbered folder, and the restart that the
// about box offers runs that folder, which finds itself up to date. A
// log-out's SIGTERM ends the new version normally, with 128 + 15, and proves
// nothing (nor counts against it); a quit the user asks for proves it. The build run again keeps
// that folder and fetches nothing of it.
TEST_F(UpdateThroughLauncher, TheProgramRunWithNoCopyUpdatesAndItsRestartRunsTheNewVersion)
{
    ASSERT_TRUE(m_updates->publishRelease(programFolder(), m_next));
    ASSERT_FALSE(QFileInfo::exists(installation()));

    ASSERT_NO_FATAL_FAILURE(fetchWithNoCopy());
    const QString updated = installation() + "/libs_001";
    pid_t program = 0;
    EXPECT_FALSE(log().contains("Unable to create the temp dir")) << log().toStdString();

    // "Reiniciar Zelto" starts the launcher again with "/restart".
    int logStart = log().size();
    program = start({ "/restart" });
    ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("Version is up to date, exiting update thread"); },
                          kUpdateMsecs))
        << log().mid(logStart).toStdString() << output(m_started.size() - 1).toStdString();
    EXPECT_TRUE(log().mid(logStart).contains("Zelto Version: " + m_next)) << log().mid(logStart).toStdString();
    ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("MainWindow shown"); }, kStartMsecs));
    ::kill(program, SIGTERM);
    EXPECT_EQ(128 + SIGTERM, waitForExit(program, kStartMsecs));
    EXPECT_TRUE(log().mid(logStart).contains("EXITING Zelto gracefully"));
    EXPECT_FALSE(QFileInfo::exists(updated + "/.started")) << "a log-out proves nothing";
    EXPECT_FALSE(QFileInfo::exists(updated + "/.start_attempt")) << "nor counts against it";

    // Tried again, and quit as a user quits it from another start.
    logStart = log().size();
    ASSERT_TRUE(startUntilLogged(program, "MainWindow shown")) << log().mid(logStart).toStdString();
    EXPECT_TRUE(log().mid(logStart).contains("Zelto Version: " + m_next)) << log().mid(logStart).toStdString();
    const pid_t quit = start({ "/quit" });
    EXPECT_EQ(0, waitForExit(quit, kStartMsecs));
    EXPECT_EQ(0, waitForExit(program, kStartMsecs)) << output(m_started.size() - 2).toStdString();
    EXPECT_TRUE(QFileInfo::exists(updated + "/.started")) << "a quit the user asked for proves it";

    // scripts/run.sh run again: the build keeps the newer folder that proved
    // itself and fetches nothing of the version it holds.
    m_server->clearRequests();
    logStart = log().size();
    program = start({ "/nocopy" });
    ASSERT_TRUE(waitUntil(
        [&] { return log().mid(logStart).contains("The version offered is already installed, exiting update thread"); },
        kUpdateMsecs))
        << log().mid(logStart).toStdString();
    stop(program);
    EXPECT_TRUE(log().mid(logStart).contains("Zelto Version: " + m_running));
    EXPECT_EQ(QStringList({ "update.json" }), requested());
    EXPECT_EQ(m_next, versionOf(updated + "/libzelto.so"));
    EXPECT_TRUE(QFileInfo::exists(updated + "/.started"));
    EXPECT_FALSE(QFileInfo::exists(installation() + "/libs_002"));
}

// The program run with "/nocopy" fetched an update and the user did not
// restart into it ("Más tarde"): the next runs keep that folder and fetch
// nothing of the version it holds, and the restart runs it.
TEST_F(UpdateThroughLauncher, AnUpdateTheUserHasNotRestartedIntoIsNotFetchedAgain)
{
    ASSERT_TRUE(m_updates->publishRelease(programFolder(), m_next));
    ASSERT_NO_FATAL_FAILURE(fetchWithNoCopy());
    const QString updated = installation() + "/libs_001";
    pid_t program = 0;
    struct stat fetched {};
    ASSERT_EQ(0, ::stat(QFile::encodeName(updated + "/libzelto.so").constData(), &fetched));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        m_server->clearRequests();
        const int logStart = log().size();
        program = start({ "/nocopy" });
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("exiting update thread"); }, kUpdateMsecs))
            << log().mid(logStart).toStdString();
        stop(program);
        EXPECT_TRUE(log().mid(logStart).contains("The version offered is already installed"))
            << log().mid(logStart).toStdString();
        EXPECT_EQ(QStringList({ "update.json" }), requested());
        struct stat kept {};
        ASSERT_EQ(0, ::stat(QFile::encodeName(updated + "/libzelto.so").constData(), &kept));
        EXPECT_EQ(fetched.st_ino, kept.st_ino) << "the same folder, not fetched again";
        EXPECT_EQ(QStringList({ "libs_001" }), QDir(installation()).entryList({ "libs_*" }, QDir::Dirs));
    }

    // "Reiniciar Zelto" runs it.
    const int logStart = log().size();
    program = start({ "/restart" });
    ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("Version is up to date, exiting update thread"); },
                          kUpdateMsecs))
        << log().mid(logStart).toStdString() << output(m_started.size() - 1).toStdString();
    stop(program);
    EXPECT_TRUE(log().mid(logStart).contains("Zelto Version: " + m_next)) << log().mid(logStart).toStdString();
}

// A user who only lets Zelto start with the session ("/hidden") and brings
// its window up from the menu (a start handed to the running instance)
// never makes a start that tries a new version, and never opens the about
// box. Once the update has waited a day (5 s here), the window up offers
// the restart through the about box; "Más tarde" puts it off for another
// day only, and the day counts across sessions. The restart runs the new
// version on trial.
TEST_F(UpdateThroughLauncher, AnUpdateWaitingForAnAutostartUserIsOfferedAgainUntilTaken)
{
    ASSERT_TRUE(m_updates->publishRelease(programFolder(), m_next));
    ASSERT_NO_FATAL_FAILURE(fetchRelease());
    ASSERT_TRUE(writeFile(dataFolder() + "/testing_settings.xml",
                          "<TestingSettings><Server url=\"127.0.0.1:9\" scheme=\"http\" updateUrl=\""
                              + UpdateServerStandIn::baseUrl(*m_server).toUtf8()
                              + "\"/><UpdateParams UpdateCheckSpanSecs=\"60\" DelayUpdateSpanSecs=\"1\"/>"
                                "<GeneralSettings><UpdateOffer after_seconds=\"5\"/></GeneralSettings></TestingSettings>"));
    const QString offered = QStringLiteral("The update to version %1 is offered").arg(m_next);
    const QString updated = installation() + "/libs_002";

    // Two days: the first answers "Más tarde" to every offer, the second
    // restarts.
    for (const char* answer : { "later", "restart" }) {
        SCOPED_TRACE(answer);
        const int logStart = log().size();
        const pid_t session = start({ "/hidden" }, { { "ZELTO_TEST_UPDATE_ANSWER", answer } });
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("exiting update thread"); }, kUpdateMsecs))
            << log().mid(logStart).toStdString();
        EXPECT_TRUE(QFileInfo::exists(updated)) << log().mid(logStart).toStdString();
        EXPECT_TRUE(output(m_started.size() - 1).contains("not trying " + updated))
            << output(m_started.size() - 1).toStdString();
        const pid_t menu = start();
        EXPECT_EQ(0, waitForExit(menu, kStartMsecs)) << output(m_started.size() - 1).toStdString();
        if (std::string(answer) == "later") {
            // Put off, it comes again a day later, in the same session.
            ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).count(offered) >= 2; }, kStartMsecs))
                << log().mid(logStart).toStdString();
            stop(session);
            EXPECT_FALSE(log().contains("Zelto Version: " + m_next));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains(offered); }, kStartMsecs))
            << log().mid(logStart).toStdString();
        // The restart ends this start and runs the new version in a start
        // of its own.
        EXPECT_EQ(0, waitForExit(session, kStartMsecs)) << output(m_started.size() - 2).toStdString();
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("Zelto Version: " + m_next); }, kStartMsecs))
            << log().mid(logStart).toStdString();
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).count("MainWindow shown") == 1; }, kStartMsecs))
            << log().mid(logStart).toStdString();
        EXPECT_TRUE(QFileInfo::exists(updated + "/.start_attempt")) << "on trial";
        const pid_t quit = start({ "/quit" });
        EXPECT_EQ(0, waitForExit(quit, kStartMsecs));
        EXPECT_TRUE(waitUntil([&] { return log().mid(logStart).count("EXITING Zelto gracefully") == 2; }, kStartMsecs))
            << log().mid(logStart).toStdString();
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(updated + "/.started"); }, kStartMsecs))
            << "quit as the user quits it, the new version has proven itself";
    }
}

} // namespace
