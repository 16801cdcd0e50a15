/*
 * Checks how the Chrome and Firefox extensions are registered and removed, and how a running
 * browser is recognised, with a temporary registry, program folder and Chrome folder in place of
 * the real ones. A test first writes the registry keys and files that describe an installed
 * browser, calls the function under test, then reads back the JSON file byte for byte and the
 * registry keys. The Chrome functions work on two places, an entry in Chrome's JSON file and a
 * registration key, and the tests pin how the state of one decides what happens to the other. The
 * browser check runs on a scripted process list that has to be uninstalled again before it goes
 * out of scope.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "capture/BrowserExtensions.h"
#include "core/Settings.h"
#include "platform/BrowserProcesses.h"
#include "platform/Registry.h"
#include "FileContents.h"

namespace {

// registerUserChrome() puts the install folder and version here; chromePerUserExtensionPaths()
// fails once the version is taken away.
const QString kUserChromeKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Google Chrome";
// The last part is the extension id, which is also the member name in the JSON file. The tests
// repeat it as a literal, so a change has to be made in all these places.
const QString kChromeKey = "SOFTWARE\\Google\\Chrome\\Extensions\\jkgcheknklbhpjmogcgmccbpfngidjcc";

// The folder chain is made first, because QFile::open() does not create missing folders. Opening
// with WriteOnly truncates, so a table row starts from exactly its own bytes and not from the
// result of the row before. A short write counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A private registry, a program folder as the current folder and a per-user
// Chrome whose extensions file lies in a temporary folder.
class BrowserExtensionsTest : public ::testing::Test
{
protected:
    // The old current folder is read before it is changed, or TearDown() could not return to it.
    // The extensions file is only named here, not created: a test decides whether it exists.
    void SetUp() override
    {
        qputenv("ZELTO_REGISTRY_DIR", registry.path().toUtf8());
        previousFolder = QDir::currentPath();
        // The install functions take no folder argument. The expected paths lie below this folder,
        // so it must be current before they are called.
        ASSERT_TRUE(QDir::setCurrent(program.path()));
        // The version folder must equal the "Version" value that registerUserChrome() writes,
        // since the path is put together from the install location and that version.
        extensionsFile = chrome.path() + "/Application/120.0.1/Extensions/external_extensions.json";
        crx = program.path() + "/WordCapture/wcxChrome.crx";
    }
    void TearDown() override
    {
        // The current folder is left before the QTemporaryDir members are destroyed, which happens
        // after TearDown() and deletes that folder.
        QDir::setCurrent(previousFolder);
        qunsetenv("ZELTO_REGISTRY_DIR");
    }

    void registerUserChrome()
    {
        ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kUserChromeKey, "InstallLocation",
                                          chrome.path() + "/Application"));
        ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kUserChromeKey, "Version", "120.0.1"));
        // Without a Google key no registration key is written, as ChromeKeyNeedsAGoogleKey shows,
        // so the tests that expect one need this line.
        ASSERT_TRUE(Registry::createKey(Registry::CurrentUser, "SOFTWARE\\Google"));
    }

    // Compact and with its keys in alphabetical order, because the tests compare it byte for byte
    // with what the code writes. The default version is the one the code registers.
    QByteArray entry(const char* version = "5.0.4411") const
    {
        return "{\"external_crx\":\"" + crx.toUtf8() + "\",\"external_version\":\"" + version + "\"}";
    }

    QTemporaryDir registry, program, chrome;
    QString previousFolder, extensionsFile, crx;
};

// Runs the per-user installation once for each starting content of the JSON file and checks both
// the file and the registration key. A file that is already current or cannot be parsed keeps its
// exact bytes, and the key is then absent afterwards.
TEST_F(BrowserExtensionsTest, PerUserChromeFileGetsTheEntry)
{
    const QByteArray id = "jkgcheknklbhpjmogcgmccbpfngidjcc";
    struct Row
    {
        const char* what;
        QByteArray before;
        QByteArray after;   // empty: the file stays as it was
        // Follows whether the entry needed a change, not whether the file could be written: the
        // read-only case in the next test still gets its key.
        bool keyWritten;
    };
    // Rewritten files come out compact, sorted at every level and with a final newline. In the
    // third row "zz", the id, "aa" becomes "aa", the id, "zz", and the inner "b", "a" becomes "a",
    // "b". Our entry gets the new version and path but retains its foreign member "keep". The
    // depth row is one object around 1,000 arrays, which makes 1,001 levels; the size row has
    // 4,194,304 letters plus 8 bytes of JSON around them.
    const Row rows[] = {
        {"empty object", "{}", "{\"" + id + "\":" + entry() + "}\n", true},
        {"already current", "{ \"" + id + "\" : " + entry() + " }", "", false},
        {"other version, other extensions kept and sorted",
         "{\"zz\":{\"b\":1,\"a\":[1,2]},\"" + id + "\":{\"keep\":true,\"external_version\":\"1.0\"},\"aa\":\"x\"}",
         "{\"aa\":\"x\",\"" + id + "\":{\"external_crx\":\"" + crx.toUtf8()
             + "\",\"external_version\":\"5.0.4411\",\"keep\":true},\"zz\":{\"a\":[1,2],\"b\":1}}\n",
         true},
        {"entry that is not an object", "{\"" + id + "\":7}", "{\"" + id + "\":" + entry() + "}\n", true},
        {"not JSON", "{\"a\": ", "", false},
        {"comment before the root", "/* no */ {}", "", false},
        {"array root", "[1,2]", "", false},
        {"trailing text", "{} x", "", false},
        {"nested 1,001 deep", "{\"a\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}", "", false},
        {"larger than 4 MiB", "{\"a\":\"" + QByteArray(4 * 1024 * 1024, 'x') + "\"}", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        registerUserChrome();
        ASSERT_TRUE(writeAll(extensionsFile, row.before));
        // A key left from an earlier start goes first.
        ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kChromeKey, "version", "old"));
        ASSERT_TRUE(isChromeInstalledPerUser());
        installChromeExtensionPerUser();
        EXPECT_EQ(readAll(extensionsFile), row.after.isEmpty() ? row.before : row.after);
        // The key was seeded with version "old" just before, so its absence proves a deletion and
        // not merely that nothing was written.
        EXPECT_EQ(Registry::keyExists(Registry::CurrentUser, kChromeKey), row.keyWritten);
        if (row.keyWritten) {
            QString value;
            EXPECT_TRUE(Registry::readString(Registry::CurrentUser, kChromeKey, "path", value));
            EXPECT_EQ(value, crx);
            EXPECT_TRUE(Registry::readString(Registry::CurrentUser, kChromeKey, "version", value));
            EXPECT_EQ(value, QString("5.0.4411"));
        }
    }
}

