// A program started apart from this one whose reaping thread cannot start
// is not started: the start says so and the program goes on.
#include "platform/StdioOnlyProcess.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "AddressSpaceHeld.h"
#include "WaitUntil.h"

namespace {

// Run in a process of its own: with the address space held to what it is,
// the start fails and nothing runs; once room is back, the same start runs
// the program. Exits 0 when both hold.
void startWithNoRoomForItsThread(const QString& marker)
{
    const QStringList touch{ QStringLiteral("-c"), QStringLiteral(": > \"$0\""), marker };
    AddressSpaceHeld held(2 * 1024 * 1024);
    if (!held.held())
        std::exit(2);
    const bool started = StdioOnlyProcess::startDetached(QStringLiteral("/bin/sh"), touch);
    held.release();
    if (started)
        std::exit(3);
    if (!StdioOnlyProcess::startDetached(QStringLiteral("/bin/sh"), touch))
        std::exit(4);
    std::exit(waitUntil([&] { return QFile::exists(marker); }) ? 0 : 5);
}

} // namespace

TEST(StdioOnlyProcess, AStartWithNoThreadToReapItFailsAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EXIT(startWithNoRoomForItsThread(folder.filePath(QStringLiteral("ran"))), ::testing::ExitedWithCode(0), "");
}
