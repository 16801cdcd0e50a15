/*
 * Checks the system helpers against the real file system and the running process: hot key codes,
 * deletion for good or into the trash, file times and memory figures. The file tests build what
 * they need in a temporary directory with writeFile(). The trash test also has to look outside it,
 * because the trash folder depends on the file system the file lies on; trashedName() finds the
 * file there and a scope guard removes the traces.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <memory>
#include <unistd.h>

#include "core/SystemUtils.h"
#include "desktop/StartMenuShortcut.h"
#include "log/ProcessMemory.h"

namespace {

// An assertion that fails here ends only this helper; the calling test is marked as failed but
// runs on.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SystemUtilsTest, HotKeyCodes)
{
    // Indexes 0 to 25 count up from 'A' and 26 to 37 count up from 0x70, so 31 gives 0x70 + 5 =
    // 0x75. Others are added to 'A' and cut to one byte: -1 gives 64, which is '@', and 200 gives
    // 265 & 0xFF = 9.
    const struct { int index; int key; } keys[] = {
        { 0, 'A' }, { 25, 'Z' }, { 26, 0x70 }, { 31, 0x75 }, { 37, 0x7B }, { 38, 'A' + 38 },
        { -1, '@' }, { 200, ('A' + 200) & 0xFF },
    };
    for (const auto& row : keys)
        EXPECT_EQ(hotKeyVirtualKey(row.index), row.key) << row.index;

    // Only the choices 1 and 2 have flags of their own; the others, negative ones included, share
    // 6.
    const struct { int choice; int flags; } modifiers[] = { { 1, 5 }, { 2, 3 }, { 0, 6 }, { 3, 6 }, { -1, 6 } };
    for (const auto& row : modifiers)
        EXPECT_EQ(hotKeyModifiers(row.choice), row.flags) << row.choice;
}

// The flag belongs to the whole process. The first check needs it unset, and the test leaves it
// unset again.
TEST(SystemUtilsTest, CorporateSettingsFlag)
{
    EXPECT_FALSE(hasRequestedSettingsCorporate());
    setHasRequestedSettingsCorporate(true);
    EXPECT_TRUE(hasRequestedSettingsCorporate());
    setHasRequestedSettingsCorporate(false);
    EXPECT_FALSE(hasRequestedSettingsCorporate());
}

TEST(SystemUtilsTest, DeletePathPermanently)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/file.txt");
    ASSERT_TRUE(QDir().mkpath(root + "/tree/a/b"));
    writeFile(root + "/tree/a/b/deep.txt");
    // Directory listings in Qt leave out hidden files unless asked, and a folder can only be
    // removed once it is empty, so this file shows whether the deletion sees them.
    writeFile(root + "/tree/.hidden");
    ASSERT_TRUE(QDir().mkpath(root + "/kept"));
    writeFile(root + "/kept/precious.txt");
    // Both links lead to a folder outside the tree. If the deletion followed either of them,
    // precious.txt would be lost.
    ASSERT_TRUE(QFile::link(root + "/kept", root + "/tree/link-to-kept"));
    ASSERT_TRUE(QFile::link(root + "/kept", root + "/top-link"));

    EXPECT_TRUE(deletePath(root + "/file.txt", true));
    EXPECT_FALSE(QFileInfo::exists(root + "/file.txt"));

    // A folder goes with everything in it, but links inside are not followed.
    EXPECT_TRUE(deletePath(root + "/tree", true));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree"));
    EXPECT_TRUE(QFileInfo::exists(root + "/kept/precious.txt"));

    // A link itself is removed, not its target.
    EXPECT_TRUE(deletePath(root + "/top-link", true));
    // Asks about the link itself, since QFileInfo::exists() would look at its target.
    EXPECT_FALSE(QFileInfo(root + "/top-link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(root + "/kept/precious.txt"));

    EXPECT_FALSE(deletePath(root + "/missing", true));
    // An empty path must never mean the current folder.
    const QString current = QDir::currentPath();
    // Works from inside the folder with the precious file, so that taking an empty path for the
    // current folder would show as a lost file.
    ASSERT_TRUE(QDir::setCurrent(root + "/kept"));
    EXPECT_FALSE(deletePath(QString(), true));
    EXPECT_FALSE(deletePath(QString(), false));
    EXPECT_TRUE(QFileInfo::exists(root + "/kept/precious.txt"));
    QDir::setCurrent(current);
}

// The name in `trash` of the file trashed from `original`: the one whose
// information file gives that path; "" when there is none.
QString trashedName(const QString& trash, const QString& original, const QString& top)
{
    const QDir info(trash + "/info");
    // Each trashed file has an information file of the same name plus ".trashinfo". The name can
    // differ from the original one when that was already taken, so the path inside is what counts.
    for (const QString& entry : info.entryList({ "*.trashinfo" }, QDir::Files)) {
        QFile file(info.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.startsWith("Path="))
                continue;
            // The path is percent-encoded; the first five characters are "Path=".
            QString path = QUrl::fromPercentEncoding(line.mid(5).trimmed());
            // In a trash at the top of a file system the path may be relative to that top folder.
            if (!path.startsWith('/'))
                path = QDir(top).filePath(path);
            if (QDir::cleanPath(path) == original)
                return entry.chopped(int(qstrlen(".trashinfo")));
        }
    }
    return QString();
}

TEST(SystemUtilsTest, DeletePathToTrash)
{
    QTemporaryDir dir;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset
    // variable and for an empty one.
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    // Absolute and cleaned, because trashedName() compares it with a cleaned path character by
    // character.
    const QString original = QDir::cleanPath(QFileInfo(dir.path() + "/old.txt").absoluteFilePath());
    writeFile(original, "keep me");

    // A file on another file system than the home goes to that file
    // system's own trash, under its top folder; one on the home's to the
    // user's trash.
    const QString top = QStorageInfo(dir.path()).rootPath();
    const QString uid = QString::number(getuid());
    const QStringList trashes = { dir.path() + "/data/Trash", QDir(top).filePath(".Trash/" + uid),
                                  QDir(top).filePath(".Trash-" + uid) };
    // The last two candidates lie outside the temporary directory. Those that do not exist yet are
    // noted, so that the clean-up removes only folders this test caused.
    QStringList madeHere;
    for (const QString& trash : trashes.mid(1))
        if (!QFileInfo::exists(trash))
            madeHere << trash;
    // Declared before the guard, which captures them by reference and sees the values they have at
    // the end of the test.
    QString trash, name;
    // Runs on every way out, also when a fatal assertion returns early. An empty name means
    // nothing was found in a trash, so no file is removed there.
    const auto cleanUp = qScopeGuard([&] {
        if (!name.isEmpty()) {
            QFile::remove(trash + "/files/" + name);
            QFile::remove(trash + "/info/" + name + ".trashinfo");
        }
        for (const QString& made : madeHere)
            QDir(made).removeRecursively();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    });

    ASSERT_TRUE(deletePath(original, false));
    EXPECT_FALSE(QFileInfo::exists(original));
    for (const QString& candidate : trashes) {
        name = trashedName(candidate, original, top);
        if (!name.isEmpty()) {
            // The folder is stored only together with a name that was found, so the two always
            // belong together for the clean-up.
            trash = candidate;
            break;
        }
    }
    ASSERT_FALSE(name.isEmpty()) << "in no trash: " << trashes.join(", ").toStdString();
    QFile trashed(trash + "/files/" + name);
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), QByteArray("keep me"));
}

TEST(SystemUtilsTest, FileExists)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/f");
    // Far beyond the 261 characters of a fixed buffer.
    QString longFolder = dir.path();
    // Each round adds 61 characters, which keeps single folder names short while the whole path
    // grows to at least 600.
    while (longFolder.size() < 600)
        longFolder += "/" + QString(60, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    writeFile(longFolder + "/deep");

    EXPECT_TRUE(fileExists(dir.path() + "/f"));
    EXPECT_TRUE(fileExists(dir.path()));
    EXPECT_TRUE(fileExists(longFolder + "/deep"));
    EXPECT_FALSE(fileExists(longFolder + "/none"));
    EXPECT_FALSE(fileExists(dir.path() + "/none"));
    EXPECT_FALSE(fileExists(QString()));
}

TEST(SystemUtilsTest, SetFileModificationTime)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/f";
    writeFile(path, "content");
    // Taken before anything reads the file, because the check below must see only what
    // setFileModificationTime() does to the access time.
    const QDateTime before = QFileInfo(path).lastRead();

    // An empty path counts as success with nothing to do, unlike the missing file below.
    EXPECT_TRUE(setFileModificationTime(QString(), QDateTime::currentDateTime()));

    // The date and time are local wall-clock values, even when marked as UTC.
    const QDateTime wanted(QDate(2009, 3, 14), QTime(15, 9, 26, 500), Qt::UTC);
    ASSERT_TRUE(setFileModificationTime(path, wanted));
    const QDateTime modified = QFileInfo(path).lastModified();
    EXPECT_EQ(modified.date(), wanted.date());
    EXPECT_EQ(modified.time(), wanted.time());
    EXPECT_EQ(QFileInfo(path).lastRead(), before);       // access time untouched

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("content"));   // not truncated

    // A failed call must not create the file either.
    EXPECT_FALSE(setFileModificationTime(dir.path() + "/missing", wanted));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing"));
    // A folder is refused, even though it exists.
    EXPECT_FALSE(setFileModificationTime(dir.path(), wanted));
}

TEST(SystemUtilsTest, ProgramFilesFolder)
{
    QString path;
    EXPECT_TRUE(programFilesFolder(path));
    EXPECT_EQ(path, QString("/opt"));
}

TEST(SystemUtilsTest, MemoryFigures)
{
    int total = 0;
    ASSERT_TRUE(physicalMemoryMiB(total));
    EXPECT_GT(total, 0);

    const int start = processPrivateKiB();
    EXPECT_GT(start, 0);
    // 64 MiB written to show up as private memory.
    const size_t size = 64u << 20;
    std::unique_ptr<char[]> block(new char[size]);
    // Fresh pages usually count as private memory only once they have been written to, so
    // allocating alone would not raise the figure.
    std::memset(block.get(), 0x5A, size);
    // The block escapes, so that no compiler leaves out its allocation.
    asm volatile("" : : "r"(block.get()) : "memory");
    const int grown = processPrivateKiB();
    // 64 MiB are 65536 KiB; the lower bound leaves room for 5536 KiB that the process may give
    // back in the meantime.
    EXPECT_GE(grown - start, 60000) << start << " -> " << grown;
    // The process figure is in KiB and the total in MiB, hence the division.
    EXPECT_LT(grown / 1024, total);
    // Reading the block after the measurement also makes sure it is still held while the memory is
    // measured.
    EXPECT_EQ(block[size - 1], 0x5A);
}

} // namespace
