// Every file the program rewrites goes through one save routine: a failure at
// any step keeps the old file byte for byte and is reported to the caller,
// and a symbolic link at the file's name is never written through.

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include <json/json.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicSave.h"
#include "OfflineTestSupport.h"
#include "ZipWriter.h"
#include "capture/CaptureHelperRecord.h"
#include "core/JsonFile.h"
#include "core/UnsavedDataNotice.h"
#include "desktop/AutoRun.h"
#include "desktop/ProductRegistry.h"
#include "desktop/StartMenuShortcut.h"
#include "offline/ManagerOffline.h"
#include "platform/Registry.h"
#include "services/Analytics.h"
#include "services/FocusTimeTracker.h"

namespace {

// The step to fail and the file (the end of its path) it fails for.
AtomicSave::Step g_failStep = AtomicSave::Step::None;
// Kept with its leading slash, so that "/settings.xml" matches that file but not
// "/old_settings.xml". While it is empty it matches every path, and the step alone decides.
std::string g_failFile;

// Returns the error number the step is to fail with, or 0 to let it go on. The length test has to
// come first: for a path of 5 characters and a name of 13 the subtraction would wrap around, and
// compare would throw. With "/d/settings.xml" and "/settings.xml" it compares from position 15 -
// 13 = 2 and matches.
int injectFault(AtomicSave::Step step, const std::string& path)
{
    const bool match = step == g_failStep && path.size() >= g_failFile.size()
                       && path.compare(path.size() - g_failFile.size(), g_failFile.size(), g_failFile) == 0;
    return match ? ENOSPC : 0;
}

// A file that cannot be opened gives a marker text instead of an empty array, so a lost file is
// not mistaken for an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Uses lstat, so a link is described itself and not the file it points to; the link checks depend
// on that. If the call fails, the zeroed mode is neither a regular file nor a link.
struct stat statOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Whatever is left beside the file besides itself: a save's temporary name
// or a contents install's staging folder (the registry's lock file stays).
QStringList leftoversBeside(const QString& path)
{
    const QFileInfo info(path);
    // The pattern needs a dot after the full name, so settings.xml itself is not listed but
    // settings.xml.tmp would be. Hidden and System are asked for because a plain listing leaves
    // out dot files and broken links.
    QStringList left = info.absoluteDir().entryList({ info.fileName() + ".*" },
                                                    QDir::AllEntries | QDir::Hidden | QDir::System);
    left.removeAll(info.fileName() + ".lock");
    // Looks one level up, because an entry at contents/stop_words.tcb has its staging folder
    // beside contents, not inside it.
    left += QDir(info.absolutePath() + "/..").entryList({ "contents.unpacking-*" }, QDir::AllEntries);
    return left;
}

// SetUp saves these variables and TearDown puts them back, matched by index. A variable that SetUp
// newly redirects has to be added here too, or its test value would outlive the test.
const char* const kEnvironment[] = { "ZELTO_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" };

// Points the registry and the XDG folders into the test's temporary folder and installs the fault
// hook, so that the writers under test touch no real user files. Faults stay off until a test sets
// both the step and the file.
class ProgramFileSaves : public OfflineTest
{
protected:
    void SetUp() override
    {
        // Comes first because it checks the temporary folder, in which folder() creates all the
        // others.
        OfflineTest::SetUp();
        for (const char* name : kEnvironment)
            m_saved.append(qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv("ZELTO_REGISTRY_DIR", folder("registry").toUtf8());
        qputenv("XDG_CONFIG_HOME", folder("config").toUtf8());
        qputenv("XDG_DATA_HOME", folder("share").toUtf8());
        // Open to its owner only, as the XDG rules ask of a runtime folder.
        const QString runtime = folder("runtime");
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        data = folder("data");
        base = folder("program");
        // Has to follow the redirection of the registry folder, so that the value lands in the
        // test's own hive.
        ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, kProductRegistryKey, "AppPath", base));
        AtomicSave::setFault(injectFault);
    }

    void TearDown() override
    {
        // The hook, the step and the notice are shared by the whole process, so they are cleared
        // here to keep a fault from reaching the next test.
        AtomicSave::setFault(nullptr);
        g_failStep = AtomicSave::Step::None;
        UnsavedDataNotice::instance()->reset();
        for (int i = 0; i < int(sizeof kEnvironment / sizeof *kEnvironment); ++i) {
            // Null means the variable was not set before. It is removed again, because a variable
            // set to an empty value is not the same as an unset one.
            if (m_saved.at(i).isNull())
                qunsetenv(kEnvironment[i]);
            else
                qputenv(kEnvironment[i], m_saved.at(i));
        }
        OfflineTest::TearDown();
    }

