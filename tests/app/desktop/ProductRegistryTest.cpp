/*
 * Checks that the installation identifier is read from the current user's registry, as a string of
 * limited size, and that a failed read leaves the caller's variable alone.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "desktop/ProductRegistry.h"
#include "platform/Registry.h"

namespace {

class ProductRegistryTest : public ::testing::Test
{
protected:
    // The values go to a temporary folder that is deleted with the fixture, so nothing is left for
    // another test.
    void SetUp() override { qputenv("ZELTO_REGISTRY_DIR", dir.path().toUtf8()); }
    void TearDown() override { qunsetenv("ZELTO_REGISTRY_DIR"); }
    QTemporaryDir dir;
};

TEST_F(ProductRegistryTest, InstallationIdentifier)
{
    QString id = "unchanged";
    EXPECT_FALSE(queryInstallationId(id));
    EXPECT_EQ(id, QString("unchanged"));

    // The value lives in the current user's hive only.
    ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, kProductRegistryKey, "ZD_CURID", "machine"));
    EXPECT_FALSE(queryInstallationId(id));

    // An empty value still counts as found, and text after an embedded NUL is dropped.
    const struct { QString stored; bool found; QString id; } rows[] = {
        { "3f2a-77", true, "3f2a-77" },
        { "", true, "" },
        { QString("abc") + QChar(0) + "hidden", true, "abc" },
        { QString(511, 'x'), true, QString(511, 'x') },   // 1024 bytes with the NUL
        { QString(512, 'x'), false, "" },                  // 1026 bytes
    };
    for (const auto& row : rows) {
        // Written in lower case, yet the read has to find it.
        ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "software/orvantis/zelto", "zd_curid", row.stored));
        QString read = "unchanged";
        EXPECT_EQ(queryInstallationId(read), row.found) << row.stored.size();
        EXPECT_EQ(read, row.found ? row.id : QString("unchanged")) << row.stored.size();
    }

    ASSERT_TRUE(Registry::writeNumber(Registry::CurrentUser, kProductRegistryKey, "ZD_CURID", 7));
    EXPECT_FALSE(queryInstallationId(id));
}

} // namespace
