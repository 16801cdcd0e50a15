// The manager's engine binding, mode switching, offline log-in and contents
// list, and contents removal.

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include "OfflineTestSupport.h"
#include "core/SearchPreferences.h"
#include "desktop/ProductRegistry.h"
#include "offline/ContentsPaths.h"
#include "offline/ManagerOffline.h"
#include "platform/Registry.h"
#include "ZipWriter.h"

#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace {

using ControlData = ServerInterface::ControlData;

// The inode of a file, to tell a replaced file from one written in place.
ino_t inodeOf(const QString& path)
{
    // A failed stat gives 0, so a missing file compares unequal to an existing one instead of
    // stopping the test.
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Creates the parent folders first, so that rows can name nested files such as
// "contents/models/m.tcb" directly. A failed open ends this helper, not the calling test.
void writeFileBelow(const QString& base, const QString& relative, const QByteArray& bytes)
{
    const QString path = base + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Reads a whole tree into a map from relative path to bytes, so that one comparison shows missing,
// changed and surplus files together. Empty folders leave no entry; tests that care about those
// list the folder as well. Hidden files are included.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // A std::function rather than `auto`, because the lambda has to call itself by name for
    // subfolders.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir()) {
                walk(info.filePath());
            } else {
                QFile file(info.filePath());
                file.open(QIODevice::ReadOnly);
                files[QDir(folder).relativeFilePath(info.filePath())] = file.readAll();
            }
        }
    };
    walk(folder);
    return files;
}

const QString kCapture = QStringLiteral("<script type=\"text/javascript\">\n/*capture*/\n</script>\n");

class ManagerOfflineTest : public OfflineTest
{
protected:
    // Runs one search to its reply and checks that the reply carries the number the call returned.
    // The engine may still be setting up when this is called, hence the long wait.
    ControlData searchOnce(ManagerOffline& manager, const QString& word)
    {
        // Connected before the search is asked for, so that a reply sent during the call itself is
        // recorded too.
        QSignalSpy spy(&manager, &ManagerOffline::searchReceived);
        const int number =
            manager.searchNoDelay(word, QString(), true, true, false, 0, QStringLiteral("es"), QString(), kCapture);
        EXPECT_NE(-1, number);
        // QSignalSpy::wait() waits for a further signal. Calling it when the reply is already
        // there would sit out the full two minutes.
        if (spy.isEmpty())
            spy.wait(120000);  // the sample dictionaries on a busy machine
        EXPECT_EQ(1, spy.count());
        // After a timeout an empty reply is returned, as takeFirst() on an empty list is not
        // allowed; the count check above has already failed the test.
        const ControlData reply = spy.isEmpty() ? ControlData() : spy.takeFirst().at(0).value<ControlData>();
        EXPECT_EQ(number, reply.seqNum);
        return reply;
    }
};

TEST_F(ManagerOfflineTest, BindsTheFirstFolderHoldingDictionaries)
{
    ASSERT_SAMPLE_BUILT();
    const QString missing = dir.filePath("missing");
    const QString empty = folder("empty");
    // The first candidate does not exist and the second holds no files, so the third must be
    // bound: candidates are passed over until one has dictionaries.
    ManagerOffline manager({missing, empty, sampleFolder()}, dir.filePath("logs"));
    EXPECT_TRUE(manager.isEngineInitialized());
    EXPECT_EQ(sampleFolder(), manager.dictionaryFolder());
    EXPECT_TRUE(manager.hasWorkingDictionaries());
    EXPECT_EQ(0, searchOnce(manager, QStringLiteral("casa")).errCode);

    const QString log = logText();
    EXPECT_TRUE(log.contains("QVE content path=" + sampleFolder()));
    EXPECT_TRUE(log.contains("QVE log path=" + dir.filePath("logs")));
    EXPECT_TRUE(log.contains("ZeltoQVE Version = "));
    EXPECT_TRUE(log.contains("ZeltoQVE WorkingDictionaries = 000101*freedict_spa_eng||000102*freedict_eng_spa"));
    EXPECT_FALSE(log.contains("No offline dictionary found"));
    // The engine wrote its log beside it.
    EXPECT_TRUE(QDir(dir.filePath("logs")).exists());

    // Finalising twice finalises once; a query afterwards finds nothing.
    manager.finalizeEngine();
    // Must be harmless, since the destructor also ends the engine after an explicit call like this
    // one.
    manager.finalizeEngine();
    EXPECT_FALSE(manager.isEngineInitialized());
    EXPECT_FALSE(manager.hasWorkingDictionaries());
}

