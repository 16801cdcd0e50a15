// The update thread against the update server stand-in over loopback HTTPS:
// up to date, new versions by whole files and by delta patches, hostile
// descriptors, manifests and files, and the program folders it leaves for
// the launcher.

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QDirIterator>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "LibsFolder.h"
#include "OfflineTestSupport.h"
#include "PatchWriter.h"
#include "StandInCertificates.h"
#include "UpdateRelease.h"
#include "LoopbackHttpServer.h"
#include "UpdateServerStandIn.h"
#include "offline/LibsFolderNames.h"
#include "core/XmlUtils.h"
#include "offline/Updater.h"
#include "platform/FileVersion.h"
#include "FileContents.h"

namespace {

const QString kRunning = QStringLiteral("1.0.0.0");
const QString kNew = QStringLiteral("1.1.0.0");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(bytes.size(), file.write(bytes));
}

std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    std::function<void(const QString&)> walk = [&](const QString& path) {
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir() && !info.isSymLink())
                walk(info.filePath());
            else
                files[QDir(folder).relativeFilePath(info.filePath())] = readAll(info.filePath());
        }
    };
    walk(folder);
    return files;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

struct Outcome
{
    int state = -1;
    bool ready = false;
    QString newVersion;
    int filesTotal = 0;
    int filesDone = 0;
    bool off = false;  // no check was ever to be made
    bool offline = false;  // the last check asked nothing for want of a connection
};

class UpdaterTest : public OfflineTest
{
public:
    static void SetUpTestSuite() { certificates = new StandInCertificates; }
    static void TearDownTestSuite()
    {
        delete certificates;
        certificates = nullptr;
    }

    void SetUp() override
    {
        OfflineTest::SetUp();
        ASSERT_TRUE(certificates->isValid()) << certificates->error().toStdString();
        qputenv("ZELTO_DEVELOPER_CA", QFile::encodeName(certificates->caPath()));
        QCoreApplication::setApplicationVersion(kRunning);
        // The machine counts as connected; the updater asks nothing offline.
        qputenv("ZELTO_FORCE_ONLINE", "1");
        server.reset(new LoopbackHttpServer);
        updates = std::make_shared<UpdateServerStandIn>();
        server->addService(updates);
        server->useTls(certificates->serverCertificate(), certificates->serverKey());
        ASSERT_TRUE(server->start());

        install = folder("installation");
        current = install + "/libs_004";
        // A program library marked as the new version, the running
        // folder's too, so that it is copied rather than fetched.
        library = readAll(FAKE_WITH_MAIN);
        ASSERT_TRUE(UpdateServerStandIn::markVersion(library, kNew));
        oldA = randomBytes(40000, 1);
        newA = oldA;
        for (int i = 0; i < 40000; i += 997)
            newA[i] = char(newA[i] + 1);
        newA += "appended in the new version";
        // The running folder has proven that it runs (see StartAttempt).
        oldFiles = { { "libzelto.so", library }, { "a.so", oldA }, { "docs/c.txt", "unchanged text\n" },
                     { ".started", "" } };
        for (const auto& file : oldFiles)
            writeFile(current + "/" + file.first, file.second);
        release = { { "libzelto.so", library }, { "a.so", newA }, { "docs/c.txt", "unchanged text\n" },
                    { "plugins/new.so", "a new file" } };
    }

    void TearDown() override
    {
        server.reset();
        qunsetenv("ZELTO_DEVELOPER_CA");
        OfflineTest::TearDown();
    }

    // Publishes the release's descriptor and whole files.
    void publishRelease(const QString& previous = QString())
    {
        updates->publish("update.json", descriptorJson(manifestXml(kNew, previous, release)));
        for (const ReleaseFile& file : release)
            updates->publish(file.name, file.bytes);
    }

    // The paths asked for below the update address, in order.
    QStringList requested() const
    {
        QStringList paths;
        for (const RecordedRequest& record : server->requests())
            paths << UpdateServerStandIn::relativePath(record.path);
        return paths;
    }

    // The same behaviours for the requests of each of two checks.
    void queueForTwoChecks(const QList<Behaviour>& behaviours)
    {
        for (int check = 0; check < 2; ++check) {
            for (const Behaviour& behaviour : behaviours)
                server->queueBehaviour(behaviour);
        }
    }

    // Runs an updater to its end, logging in when it waits for a log-in.
    Outcome runUpdater(const QString& currentFolder, const QString& installFolder, int timeoutMs = 20000,
                       const std::function<void(Updater&)>& prepare = {})
    {
        Updater updater;
        updater.configure(installFolder, currentFolder, 1, UpdateServerStandIn::baseUrl(*server));
        updater.setDownloadTimeoutMs(timeoutMs);
        // The program's window says it works online.
        updater.setOfflineMode(false);
        if (prepare)
            prepare(updater);
        updater.start();
        QElapsedTimer clock;
        clock.start();
        while (!updater.wait(20)) {
            if (updater.state() == Updater::WaitingForLogin)
                updater.wakeAfterLogin();
            if (clock.elapsed() > std::max(90000, timeoutMs + 60000)) {
                ADD_FAILURE() << "the updater did not end";
                break;
            }
        }
        return { updater.state(), updater.isUpdateReady(), updater.newVersion(), updater.filesTotal(),
                 updater.filesDone(), updater.isOff(), updater.wasOffline() };
    }

    Outcome runUpdater() { return runUpdater(current, install); }

    std::map<QString, QByteArray> releaseFiles() const
    {
        std::map<QString, QByteArray> files;
        for (const ReleaseFile& file : release)
            files[file.name] = file.bytes;
        return files;
    }