    // The folder given to the settings, analytics and tracker objects; base plays the folder the
    // program is installed in.
    QString data;
    QString base;

private:
    // Old values in the order of kEnvironment, null for a variable that was not set.
    QList<QByteArray> m_saved;
};

// One file the program writes: where it is and its writer, which saves a
// version of its own for each round and says whether it saved.
struct SavedFile
{
    const char* name;
    // A function, because the place may depend on the environment; it is called when the file's
    // turn comes.
    std::function<QString()> path;
    // A new round normally means new content, so a save that wrongly got through shows in the
    // bytes. The autostart entry and the capture record ignore the round; for them the inode
    // comparison has to show it.
    std::function<bool(int round)> save;
    // The registry refuses a hive that is a link and leaves it, and so does
    // the menu entry, which is not read through one: the save fails. Every
    // other writer replaces the link with the new file.
    bool linkRefused = false;
};

} // namespace

// Takes each file through rounds 0 to 8. Round 0 lays down the old file, rounds 1 to 6 fail at one
// step each, round 7 saves without a fault, and round 8 meets a link in the file's place.
TEST_F(ProgramFileSaves, AFailedStepKeepsTheOldFileAndALinkIsNeverWrittenThrough)
{
    ManagerOffline contents({}, dir.path());
    const QString menuEntry = startMenuShortcutPath();
    // The writer below creates the installer's entry with a plain QFile, which does not make
    // missing folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(menuEntry).absolutePath()));
    // The path of the running test program. Together with getpid() it gives the capture record a
    // process that really exists.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();

    const std::vector<SavedFile> files = {
        { "settings.xml", [&] { return data + "/settings.xml"; },
          [&](int round) {
              Settings settings;
              settings.setDataDir(data);
              settings.setUsername(QString("user%1@example.com").arg(round));
              return settings.save();
          } },
        { "analytics.json", [&] { return data + "/analytics.json"; },
          [&](int round) {
              Analytics analytics;
              analytics.setOffline();
              analytics.setDataDir(data);
              analytics.event(QString("Round%1").arg(round));
              return analytics.savePending();
          } },
        { "time_tracker.json", [&] { return data + "/time_tracker.json"; },
          [&](int round) {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              // The round goes into both the start and the length: round 2 starts at 1700000000002
              // ms and lasts 2 seconds.
              tracker.addPeriod(QDateTime::fromMSecsSinceEpoch(1700000000000 + round), round);
              return tracker.save();
          } },
        { "the user's registry hive", [&] { return Registry::hiveFile(Registry::CurrentUser); },
          [&](int round) {
              return Registry::writeNumber(Registry::CurrentUser, "SOFTWARE/Orvantis/Zelto", "Round", round);
          },
          true },
        { "the autostart entry", [&] { return dir.filePath("config/autostart/zelto.desktop"); },
          [&](int) { return setAutoRun(true); } },
        { "the menu entry", [&] { return menuEntry; },
          [&](int round) {
              // The installer's entry, which the program only changes.
              if (!QFileInfo::exists(menuEntry) && !QFileInfo(menuEntry).isSymLink()) {
                  // Written directly and not through the save routine, so an injected fault cannot
                  // hit it. The condition also asks for a link because exists() follows links and
                  // would report a dangling one as absent.
                  QFile entry(menuEntry);
                  entry.open(QIODevice::WriteOnly);
                  entry.write("[Desktop Entry]\nName=Zelto\n");
              }
              // Successive rounds give different pairs: round 2 passes 2 and 2, round 7 passes 1
              // and 7.
              return setStartMenuShortcutHotkey(round % 3, round % 26);
          },
          true },
        { "a browser's extension list", [&] { return data + "/external_extensions.json"; },
          [&](int round) {
              Json::Value root(Json::objectValue);
              root["round"] = round;
              return writeJsonFile(data + "/external_extensions.json", root);
          } },
        { "an entry of the offline contents", [&] { return base + "/contents/stop_words.tcb"; },
          [&](int round) {
              ZipEntryLayout entry;
              entry.name = "contents/stop_words.tcb";
              // One letter per round, 'a' in round 0 and 'b' in round 1, so the unpacked file
              // tells which archive it came from.
              entry.data = QByteArray(12032, char('a' + round % 26));
              QFile archive(base + "/contents.zip");
              archive.open(QIODevice::WriteOnly | QIODevice::Truncate);
              archive.write(writeZip({ entry }));
              // Closed before the install, so that no bytes are still in the buffer when the
              // archive is read.
              archive.close();
              return contents.installOfflineContents();
          } },
        { "the capture program's record", [&] { return CaptureHelperRecord::path(program); },
          [&](int) { return CaptureHelperRecord::write(program, getpid()); } },
    };

    const AtomicSave::Step steps[] = { AtomicSave::Step::Open,  AtomicSave::Step::Write, AtomicSave::Step::Flush,
                                       AtomicSave::Step::Sync,  AtomicSave::Step::Close, AtomicSave::Step::Rename };
    const QString victim = dir.filePath("victim.txt");
    for (const SavedFile& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = file.path();
        g_failFile = QFileInfo(path).fileName().prepend('/').toStdString();
        g_failStep = AtomicSave::Step::None;
        // The baseline must succeed, since the later rounds are compared with its bytes and inode.
        ASSERT_TRUE(file.save(0));
        const QByteArray old = bytesOf(path);
        const struct stat before = statOf(path);
        ASSERT_TRUE(S_ISREG(before.st_mode));

        int round = 1;
        for (AtomicSave::Step step : steps) {
            SCOPED_TRACE(AtomicSave::stepName(step));
            g_failStep = step;
            // The round moves on after a failure too, so each attempt offers content the file does
            // not hold yet.
            EXPECT_FALSE(file.save(round++));
            EXPECT_EQ(bytesOf(path), old);
            // Not even replaced by a copy of itself.
            EXPECT_EQ(statOf(path).st_ino, before.st_ino);
            EXPECT_EQ(leftoversBeside(path), QStringList());
        }
        // Once the fault is gone the next save goes through.
        g_failStep = AtomicSave::Step::None;
        EXPECT_TRUE(file.save(round++));

        // A link in the file's place, to a file of the user's.
        QFile::remove(victim);
        {
            // The inner block closes the file, which puts its text on disk before it is read back.
            // The text is a desktop entry, so a menu entry writer that followed the link would
            // find something it could parse.
            QFile user(victim);
            ASSERT_TRUE(user.open(QIODevice::WriteOnly));
            user.write("[Desktop Entry]\nName=The user's own\n");
        }
        // The mode is set explicitly so that the check after the save can tell whether the link's
        // target had its permissions changed.
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0640), 0);
        const QByteArray victimBytes = bytesOf(victim);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(victim, path));
        // For settings.xml the save succeeds and a regular file takes the link's place; for the
        // registry hive it fails and the link stays. The victim must be untouched in both cases.
        EXPECT_EQ(file.save(round++), !file.linkRefused);
        EXPECT_EQ(bytesOf(victim), victimBytes);
        // The mask drops the file type bits and leaves the permission bits to compare.
        EXPECT_EQ(statOf(victim).st_mode & 07777, 0640u);
        EXPECT_EQ(S_ISLNK(statOf(path).st_mode), file.linkRefused);
        EXPECT_EQ(leftoversBeside(path), QStringList());
        // Removes the new file or the refused link, so that a later row using the registry does
        // not run into a linked hive.
        QFile::remove(path);
    }
}