// Each row gives folders without usable dictionaries. The manager still accepts the search and
// gives it a number, then answers with PlatformError and no text, and the log names the folders
// tried.
TEST_F(ManagerOfflineTest, WithoutDictionariesSearchesAnswerAPlatformError)
{
    const QString damaged = folder("damaged");
    {
        QFile cfg(damaged + "/dictionaries.cfg");
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write("not a dictionary configuration\n\x01\x02\xff");
    }
    const QString truncated = folder("truncated");
    // Without the sample this folder stays empty, and its row then tests an empty folder; the
    // expected outcome is the same.
    if (sampleBuilt()) {
        // A configuration cut short and data files of no size.
        QFile source(sampleFolder() + "/dictionaries.cfg");
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile cfg(truncated + "/dictionaries.cfg");
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(source.readAll().left(40));
        // Opening for writing creates the file, and the temporary closes it at the end of the
        // statement, which leaves a data file of 0 bytes.
        QFile(truncated + "/freedict_spa_eng.zel").open(QIODevice::WriteOnly);
    }
    struct Row {
        const char* name;
        QStringList folders;
    };
    const Row rows[] = {
        {"no folder", {}},
        {"missing folder", {dir.filePath("nowhere")}},
        {"empty folder", {folder("empty")}},
        {"damaged configuration", {damaged, dir.filePath("nowhere")}},
        {"truncated configuration", {truncated}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The log is closed, deleted and opened anew for each row; otherwise a line written by an
        // earlier row would satisfy the checks of a later one.
        AppLog::instance()->shutdown();
        QFile::remove(dir.filePath("zelto.log"));
        AppLog::instance()->init(dir.path());
        {
            // The inner block ends this manager before the log is read and before the next row
            // makes its own, as one manager at a time can hold the engine.
            ManagerOffline manager(row.folders, dir.path());
            EXPECT_FALSE(manager.hasWorkingDictionaries());
            const ControlData reply = searchOnce(manager, QStringLiteral("casa"));
            EXPECT_EQ(ServerInterface::PlatformError, reply.errCode);
            EXPECT_TRUE(reply.search.text.isEmpty());
        }
        const QString log = logText();
        // The log joins the candidates with "; " in the order given, and writes "none" for an
        // empty list.
        const QString tried = row.folders.isEmpty() ? QStringLiteral("none") : row.folders.join("; ");
        EXPECT_TRUE(log.contains("No offline dictionary found; folders tried: " + tried)) << log.toStdString();
        EXPECT_TRUE(log.contains("Offline search failed: ")) << log.toStdString();
    }
}

TEST_F(ManagerOfflineTest, OnlyOneManagerHoldsTheEngine)
{
    ASSERT_SAMPLE_BUILT();
    ManagerOffline first({sampleFolder()}, dir.path());
    // Both managers are alive together. The one made first keeps the engine, and the second stays
    // usable as an object but uninitialised instead of taking the binding over.
    ManagerOffline second({sampleFolder()}, dir.path());
    EXPECT_TRUE(first.isEngineInitialized());
    EXPECT_FALSE(second.isEngineInitialized());
    EXPECT_TRUE(logText().contains("ZeltoQVE is already bound by another offline manager"));
    EXPECT_TRUE(first.hasWorkingDictionaries());
}

// Holds the next manager's engine set-up back, as the store checks of a
// first start hold it, until release(); released at the latest after a
// minute, so that a set-up made on the caller's thread fails the test
// instead of hanging it.
class EngineSetUpGate
{
public:
    // Has to be made before the manager, whose set-up finds the gate through the environment. The
    // gate is a file: the set-up is held until it exists.
    explicit EngineSetUpGate(const QString& path) : m_path(path)
    {
        qputenv("ZELTO_TEST_ENGINE_GATE", QFile::encodeName(path));
        m_fallback = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate is tested before waiting, so a release() that came before this thread
            // got here is not missed. On a timeout the wait ends too, and the gate opens in either
            // case.
            m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_done; });
            open();
        });
    }
    // Releases before joining; the other way round the join would last until the minute is over.
    // The variable is cleared last, so that managers made later are not held back.
    ~EngineSetUpGate()
    {
        release();
        m_fallback.join();
        qunsetenv("ZELTO_TEST_ENGINE_GATE");
    }
    // May be called more than once: a test calls it and the destructor calls it again. The file is
    // created here as well as in the fallback thread, so the gate is open when this returns.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex, so the change cannot slip in between the waiting thread's test
            // of the flag and its going to sleep.
            m_done = true;
        }
        m_changed.notify_all();
        open();
    }

private:
    // Creates an empty file; its existence is the signal. The two threads may both do this, each
    // through its own QFile.
    void open()
    {
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
    }

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, as the fallback thread reads it.
    bool m_done = false;
    std::thread m_fallback;
};

// The constructor returns while the set-up still runs; a search asked for
// meanwhile is neither refused nor told "no dictionary", and gets its page
// once the set-up ends.
TEST_F(ManagerOfflineTest, TheSetUpRunsOffTheCallersThreadAndASearchMeanwhileGetsItsPage)
{
    ASSERT_SAMPLE_BUILT();
    // Declared before the manager and so destroyed after it. If an ASSERT_* ends the test early,
    // the manager's destructor waits for a set-up that is still held, and the fallback thread is
    // what lets it finish.
    EngineSetUpGate gate(dir.filePath("gate"));
    QElapsedTimer made;
    made.start();
    ManagerOffline manager({sampleFolder()}, dir.filePath("logs"));
    // Half of the gate's one-minute fallback: a constructor that waited for the set-up would take
    // about 60 seconds and fail here, while a slow machine still has ample room.
    EXPECT_LT(made.elapsed(), 30000);
    EXPECT_FALSE(manager.isEngineSetUp());
    // The folder is chosen in the constructor, before the engine opens it, so it can be asked for
    // without waiting.
    EXPECT_EQ(sampleFolder(), manager.dictionaryFolder());
    // The caller's event loop goes on.
    bool ran = false;
    QTimer::singleShot(0, &manager, [&ran] { ran = true; });
    // A timer of 0 ms fires from the event loop, so this fails if the set-up blocks the thread
    // that made the manager.
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 30000));

    QSignalSpy spy(&manager, &ManagerOffline::searchReceived);
    const int number =
        manager.searchNoDelay(QStringLiteral("casa"), QString(), true, true, false, 0, QStringLiteral("es"), QString(), kCapture);
    ASSERT_NE(-1, number);
    // Gives a reply queued too early the chance to arrive; without it the empty spy would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_FALSE(manager.isEngineSetUp());
    EXPECT_FALSE(logText().contains("ZeltoQVE WorkingDictionaries"));

    gate.release();
    // The reply comes through the event loop that wait() runs. The search asked for while the gate
    // was closed is answered here without being asked again.
    ASSERT_TRUE(spy.wait(120000));
    const ControlData reply = spy.takeFirst().at(0).value<ControlData>();
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.search.text.contains("casa")) << reply.search.text.left(300).toStdString();
    EXPECT_TRUE(manager.isEngineSetUp());
    EXPECT_TRUE(manager.isEngineInitialized());
    EXPECT_TRUE(manager.hasWorkingDictionaries());
    const QString log = logText();
    EXPECT_FALSE(log.contains("Offline search failed")) << log.toStdString();
    EXPECT_TRUE(log.contains("Dictionary engine set up in "));
}

