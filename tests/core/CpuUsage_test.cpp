/*
 * Tests the processor load worked out from two readings of Linux's /proc/stat text. ReadCpuSample
 * turns a text and a tick rate into idle and elapsed time, and CpuLoad turns two such samples and
 * a processor count into a whole percentage. Fixed texts and hand-made samples pin the arithmetic;
 * the last test reads the real machine and can check only the range.
 */
#include "core/CpuUsage.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Two looks at a two-processor machine 3 seconds apart (100 ticks a second):
// 600 ticks passed over both processors, 400 of them idle or waiting.
const QByteArray before = "cpu  100 0 100 700 100 0 0 0 0 0\n"
                          "cpu0 50 0 50 350 50 0 0 0 0 0\n"
                          "cpu1 50 0 50 350 50 0 0 0 0 0\n"
                          "intr 12345 0 0\n"
                          "ctxt 999\n";
const QByteArray after = "cpu  200 0 200 1100 100 0 0 0 0 0\n"
                         "cpu0 100 0 100 550 50 0 0 0 0 0\n"
                         "cpu1 100 0 100 550 50 0 0 0 0 0\n";

TEST(CpuUsage, ReadsIdleAndElapsedTimeFromTheSummaryLine)
{
    const auto reading = ReadCpuSample(before, 100);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->processors, 2);
    // The summary line adds up both processors, 1000 ticks here, so elapsed time is halved while
    // idle time stays a sum.
    EXPECT_EQ(reading->sample.idle, 800u * 100'000u);       // idle + I/O wait, in 100-ns units
    EXPECT_EQ(reading->sample.time, 1000u * 100'000u / 2u); // per processor
}

TEST(CpuUsage, LoadBetweenTwoSamples)
{
    const auto a = ReadCpuSample(before, 100);
    const auto b = ReadCpuSample(after, 100);
    ASSERT_TRUE(a && b);
    // Idle share 400/300 = 1.3333 of one processor's time: 100 - 66.665 + 0.5.
    EXPECT_EQ(CpuLoad(a->sample, b->sample, 2), 33);
}

TEST(CpuUsage, LoadArithmeticEdges)
{
    // Expected loads follow 100 - 100 * idle / (time * processors) + 0.5, cut to a whole number
    // and never below 0. In the rounding case the share 0.12500004 becomes 0.1250 and gives
    // exactly 88.0; unrounded it would give 87.999996 and so 87. With no time passed the answer is
    // 100 without idle time and 0 with it, and a processor count of 0 acts as 1.
    struct Case
    {
        const char *what;
        CpuSample previous;
        CpuSample current;
        int processors;
        int expected;
    } cases[] = {
        {"same instant", {500, 900}, {500, 900}, 4, 100},
        {"all idle", {0, 0}, {4000, 1000}, 4, 0},
        {"all busy", {100, 0}, {100, 1000}, 4, 100},
        {"half idle", {0, 0}, {1000, 1000}, 2, 50},
        {"idle counted ahead of time", {0, 0}, {5000, 1000}, 4, 0},
        {"idle but no time passed", {0, 1000}, {10'000, 1000}, 1, 0},
        {"no processor count", {0, 0}, {250, 1000}, 0, 75},
        {"share rounded to four places first", {0, 0}, {12'500'004, 100'000'000}, 1, 88},
        {"whole part of the load", {0, 0}, {1255, 10'000}, 1, 87},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CpuLoad(c.previous, c.current, c.processors), c.expected) << c.what;
}

TEST(CpuUsage, UnreadableStatisticsGiveNoSample)
{
    // In order: no text, no summary line, a field that is no number, too few fields for an idle
    // time, and no per-processor line to count.
    const QByteArray texts[] = {"", "intr 1 2 3\n", "cpu  1 2 x 4\n", "cpu  1 2\ncpu0 1 2\n", "cpu  1 2 3 4\n"};
    for (const QByteArray &text : texts)
        EXPECT_FALSE(ReadCpuSample(text, 100)) << text.constData();
    EXPECT_FALSE(ReadCpuSample(before, 0));
}

TEST(CpuUsage, MachineLoadLiesWithinAPercent)
{
    for (int i = 0; i < 2; ++i) {
        const int load = GetCpuUsage();
        EXPECT_GE(load, 0);
        EXPECT_LE(load, 100);
    }
}

} // namespace