// The notice a failed settings save leaves for the windows: the folder,
// once per run.
TEST_F(ProgramFileSaves, AFailedSettingsSaveIsReportedOncePerFolder)
{
    g_failFile = "/settings.xml";
    g_failStep = AtomicSave::Step::Flush;
    Settings settings;
    settings.setDataDir(data);
    EXPECT_FALSE(settings.save());
    EXPECT_FALSE(settings.save());
    // Two failed saves leave a single entry, and taking it marks the folder as told.
    EXPECT_EQ(UnsavedDataNotice::instance()->takeUntold(), QStringList{ QDir(data).absolutePath() });
    EXPECT_FALSE(settings.save());
    // The third failure is for a folder already told, so nothing new is handed out.
    EXPECT_EQ(UnsavedDataNotice::instance()->takeUntold(), QStringList());
    // The log names the failed step, and its reason is the text for the ENOSPC that injectFault
    // returned.
    EXPECT_TRUE(logText().contains("Unable to write settings file: cannot save " + data
                                   + "/settings.xml (flush): No space left on device"));
}

namespace {

// One state of one file the program keeps: the writer saves it, and the
// program's own reader, in a fresh object, must take it as it was written.
struct KeptState
{
    const char* file;
    const char* state;
    std::function<bool()> write;
    // Returns nothing because the ASSERT macros leave the function with a plain return, which
    // needs a void one.
    std::function<void()> readBack;
};

// Turns the periods into pairs that can be compared with ==, with the start in milliseconds so
// that a lost fraction of a second shows.
QList<QPair<qint64, int>> periodsOf(const FocusTimeTracker& tracker)
{
    QList<QPair<qint64, int>> periods;
    for (const FocusTimeTracker::Period& period : tracker.periods())
        periods.append({ period.start.toMSecsSinceEpoch(), period.seconds });
    return periods;
}

QStringList itemsOf(const Analytics& analytics)
{
    QStringList items;
    // Name and value are filled in by one call, so a "%3" inside a name is not taken for a place
    // marker.
    for (const Analytics::Item& item : analytics.pending())
        items << QString("%1 %2 %3").arg(item.type).arg(item.name, item.value);
    return items;
}

} // namespace