// Ending the manager, or finalising its engine, while the set-up runs
// waits for the set-up and then frees the engine for the next manager; a
// query made at once waits for the set-up too.
TEST_F(ManagerOfflineTest, EndingDuringTheSetUpWaitsForItAndFreesTheEngine)
{
    ASSERT_SAMPLE_BUILT();
    enum Ending { Destroyed, Finalized, Queried };
    const struct {
        const char* name;
        Ending ending;
    } rows[] = {
        {"destroyed with a search waiting", Destroyed},
        {"finalised", Finalized},
        {"asked for its dictionaries", Queried},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppLog::instance()->shutdown();
        QFile::remove(dir.filePath("zelto.log"));
        AppLog::instance()->init(dir.path());
        {
            EngineSetUpGate gate(dir.filePath("gate"));
            // Rows share one path, and the gate of the row before left its file there. Unless it
            // is removed, this row's set-up would find the gate open at once. The earlier gate's
            // thread has been joined, so it cannot create the file again.
            QFile::remove(dir.filePath("gate"));
            // Held by pointer so that the Destroyed row can end the manager at a chosen point,
            // while the gate is still closed.
            auto manager = std::make_unique<ManagerOffline>(QStringList{sampleFolder()}, dir.filePath("logs"));
            ASSERT_FALSE(manager->isEngineSetUp());
            const char* waitingLine = row.ending == Queried ? nullptr : "Waiting for the dictionary engine's set-up";
            // Let go once the caller is seen waiting (a query logs nothing:
            // let go at once, the caller waits in any case).
            std::thread releaser([this, &gate, waitingLine] {
                QElapsedTimer timer;
                timer.start();
                // Opens the gate after the waiting line is in the log, which proves that the
                // caller was blocked while the set-up ran. After 60 seconds it opens anyway, so a
                // missing line shows as a failed check further down, not as a hang.
                while (waitingLine && !logText().contains(waitingLine) && timer.elapsed() < 60000)
                    QThread::msleep(10);
                gate.release();
            });
            switch (row.ending) {
            case Destroyed:
                // The search is accepted and still unanswered when the manager is destroyed, so
                // the destructor has to deal with both the waiting search and the running set-up.
                EXPECT_NE(-1, manager->searchNoDelay(QStringLiteral("casa"), QString(), true, true, false, 0,
                                              QStringLiteral("es"), QString(), kCapture));
                manager.reset();
                break;
            case Finalized:
                manager->finalizeEngine();
                EXPECT_FALSE(manager->isEngineInitialized());
                EXPECT_FALSE(manager->hasWorkingDictionaries());
                break;
            case Queried:
                // This query blocks until the set-up has ended and then gives the real answer,
                // instead of an early "no"; hence the set-up must be reported as over on the next
                // line.
                EXPECT_TRUE(manager->hasWorkingDictionaries());
                EXPECT_TRUE(manager->isEngineSetUp());
                break;
            }
            // The thread holds references to the gate and to the row's pointer, so it must end
            // before they go out of scope.
            releaser.join();
            // Null in the Destroyed row, where the manager has already gone.
            if (manager) {
                EXPECT_TRUE(manager->isEngineSetUp());
            }
            manager.reset();
        }
        const QString log = logText();
        if (row.ending != Queried) {
            const int waiting = log.indexOf("Waiting for the dictionary engine's set-up to end");
            EXPECT_NE(-1, waiting) << log.toStdString();
            // Compares positions in the log: the end of the set-up must be written after the
            // waiting began. If either line is missing, indexOf() gives -1 and one of the two
            // checks fails.
            EXPECT_GT(log.indexOf("Dictionary engine set up in "), waiting) << log.toStdString();
        }
        // The engine is free again.
        ManagerOffline next({sampleFolder()}, dir.filePath("logs"));
        EXPECT_TRUE(next.isEngineInitialized());
        EXPECT_EQ(0, searchOnce(next, QStringLiteral("casa")).errCode);
    }
}

TEST_F(ManagerOfflineTest, ModeFollowsTheConnectedState)
{
    // One manager serves all the rows, so each row depends on the mode the row before it left;
    // they cannot be reordered.
    ManagerOffline manager({}, dir.path());
    struct Row {
        const char* force;
        bool offline;
        bool changed;
    };
    const Row rows[] = {
        {"0", true, true},    // online at start, now offline
        {"0", true, false},
        {"1", false, true},   // the style sheets are asked for here
        {"1", false, false},
        {"0", true, true},
        {"1", false, true},   // ... but not again
    };
    const QString settingsFile = dir.filePath("settings.xml");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.force);
        qputenv("ZELTO_FORCE_ONLINE", row.force);
        // Deleted before each call, so that finding the file afterwards shows that this very call
        // saved the settings.
        QFile::remove(settingsFile);
        // Starts as the opposite of what is expected, so the check fails if the call leaves the
        // variable untouched.
        bool changed = !row.changed;
        EXPECT_EQ(row.offline, manager.updateOnlineOfflineMode(&changed));
        EXPECT_EQ(row.changed, changed);
        EXPECT_EQ(row.offline, manager.isOfflineMode());
        EXPECT_EQ(row.offline, manager.isDisconnected());
        EXPECT_EQ(!row.offline, manager.isConnected());
        // The settings are saved when the mode changed, and only then (it
        // is asked at every search).
        EXPECT_EQ(row.changed, QFile::exists(settingsFile));
    }
    const QString log = logText();
    // The rows go online twice, in the third and in the last, yet the style sheets are asked for
    // once in the manager's life.
    EXPECT_EQ(1, log.count("Result style sheets"));
    EXPECT_TRUE(log.contains("Offline: connected state Return=FALSE (ZELTO_FORCE_ONLINE=0)"));
    // Back to online for the tests that follow, as the environment is shared by the whole process.
    qputenv("ZELTO_FORCE_ONLINE", "1");
}

TEST_F(ManagerOfflineTest, ALoginFirstKeepsTheStyleSheetsFromBeingAskedAgain)
{
    ManagerOffline manager({}, dir.path());
    manager.setXslRequested();
    qputenv("ZELTO_FORCE_ONLINE", "1");
    // The argument is optional: callers that do not need to know whether the mode changed pass
    // null.
    EXPECT_FALSE(manager.updateOnlineOfflineMode(nullptr));
    EXPECT_EQ(0, logText().count("Result style sheets"));
}

TEST_F(ManagerOfflineTest, OfflineLoginAnswersAtOnce)
{
    ManagerOffline manager({}, dir.path());
    ServerInterface* client = ServerInterface::instance();
    // The client is a single object for the process, so a flag left by another test would make the
    // first log-in be refused.
    client->setLoginInProcess(false);
    QSignalSpy spy(client, &ServerInterface::loginReceived);
    SearchPreferences preferences;
    preferences.language = QStringLiteral("ca");

    const int number = manager.login(QStringLiteral("ana@example.org"), QStringLiteral("secret"), preferences,
                                     QStringLiteral("campaign"));
    EXPECT_NE(-1, number);
    // No event loop has run since the call, so the signal must have been sent from inside login().
    ASSERT_EQ(1, spy.count());  // before the call returned
    const ControlData reply = spy.takeFirst().at(0).value<ControlData>();
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::Login, reply.opCode);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.css.isEmpty());
    EXPECT_FALSE(reply.upgradeProfile);
    EXPECT_TRUE(manager.isOfflineMode());
    // The answer does not end the log-in: the flag stays set until the caller clears it, and that
    // is what makes the next attempt below be refused.
    EXPECT_TRUE(client->isLoginInProcess());
    EXPECT_EQ(QStringLiteral("ana@example.org"), client->userName());
    EXPECT_TRUE(Settings::instance()->skipWelcomeVideoForUser(QStringLiteral("ana@example.org")));
    EXPECT_TRUE(logText().contains("Performing offline login"));
    // The password must not reach the log, even though the log-in itself is recorded there.
    EXPECT_FALSE(logText().contains("secret"));

    // A second log-in while the first is in process is refused silently.
    EXPECT_EQ(-1, manager.login(QStringLiteral("bo@example.org"), QString(), preferences, QString()));
    EXPECT_EQ(0, spy.count());
    EXPECT_TRUE(logText().contains("Ignore login request as another login is in process"));
    EXPECT_EQ(QStringLiteral("ana@example.org"), client->userName());

    client->setLoginInProcess(false);
    const int next = manager.login(QStringLiteral("bo@example.org"), QString(), preferences, QString());
    // Sequence numbers grow from one request to the next, so a late reply can be told from a
    // current one.
    EXPECT_GT(next, number);
    EXPECT_EQ(1, spy.count());
    client->setLoginInProcess(false);
}

