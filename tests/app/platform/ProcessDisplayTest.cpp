#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/ProcessDisplay.h"

namespace {

TEST(ProcessDisplayTest, DisplaysAreComparedWithoutTheirScreen)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        { ":0", ":0", true },
        { ":0", ":0.0", true },
        { ":0.1", ":0", true },
        { "unix:0", ":0", true },
        { "localhost:3", ":3", true },
        { ":0", ":1", false },
        { ":10", ":1", false },
        { "other:0", ":0", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(sameDisplay(row.a, row.b), row.same) << row.a << " " << row.b;
}

// Another process's display is the one it was started with.
TEST(ProcessDisplayTest, AProcessShowsOnTheDisplayItWasStartedWith)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":57.1");
    child.setProcessEnvironment(env);
    child.start("sleep", { "30" });
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_EQ(processDisplay(static_cast<pid_t>(child.processId())), QString(":57.1"));
    child.kill();
    child.waitForFinished();
    EXPECT_EQ(processDisplay(-1), QString());
}

} // namespace