TEST_F(ProgramFileSaves, WhatEachStateFileHoldsReadsBack)
{
    // Taken before any writer runs, as the reference for the period that is started and stopped
    // below.
    const QDateTime underWayFrom = QDateTime::currentDateTime();
    // The rows run in order on the same folders, so a state is written over what the row before
    // left: switching autostart off meets the entry that switching it on made.
    const std::vector<KeptState> states = {
        { "time_tracker.json", "no period",
          [&] {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              return tracker.save();
          },
          [&] {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              tracker.addPeriod(QDateTime::currentDateTime(), 9);   // replaced by what the file holds
              tracker.load();
              EXPECT_TRUE(tracker.periods().isEmpty());
          } },
        { "time_tracker.json", "periods",
          [&] {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              tracker.addPeriod(QDateTime::fromMSecsSinceEpoch(1600000000000), 0);
              // The 123 ms must survive the file, as must the length of a full day; the period
              // above covers a length of zero.
              tracker.addPeriod(QDateTime::fromMSecsSinceEpoch(1700000000123), 86400);
              return tracker.save();
          },
          [&] {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              tracker.load();
              EXPECT_EQ(periodsOf(tracker),
                        (QList<QPair<qint64, int>>{ { 1600000000000, 0 }, { 1700000000123, 86400 } }));
          } },
        // Quitting while the window has the focus: the program ends the
        // period, then saves.
        { "time_tracker.json", "a period under way at exit",
          [&] {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              tracker.start();
              tracker.stop();
              return tracker.save();
          },
          [&] {
              FocusTimeTracker tracker;
              tracker.setDataDir(data);
              tracker.load();
              // Stops the reader here when the list is empty, since first() must not be called on
              // an empty list.
              ASSERT_EQ(tracker.periods().size(), 1);
              // Allows a minute between the reference time and the recorded start. The length may
              // be 0, as the period is stopped right after it starts.
              EXPECT_LE(qAbs(tracker.periods().first().start.msecsTo(underWayFrom)), 60000);
              EXPECT_GE(tracker.periods().first().seconds, 0);
          } },
        { "analytics.json", "an empty queue",
          [&] {
              Analytics analytics;
              analytics.setOffline();
              analytics.setDataDir(data);
              return analytics.savePending();
          },
          [&] {
              Analytics analytics;
              analytics.setOffline();
              analytics.setDataDir(data);
              analytics.event("Before");   // replaced by what the file holds
              analytics.loadPending();
              EXPECT_EQ(itemsOf(analytics), QStringList());
          } },
        { "analytics.json", "events and device data",
          [&] {
              Analytics analytics;
              analytics.setOffline();
              analytics.setDataDir(data);
              analytics.event("Global.AppStopped");
              // The quotes and the non-ASCII letter have to be escaped or encoded properly for the
              // file to parse again.
              analytics.eventWithData("Search.Done", QString::fromUtf8("casa \"ñ\""));
              analytics.deviceData("Settings.AutoRun", "true");
              return analytics.savePending();
          },
          [&] {
              Analytics analytics;
              analytics.setOffline();
              analytics.setDataDir(data);
              analytics.loadPending();
              EXPECT_EQ(itemsOf(analytics).size(), 3);
          } },
        { "settings.xml", "defaults",
          [&] {
              Settings settings;
              settings.setDataDir(data);
              return settings.save();
          },
          [&] {
              Settings settings;
              settings.setDataDir(data);
              settings.load();
              EXPECT_FALSE(settings.isFirstExecution());
              EXPECT_TRUE(settings.username().isEmpty());
          } },
        { "settings.xml", "an account, a capture key and a window",
          [&] {
              Settings settings;
              settings.setDataDir(data);
              settings.setUsername("ana@example.com");
              // Holds a two-byte UTF-8 letter, a quote and angle brackets, which XML cannot take
              // as they are everywhere.
              settings.setPassword("p\xc3\xa4ss<\"word>");
              settings.setCaptureCombo(3);
              // Negative, so that a lost sign would show.
              settings.setMainWindowXPosition(-20);
              return settings.save();
          },
          [&] {
              Settings settings;
              settings.setDataDir(data);
              settings.load();
              EXPECT_EQ(settings.username(), QString("ana@example.com"));
              EXPECT_EQ(settings.password(), QString::fromUtf8("p\xc3\xa4ss<\"word>"));
              EXPECT_EQ(settings.captureCombo(), 3);
              EXPECT_EQ(settings.mainWindowXPosition(), -20);
          } },
        { "current_user.json", "a key without values",
          [&] { return Registry::createKey(Registry::CurrentUser, "SOFTWARE/Orvantis/Empty"); },
          [&] { EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, "SOFTWARE/Orvantis/Empty")); } },
        { "current_user.json", "values",
          [&] {
              return Registry::writeString(Registry::CurrentUser, "SOFTWARE/Orvantis/Zelto", "ZD_CURID", "id-7")
                     && Registry::writeNumber(Registry::CurrentUser, "SOFTWARE/Orvantis/Zelto", "Count", -3);
          },
          [&] {
              QString text;
              qint64 number = 0;
              EXPECT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE/Orvantis/Zelto", "ZD_CURID", text));
              EXPECT_EQ(text, QString("id-7"));
              EXPECT_TRUE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/Orvantis/Zelto", "Count", number));
              EXPECT_EQ(number, -3);
          } },
        { "the autostart entry", "on", [&] { return setAutoRun(true); },
          [&] { EXPECT_TRUE(isAutoRunEnabled()); } },
        { "the autostart entry", "off", [&] { return setAutoRun(false); },
          [&] { EXPECT_FALSE(isAutoRunEnabled()); } },
    };
    for (const KeptState& row : states) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.state);
        // The log grows over all rows, so its length is noted here and only the text this row adds
        // is searched.
        const int logStart = logText().size();
        // Ends the test on a failed write, as the reader would otherwise judge the state of an
        // earlier row.
        ASSERT_TRUE(row.write());
        row.readBack();
        // Nothing the program wrote itself is taken for damaged.
        for (const QString& folder : { data, folder("registry") })
            EXPECT_EQ(QDir(folder).entryList({ "*.broken-*", "*.unreadable" }), QStringList()) << folder.toStdString();
        EXPECT_FALSE(logText().mid(logStart).contains("Unable to parse")) << logText().mid(logStart).toStdString();
    }
}