// Goes through the states in which the extensions file cannot be read or written, all at the same
// path, so each state is cleared before the next is set up.
TEST_F(BrowserExtensionsTest, FilesThatCannotBeUsedAreLeftAlone)
{
    registerUserChrome();
    // Missing: not created.
    installChromeExtensionPerUser();
    EXPECT_FALSE(QFileInfo::exists(extensionsFile));
    EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, kChromeKey));
    EXPECT_FALSE(removeChromeExtensionPerUser());

    // A folder in the file's place.
    ASSERT_TRUE(QDir().mkpath(extensionsFile));
    installChromeExtensionPerUser();
    EXPECT_TRUE(QFileInfo(extensionsFile).isDir());
    EXPECT_FALSE(removeChromeExtensionPerUser());
    // The folder has to go, or the regular file of the next step could not be created under the
    // same name.
    ASSERT_TRUE(QDir(extensionsFile).removeRecursively());

    // Read-only: the registration key is still written.
    if (geteuid() != 0) {
        ASSERT_TRUE(writeAll(extensionsFile, "{}"));
        // Root may write regardless of the permission bits, so the step is skipped for that user.
        QFile::setPermissions(extensionsFile, QFile::ReadOwner);
        installChromeExtensionPerUser();
        EXPECT_EQ(readAll(extensionsFile), QByteArray("{}"));
        // None of the calls before wrote the key, so its presence comes from this installation
        // alone.
        EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, kChromeKey));
    }

    // Chrome registered without its folder values: no path at all.
    ASSERT_TRUE(Registry::deleteValue(Registry::CurrentUser, kUserChromeKey, "Version"));
    QString path;
    EXPECT_FALSE(chromePerUserExtensionPaths(path));
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(BrowserExtensionsTest, PerMachineChromeFileLiesBelowTheProgramsFolder)
{
    EXPECT_FALSE(isChromeInstalledPerMachine());
    // The path is appended to what the string already holds. The prefix shows this, and the final
    // comparison also shows that the failing call before had added nothing.
    QString path = "prefix:";
    EXPECT_FALSE(chromePerMachineExtensionPaths(path));
    ASSERT_TRUE(Registry::writeString(Registry::LocalMachine,
                                      "SOFTWARE\\Wow6432Node\\Google\\Update\\Clients\\"
                                      "{8A69D345-D564-463c-AFF1-A69D9E530F96}",
                                      "pv", "99.1"));
    EXPECT_TRUE(isChromeInstalledPerMachine());
    EXPECT_TRUE(chromePerMachineExtensionPaths(path));
    EXPECT_EQ(path, QString("prefix:/opt/Google/Chrome/Application/99.1/Extensions/external_extensions.json"));
    EXPECT_FALSE(removeChromeExtensionPerMachine());
}