// Offline there is no list to fetch, so one placeholder with an empty service id, not active, is
// sent before the call returns. The client also keeps it as its last contents data.
TEST_F(ManagerOfflineTest, OfflineContentsListHoldsOneEmptyContent)
{
    ManagerOffline manager({}, dir.path());
    ServerInterface* client = ServerInterface::instance();
    QSignalSpy spy(client, &ServerInterface::getContentsReceived);

    const int number = manager.getContents(Language::Spanish, true);
    EXPECT_NE(-1, number);
    ASSERT_EQ(1, spy.count());
    const ControlData reply = spy.takeFirst().at(0).value<ControlData>();
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::GetContents, reply.opCode);
    EXPECT_EQ(0, reply.errCode);
    ASSERT_EQ(1, reply.contents.size());
    EXPECT_TRUE(reply.contents.at(0).serviceId.isEmpty());
    EXPECT_FALSE(reply.contents.at(0).active);
    EXPECT_EQ(number, client->lastContentsData().seqNum);
    EXPECT_EQ(1, client->lastContentsData().contents.size());
    EXPECT_TRUE(logText().contains("Time <getContents> = "));

    client->clearLastContentsData();
    EXPECT_TRUE(client->lastContentsData().contents.isEmpty());
    // Clearing drops the list but keeps the sequence number of the request it came from.
    EXPECT_EQ(number, client->lastContentsData().seqNum);
}

// Gives each test a program folder of its own. The registry is redirected into the test's
// directory and its AppPath value points to `base`, so installing and removing contents does not
// touch a real installation.
class ManagerOfflineInstallation : public ManagerOfflineTest
{
protected:
    void SetUp() override
    {
        ManagerOfflineTest::SetUp();
        // Must be set before the value is written below, or the write would go to the registry of
        // the user who runs the tests.
        qputenv("ZELTO_REGISTRY_DIR", folder("registry").toUtf8());
        base = folder("program");
        ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, kProductRegistryKey, "AppPath", base));
    }
    void TearDown() override
    {
        qunsetenv("ZELTO_REGISTRY_DIR");
        // Set by some of the tests and not by SetUp(); clearing it here covers a test that ends
        // early on a failed ASSERT_*.
        qunsetenv("ZELTO_DICTIONARY_FOLDER");
        ManagerOfflineTest::TearDown();
    }
    QString base;
};

TEST_F(ManagerOfflineInstallation, ContentsPathsFollowTheInstallationFolder)
{
    EXPECT_EQ(base, contentsBaseFolder());
    QString path;
    // The result tells whether the folder exists; the path is filled in either way, so a caller
    // can use it to report or create what is missing.
    EXPECT_FALSE(getContentsFolder(path));
    EXPECT_EQ(base + "/contents", path);
    EXPECT_FALSE(getContentsZipPath(path));
    EXPECT_EQ(base + "/contents.zip", path);

    // Without the value: the running program's folder.
    ASSERT_TRUE(Registry::deleteValue(Registry::LocalMachine, kProductRegistryKey, "AppPath"));
    EXPECT_EQ(QCoreApplication::applicationDirPath(), contentsBaseFolder());

    qputenv("ZELTO_DICTIONARY_FOLDER", "relative/dictionaries");
    const QStringList candidates = ManagerOffline::dictionaryFolderCandidates();
    ASSERT_GE(candidates.size(), 2);
    // A relative value of the variable is resolved against the current directory and comes first,
    // ahead of the contents folder beside the program.
    EXPECT_EQ(QDir::current().absoluteFilePath("relative/dictionaries"), candidates.at(0));
    EXPECT_EQ(QCoreApplication::applicationDirPath() + "/contents", candidates.at(1));
    if (sampleBuilt()) {
        // The developer's sample comes last, so that it cannot hide installed contents.
        EXPECT_EQ(sampleFolder(), candidates.last());
    }
}

