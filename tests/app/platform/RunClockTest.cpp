// The clock of a run of the window's work: the thread's processor time, a
// process stopped inside the run counting nothing; a clock that cannot be
// read counts the run's wall time.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RunClock.h"

namespace {

void busyFor(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    volatile unsigned sum = 0;
    while (timer.elapsed() < msecs)
        sum = sum + 1;
}

// The process stopped 1.5 s inside a run of 100 ms of work: the run reads
// as its work, not as the time it stood still.
TEST(RunClock, CountsNoTimeWhileTheProcessIsStopped)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(report[0]);
        const RunClock run;
        busyFor(50);
        raise(SIGSTOP);
        busyFor(50);
        const qint64 usecs = run.usecs();
        _exit(write(report[1], &usecs, sizeof(usecs)) == sizeof(usecs) ? 0 : 1);
    }
    close(report[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(child, SIGCONT);
    qint64 usecs = -1;
    EXPECT_EQ(read(report[0], &usecs, sizeof(usecs)), ssize_t(sizeof(usecs)));
    close(report[0]);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(usecs, 0);
    EXPECT_LT(usecs, 1000000);
}

// A sleep on the thread is no work of it; where the clock cannot be read
// (an unknown clock, as a failed read), the run's wall time counts, never 0.
TEST(RunClock, CountsWallTimeWhereItsClockCannotBeRead)
{
    const struct {
        const char* name;
        clockid_t clock;
        qint64 leastUsecs;
        qint64 mostUsecs;
    } rows[] = {
        { "the thread's clock", CLOCK_THREAD_CPUTIME_ID, 0, 150000 },
        { "a clock that cannot be read", clockid_t(0x7ffffff0), 190000, 60000000 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RunClock run(row.clock);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 usecs = run.usecs();
        EXPECT_GE(usecs, row.leastUsecs);
        EXPECT_LE(usecs, row.mostUsecs);
    }
}

} // namespace
