/*
 * Points XDG_DATA_HOME at a temporary folder and checks that the local data path and the product
 * folder follow it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "desktop/ShellUtils.h"

namespace {

TEST(ShellUtilsTest, DataFolderBelowTheLocalDataFolder)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QString path;
    ASSERT_TRUE(localAppDataPath(path, true));
    EXPECT_EQ(path, home.path());
    EXPECT_EQ(appDataFolder(), home.path() + "/Orvantis/Zelto");
}

} // namespace