// Covers both halves of a removal: the entry in the JSON file and the registration key, which have
// separate functions and separate results.
TEST_F(BrowserExtensionsTest, RemovalTakesOnlyOurEntry)
{
    registerUserChrome();
    const QByteArray id = "jkgcheknklbhpjmogcgmccbpfngidjcc";
    ASSERT_TRUE(writeAll(extensionsFile, "{\"other\":{\"x\":1},\"" + id + "\":" + entry() + "}"));
    EXPECT_TRUE(removeChromeExtensionPerUser());
    EXPECT_EQ(readAll(extensionsFile), QByteArray("{\"other\":{\"x\":1}}\n"));
    // Nothing of ours left: true, and the file stays.
    ASSERT_TRUE(writeAll(extensionsFile, "{ }"));
    EXPECT_TRUE(removeChromeExtensionPerUser());
    // The space between the braces survives, which shows that a file without our entry is not
    // written again; a rewrite would give "{}" and a newline.
    EXPECT_EQ(readAll(extensionsFile), QByteArray("{ }"));

    // The registration key.
    EXPECT_TRUE(removeChromeExtensionKey());   // no Extensions key: nothing to remove
    ASSERT_TRUE(Registry::createKey(Registry::CurrentUser, "Software\\Google\\Chrome\\Extensions"));
    EXPECT_FALSE(removeChromeExtensionKey());  // ours is missing
    registerChromeExtensionKey(crx);
    EXPECT_TRUE(removeChromeExtensionKey());
    EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, kChromeKey));
}

TEST_F(BrowserExtensionsTest, ChromeKeyNeedsAGoogleKey)
{
    registerChromeExtensionKey(crx);
    EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, kChromeKey));
    // Only the 32-bit view's Google key: both views are written.
    ASSERT_TRUE(Registry::createKey(Registry::CurrentUser, "SOFTWARE\\Wow6432Node\\Google"));
    registerChromeExtensionKey(crx);
    EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, kChromeKey));
    EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser,
                                    "SOFTWARE\\Wow6432Node\\Google\\Chrome\\Extensions\\"
                                    "jkgcheknklbhpjmogcgmccbpfngidjcc"));
}