    QStringList folders() const { return QDir(install).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    static StandInCertificates* certificates;
    std::unique_ptr<LoopbackHttpServer> server;
    std::shared_ptr<UpdateServerStandIn> updates;
    QString install, current;
    QByteArray library, oldA, newA;
    std::map<QString, QByteArray> oldFiles;
    QList<ReleaseFile> release;
};

StandInCertificates* UpdaterTest::certificates = nullptr;

TEST_F(UpdaterTest, UpToDateFetchesNothing)
{
    QList<ReleaseFile> same;
    for (const auto& file : oldFiles)
        same << ReleaseFile{ file.first, file.second };
    updates->publish("update.json", descriptorJson(manifestXml(kRunning, QString(), same)));
    const Outcome outcome = runUpdater();
    EXPECT_EQ(Updater::UpToDate, outcome.state);
    EXPECT_TRUE(outcome.ready);
    EXPECT_FALSE(outcome.off);
    EXPECT_FALSE(outcome.offline);
    EXPECT_TRUE(outcome.newVersion.isEmpty());
    EXPECT_EQ(QStringList({ "update.json" }), requested());
    EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
    EXPECT_EQ(oldFiles, filesBelow(current));
    const QString log = logText();
    EXPECT_TRUE(log.contains("Current version is up to date"));
    EXPECT_TRUE(log.contains("Version is up to date, exiting update thread"));
}

TEST_F(UpdaterTest, NewVersionWithWholeFilesBecomesTheLaunchersChoice)
{
    publishRelease();
    const Outcome outcome = runUpdater();
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(kNew, outcome.newVersion);
    EXPECT_EQ(4, outcome.filesTotal);
    EXPECT_EQ(4, outcome.filesDone);
    // Unchanged files come from the running version; the verification pass
    // finds everything in place.
    EXPECT_EQ(QStringList({ "update.json", "a.so", "plugins/new.so", "update.json" }), requested());
    EXPECT_EQ(QStringList({ "libs_004", "libs_005" }), folders());
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
    EXPECT_EQ(oldFiles, filesBelow(current));

    std::vector<RejectedFolder> rejected;
    const std::vector<std::string> chosen = findLibsFolders(install.toStdString(), rejected);
    ASSERT_EQ(2u, chosen.size());
    EXPECT_EQ((install + "/libs_005").toStdString(), chosen.front());

    const QString log = logText();
    for (const char* line : { "INFO Updater - [^\\n]*Starting up", "AppData cleaned up", "Going to sleep 0 s",
                              "Current version is out of date, proceeding with the update",
                              "File copied from current version: docs/c.txt", "File already downloaded: a.so",
                              "Update verified, going to rename temp dir",
                              "Temp dir successfully renamed to: .*/installation/libs_005, exiting update thread" })
        EXPECT_TRUE(log.contains(QRegularExpression(line))) << line;
}

TEST_F(UpdaterTest, AProgramFolderOfferedAsANewVersionUpdatesToThatVersionOnce)
{
    // The program folder just built, offered as the next version.
    const QString offered = folder("offered");
    writeFile(offered + "/libzelto.so", readAll(ZELTO_APP_LIBRARY));
    writeFile(offered + "/docs/c.txt", "unchanged text\n");
    int major = 0, minor = 0, build = 0, revision = 0;
    ASSERT_TRUE(getFileVersion(offered + "/libzelto.so", major, minor, build, revision));
    const QString built = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
    const QString next = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build + 1).arg(revision);
    // Versions the program's mark cannot hold, or not of four numbers.
    for (const QString& refused : { QStringLiteral("123456789.0.0.0"), QStringLiteral("1.1.0") })
        EXPECT_FALSE(updates->publishRelease(offered, refused)) << refused.toStdString();
    ASSERT_TRUE(updates->publishRelease(offered, next));
    writeFile(current + "/libzelto.so", readAll(offered + "/libzelto.so"));
    QCoreApplication::setApplicationVersion(built);

    // The whole program library comes down: a busy machine needs time.
    Outcome outcome = runUpdater(current, install, 120000);
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(next, outcome.newVersion);
    const QString updated = install + "/libs_005";
    ASSERT_TRUE(getFileVersion(updated + "/libzelto.so", major, minor, build, revision));
    EXPECT_EQ(next, QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision));
    // The offered folder itself is left as it was.
    ASSERT_TRUE(getFileVersion(offered + "/libzelto.so", major, minor, build, revision));
    EXPECT_EQ(built, QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision));

    // The updated program is up to date: no update after the update.
    QCoreApplication::setApplicationVersion(next);
    outcome = runUpdater(updated, install);
    EXPECT_EQ(Updater::UpToDate, outcome.state);
    // The folder it replaced stays while the new one is on trial, and is
    // cleaned away once the new one has proven that it runs.
    EXPECT_EQ(QStringList({ "libs_004", "libs_005", "temp" }), folders());
    writeFile(updated + "/.started", "");
    EXPECT_EQ(Updater::UpToDate, runUpdater(updated, install).state);
    EXPECT_EQ(QStringList({ "libs_005", "temp" }), folders());
}

TEST_F(UpdaterTest, NewVersionByDeltaPatches)
{
    publishRelease(kRunning);
    updates->unpublish("a.so");  // only the patch can bring it
    updates->publish("a.so.diffz", qCompress(makePatch(oldA, newA)));
    // A patch that rebuilds the wrong bytes: the whole file is taken instead.
    release << ReleaseFile{ "wrong.bin", "the right bytes" };
    writeFile(current + "/wrong.bin", "old bytes");
    updates->publish("update.json", descriptorJson(manifestXml(kNew, kRunning, release)));
    updates->publish("wrong.bin", "the right bytes");
    updates->publish("wrong.bin.diffz", qCompress(makePatch("old bytes", "the WRONG bytes")));
    // A file the running version lacks cannot be patched.
    updates->publish("plugins/new.so.diffz", qCompress(makePatch("", "a new file")));

    const Outcome outcome = runUpdater();
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_TRUE(outcome.ready);
    std::map<QString, QByteArray> expected = releaseFiles();
    EXPECT_EQ(expected, filesBelow(install + "/libs_005"));
    const QStringList requests = requested();
    EXPECT_TRUE(requests.contains("a.so.diffz"));
    EXPECT_FALSE(requests.contains("a.so"));
    EXPECT_TRUE(requests.contains("wrong.bin"));
    EXPECT_TRUE(requests.contains("plugins/new.so"));
    const QString log = logText();
    EXPECT_TRUE(log.contains("Delta applied successfully: a.so"));
    EXPECT_TRUE(log.contains("Delta applied unsuccessfully: wrong.bin"));
    EXPECT_TRUE(log.contains("File doesn't exist in the current version, can not use delta updates: " + current
                             + "/plugins/new.so"));
}

