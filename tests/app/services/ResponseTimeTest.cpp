/*
 * Checks how a duration in milliseconds gets its label, how durations are averaged within a time
 * window, and how a stopwatch measures. The label test compares values without waiting, while the
 * window and measuring tests really sleep, so their limits leave room for a busy machine. The last
 * test uses stopwatches that live outside the tests and leaves them stopped.
 */
#include <QThread>

#include <gtest/gtest.h>

#include "services/ResponseTimeAverage.h"
#include "services/ResponseTimeBucket.h"
#include "services/Stopwatch.h"

namespace {

TEST(ResponseTimeBucket, EachUpperBoundBelongsToItsLabel)
{
    const struct {
        int ms;
        const char* label;
    } rows[] = {
        {-5, "500ms-"},   {0, "500ms-"},   {500, "500ms-"},  {501, "500ms-1s"}, {1000, "500ms-1s"},
        {1001, "1-2s"},   {2000, "1-2s"},  {2001, "2-4s"},   {4000, "2-4s"},    {4001, "4-8s"},
        {8000, "4-8s"},   {8001, "8-12s"}, {12000, "8-12s"}, {12001, "12s+"},   {2147483647, "12s+"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QString::fromLatin1(row.label), responseTimeBucket(row.ms)) << row.ms;
}

TEST(ResponseTimeAverage, AveragesWithinItsWindow)
{
    ResponseTimeAverage average;
    EXPECT_EQ(0, average.average());
    average.add(100);
    average.add(201);
    EXPECT_EQ(150, average.average());  // the fraction is dropped
    // A duration of zero counts as a sample: 301 / 3 gives 100, while skipping it would leave 150.
    average.add(0);
    EXPECT_EQ(100, average.average());
}

TEST(ResponseTimeAverage, ALateDurationStartsANewWindow)
{
    // A window a busy machine cannot outlast between two adds.
    ResponseTimeAverage average(1000);
    average.add(1000);
    average.add(3000);
    EXPECT_EQ(2000, average.average());
    QThread::msleep(1100);  // the window passes
    average.add(700);
    // The two earlier durations are gone: had they stayed, the result would be 4700 / 3 = 1566.
    EXPECT_EQ(700, average.average());
    average.add(900);
    EXPECT_EQ(800, average.average());
}

TEST(Stopwatch, MeasuresFromStartToStop)
{
    Stopwatch watch;
    // Running from construction; nothing read until it stops.
    EXPECT_TRUE(watch.isRunning());
    EXPECT_EQ(0, watch.milliseconds());
    EXPECT_EQ(0.0, watch.seconds());

    watch.start();
    QThread::msleep(300);
    watch.stop();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_GE(watch.milliseconds(), 300);
    // The upper limit is wide because a sleep may last longer than asked.
    EXPECT_LT(watch.milliseconds(), 5000);
    EXPECT_EQ(watch.microseconds() / 1000, watch.milliseconds());
    EXPECT_DOUBLE_EQ(watch.microseconds() / 1000000.0, watch.seconds());

    // A new measurement hides the old value until it stops.
    watch.start();
    EXPECT_EQ(0, watch.milliseconds());
    watch.stop();
    // Shows that start drops the earlier time: adding to it would give at least 300.
    EXPECT_LT(watch.milliseconds(), 300);
}

TEST(Stopwatch, TheSearchStagesAreProcessWide)
{
    for (Stopwatch* watch : {&captureStopwatch, &prepareStopwatch, &serverStopwatch, &processStopwatch,
                             &renderStopwatch, &getContentsStopwatch}) {
        watch->start();
        watch->stop();
        EXPECT_FALSE(watch->isRunning());
    }
}

}  // namespace