// Firefox uses one shared key with a value per extension, named by the id and holding the
// extension's folder. The test runs install and removal first without and then with a key in the
// 32-bit view.
TEST_F(BrowserExtensionsTest, FirefoxRegistrationAndRemoval)
{
    const QString key = "Software\\Mozilla\\Firefox\\Extensions";
    const QString key32 = "Software\\Wow6432Node\\Mozilla\\Firefox\\Extensions";
    const QString id = kFirefoxExtensionId;
    // No extension folder: nothing is written.
    installFirefoxExtension();
    EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, key));

    ASSERT_TRUE(QDir().mkpath(program.path() + "/WordCapture/WCaptureMoz"));
    installFirefoxExtension();
    QString value;
    EXPECT_TRUE(Registry::readString(Registry::CurrentUser, key, id, value));
    // The stored folder ends with a slash although the folder was created from a path without one.
    EXPECT_EQ(value, program.path() + "/WordCapture/WCaptureMoz/");
    EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, key32));
    EXPECT_TRUE(removeFirefoxExtension());
    EXPECT_FALSE(Registry::valueExists(Registry::CurrentUser, key, id));
    // Absent from the first key: false, and the 32-bit key is not touched.
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, key32, id, "kept"));
    EXPECT_FALSE(removeFirefoxExtension());
    EXPECT_TRUE(Registry::valueExists(Registry::CurrentUser, key32, id));

    // With a 32-bit view both keys get the value, and both lose it.
    ASSERT_TRUE(Registry::deleteValue(Registry::CurrentUser, key32, id));
    // Deleting the "kept" value leaves its key in place, and that key is what makes this
    // installation write to the 32-bit view as well.
    installFirefoxExtension();
    EXPECT_TRUE(Registry::valueExists(Registry::CurrentUser, key, id));
    EXPECT_TRUE(Registry::readString(Registry::CurrentUser, key32, id, value));
    EXPECT_EQ(value, program.path() + "/WordCapture/WCaptureMoz/");
    EXPECT_TRUE(removeFirefoxExtension());
    EXPECT_FALSE(Registry::valueExists(Registry::CurrentUser, key32, id));
}

// A process list played by the test.
class FakeProcesses : public BrowserProcesses
{
public:
    // The result of list(). The entries are handed out even when it is false, so a caller has to
    // look at the result.
    bool listWorks = true;
    QVector<Entry> entries;
    // Process ids whose path lookup fails, in the way it would for a process of another user.
    QList<quint32> unreadable;

    bool list(QVector<Entry>& out) override
    {
        out = entries;
        return listWorks;
    }
    // An empty path together with an error text means failure; otherwise the path is derived from
    // the id, for example 7 gives "/usr/bin/process7".
    QString executablePath(quint32 pid, QString& error) override
    {
        if (unreadable.contains(pid)) {
            error = "Permission denied";
            return QString();
        }
        return "/usr/bin/process" + QString::number(pid);
    }
    bool requestEnd(quint32, QString&) override { return false; }
    bool start(const QString&, QString&) override { return false; }
};

TEST_F(BrowserExtensionsTest, BrowserRunningByTheListOfNames)
{
    FakeProcesses processes;
    // The replacement is a local object, so the previous list must be installed again before this
    // test returns.
    BrowserProcesses* previous = BrowserProcesses::install(&processes);
    struct Row
    {
        const char* what;
        bool listWorks;
        QVector<BrowserProcesses::Entry> entries;
        QList<quint32> unreadable;
        bool running;
    };
    // A missing list counts as "running", the cautious answer. Otherwise a process has to match a
    // configured name and have a readable path: chrome with id 7 unreadable gives false, and a
    // second chrome with id 9 gives true.
    const Row rows[] = {
        {"no list", false, {}, {}, true},
        {"nothing", true, {{1, "bash"}, {2, "firefox"}}, {}, false},
        {"chrome", true, {{1, "bash"}, {7, "chrome"}}, {}, true},
        {"name without regard to case", true, {{8, "Chromium"}}, {}, true},
        {"another user's chrome only", true, {{7, "chrome"}}, {7}, false},
        {"one of two readable", true, {{7, "chrome"}, {9, "chrome"}}, {7}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        processes.listWorks = row.listWorks;
        processes.entries = row.entries;
        processes.unreadable = row.unreadable;
        EXPECT_EQ(isBrowserRunning(), row.running);
    }
    // The names are a setting.
    processes.listWorks = true;
    processes.entries = {{2, "firefox"}};
    processes.unreadable.clear();
    Settings::instance()->setBrowserProcessNames({"firefox"});
    // The same process was not counted in the "nothing" row, so the changed setting alone makes
    // the difference.
    EXPECT_TRUE(isBrowserRunning());
    // The settings object is shared by the whole test process, so the default names go back for
    // the tests that follow.
    Settings::instance()->setBrowserProcessNames(Settings::defaultBrowserProcessNames());
    BrowserProcesses::install(previous);
}

} // namespace
