// The versions refused, kept in the installation folder: what is written is
// read back, the single version older programs kept still counts, and the
// list keeps the newest few.
#include "platform/RefusedVersion.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileContents.h"

TEST(RefusedVersion, WhatIsRememberedIsReadBack)
{
    QStringList many;
    for (int i = 1; i <= RefusedVersion::kMaxKept + 2; ++i)
        many << QStringLiteral("1.0.%1.0").arg(i);
    const struct
    {
        const char* what;
        QStringList remembered;
        QStringList read;
    } rows[] = {
        { "one", { "2.0.0.0" }, { "2.0.0.0" } },
        { "two in turn", { "2.0.0.0", "3.0.0.0" }, { "2.0.0.0", "3.0.0.0" } },
        { "one again is the newest", { "2.0.0.0", "3.0.0.0", "2.0.0.0" }, { "3.0.0.0", "2.0.0.0" } },
        { "past the cap the oldest go", many, many.mid(2) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const QString& version : row.remembered)
            ASSERT_TRUE(RefusedVersion::remember(folder.path(), version));
        EXPECT_EQ(row.read, RefusedVersion::read(folder.path()));
        for (const QString& version : row.remembered)
            EXPECT_EQ(row.read.contains(version), RefusedVersion::isRefused(folder.path(), version))
                << version.toStdString();
    }
}

// The file as earlier programs wrote it, and files that are not a list.
TEST(RefusedVersion, ReadsTheSingleVersionOfEarlierPrograms)
{
    const struct
    {
        const char* what;
        QByteArray file;
        QStringList read;
    } rows[] = {
        { "an earlier program's", "1.0.0.0\n", { "1.0.0.0" } },
        { "without a line end", "1.0.0.0", { "1.0.0.0" } },
        { "blank lines", "\n1.0.0.0\r\n\n2.0.0.0\n", { "1.0.0.0", "2.0.0.0" } },
        { "a line too long", QByteArray(RefusedVersion::kMaxLength + 1, '1') + "\n2.0.0.0\n", { "2.0.0.0" } },
        { "larger than any list", QByteArray(64 * 1024, '1'), {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(writeWholeFile(folder.filePath("refused_version"), row.file));
        EXPECT_EQ(row.read, RefusedVersion::read(folder.path()));
        // A version refused later joins those.
        ASSERT_TRUE(RefusedVersion::remember(folder.path(), "3.0.0.0"));
        EXPECT_EQ(row.read + QStringList{ "3.0.0.0" }, RefusedVersion::read(folder.path()));
    }
}
