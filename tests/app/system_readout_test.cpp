/*
 * Checks SystemReadout's clock and CPU captions. It also checks the load taken from the difference
 * between two readings of a stat file, and which system monitor program is found on PATH for the
 * running desktop.
 */
#include "app/system_readout.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(SystemReadout, ClockCaption) {
    // Hours are unpadded, while minutes and seconds always take two digits.
    EXPECT_EQ(SystemReadout::clockCaption(9, 5, 7), "time:9:05:07");
    EXPECT_EQ(SystemReadout::clockCaption(0, 0, 0), "time:0:00:00");
    EXPECT_EQ(SystemReadout::clockCaption(23, 59, 59), "time:23:59:59");
}

TEST(SystemReadout, LoadFromTwoReadings) {
    test::TempDir dir;
    const std::string stat = dir.file("stat");
    SystemReadout readout(stat);
    // user nice system idle iowait irq softirq steal: total 1000, idle 600 + 100.
    test::writeFile(stat, "cpu  200 0 100 600 100 0 0 0 0 0\ncpu0 1 2 3 4\n");
    // Busy time is total minus idle and iowait: (1000 − 700) / 1000 = 30%.
    EXPECT_EQ(readout.cpuCaption(), "CPU:30%"); // the first tick compares with zero
    // 400 more ticks, 100 of them idle: 75% busy.
    test::writeFile(stat, "cpu  400 0 200 680 120 0 0 0 0 0\n");
    // The deltas are total 1400 − 1000 = 400 and idle 800 − 700 = 100, so 300 of 400 ticks were
    // busy.
    EXPECT_EQ(readout.load(), 75);
    // No time passed: the ratio counts as 0.
    EXPECT_EQ(readout.load(), 100);
}

TEST(SystemReadout, UnreadableStatisticsShowMinusOne) {
    test::TempDir dir;
    SystemReadout missing(dir.file("none"));
    // A missing file gives -1 instead of a percentage.
    EXPECT_EQ(missing.cpuCaption(), "CPU:-1%");
    test::writeFile(dir.file("bad"), "intr 1 2 3\n");
    SystemReadout bad(dir.file("bad"));
    // A file without a cpu line also gives -1.
    EXPECT_EQ(bad.load(), -1);
}

TEST(SystemReadout, RealStatisticsGiveAPercentage) {
    SystemReadout readout;
    // The first reading only sets the baseline that the second is compared with.
    readout.load();
    int load = readout.load();
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
}

TEST(SystemReadout, SystemMonitorOfTheRunningDesktopFirst) {
    test::TempDir dir;
    for (const char* name : {"xfce4-taskmanager", "gnome-system-monitor", "plain-file"}) {
        test::writeFile(dir.file(name), "#!/bin/sh\n");
    }
    for (const char* name : {"xfce4-taskmanager", "gnome-system-monitor"}) {
        std::filesystem::permissions(dir.file(name), std::filesystem::perms::owner_all);
    }
    test::ScopedEnv path("PATH", "/nonexistent:" + dir.path());
    {
        test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:XFCE");
        // The colon-separated desktop list contains XFCE, so its own monitor wins over the other
        // executable.
        EXPECT_EQ(SystemReadout::systemMonitorProgram(), dir.file("xfce4-taskmanager"));
    }
    {
        test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
        EXPECT_EQ(SystemReadout::systemMonitorProgram(), dir.file("gnome-system-monitor"));
    }
    test::ScopedEnv empty("PATH", dir.file("none"));
    // With no monitor on PATH the result is empty.
    EXPECT_EQ(SystemReadout::systemMonitorProgram(), "");
}

} // namespace
} // namespace tastoria
