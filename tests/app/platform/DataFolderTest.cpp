#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/DataFolder.h"

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

TEST(DataFolderTest, LivesBelowTheXdgDataHome)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    EXPECT_EQ(DataFolder::localDataRoot(), home.path());
    EXPECT_EQ(DataFolder::defaultPath(), home.path() + "/Orvantis/Zelto");
}

TEST(DataFolderTest, CreatedFoldersAreUserOnly)
{
    QTemporaryDir home;
    const QString folder = home.path() + "/data/Orvantis/Zelto";
    ASSERT_TRUE(DataFolder::create(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(home.path() + "/data"), 0700u);
    EXPECT_EQ(modeOf(home.path() + "/data/Orvantis"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);

    // An existing folder is fine and keeps its mode.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadGroup | QFile::ExeGroup));
    EXPECT_TRUE(DataFolder::create(folder));
    EXPECT_EQ(modeOf(folder), 0750u);
}

TEST(DataFolderTest, FailsWhereNoFolderCanBe)
{
    QTemporaryDir home;
    QFile file(home.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(DataFolder::create(home.path() + "/plain"));
    EXPECT_FALSE(DataFolder::create(home.path() + "/plain/below"));
    EXPECT_FALSE(DataFolder::create(QString()));
}

} // namespace