// The same on a real full file system, where it can be mounted (root): a
// small write fails only when it is flushed.
TEST_F(ProgramFileSaves, AFullFileSystemKeepsTheUsersFiles)
{
    const QString full = folder("full");
    // 64 KiB is room for 16 blocks of 4096 bytes, enough for the first saves and quickly filled.
    // Mounting needs privileges, so the test is skipped where it is refused.
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    // Unmounts when the test body ends, also after a failed ASSERT, and so before the temporary
    // folder is deleted. MNT_DETACH lets it succeed even if a file there is still open.
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{ QFile::encodeName(full) };
    // The errors must come from the file system itself here, not from the hook that SetUp
    // installed.
    AtomicSave::setFault(nullptr);

    const std::vector<std::pair<const char*, std::function<bool(int)>>> writers = {
        { "settings.xml",
          [&](int round) {
              Settings settings;
              settings.setDataDir(full);
              settings.setUsername(QString("user%1@example.com").arg(round));
              return settings.save();
          } },
        { "analytics.json",
          [&](int round) {
              Analytics analytics;
              analytics.setOffline();
              analytics.setDataDir(full);
              analytics.event(QString("Round%1").arg(round));
              return analytics.savePending();
          } },
        { "time_tracker.json",
          [&](int round) {
              FocusTimeTracker tracker;
              tracker.setDataDir(full);
              tracker.addPeriod(QDateTime::fromMSecsSinceEpoch(1700000000000), round);
              return tracker.save();
          } },
    };
    // Saved while there is still room; these are the files that must survive the failed saves.
    for (const auto& writer : writers)
        ASSERT_TRUE(writer.second(0)) << writer.first;
    // Every block taken.
    {
        QFile filler(full + "/filler");
        // Unbuffered, so that each write reaches the file system at once and its result ends the
        // loop when no whole block fits any more. The filler is left in place to keep the space
        // taken.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.first);
        const QString path = full + "/" + writer.first;
        const QByteArray old = bytesOf(path);
        // With an empty old file the comparison after the failed save would prove little.
        ASSERT_FALSE(old.isEmpty());
        EXPECT_FALSE(writer.second(1));
        EXPECT_EQ(bytesOf(path), old);
        EXPECT_EQ(leftoversBeside(path), QStringList());
    }
}
