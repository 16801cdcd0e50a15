// The runtime folder is one only the user can reach: $XDG_RUNTIME_DIR when
// it is the user's own, else a private folder in the user's cache folder;
// never a folder someone else made, a link, or one others may enter.
#include "platform/RuntimeFolder.h"

#include <gtest/gtest.h>

#include "EnvironmentValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A user id that is not ours, for folders "someone else" made.
constexpr uid_t kOtherUser = 4321;

// Permission bits of the path itself, with the file type masked off: a folder's 040700 reads as
// 0700, and a sticky 01777 keeps its leading 1. A path that cannot be read gives 0, so comparing
// with 0700 also proves that the folder exists.
mode_t modeOf(const QString& path)
{
    // lstat does not follow a link, so a link standing at the path would show its own mode and not
    // its target's.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The chmod is needed because mkpath creates folders under the process's umask. It reaches only
// the last folder of the path: parents made on the way keep their default mode, and rows that care
// about a parent set it themselves.
bool makeFolder(const QString& path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

TEST(RuntimeFolder, TheSessionFolderOnlyWhenItIsTheUsersOwn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString cache = root.filePath("cache");
    const QString fallback = cache + "/Orvantis/Zelto/runtime";
    const EnvironmentValue cacheHome("XDG_CACHE_HOME", cache.toUtf8());
    // Giving a folder to another user takes root, so without it the rows that need a foreign owner
    // are skipped.
    const bool canChown = ::geteuid() == 0;

    struct Row
    {
        const char* name;
        // Run only when its row's turn comes; an empty result means the setup failed. The rows
        // share one root, so each uses names of its own.
        std::function<QString()> make;  // the session folder to name
        bool used;                      // else the private fallback is
    };
    const Row rows[] = {
        { "the user's own, 0700", [&] { return makeFolder(root.filePath("own"), 0700) ? root.filePath("own") : QString(); }, true },
        { "open to all (0777)", [&] { return makeFolder(root.filePath("open"), 0777) ? root.filePath("open") : QString(); }, false },
        { "readable by the group (0750)", [&] { return makeFolder(root.filePath("group"), 0750) ? root.filePath("group") : QString(); }, false },
        { "a link to the user's own", [&] {
              // The target alone would be accepted, so the link is the one thing left to refuse.
              makeFolder(root.filePath("target"), 0700);
              return QFile::link(root.filePath("target"), root.filePath("link")) ? root.filePath("link") : QString();
          }, false },
        { "another user's", [&] {
              const QString folder = root.filePath("other");
              // The mode stays 0700, leaving the owner as the only difference from the accepted
              // folder.
              if (!makeFolder(folder, 0700) || ::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) != 0)
                  return QString();
              return folder;
          }, false },
        { "a file", [&] {
              QFile file(root.filePath("file"));
              return file.open(QIODevice::WriteOnly) ? root.filePath("file") : QString();
          }, false },
        { "the user's own inside another user's folder", [&] {
              // mkpath makes both levels. The parent gets 0755, which lets nobody else write in
              // it, so its owner is what gets the folder refused.
              const QString folder = root.filePath("theirs/run");
              if (!makeFolder(folder, 0700) || ::chmod(QFile::encodeName(root.filePath("theirs")).constData(), 0755) != 0
                  || ::chown(QFile::encodeName(root.filePath("theirs")).constData(), kOtherUser, kOtherUser) != 0)
                  return QString();
              return folder;
          }, false },
        { "the user's own inside a folder others may write in", [&] {
              // Without the sticky bit, anyone who can write in the parent may rename or remove
              // "run" and put another folder in its place, whatever the mode of "run" is.
              const QString folder = root.filePath("shared/run");
              return makeFolder(folder, 0700) && ::chmod(QFile::encodeName(root.filePath("shared")).constData(), 0777) == 0
                  ? folder : QString();
          }, false },
        { "the user's own inside a sticky folder, as /tmp", [&] {
              // The same parent with the sticky bit: others may add entries but cannot rename or
              // remove this one, so the folder is accepted.
              const QString folder = root.filePath("sticky/run");
              return makeFolder(folder, 0700) && ::chmod(QFile::encodeName(root.filePath("sticky")).constData(), 01777) == 0
                  ? folder : QString();
          }, true },
        { "missing", [&] { return root.filePath("missing"); }, false },
        { "relative", [&] { return QStringLiteral("run"); }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A substring match, since two rows need the foreign owner: "another user's" and "the
        // user's own inside another user's folder".
        if (QString(row.name).contains("another user's") && !canChown)
            continue;
        const QString session = row.make();
        // Stops here on a failed setup, which could otherwise pass for a refusal.
        ASSERT_FALSE(session.isEmpty());
        const EnvironmentValue runtime("XDG_RUNTIME_DIR", session.toUtf8());
        QString why;
        const QString chosen = RuntimeFolder::path(&why);
        EXPECT_EQ(chosen, row.used ? session : fallback) << why.toStdString();
        if (!row.used) {
            EXPECT_TRUE(why.startsWith("XDG_RUNTIME_DIR refused: ")) << why.toStdString();
            // Nothing in this test creates the fallback, so finding it with 0700 shows that path()
            // made it. It stays in place for the later rows, which must accept it again.
            EXPECT_EQ(modeOf(fallback), 0700u);
        }
    }
    // Unset: the private fallback.
    const EnvironmentValue unset("XDG_RUNTIME_DIR", QByteArray(), false);
    // The reason is optional: path() is called here without a place to put it.
    EXPECT_EQ(RuntimeFolder::path(), fallback);
}

TEST(RuntimeFolder, TheFallbackIsRefusedWhenSomeoneElseHoldsIt)
{
    // With no session folder named, every row goes straight to the fallback.
    const EnvironmentValue unset("XDG_RUNTIME_DIR", QByteArray(), false);
    struct Row
    {
        const char* name;
        std::function<bool(const QString& cache, const QString& fallback)> make;
        bool usable;
    };
    const Row rows[] = {
        { "made by us", [](const QString&, const QString&) { return true; }, true },
        { "the user's own with a wider mode is narrowed",
          [](const QString&, const QString& fallback) { return makeFolder(fallback, 0755); }, true },
        { "a link", [](const QString& cache, const QString& fallback) {
              // Only the parent is made beforehand, because QFile::link fails when something
              // already has the link's name.
              return makeFolder(cache + "/elsewhere", 0700) && QDir().mkpath(QFileInfo(fallback).path())
                  && QFile::link(cache + "/elsewhere", fallback);
          }, false },
        { "another user's", [](const QString&, const QString& fallback) {
              return makeFolder(fallback, 0700) && ::chown(QFile::encodeName(fallback).constData(), kOtherUser, kOtherUser) == 0;
          }, false },
        { "in a folder others may write in", [](const QString&, const QString& fallback) {
              // "/.." leads to the folder holding the fallback, which becomes 0777 while the
              // fallback itself keeps 0700.
              return makeFolder(fallback, 0700) && ::chmod(QFile::encodeName(fallback + "/..").constData(), 0777) == 0;
          }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (QString(row.name) == "another user's" && ::geteuid() != 0)
            continue;
        // A new root for each row, as all of them build at the same relative place and a leftover
        // link or folder would spoil the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString cache = root.filePath("cache");
        const QString fallback = cache + "/Orvantis/Zelto/runtime";
        const EnvironmentValue cacheHome("XDG_CACHE_HOME", cache.toUtf8());
        ASSERT_TRUE(row.make(cache, fallback));
        QString why;
        const QString chosen = RuntimeFolder::path(&why);
        // A refused fallback gives an empty path: there is no third place to turn to.
        EXPECT_EQ(chosen, row.usable ? fallback : QString()) << why.toStdString();
        // For the row that starts at 0755 this shows the narrowing to 0700; a refusal must come
        // with a reason.
        if (row.usable)
            EXPECT_EQ(modeOf(fallback), 0700u);
        else
            EXPECT_FALSE(why.isEmpty());
    }
}

} // namespace