TEST_F(ManagerOfflineInstallation, UninstallRemovesTheContentsFolder)
{
    ASSERT_SAMPLE_BUILT();
    // The installed contents: a copy of the sample that the engine uses.
    const QString contents = base + "/contents";
    ASSERT_TRUE(QDir().mkpath(contents + "/models"));
    // Copies the top-level files only. The models are reached through the link made below.
    for (const QString& name : QDir(sampleFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(sampleFolder() + "/" + name, contents + "/" + name));
    // A link inside the folder that will be removed: a removal that followed it would delete the
    // sample's own models, which other tests use.
    ASSERT_TRUE(QFile::link(sampleFolder() + "/models", contents + "/models/linked"));

    ManagerOffline manager(ManagerOffline::dictionaryFolderCandidates(), dir.path());
    // The sample is usable too, so this shows that installed contents win over it.
    EXPECT_EQ(contents, manager.dictionaryFolder());
    EXPECT_TRUE(manager.hasWorkingDictionaries());

    // Without an archive the installation fails, and the contents already there stay, as the
    // uninstall below still finds them.
    EXPECT_FALSE(manager.installOfflineContents());
    EXPECT_TRUE(logText().contains("Offline installation: detected previous folder ..."));
    EXPECT_TRUE(logText().contains("Offline installation error: no such file " + base + "/contents.zip"));

    EXPECT_TRUE(manager.uninstallOfflineContents());
    // The uninstall ends the engine as well, so that it does not go on using files that have been
    // removed.
    EXPECT_FALSE(manager.isEngineInitialized());
    EXPECT_FALSE(QFileInfo::exists(contents));
    // The link went, not what it pointed to.
    EXPECT_TRUE(QFileInfo::exists(sampleFolder() + "/models"));
    EXPECT_TRUE(logText().contains("Offline uninstall: removing offline contents ..."));
    // With no contents folder left there is nothing to remove, and that is reported as false.
    EXPECT_FALSE(manager.uninstallOfflineContents());
}

struct InstallCase
{
    const char* name;
    std::optional<QByteArray> archive;      // nullopt: no contents.zip
    std::map<QString, QByteArray> before;   // files below the base folder
    bool expected;
    // Regular expressions, not plain text, so dots and backslashes in the expected names are
    // escaped. Each must be found somewhere in the log of its row.
    QStringList logged;
    // Files below the base folder afterwards, with contents.zip left out. A refused install
    // usually repeats `before` here; the row with entries outside contents/ is the exception.
    std::map<QString, QByteArray> after;
};

// Sets name and data and leaves the other fields at the writer's defaults; tests that need a
// damaged or stored entry change those fields afterwards.
ZipEntryLayout zipEntry(const QByteArray& name, const QByteArray& data)
{
    ZipEntryLayout entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

std::vector<InstallCase> installCases()
{
    using Files = std::map<QString, QByteArray>;
    ZipEntryLayout corrupt = zipEntry("contents/b.tcb", "bytes that the CRC does not match");
    // Not the checksum of the data above, so the damage is noticed when the entry has been
    // unpacked, after the good entry before it.
    corrupt.storedCrc = 77;
    // Has an explicit entry for the contents folder but none for models/, so the installer must
    // create that parent itself.
    const QByteArray contents = writeZip({ zipEntry("contents/", ""), zipEntry("contents/a.cfg", "new a"),
                                           zipEntry("contents/models/m.tcb", "model") });
    // Three outcomes are covered. A good archive is merged over what is there, keeping files it
    // does not name. A damaged or blocked one changes nothing. One with items outside contents/
    // returns false but still installs the permitted items: "contents/./c.cfg" arrives as
    // contents/c.cfg, while "contents.bak/a.cfg" and the name with a backslash do not start with
    // "contents/" and are refused.
    return {
        { "no archive", std::nullopt, Files{}, false,
          { "WARN System - [^\\n]*Offline installation error: no such file .*/program/contents.zip" }, Files{} },
        { "empty archive", zipwriter::endRecord(0, 0, 0, QByteArray()), Files{}, true, {}, Files{} },
        { "fresh installation", contents, Files{}, true,
          { "INFO System - [^\\n]*Offline installation: found item contents/a.cfg",
            "Offline installation: found item contents/models/m.tcb" },
          Files{ { "contents/a.cfg", "new a" }, { "contents/models/m.tcb", "model" } } },
        { "over a previous folder", contents,
          Files{ { "contents/a.cfg", "old a" }, { "contents/user.txt", "kept" } }, true,
          { "INFO System - [^\\n]*Offline installation: detected previous folder \\.\\.\\." },
          Files{ { "contents/a.cfg", "new a" }, { "contents/models/m.tcb", "model" },
                 { "contents/user.txt", "kept" } } },
        // The entry before the corrupted one is not installed either: the
        // contents folder stays as it was.
        { "corrupted entry", writeZip({ zipEntry("contents/a.cfg", "fine"), corrupt }), Files{}, false,
          { "WARN System - [^\\n]*Offline installation error: failed extraction Corrupted archive\\." },
          Files{} },
        { "corrupted entry over a previous folder", writeZip({ zipEntry("contents/a.cfg", "fine"), corrupt }),
          Files{ { "contents/a.cfg", "old a" }, { "contents/b.tcb", "old b" } }, false,
          { "Offline installation error: failed extraction Corrupted archive\\." },
          Files{ { "contents/a.cfg", "old a" }, { "contents/b.tcb", "old b" } } },
        { "not an archive", QByteArray("not a zip at all, just text"), Files{}, false,
          { "Offline installation error: bad file Invalid or incompatible zip archive\\." }, Files{} },
        // The base folder is the launcher's own: nothing but the contents
        // folder may be written there.
        { "entries outside contents/",
          writeZip({ zipEntry("contents/a.cfg", "new a"), zipEntry("libs/logger.conf.xml", "<logger/>"),
                     zipEntry("zelto_loader", "not the launcher"), zipEntry("contents.bak/a.cfg", "x"),
                     zipEntry("contents\\b.cfg", "x"), zipEntry("contents/./c.cfg", "c") }),
          Files{}, false,
          { "WARN System - [^\\n]*Offline installation warning: refused item outside contents/ libs/logger\\.conf\\.xml",
            "refused item outside contents/ zelto_loader",
            "refused item outside contents/ contents\\.bak/a\\.cfg",
            "refused item outside contents/ contents\\\\b\\.cfg" },
          Files{ { "contents/a.cfg", "new a" }, { "contents/c.cfg", "c" } } },
        // An entry that cannot take its place fails the install whole: the
        // contents folder keeps every file as it was, none of the new ones.
        { "a folder where the archive puts a file",
          writeZip({ zipEntry("contents/dictionaries.cfg", "new cfg"), zipEntry("contents/VERSION", "2"),
                     zipEntry("contents/new.tcb", "new"), zipEntry("contents/stop_words.tcb", "words") }),
          Files{ { "contents/dictionaries.cfg", "old cfg" }, { "contents/VERSION", "1" },
                 { "contents/stop_words.tcb/inside", "x" } },
          false,
          { "WARN System - [^\\n]*Offline installation error: can not move the unpacked contents to "
            ".*/program/contents/stop_words\\.tcb" },
          Files{ { "contents/dictionaries.cfg", "old cfg" }, { "contents/VERSION", "1" },
                 { "contents/stop_words.tcb/inside", "x" } } },
        { "a file where the archive puts a folder", contents,
          Files{ { "contents/a.cfg", "old a" }, { "contents/models", "a file" } }, false,
          { "can not move the unpacked contents to .*/program/contents/models\\n" },
          Files{ { "contents/a.cfg", "old a" }, { "contents/models", "a file" } } },
        { "entry climbing out", writeZip({ zipEntry("contents/a.cfg", "fine"), zipEntry("contents/../../evil", "x") }),
          Files{}, false,
          { "Offline installation error: failed extraction An entry name leaves the target folder\\." },
          Files{} },
    };
}

TEST_F(ManagerOfflineInstallation, InstallsTheContentsArchive)
{
    ManagerOffline manager({}, dir.path());
    for (const InstallCase& row : installCases()) {
        SCOPED_TRACE(row.name);
        // Starts each row from an empty program folder, so that files installed by one row do not
        // count as previous contents in the next.
        ASSERT_TRUE(QDir(base).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(base));
        for (const auto& file : row.before)
            writeFileBelow(base, file.first, file.second);
        if (row.archive)
            writeFileBelow(base, "contents.zip", *row.archive);
        // The log grows over the rows; the checks look at the part written after this point.
        const int logStart = logText().size();

        EXPECT_EQ(row.expected, manager.installOfflineContents());
        const QString log = logText().mid(logStart);
        EXPECT_TRUE(log.contains("Offline installation: checking offline contents status ..."));
        // The rows with files beforehand all have them below contents/, so the message must appear
        // for exactly those rows.
        EXPECT_EQ(!row.before.empty(), log.contains("detected previous folder"));
        // 22 bytes is a zip end record alone, without a comment: the empty archive, which installs
        // successfully with no item.
        if (row.archive && row.archive->size() == 22) {
            EXPECT_FALSE(log.contains("found item"));
        }
        for (const QString& line : row.logged)
            EXPECT_TRUE(log.contains(QRegularExpression(line))) << line.toStdString() << "\n" << log.toStdString();
        std::map<QString, QByteArray> after = filesBelow(base);
        // The installer leaves the archive where it was, and the table does not list it. Erasing a
        // key that is absent does nothing.
        after.erase("contents.zip");
        EXPECT_EQ(row.after, after);
        // Looks one level above the base folder. From contents/, the name "contents/../../evil"
        // would lead there, and the "e*" filter would list it beside the two expected folders.
        EXPECT_EQ(QStringList({ "program", "registry" }), QDir(dir.path()).entryList(QStringList{ "p*", "r*", "e*" }, QDir::AllEntries | QDir::NoDotAndDotDot));
    }
}

// A contents folder that is a link (here to another file system, where
// there is one) is updated where it leads, in one step there, and stays a
// link.
TEST_F(ManagerOfflineInstallation, AContentsFolderThatIsALinkIsUpdatedWhereItLeads)
{
    const QString shm = QStringLiteral("/dev/shm");
    // /dev/shm is usually a file system in memory, and a rename cannot cross file systems. New
    // files unpacked beside the link, not beside its target, could then not be moved into place.
    QTemporaryDir elsewhere((QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + "/zelto-contents-XXXXXX");
    ASSERT_TRUE(elsewhere.isValid());
    const QString real = elsewhere.path() + "/dictionaries";
    writeFileBelow(real, "a.cfg", "old a");
    // Not in the archive, so it must come through the update unchanged.
    writeFileBelow(real, "user.txt", "kept");
    ASSERT_TRUE(QFile::link(real, base + "/contents"));
    writeFileBelow(base, "contents.zip",
                   writeZip({ zipEntry("contents/a.cfg", "new a"), zipEntry("contents/models/m.tcb", "model") }));

    ManagerOffline manager({}, dir.path());
    QString reason;
    EXPECT_TRUE(manager.installOfflineContents(&reason)) << reason.toStdString();
    // Replacing the name itself would turn the link into a plain folder and leave the real one out
    // of date.
    EXPECT_EQ(real, QFileInfo(base + "/contents").symLinkTarget());
    EXPECT_EQ((std::map<QString, QByteArray>{ { "a.cfg", "new a" }, { "models/m.tcb", "model" }, { "user.txt", "kept" } }),
              filesBelow(real));
    // Nothing is left beside either.
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    // The listing takes in hidden and system entries, so an unpacking folder left beside the
    // target, or beside the link in the next check, would be seen.
    EXPECT_EQ(QStringList{ "dictionaries" }, QDir(elsewhere.path()).entryList(all));
    EXPECT_EQ(QStringList({ "contents", "contents.zip" }), QDir(base).entryList(all));
}

// An install where folders cannot be exchanged moves the old contents aside,
// then the new ones in; one cut short between the two leaves no contents
// folder. The next start (and an install or uninstall) puts the old ones
// back; with a contents folder in place nothing set aside is touched.
TEST_F(ManagerOfflineInstallation, ContentsSetAsideByAnInstallCutShortArePutBack)
{
    using Files = std::map<QString, QByteArray>;
    // What the interrupted install had moved aside. "user.txt" is in no archive here, so finding
    // it afterwards proves that the old contents came back.
    const Files old{ { "a.cfg", "old a" }, { "user.txt", "kept" } };
    const struct
    {
        const char* what;
        bool contentsInPlace;
        const char* action;  // "start", "install" or "uninstall"
        bool restored;
        Files after;  // below base
    } rows[] = {
        { "a start", false, "start", true,
          { { "contents/a.cfg", "old a" }, { "contents/user.txt", "kept" } } },
        { "an install", false, "install", true,
          { { "contents/a.cfg", "new a" }, { "contents/user.txt", "kept" } } },
        { "an uninstall", false, "uninstall", true, {} },
        { "contents in place", true, "start", false,
          { { "contents/a.cfg", "current a" },
            { "contents.unpacking-Ab12Cd/contents.previous/a.cfg", "old a" },
            { "contents.unpacking-Ab12Cd/contents.previous/user.txt", "kept" },
            { "contents.unpacking-Ab12Cd/contents/a.cfg", "new a" } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Made before the set-aside files are laid down, so whatever is restored was restored by
        // the action of this row.
        ManagerOffline manager({}, dir.path());
        ASSERT_TRUE(QDir(base).removeRecursively());
        for (const auto& file : old)
            writeFileBelow(base + "/contents.unpacking-Ab12Cd/contents.previous", file.first, file.second);
        // The new files the interrupted install had unpacked but not moved in. They must not be
        // taken for the old contents, which lie beside them in contents.previous.
        writeFileBelow(base + "/contents.unpacking-Ab12Cd/contents", "a.cfg", "new a");
        if (row.contentsInPlace)
            writeFileBelow(base + "/contents", "a.cfg", "current a");

        const int logStart = logText().size();
        bool restored = false;
        if (std::string(row.action) == "start") {
            restored = ManagerOffline::restoreContentsSetAside();
        } else if (std::string(row.action) == "install") {
            // The archive holds a.cfg alone. The row expects user.txt as well, so the old contents
            // have to be put back before the new file is merged over them.
            writeFileBelow(base, "contents.zip", writeZip({ zipEntry("contents/a.cfg", "new a") }));
            QString reason;
            EXPECT_TRUE(manager.installOfflineContents(&reason)) << reason.toStdString();
            // Removed so that the comparison below sees the contents and any leftover unpacking
            // folder, without the archive.
            ASSERT_TRUE(QFile::remove(base + "/contents.zip"));
            restored = logText().mid(logStart).contains("had set aside are back");
        } else {
            // Succeeds although no contents folder stood there: the set-aside one is put back
            // first and then removed, so nothing is left below the base folder.
            EXPECT_TRUE(manager.uninstallOfflineContents());
            restored = logText().mid(logStart).contains("had set aside are back");
        }
        EXPECT_EQ(row.restored, restored);
        EXPECT_EQ(row.after, filesBelow(base));
    }

    // Where a link stands at the name, they are put back where it leads.
    ASSERT_TRUE(QDir(base).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(base));
    const QString real = folder("elsewhere") + "/dictionaries";
    // The set-aside folder stands beside the link's target and takes its name from the target,
    // "dictionaries", not from the link.
    for (const auto& file : old)
        writeFileBelow(real + ".unpacking-Xy34Zw/contents.previous", file.first, file.second);
    // At this point the link leads to a folder that does not exist. It still has to be followed,
    // or the old contents would be looked for beside the link and not found.
    ASSERT_TRUE(QFile::link(real, base + "/contents"));
    EXPECT_TRUE(ManagerOffline::restoreContentsSetAside());
    EXPECT_EQ(old, filesBelow(real));
    // The unpacking folder has to go once its contents are back.
    EXPECT_EQ(QStringList{ "dictionaries" },
              QDir(folder("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The entry count of contents.zip is bounded: an archive with more entries
// than allowed is refused while its directory is read, before anything is
// unpacked (tens of thousands of entries took minutes to unpack); one within
// the bound installs as before.
TEST_F(ManagerOfflineInstallation, AnArchiveWithMoreEntriesThanAllowedIsRefusedWhole)
{
    // Makes small entries f0.txt, f1.txt and so on, each holding the last digit of its number, so
    // f7.txt holds "7" and one file can be checked by content.
    const auto archive = [](int entries) {
        QList<ZipEntryLayout> list;
        for (int i = 0; i < entries; ++i)
            list.append(zipEntry("contents/f" + QByteArray::number(i) + ".txt", QByteArray::number(i % 10)));
        return writeZip(list);
    };
    // A small bound set by the test lets an archive that fits be unpacked quickly. The shipped
    // bound is tried with one entry too many, which is refused before unpacking.
    const int cap = 50;
    const int wide = ManagerOffline::DefaultMaxContentsEntries;
    const struct {
        const char* name;
        int limit;
        int entries;
        bool expected;
    } rows[] = {
        { "at the bound", cap, cap, true },
        { "one past the bound", cap, cap + 1, false },
        { "one past the shipped bound", wide, wide + 1, false },
    };
    ManagerOffline manager({}, dir.path());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(base).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(base));
        writeFileBelow(base, "contents.zip", archive(row.entries));
        // The manager is shared by the rows, so the limit is set again for each.
        manager.setMaxContentsEntries(row.limit);
        const int logStart = logText().size();
        QString reason;

        EXPECT_EQ(row.expected, manager.installOfflineContents(&reason));
        const QString log = logText().mid(logStart);
        std::map<QString, QByteArray> after = filesBelow(base);
        after.erase("contents.zip");
        if (row.expected) {
            EXPECT_EQ(std::size_t(row.entries), after.size());
            EXPECT_EQ(QByteArray("7"), after["contents/f7.txt"]);
        } else {
            EXPECT_TRUE(after.empty());
            // No item is logged, which shows that the refusal comes before the entries are gone
            // through.
            EXPECT_FALSE(log.contains("found item"));
            EXPECT_TRUE(log.contains("Offline installation error: bad file The archive holds more entries than allowed."))
                << log.toStdString();
            // The caller gets the cause as text as well, ending with the same sentence as the log
            // line.
            EXPECT_TRUE(reason.endsWith("cannot be read: The archive holds more entries than allowed."))
                << reason.toStdString();
        }
    }
}

// A contents archive whose entries unpack to more than allowed is refused
// before anything is written: the limit is 100 times the archive's size,
// at least 64 MiB and at most 8 GiB, or what a test sets.
TEST_F(ManagerOfflineInstallation, AnArchiveThatUnpacksPastTheLimitIsRefusedWhole)
{
    using Files = std::map<QString, QByteArray>;
    const Files before{ { "contents/a.cfg", "old a" } };
    QList<ZipEntryLayout> manySmall{ zipEntry("contents/a.cfg", "new a") };
    for (int i = 0; i < 100; ++i)
        manySmall << zipwriter::deflatedZeros("contents/part" + QByteArray::number(i), 1024 * 1024);
    // Unpacks to 32 MiB plus the 5 bytes of "new a", that is 33554437 bytes. The last two rows set
    // the ceiling to that number and to one less, so a total equal to the ceiling must pass.
    const QByteArray fitting = writeZip({ zipEntry("contents/a.cfg", "new a"),
                                          zipwriter::deflatedZeros("contents/zeros", 32 * 1024 * 1024) });
    const struct
    {
        const char* name;
        QByteArray archive;
        qint64 maxBytes;  // 0: the shipped ceiling
        bool expected;
    } rows[] = {
        { "1 GiB from about 1 MB",
          writeZip({ zipEntry("contents/a.cfg", "new a"), zipwriter::deflatedZeros("contents/zeros", 1u << 30) }), 0,
          false },
        { "100 MiB in 100 entries", writeZip(manySmall), 0, false },
        { "32 MiB, under the 64 MiB floor", fitting, 0, true },
        { "at a ceiling set by a test", fitting, 32 * 1024 * 1024 + 5, true },
        { "one byte past it", fitting, 32 * 1024 * 1024 + 4, false },
    };
    // Guards the first row: at under 1100 KiB, 100 times the archive is below 108 MiB, far less
    // than the 1 GiB inside. A larger archive could raise its own limit and make the row
    // meaningless.
    ASSERT_LT(rows[0].archive.size(), 1100 * 1024);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(base).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(base));
        for (const auto& file : before)
            writeFileBelow(base, file.first, file.second);
        writeFileBelow(base, "contents.zip", row.archive);
        ManagerOffline manager({}, dir.path());
        // A value of 0 leaves the manager's own rule in force, which the first three rows are
        // meant to test.
        if (row.maxBytes > 0)
            manager.setMaxContentsBytes(row.maxBytes);
        const int logStart = logText().size();
        QString reason;

        EXPECT_EQ(row.expected, manager.installOfflineContents(&reason));
        const QString log = logText().mid(logStart);
        std::map<QString, QByteArray> after = filesBelow(base);
        after.erase("contents.zip");
        if (row.expected) {
            EXPECT_EQ(QByteArray("new a"), after["contents/a.cfg"]);
            EXPECT_EQ(32 * 1024 * 1024, after["contents/zeros"].size());
            continue;
        }
        // Even a.cfg, which comes first and would fit, keeps its old bytes.
        EXPECT_EQ(before, after);
        // filesBelow() does not show empty folders, so an unpacking folder left behind is looked
        // for by listing the base folder.
        EXPECT_EQ(QStringList({ "contents", "contents.zip" }),
                  QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_TRUE(log.contains("Offline installation error: failed extraction The archive unpacks to more than "
                                 "allowed."))
            << log.toStdString();
        EXPECT_TRUE(reason.endsWith("The archive unpacks to more than allowed.")) << reason.toStdString();
    }
}

// The free space below the program folder is asked before anything is
// written: too little refuses the archive and leaves the contents folder as
// it was.
TEST_F(ManagerOfflineInstallation, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeWriting)
{
    using Files = std::map<QString, QByteArray>;
    const Files before{ { "contents/a.cfg", "old a" } };
    // Needs 1048581 bytes unpacked: 1 MiB of zeros and the 5 bytes of "new a". Compressed it is
    // much smaller, so the 512 KiB row fails only if the unpacked size is what gets compared.
    const QByteArray archive =
        writeZip({ zipEntry("contents/a.cfg", "new a"), zipwriter::deflatedZeros("contents/zeros", 1024 * 1024) });
    const struct
    {
        const char* name;
        qint64 free;
        bool expected;
    } rows[] = {
        { "nothing free", 0, false },
        { "half of what it needs", 512 * 1024, false },
        { "room enough", 64 * 1024 * 1024, true },
        { "free space unknown", -1, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(base).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(base));
        for (const auto& file : before)
            writeFileBelow(base, file.first, file.second);
        writeFileBelow(base, "contents.zip", archive);
        ManagerOffline manager({}, dir.path());
        QStringList asked;
        const qint64 free = row.free;
        // Stands in for the real disk query, so the rows do not depend on the machine, and records
        // which folder was asked about.
        manager.setFreeSpaceQuery([&asked, free](const QString& folder) {
            asked << folder;
            return free;
        });
        QString reason;

        EXPECT_EQ(row.expected, manager.installOfflineContents(&reason)) << reason.toStdString();
        ASSERT_EQ(asked.size(), 1);
        // The question has to concern a place below the program folder, as the unpacked files go
        // there and another folder could be on another disk.
        EXPECT_TRUE(asked.front().startsWith(base + "/")) << asked.front().toStdString();
        std::map<QString, QByteArray> after = filesBelow(base);
        after.erase("contents.zip");
        if (row.expected) {
            EXPECT_EQ(QByteArray("new a"), after["contents/a.cfg"]);
            EXPECT_EQ(1024 * 1024, after["contents/zeros"].size());
        } else {
            EXPECT_EQ(before, after);
            EXPECT_TRUE(reason.endsWith("Not enough free disk space to unpack the archive.")) << reason.toStdString();
        }
        EXPECT_EQ(QStringList({ "contents", "contents.zip" }),
                  QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// The installation replaces the files of a contents folder that an engine
// has open; that engine goes on answering from the files it opened.
TEST_F(ManagerOfflineInstallation, InstallsUnderARunningEngine)
{
    ASSERT_SAMPLE_BUILT();
    QList<ZipEntryLayout> entries;
    // Walks the sample and turns its files into entries below "contents/". `prefix` ends with a
    // slash, so names are joined without adding another. The lambda calls itself for subfolders,
    // hence the std::function.
    std::function<void(const QString&, const QString&)> add = [&](const QString& folder, const QString& prefix) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                add(info.filePath(), prefix + info.fileName() + "/");
            } else {
                QFile file(info.filePath());
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                entries << zipEntry((prefix + info.fileName()).toUtf8(), file.readAll());
                // The large language models are stored, to keep the test quick.
                if (entries.last().data.size() > 1024 * 1024)
                    entries.last().method = 0;
            }
        }
    };
    add(sampleFolder(), "contents/");
    // Makes sure that the archive really carries the dictionaries; a nearly empty one would make
    // the checks below fail for an unrelated reason.
    ASSERT_GT(entries.size(), 3);
    writeFileBelow(base, "contents.zip", writeZip(entries));

    std::unique_ptr<ManagerOffline> installer(new ManagerOffline({}, dir.path()));
    ASSERT_TRUE(installer->installOfflineContents());
    // Ended before the next manager is made, so that the engine is free for the one that has to
    // search the installed contents.
    installer.reset();

    ManagerOffline manager(ManagerOffline::dictionaryFolderCandidates(), dir.path());
    ASSERT_EQ(base + "/contents", manager.dictionaryFolder());
    // The answer to compare with later. It also makes sure that the engine has its set-up behind
    // it before the files are replaced.
    const ControlData before = searchOnce(manager, QStringLiteral("casa"));
    ASSERT_EQ(0, before.errCode);

    // A second installation of the same contents, while the engine has
    // every file open: each file is replaced by a new one.
    const QFileInfo oldConfig(base + "/contents/dictionaries.cfg");
    const ino_t oldInode = inodeOf(base + "/contents/dictionaries.cfg");
    ASSERT_TRUE(manager.installOfflineContents());
    // A file overwritten in place would keep its inode, and the running engine would see its data
    // change. A different inode means that a new file took over the name while the opened one
    // stayed intact.
    EXPECT_NE(oldInode, inodeOf(base + "/contents/dictionaries.cfg"));
    const ControlData after = searchOnce(manager, QStringLiteral("casa"));
    EXPECT_EQ(0, after.errCode);
    EXPECT_TRUE(after.search.text.contains("casa")) << after.search.text.left(300).toStdString();
    // Both installations have the same contents, so the whole page must be identical, not merely
    // free of errors.
    EXPECT_EQ(before.search.text, after.search.text);
    Q_UNUSED(oldConfig);
}

TEST_F(ManagerOfflineInstallation, TheProcessWideManagerUsesTheDeveloperFolder)
{
    ASSERT_SAMPLE_BUILT();
    // Set before the first call of instance(), which makes the manager; later calls return the
    // same object, so a change of the variable afterwards would come too late.
    qputenv("ZELTO_DICTIONARY_FOLDER", sampleFolder().toUtf8());
    qputenv("XDG_DATA_HOME", folder("data").toUtf8());
    ManagerOffline* manager = ManagerOffline::instance();
    EXPECT_EQ(manager, ManagerOffline::instance());
    EXPECT_EQ(sampleFolder(), manager->dictionaryFolder());
    EXPECT_TRUE(manager->isEngineInitialized());
    EXPECT_TRUE(manager->hasWorkingDictionaries());
    // Runs a search through the shared manager, as the application would, to show that it is bound
    // and not merely pointing at the right folder.
    EXPECT_EQ(0, searchOnce(*manager, QStringLiteral("casa")).errCode);
    // The engine logs into the data folder.
    EXPECT_TRUE(logText().contains("QVE log path=" + dir.filePath("data") + "/Orvantis/Zelto"));
    // Leave the engine free for the tests that follow in this process.
    manager->finalizeEngine();
    qunsetenv("XDG_DATA_HOME");
}

}  // namespace