TEST_F(UpdaterTest, PatchesAreIgnoredWithoutTheRightPreviousVersion)
{
    publishRelease(QStringLiteral("0.9.0.0"));
    updates->publish("a.so.diffz", qCompress(makePatch(oldA, newA)));
    EXPECT_TRUE(runUpdater().ready);
    EXPECT_FALSE(requested().contains("a.so.diffz"));
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Each file of the new folder keeps its running copy's mode, whichever way
// it came: a capture program that lost its execute bit would stop word
// capture after the update.
TEST_F(UpdaterTest, FileModesFollowTheRunningCopy)
{
    struct Row
    {
        const char* name;
        QByteArray running;   // empty: the running version lacks the file
        mode_t runningMode;
        QByteArray fresh;
        const char* how;      // "copied", "patched", "downloaded", "staged"
        bool executable;
    };
    const QByteArray oldProgram = randomBytes(30000, 7);
    QByteArray newProgram = oldProgram;
    newProgram[100] = char(newProgram[100] + 1);
    const QList<Row> rows = {
        { "tool", "unchanged program", 0755, "unchanged program", "copied", true },
        { "docs/readme.txt", "old text", 0644, "new text", "downloaded", false },
        { "ZizavedIV", "old capture program", 0755, "new capture program", "downloaded", true },
        { "bin/patched", oldProgram, 0750, newProgram, "patched", true },
        { "cached", "old cached", 0755, "cached in temp by an earlier run", "staged", true },
        { "plugins/new.so", QByteArray(), 0, "a new file", "downloaded", false },
    };
    release.clear();
    for (const Row& row : rows) {
        if (!row.running.isEmpty()) {
            writeFile(current + "/" + row.name, row.running);
            setMode(current + "/" + row.name, row.runningMode);
        }
        release << ReleaseFile{ row.name, row.fresh };
        if (QByteArray(row.how) == "patched")
            updates->publish(QString(row.name) + ".diffz", qCompress(makePatch(row.running, row.fresh)));
        else if (QByteArray(row.how) == "staged")
            writeFile(install + "/temp/" + row.name, row.fresh);   // made 0644
        else
            updates->publish(row.name, row.fresh);
    }
    release << ReleaseFile{ "libzelto.so", library };
    updates->publish("update.json", descriptorJson(manifestXml(kNew, kRunning, release)));

    const Outcome outcome = runUpdater();
    ASSERT_EQ(Updater::Finished, outcome.state);
    ASSERT_TRUE(outcome.ready);
    const QString log = logText();
    EXPECT_TRUE(log.contains("Delta applied successfully: bin/patched"));
    EXPECT_TRUE(log.contains("File already downloaded: cached"));
    EXPECT_TRUE(log.contains("File copied from current version: tool"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = install + "/libs_005/" + row.name;
        EXPECT_EQ(row.fresh, readAll(path));
        if (!row.running.isEmpty()) {
            EXPECT_EQ(row.runningMode, modeOf(path));
        }
        EXPECT_EQ(row.executable, QFileInfo(path).isExecutable());
    }
}

// A link planted in temp where a program of the running version belongs is
// removed, never taken for the program: the new folder holds the release's
// own files only, and the running folder stays the launcher's choice until
// then.
TEST_F(UpdaterTest, ALinkInPlaceOfAProgramIsRemovedNotTaken)
{
    writeFile(current + "/helper", "a helper program");
    setMode(current + "/helper", 0755);
    ASSERT_TRUE(QDir().mkpath(install + "/temp"));
    ASSERT_TRUE(QFile::link(install + "/nowhere", install + "/temp/helper"));
    publishRelease();

    const Outcome outcome = runUpdater();
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(QStringList({ "libs_004", "libs_005" }), folders());
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
}

struct BadCase
{
    const char* name;
    std::function<void(UpdaterTest&)> setup;
    const char* logged;
    bool fetchesFiles = false;  // whether any file was asked for before the failure
};

QByteArray fileNode(const QByteArray& attributes)
{
    return "<ZeltoUpdate Version=\"1.1.0.0\"><File Name=\"ok.txt\" Size=\"2\" Md5=\"" + opensslMd5Hex("ok")
        + "\"/><File " + attributes + "/></ZeltoUpdate>";
}

std::vector<BadCase> badCases()
{
    auto descriptor = [](const QByteArray& text) {
        return [text](UpdaterTest& test) { test.updates->publish("update.json", text); };
    };
    auto manifest = [](const QByteArray& xml) {
        return [xml](UpdaterTest& test) {
            test.updates->publish("update.json", descriptorJson(xml));
            test.updates->publish("ok.txt", "ok");
        };
    };
    const QByteArray xml = manifestXml("1.1.0.0", QString(), { { "ok.txt", "ok" } });
    const QByteArray md5 = opensslMd5Hex(xml);
    QByteArray withTrailingComma = descriptorJson(xml);
    withTrailingComma.insert(withTrailingComma.lastIndexOf('}'), ',');
    const QByteArray good = "Size=\"2\" Md5=\"" + opensslMd5Hex("ok") + "\"";
    // The release, with these behaviours for the requests of each check
    // (update.json first, then a.so: the other files are unchanged).
    auto onRequests = [](std::function<QList<Behaviour>(UpdaterTest&)> behaviours) {
        return [behaviours](UpdaterTest& test) {
            test.publishRelease();
            test.updates->publish("elsewhere.json", descriptorJson(manifestXml("1.1.0.0", QString(), test.release)));
            test.queueForTwoChecks(behaviours(test));
        };
    };
    auto fixed = [onRequests](const QList<Behaviour>& behaviours) {
        return onRequests([behaviours](UpdaterTest&) { return behaviours; });
    };
    const Behaviour plain;
    Behaviour missing;
    missing.httpStatus = 404;
    Behaviour redirect;
    redirect.httpStatus = 302;
    redirect.location = "/zd/update/elsewhere.json";
    Behaviour cut;
    cut.action = Behaviour::CloseMidAnswer;
    Behaviour larger;
    larger.body = QByteArray(100000, 'L');
    auto damaged = onRequests([plain](UpdaterTest& test) {
        Behaviour damage;
        damage.body = test.newA;
        for (int i = 100; i < 110; ++i)
            damage.body[i] = char(damage.body[i] ^ 0x5A);
        return QList<Behaviour>{ plain, damage };
    });

    return {
        { "descriptor not JSON", descriptor("this is not json"), "Unable to parse update.json" },
        { "descriptor with a comment", descriptor("// comment\n" + descriptorJson(xml)), "Unable to parse update.json" },
        { "descriptor root is a string", descriptor("\"text\""), "Unable to parse update.json" },
        { "descriptor root is an array", descriptor("[\"xml\", \"md5\"]"), "Attributes not found in update.json" },
        { "descriptor with a trailing comma", descriptor(withTrailingComma), "Unable to parse update.json" },
        { "descriptor that is not UTF-8", descriptor("{\"xml\": \"\xC3\", \"md5\": \"" + md5 + "\"}"),
          "Unable to parse update.json" },
        { "descriptor nested 2000 deep",
          descriptor("{\"v\": " + QByteArray("[").repeated(2000) + QByteArray("]").repeated(2000) + "}"),
          "Unable to parse update.json" },
        { "descriptor without md5", descriptor("{\"xml\": \"<ZeltoUpdate Version='2'/>\"}"),
          "Attributes not found in update.json" },
        { "upper-case md5", descriptor(descriptorJson(xml, md5.toUpper())), "MD5 hash does not match in update.json" },
        { "md5 of another text", descriptor(descriptorJson(xml, opensslMd5Hex("other"))),
          "MD5 hash does not match in update.json" },
        { "xml that is not a text", descriptor("{\"xml\": 5, \"md5\": \"" + md5 + "\"}"),
          "Attributes of update.json are not texts" },
        { "manifest that is not XML", manifest("<ZeltoUpdate Version="), "Unable to load DOM for version.xml" },
        // Deep enough to exhaust the stack of a recursive DOM builder.
        { "manifest nested 40000 deep",
          manifest("<ZeltoUpdate Version=\"2\">" + QByteArray("<a>").repeated(40000)
                   + QByteArray("</a>").repeated(40000) + "</ZeltoUpdate>"),
          "Unable to load DOM for version.xml" },
        // Shallow and small, yet a DOM of it costs seconds per megabyte.
        { "manifest of 60000 flat elements",
          manifest("<ZeltoUpdate Version=\"2\">" + QByteArray("<a/>").repeated(60000) + "</ZeltoUpdate>"),
          "more than 50000 elements and other nodes" },
        // UTF-7 writes '<' as "+ADw-": elements a scan of the bytes would
        // not see.
        { "manifest in UTF-7",
          manifest("<?xml version=\"1.0\" encoding=\"UTF-7\"?><ZeltoUpdate Version=\"2\">"
                   + QByteArray("+ADw-a/+AD4-").repeated(60000) + "</ZeltoUpdate>"),
          "version.xml refused: an answer in UTF-7" },
        { "manifest declaring entities",
          manifest("<!DOCTYPE ZeltoUpdate [<!ENTITY v \"1.1.0.0\">]><ZeltoUpdate Version=\"&v;\"/>"),
          "a document type with declarations" },
        { "wrong root element", manifest("<Update Version=\"1.1.0.0\"/>"), "Invalid root element in version.xml" },
        { "no version", manifest("<ZeltoUpdate/>"), "Missing Version tag in version.xml" },
        { "name climbing out", manifest(fileNode("Name=\"../x\" " + good)), "Invalid data at file node in version.xml" },
        { "name climbing from a folder", manifest(fileNode("Name=\"a/../../x\" " + good)),
          "Invalid data at file node in version.xml" },
        { "absolute name", manifest(fileNode("Name=\"/etc/x\" " + good)), "Invalid data at file node in version.xml" },
        { "name with a drive", manifest(fileNode("Name=\"C:\\x\" " + good)), "Invalid data at file node in version.xml" },
        { "upper-case file digest",
          manifest(fileNode("Name=\"x\" Size=\"2\" Md5=\"" + opensslMd5Hex("ok").toUpper() + "\"")),
          "Invalid data at file node in version.xml" },
        { "digest of 31 characters",
          manifest(fileNode("Name=\"x\" Size=\"2\" Md5=\"" + opensslMd5Hex("ok").left(31) + "\"")),
          "Invalid data at file node in version.xml" },
        { "size not a decimal number", manifest(fileNode("Name=\"x\" Size=\"0x2\" Md5=\"" + opensslMd5Hex("ok") + "\"")),
          "Invalid data at file node in version.xml" },
        { "size beyond 32 bits", manifest(fileNode("Name=\"x\" Size=\"4294967298\" Md5=\"" + opensslMd5Hex("ok") + "\"")),
          "Invalid data at file node in version.xml" },
        { "file node without a digest", manifest(fileNode("Name=\"x\" Size=\"2\"")), "Invalid file node in version.xml" },
        { "descriptor missing", fixed({ missing }), "Unable to download update.json" },
        { "descriptor redirected", fixed({ redirect }), "Unable to download update.json" },
        { "file missing", fixed({ plain, missing }), "Failed downloading file: a.so", true },
        { "file redirected", fixed({ plain, redirect }), "Failed downloading file: a.so", true },
        { "file damaged", damaged, "Downloaded file is not correct: a.so", true },
        { "file cut short", fixed({ plain, cut }), "Failed downloading file: a.so", true },
        { "file larger than listed", fixed({ plain, larger }), "Failed downloading file: a.so", true },
    };
}

TEST_F(UpdaterTest, RefusesBadDescriptorsManifestsAndFiles)
{
    for (const BadCase& row : badCases()) {
        SCOPED_TRACE(row.name);
        updates->clear();
        server->clearBehaviours();
        server->clearRequests();
        QDir(install + "/temp").removeRecursively();
        const int logStart = logText().size();
        row.setup(*this);

        const Outcome outcome = runUpdater();
        EXPECT_EQ(Updater::Finished, outcome.state);
        EXPECT_FALSE(outcome.ready);
        const QString log = logText().mid(logStart);
        EXPECT_TRUE(log.contains(row.logged)) << log.toStdString();
        EXPECT_TRUE(log.contains("Update failed, waiting for first Login OK on update thread"));
        EXPECT_TRUE(log.contains("Update failed, exiting on update thread"));
        // Nothing fetched before the whole list passed; the running
        // program folder untouched; no new one.
        if (!row.fetchesFiles) {
            for (const QString& request : requested())
                EXPECT_EQ(QString("update.json"), request);
        }
        EXPECT_EQ(oldFiles, filesBelow(current));
        EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
        for (const auto& file : filesBelow(install + "/temp"))
            EXPECT_FALSE(file.first.endsWith(".diffz") || file.first.endsWith(".old")) << file.first.toStdString();
        EXPECT_FALSE(QFileInfo::exists(install + "/x"));
    }
}

TEST_F(UpdaterTest, TheManifestIsReadWithinTheBoundsItIsGiven)
{
    publishRelease();
    const int logStart = logText().size();
    XmlBounds bounds;
    bounds.maxNodes = 2;
    const Outcome outcome = runUpdater(current, install, 20000, [&](Updater& updater) { updater.setXmlBounds(bounds); });
    EXPECT_FALSE(outcome.ready);
    const QString log = logText().mid(logStart);
    EXPECT_TRUE(log.contains("Unable to load DOM for version.xml")) << log.toStdString();
    EXPECT_TRUE(log.contains("version.xml refused: more than 2 elements and other nodes")) << log.toStdString();
    for (const QString& request : requested())
        EXPECT_EQ(QString("update.json"), request);
    EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
}

TEST_F(UpdaterTest, FailedRunsLeaveVerifiedFilesForTheNext)
{
    publishRelease();
    Behaviour missing;
    missing.httpStatus = 404;
    // First check: update.json, a.so, plugins/new.so; after the log-in:
    // update.json, plugins/new.so.
    for (const Behaviour& behaviour : { Behaviour(), Behaviour(), missing, Behaviour(), missing })
        server->queueBehaviour(behaviour);
    Outcome outcome = runUpdater();
    EXPECT_FALSE(outcome.ready);
    EXPECT_EQ(4, outcome.filesTotal);
    EXPECT_EQ(4, outcome.filesDone);  // up to and including the failing one
    EXPECT_EQ(newA, readAll(install + "/temp/a.so"));

    // A wrong file in temp is replaced; a right one is kept.
    writeFile(install + "/temp/docs/c.txt", "damaged text!!!");
    server->clearBehaviours();
    server->clearRequests();
    outcome = runUpdater();
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(QStringList({ "update.json", "plugins/new.so", "update.json" }), requested());
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
}

TEST_F(UpdaterTest, CertificatesAreCheckedWithoutTheDeveloperOverride)
{
    publishRelease();
    qunsetenv("ZELTO_DEVELOPER_CA");
    const Outcome outcome = runUpdater();
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_FALSE(outcome.ready);
    EXPECT_TRUE(logText().contains("Unable to download update.json"));
    EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
}

TEST_F(UpdaterTest, CleansTheInstallationFolderOnly)
{
    publishRelease();
    const QString outside = folder("outside");
    writeFile(outside + "/precious", "kept");
    writeFile(install + "/libs_001/old", "old");
    writeFile(install + "/TEMP/x", "x");
    writeFile(install + "/other/x", "x");
    writeFile(install + "/temp/leftover", "from an earlier run");
    writeFile(install + "/loose file", "files stay");
    ASSERT_TRUE(QFile::link(outside, install + "/linked"));

    EXPECT_TRUE(runUpdater().ready);
    EXPECT_EQ(QStringList({ "libs_004", "libs_005" }), folders());
    EXPECT_TRUE(QFileInfo::exists(install + "/loose file"));
    EXPECT_FALSE(QFileInfo(install + "/linked").isSymLink());
    EXPECT_EQ(QByteArray("kept"), readAll(outside + "/precious"));
    // temp becomes the new folder with the release's files only.
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
}

// While the running folder is on trial, the folder the launcher would fall
// back to (the newest older one that has not failed) stays; failed ones go.
TEST_F(UpdaterTest, WhileTheRunningFolderIsOnTrialTheOneBeforeItStays)
{
    publishRelease();
    ASSERT_TRUE(QFile::remove(current + "/.started"));
    writeFile(install + "/libs_001/.started", "");
    writeFile(install + "/libs_002/.started", "");
    // Cut short twice: it failed.
    writeFile(install + "/libs_003/.start_attempt", "tries 2\n");

    EXPECT_TRUE(runUpdater().ready);
    EXPECT_EQ(QStringList({ "libs_002", "libs_004", "libs_005" }), folders());
    EXPECT_TRUE(QFileInfo::exists(install + "/libs_002/.started"));
}

TEST_F(UpdaterTest, WithoutAnInstallationFolderNothingIsTouched)
{
    publishRelease();
    writeFile(install + "/libs_001/x", "x");
    const Outcome outcome = runUpdater(current, QString());
    EXPECT_EQ(Updater::UpToDate, outcome.state);
    // Up to date only as far as the thread's state goes: nothing was checked.
    EXPECT_TRUE(outcome.off);
    EXPECT_TRUE(requested().isEmpty());
    EXPECT_EQ(QStringList({ "libs_001", "libs_004" }), folders());
    EXPECT_TRUE(logText().contains("No installation folder, nothing to update"));
}

TEST_F(UpdaterTest, FolderNumbersGoOnPast999)
{
    publishRelease();
    const QString last = install + "/libs_999";
    ASSERT_TRUE(QDir(install).rename("libs_004", "libs_999"));
    EXPECT_TRUE(runUpdater(last, install).ready);
    EXPECT_EQ(QStringList({ "libs_1000", "libs_999" }), folders());
    std::vector<RejectedFolder> rejected;
    const std::vector<std::string> chosen = findLibsFolders(install.toStdString(), rejected);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ((install + "/libs_1000").toStdString(), chosen.front());

    // The naming rule agrees with the launcher's.
    const char* names[] = { "libs_001", "libs_1", "libs_999", "libs_1000", "LIBS_0998", "libs_abc", "libs_ABD",
                            "libs_007", "libs_7", "libs_x.tmp", "lib_1", "libs_" };
    for (const char* a : names) {
        EXPECT_EQ(isLibsFolderName(std::string(a)), isLibsFolderName(QString(a))) << a;
        for (const char* b : names)
            EXPECT_EQ(compareLibsFolderNames(std::string(a), std::string(b)), compareLibsFolderNames(QString(a), QString(b)))
                << a << " " << b;
    }
}

// The installation folder and every folder the updater makes below it are
// the user's alone, whatever the umask, and one left readable by an earlier
// version becomes so.
TEST_F(UpdaterTest, ItsFoldersAreTheUsersAlone)
{
    const mode_t umaskBefore = ::umask(022);
    setMode(install, 0755);
    struct Row
    {
        const char* name;
        bool newVersion;
        QStringList folders;
    };
    const Row rows[] = {
        { "up to date", false, { "", "/temp" } },
        { "new version", true, { "", "/libs_005", "/libs_005/plugins", "/libs_005/docs" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.newVersion) {
            publishRelease();
        } else {
            QList<ReleaseFile> same;
            for (const auto& file : oldFiles)
                same << ReleaseFile{ file.first, file.second };
            updates->publish("update.json", descriptorJson(manifestXml(kRunning, QString(), same)));
        }
        EXPECT_TRUE(runUpdater().ready);
        for (const QString& folder : row.folders)
            EXPECT_EQ(0700u, modeOf(install + folder)) << folder.toStdString();
    }
    ::umask(umaskBefore);
}

TEST_F(UpdaterTest, AProgramFolderWithoutANumberGetsNoSuccessor)
{
    publishRelease();
    const QString named = install + "/libs_custom";
    ASSERT_TRUE(QDir(install).rename("libs_004", "libs_custom"));
    const Outcome outcome = runUpdater(named, install);
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_FALSE(outcome.ready);
    EXPECT_TRUE(logText().contains("Unable to get a new update dir, exiting update thread"));
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/temp"));
}

TEST_F(UpdaterTest, OfflineModeIsUpToDateWithoutTheNetwork)
{
    publishRelease();
    const Outcome outcome = runUpdater(current, install, 20000, [](Updater& u) { u.setOfflineMode(true); });
    EXPECT_EQ(Updater::UpToDate, outcome.state);
    EXPECT_TRUE(outcome.ready);
    // "Up to date" as far as the state goes: the about box tells it apart.
    EXPECT_TRUE(outcome.offline);
    EXPECT_TRUE(requested().isEmpty());
}

TEST_F(UpdaterTest, ASilentServerTimesOut)
{
    publishRelease();
    Behaviour silent;
    silent.action = Behaviour::Silence;
    server->setDefaultBehaviour(silent);
    const Outcome outcome = runUpdater(current, install, 300);
    EXPECT_FALSE(outcome.ready);
    EXPECT_TRUE(logText().contains("Download failed"));
    EXPECT_TRUE(logText().contains("Unable to download update.json"));
}

TEST_F(UpdaterTest, WakeUpEndsTheSleepAndTheThreadWaitsForALogIn)
{
    Behaviour missing;
    missing.httpStatus = 404;
    server->queueBehaviour(missing);
    Updater updater;
    updater.configure(install, current, 3600, UpdateServerStandIn::baseUrl(*server));
    updater.setOfflineMode(false);
    updater.start();
    QElapsedTimer clock;
    clock.start();
    while (updater.state() != Updater::WaitingForLogin && clock.elapsed() < 20000) {
        if (updater.state() == Updater::Sleeping)
            updater.wakeUp();
        QThread::msleep(20);
    }
    EXPECT_EQ(Updater::WaitingForLogin, updater.state());
    EXPECT_EQ(1, requested().size());
    QThread::msleep(200);
    EXPECT_TRUE(updater.isRunning());
    EXPECT_EQ(1, requested().size());

    // The log-in brings the second check, which now finds the release.
    server->clearBehaviours();
    publishRelease();
    updater.wakeAfterLogin();
    EXPECT_TRUE(updater.wait(30000));
    EXPECT_TRUE(updater.isUpdateReady());
    EXPECT_TRUE(logText().contains("Second update retry ok"));
}

// A disk that fills up: writes stop at a file-size limit (as on a full
// disk, a write fails part-way). The limit lets every other file through,
// whatever size this build gives the program library.
TEST_F(UpdaterTest, AFullDiskFailsTheRunAndLeavesNoPartialFile)
{
    qint64 largest = 0;
    for (const ReleaseFile& file : release)
        largest = std::max<qint64>(largest, file.bytes.size());
    const rlim_t limit = std::max<rlim_t>(256 * 1024, static_cast<rlim_t>(largest) + 64 * 1024);
    release << ReleaseFile{ "huge.bin", randomBytes(static_cast<int>(limit) + 344 * 1024, 9) };
    publishRelease();
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = limit;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const Outcome outcome = runUpdater();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(outcome.ready);
    EXPECT_TRUE(logText().contains("Unable to open file for writing: huge.bin")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("No space left for the update (File too large), the staged files are dropped"));
    // Nothing of the staging keeps the space.
    EXPECT_TRUE(filesBelow(install + "/temp").empty());
    EXPECT_EQ(oldFiles, filesBelow(current));
    EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
}

TEST(UpdaterVersionText, OnlyFourDecimalNumbersThatFitTheMark)
{
    const struct
    {
        QString text;
        bool valid;
    } rows[] = {
        { "1.2.3.4", true },
        { "0.0.0.0", true },
        { "65535.65535.65535.65535", true },
        { "", false },
        { "latest", false },
        { "1..2", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "-1", false },
        { "-1.2.3.4", false },
        { "+1.2.3.4", false },
        { "18446744073709551616", false },
        { "1.2.3.18446744073709551616", false },
        { "1.2.3.65536", false },
        { "123456.2.3.4", false },
        { " 1.2.3.4", false },
        { "1.2.3.4\n", false },
        { "1.2.3.4\n5.6.7.8", false },
        { "1.2.3.4a", false },
        { QString::fromUtf8("\xef\xbc\x91.2.3.4"), false },  // a full-width digit
        { QString::fromUtf8("\xd9\xa1.2.3.4"), false },      // an Arabic-Indic digit
        { QString(1 << 20, QLatin1Char('1')), false },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.valid, Updater::isVersionText(row.text)) << row.text.left(40).toStdString();
    }
}

// A version that is no version ends the check before anything is fetched,
// and is never shown: the about box reads no text of it.
TEST_F(UpdaterTest, AVersionThatIsNoVersionIsRefusedBeforeAnythingIsFetched)
{
    for (const QString& version : { QString(), QStringLiteral("latest"), QStringLiteral("1..2"), QStringLiteral("-1"),
                                    QStringLiteral("18446744073709551616"), QStringLiteral("1.1.0.0\n1.2.0.0"),
                                    QString(1 << 20, QLatin1Char('9')) }) {
        SCOPED_TRACE(version.left(40).toStdString());
        updates->clear();
        server->clearRequests();
        updates->publish("update.json", descriptorJson(manifestXml(version, QString(), release)));
        for (const ReleaseFile& file : release)
            updates->publish(file.name, file.bytes);
        const int logStart = logText().size();
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = runUpdater();
        EXPECT_EQ(Updater::Finished, outcome.state);
        EXPECT_FALSE(outcome.ready);
        EXPECT_TRUE(outcome.newVersion.isEmpty());
        for (const QString& request : requested())
            EXPECT_EQ(QString("update.json"), request);
        EXPECT_TRUE(logText().mid(logStart).contains("Invalid version in version.xml")) << logText().mid(logStart).toStdString();
        EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
    }
}

// A release whose program library is marked with another version than the
// one announced would be fetched again at every start: it is refused, its
// staging dropped, and the next runs do not fetch it again.
TEST_F(UpdaterTest, AReleaseWhoseMarkDiffersIsRefusedAndNotFetchedAgain)
{
    QByteArray otherMark = readAll(FAKE_WITH_MAIN);
    ASSERT_TRUE(UpdateServerStandIn::markVersion(otherMark, QStringLiteral("1.0.9.0")));
    QByteArray noMark = randomBytes(5000, 3);
    for (const QByteArray& program : { otherMark, noMark }) {
        SCOPED_TRACE(program == noMark ? "not a program" : "another version's mark");
        QFile::remove(install + "/refused_version");
        server->clearRequests();
        release[0] = ReleaseFile{ "libzelto.so", program };
        publishRelease();
        const int logStart = logText().size();
        Outcome outcome = runUpdater();
        EXPECT_EQ(Updater::Finished, outcome.state);
        EXPECT_FALSE(outcome.ready);
        EXPECT_TRUE(logText().mid(logStart).contains("version 1.1.0.0 refused")) << logText().mid(logStart).toStdString();
        EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
        EXPECT_TRUE(filesBelow(install + "/temp").empty());
        EXPECT_EQ(QByteArray("1.1.0.0\n"), readAll(install + "/refused_version"));

        // Later runs, at later starts: the descriptor only.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            server->clearRequests();
            outcome = runUpdater();
            EXPECT_EQ(Updater::UpToDate, outcome.state);
            EXPECT_TRUE(outcome.ready);
            EXPECT_EQ(QStringList({ "update.json" }), requested());
            EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
        }
    }
    // A release of another version is fetched as ever.
    QByteArray next = readAll(FAKE_WITH_MAIN);
    ASSERT_TRUE(UpdateServerStandIn::markVersion(next, QStringLiteral("1.2.0.0")));
    release[0] = ReleaseFile{ "libzelto.so", next };
    updates->publish("update.json", descriptorJson(manifestXml(QStringLiteral("1.2.0.0"), QString(), release)));
    for (const ReleaseFile& file : release)
        updates->publish(file.name, file.bytes);
    const Outcome outcome = runUpdater();
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(QStringLiteral("1.2.0.0"), outcome.newVersion);
    EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
}

TEST_F(UpdaterTest, AListWithoutTheProgramLibraryIsRefused)
{
    const struct
    {
        const char* name;
        QList<ReleaseFile> files;
        const char* logged;
    } rows[] = {
        { "empty list", {}, "No file listed in version.xml" },
        { "no libzelto.so", { { "a.so", "a" }, { "lib/libzelto.so", "in a folder" } },
          "version.xml does not list libzelto.so" },
        { "a start record", { { "libzelto.so", "x" }, { ".started", "" } }, "Invalid data at file node in version.xml" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server->clearRequests();
        updates->clear();
        updates->publish("update.json", descriptorJson(manifestXml(kNew, QString(), row.files)));
        for (const ReleaseFile& file : row.files)
            updates->publish(file.name, file.bytes);
        const int logStart = logText().size();
        const Outcome outcome = runUpdater();
        EXPECT_FALSE(outcome.ready);
        EXPECT_TRUE(logText().mid(logStart).contains(row.logged)) << logText().mid(logStart).toStdString();
        for (const QString& request : requested())
            EXPECT_EQ(QString("update.json"), request);
        EXPECT_EQ(QStringList({ "libs_004", "temp" }), folders());
    }
}

// Links planted in temp are removed, never followed: nothing is written,
// read or given a mode through them, and the new folder is a folder of the
// release's files alone; leftovers of earlier runs are not installed.
TEST_F(UpdaterTest, LinksAndLeftoversInTempAreNeverInstalledOrFollowed)
{
    const QString outside = folder("outside");
    const QString userFile = outside + "/notes.txt";
    const QString outsideFolder = outside + "/folder";
    auto plantUserFiles = [&] {
        writeFile(userFile, "the user's own notes");
        setMode(userFile, 0600);
        QDir(outsideFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outsideFolder));
    };
    auto link = [](const QString& target, const QString& name) {
        QDir().mkpath(QFileInfo(name).path());
        QFile::remove(name);
        ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
    };
    {
        SCOPED_TRACE("temp itself a link");
        plantUserFiles();
        QDir(install + "/temp").removeRecursively();
        link(outsideFolder, install + "/temp");
        publishRelease();
        EXPECT_TRUE(runUpdater().ready);
        EXPECT_TRUE(QDir(outsideFolder).isEmpty());
        EXPECT_FALSE(QFileInfo(install + "/libs_005").isSymLink());
        EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
        ASSERT_TRUE(QDir(install).rename("libs_005", "done_1"));
        QDir(install + "/done_1").removeRecursively();
    }
    {
        SCOPED_TRACE("links and leftovers inside temp");
        plantUserFiles();
        const QString temp = install + "/temp";
        QDir(temp).removeRecursively();
        // Deltas are allowed, so the patch's own file is written too.
        publishRelease(kRunning);
        updates->unpublish("a.so");
        updates->publish("a.so.diffz", qCompress(makePatch(oldA, newA)));
        writeFile(outsideFolder + "/../a-right-bytes", newA);
        link(outside + "/a-right-bytes", temp + "/a.so");         // the right bytes, through a link
        link(userFile, temp + "/a.so.diffz");                    // the patch written through it
        link(outsideFolder, temp + "/plugins");                  // a listed file's folder
        link(userFile, temp + "/docs");                          // a folder's name taken by a file link
        link(userFile, temp + "/extra");                         // not listed: given a mode?
        writeFile(temp + "/leftover.so", "a plug-in the release dropped");
        writeFile(temp + "/old/names/x", "a folder of failed names");
        ASSERT_TRUE(QDir().mkpath(temp + "/empty"));

        const Outcome outcome = runUpdater();
        EXPECT_TRUE(outcome.ready);
        EXPECT_EQ(releaseFiles(), filesBelow(install + "/libs_005"));
        EXPECT_EQ(QByteArray("the user's own notes"), readAll(userFile));
        EXPECT_EQ(0600u, modeOf(userFile));
        EXPECT_TRUE(QDir(outsideFolder).isEmpty());
        EXPECT_TRUE(requested().contains("a.so.diffz"));
        QStringList links;
        QDirIterator it(install + "/libs_005", QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (QFileInfo(it.next()).isSymLink())
                links << it.filePath();
        }
        EXPECT_TRUE(links.isEmpty()) << links.join(", ").toStdString();
    }
}

// Offline, whether the program said so or the machine has no connection,
// the update server is asked nothing, nothing is staged, and the result
// says that no check was made.
TEST_F(UpdaterTest, OfflineTheUpdateServerIsAskedNothing)
{
    publishRelease();
    qputenv("ZELTO_FORCE_ONLINE", "0");
    Outcome outcome = runUpdater();
    EXPECT_EQ(Updater::UpToDate, outcome.state);
    EXPECT_TRUE(outcome.offline);
    EXPECT_TRUE(requested().isEmpty());
    EXPECT_EQ(QStringList({ "libs_004" }), folders());
}

// The program decides whether it works offline after the updater starts:
// no check is made before it has said so.
TEST_F(UpdaterTest, NoCheckBeforeTheProgramSaysWhetherItIsOffline)
{
    publishRelease();
    Updater updater;
    updater.configure(install, current, 1, UpdateServerStandIn::baseUrl(*server));
    updater.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains("Going to sleep 0 s"); }, 20000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return !requested().isEmpty(); }, 500));
    EXPECT_TRUE(updater.isRunning());
    updater.setOfflineMode(true);
    ASSERT_TRUE(updater.wait(30000));
    EXPECT_EQ(Updater::UpToDate, updater.state());
    EXPECT_TRUE(requested().isEmpty());
}

