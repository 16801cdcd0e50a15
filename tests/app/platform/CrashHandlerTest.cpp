// The crash path is taken once: the window watch ending the program on its
// thread and a crash on another at the same moment end in one dialog.
#include "platform/CrashHandler.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "FileContents.h"

namespace {

constexpr int kDialogCode = 42;

// Run in a process of its own: two threads enter the crash path together.
void endTwiceAtOnce(const QByteArray& dialog)
{
    CrashHandler::install(dialog, false);
    std::atomic<bool> waiting { false };
    std::atomic<bool> go { false };
    std::thread watch([&] {
        waiting = true;
        while (!go) {
        }
        CrashHandler::endThroughCrashPath("froze");
    });
    while (!waiting) {
    }
    go = true;
    std::raise(SIGSEGV);
    watch.join();
}

} // namespace

TEST(CrashHandler, TwoThreadsEnteringTogetherEndInTheDialog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Stands in for the launcher that shows the dialog.
    const QString dialog = folder.filePath(QStringLiteral("dialog"));
    ASSERT_TRUE(writeWholeFile(dialog, "#!/bin/sh\nexit " + QByteArray::number(kDialogCode) + "\n"));
    ASSERT_TRUE(QFile::setPermissions(dialog, QFile::ReadOwner | QFile::ExeOwner));
    // Where the second entry ended the process, about half the runs did.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EXIT(endTwiceAtOnce(QFile::encodeName(dialog)), ::testing::ExitedWithCode(kDialogCode), "");
    }
}