// A folder that cannot be made says why, and the update fails before
// anything is asked or fetched: nothing could be kept.
TEST_F(UpdaterTest, FoldersThatCannotBeMadeAreLoggedWithTheReason)
{
    publishRelease();
    writeFile(install + "/a file", "not a folder");
    const QString below = install + "/a file/installation";
    const Outcome outcome = runUpdater(current, below);
    EXPECT_FALSE(outcome.ready);
    EXPECT_TRUE(outcome.newVersion.isEmpty());
    const QString log = logText();
    EXPECT_TRUE(log.contains("Unable to create the installation folder: " + below + ": Not a directory"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Nothing can be staged, so the update server is not asked")) << log.toStdString();
    EXPECT_TRUE(requested().isEmpty()) << requested().join(", ").toStdString();
}

// A program run from the installed folder ("/nocopy") has no installation
// folder yet: the update makes it and puts the new version there as the
// first numbered folder.
TEST_F(UpdaterTest, AMissingInstallationFolderIsMadeForTheUpdate)
{
    publishRelease();
    const QString installed = folder("installed/libs");
    for (const auto& file : oldFiles)
        writeFile(installed + "/" + file.first, file.second);
    const QString fresh = install + "/not-yet";
    const Outcome outcome = runUpdater(installed, fresh);
    EXPECT_EQ(Updater::Finished, outcome.state);
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(0700u, modeOf(fresh));
    EXPECT_EQ(releaseFiles(), filesBelow(fresh + "/libs_001"));
    EXPECT_EQ(oldFiles, filesBelow(installed));
}

// The program run from the installed folder ("/nocopy") fetched a version
// that the user has not restarted into: later runs keep that folder while
// its version is offered, and fetch nothing of it. Another offer drops it
// before anything is fetched, so no more folders are kept than before, and
// the launcher's choice is always the version offered.
TEST_F(UpdaterTest, TheInstalledProgramKeepsAFetchedFolderWhileItsVersionIsOffered)
{
    const QString installed = folder("installed/libs");
    for (const auto& file : oldFiles)
        writeFile(installed + "/" + file.first, file.second);
    const QString newer = QStringLiteral("1.2.0.0");
    auto marked = [&](const QString& version) {
        QByteArray bytes = library;
        EXPECT_TRUE(UpdateServerStandIn::markVersion(bytes, version));
        return bytes;
    };
    struct Folder
    {
        QString name;
        QString version;
        bool proven;
    };
    const QStringList onlyTheDescriptor = { "update.json" };
    const struct
    {
        const char* what;
        QList<Folder> before;
        QString offered;
        int state;
        QStringList requested;  // empty: the release is fetched
        const char* after;
    } rows[] = {
        { "fetched, offered again", { { "libs_001", kNew, false } }, kNew, Updater::Finished, onlyTheDescriptor,
          "libs_001 temp" },
        { "fetched, another version offered", { { "libs_001", kNew, false } }, newer, Updater::Finished, {},
          "libs_001" },
        { "the running version offered", { { "libs_001", kNew, false } }, kRunning, Updater::UpToDate,
          onlyTheDescriptor, "temp" },
        { "proven, offered; fetched since, not offered", { { "libs_001", newer, true }, { "libs_002", kNew, false } },
          newer, Updater::Finished, onlyTheDescriptor, "libs_001 temp" },
        { "proven, and fetched since, offered", { { "libs_001", newer, true }, { "libs_002", kNew, false } }, kNew,
          Updater::Finished, onlyTheDescriptor, "libs_001 libs_002 temp" },
        { "fetched before the proven one", { { "libs_001", kNew, false }, { "libs_002", newer, true } }, kNew,
          Updater::Finished, {}, "libs_002 libs_003" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        for (const Folder& kept : row.before) {
            writeFile(data.filePath(kept.name + "/libzelto.so"), marked(kept.version));
            if (kept.proven)
                writeFile(data.filePath(kept.name + "/.started"), "");
        }
        release[0] = ReleaseFile{ "libzelto.so", marked(row.offered) };
        updates->publish("update.json", descriptorJson(manifestXml(row.offered, QString(), release)));
        for (const ReleaseFile& file : release)
            updates->publish(file.name, file.bytes);
        server->clearRequests();

        const Outcome outcome = runUpdater(installed, data.path());
        EXPECT_EQ(row.state, outcome.state);
        EXPECT_TRUE(outcome.ready);
        if (row.requested.isEmpty()) {
            EXPECT_LT(1, requested().size());
        } else {
            EXPECT_EQ(row.requested, requested());
        }
        EXPECT_EQ(row.after, QDir(data.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(' ').toStdString());
        // The launcher, started without /nocopy, runs the version offered.
        std::vector<RejectedFolder> rejected;
        const std::vector<std::string> chosen = findLibsFolders(data.path().toStdString(), rejected);
        if (row.state == Updater::Finished) {
            ASSERT_FALSE(chosen.empty());
            EXPECT_EQ(marked(row.offered), readAll(QString::fromStdString(chosen.front()) + "/libzelto.so"));
        }
    }
}

} // namespace
