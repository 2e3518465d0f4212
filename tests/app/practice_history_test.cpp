/*
 * Tests PracticeHistory, the SQLite store of practice sessions per score, each a summary row with
 * one row per run. summarise folds runs into a session summary, and record saves it with its runs.
 * The tests cover reading back after reopening, whole sessions only after the writer is killed,
 * and a file that is no database being reported and left untouched.
 */
#include "app/practice_history.h"
#include "support/test_support.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tastoria {
namespace {

// Passes are numbered from 1 in the given order, and all runs share the same fixed offsets.
std::vector<PracticeRunResult> runs(std::initializer_list<std::pair<int, double>> passes) {
    std::vector<PracticeRunResult> results;
    int pass = 0;
    for (auto [speed, accuracy] : passes) {
        PracticeRunResult run;
        run.mode = PracticeMode::Rhythm;
        run.pass = ++pass;
        run.speedPercent = speed;
        run.accuracy = accuracy;
        run.meanOffsetMs = -12.5;
        run.meanAbsOffsetMs = 20.25;
        results.push_back(run);
    }
    return results;
}

TEST(PracticeHistory, SessionsAreKeptPerScoreAcrossARestart) {
    test::TempDir dir;
    const std::string path = dir.file("practice.sqlite3");
    std::string error;
    {
        PracticeHistory history(path);
        // A new file gives an empty list, not a failure.
        std::optional<std::vector<PracticeSessionRecord>> none = history.sessions("a", error);
        ASSERT_TRUE(none) << error;
        EXPECT_TRUE(none->empty());

        std::vector<PracticeRunResult> first = runs({{50, 96}, {60, 80}});
        ASSERT_TRUE(history.record(
            "a", PracticeHistory::summarise(2000, PracticeMode::Rhythm, 10, 20, first), first,
            error))
            << error;
        std::vector<PracticeRunResult> other = runs({{100, 70}});
        ASSERT_TRUE(history.record(
            "b", PracticeHistory::summarise(1500, PracticeMode::Wait, 0, 0, other), other, error));
        std::vector<PracticeRunResult> earlier = runs({{100, 55}});
        // Recorded last but started earliest, so sessions are read back in start order, not in
        // insertion order.
        ASSERT_TRUE(
            history.record("a", PracticeHistory::summarise(1000, PracticeMode::Wait, 0, 0, earlier),
                           earlier, error));
    }
    PracticeHistory reopened(path);
    std::optional<std::vector<PracticeSessionRecord>> sessions = reopened.sessions("a", error);
    ASSERT_TRUE(sessions) << error;
    ASSERT_EQ(sessions->size(), 2U);
    const PracticeSessionRecord& older = (*sessions)[0];
    EXPECT_EQ(older.startedUnixMs, 1000);
    EXPECT_EQ(older.mode, PracticeMode::Wait);
    EXPECT_DOUBLE_EQ(older.accuracy, 55);
    const PracticeSessionRecord& newer = (*sessions)[1];
    EXPECT_EQ(newer.startedUnixMs, 2000);
    EXPECT_EQ(newer.mode, PracticeMode::Rhythm);
    EXPECT_EQ(newer.speedPercent, 60); // the last pass's
    EXPECT_EQ(newer.passageStart, 10U);
    EXPECT_EQ(newer.passageLength, 20U);
    EXPECT_EQ(newer.runs, 2);
    // 80 is not the mean of 96 and 80, which would be 88.
    EXPECT_DOUBLE_EQ(newer.accuracy, 80);
    EXPECT_DOUBLE_EQ(newer.meanOffsetMs, -12.5);
    EXPECT_DOUBLE_EQ(newer.meanAbsOffsetMs, 20.25);
    EXPECT_EQ(reopened.sessions("b", error)->size(), 1U);
}

TEST(PracticeHistory, AKillWhileWritingLeavesWholeSessionsOnly) {
    test::TempDir dir;
    const std::string path = dir.file("practice.sqlite3");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The writer runs in a child so it can be killed with SIGKILL during a write while the test
    // process goes on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes sessions of many runs as fast as it can, saying after each one that it is kept.
        close(pipeEnds[0]);
        PracticeHistory history(path);
        std::vector<PracticeRunResult> many;
        // Two hundred runs per session make each record a long write.
        for (int pass = 1; pass <= 200; ++pass) {
            many.push_back(runs({{100, 90}})[0]);
            many.back().pass = pass;
        }
        std::string error;
        // The loop count is the session's start time. A byte goes into the pipe only after record
        // succeeds, and any failure ends the child.
        for (std::int64_t i = 0;; ++i) {
            if (!history.record("s",
                                PracticeHistory::summarise(i, PracticeMode::Rhythm, 0, 0, many),
                                many, error) ||
                write(pipeEnds[1], "x", 1) != 1) {
                // _exit skips the atexit handlers and stream buffers copied from the parent.
                _exit(1);
            }
        }
    }
    close(pipeEnds[1]);
    char byte = 0;
    // Three bytes mean at least three sessions were fully recorded before the kill.
    for (int kept = 0; kept < 3; ++kept) {
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);

    std::string error;
    std::optional<std::vector<PracticeSessionRecord>> sessions =
        PracticeHistory(path).sessions("s", error);
    ASSERT_TRUE(sessions) << error;
    // At least three, since sessions recorded after the third byte may also be kept.
    EXPECT_GE(sessions->size(), 3U);
    // Every session kept has all its runs.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Counts sessions whose stored run count differs from their number of run rows; a half-written
    // session would show here.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*) FROM sessions WHERE runs <> "
                                 "(SELECT COUNT(*) FROM runs WHERE runs.session = sessions.id)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);

    // And the history goes on being written.
    std::vector<PracticeRunResult> one = runs({{100, 100}});
    // A fresh PracticeHistory can still record into the file left by the killed child.
    EXPECT_TRUE(PracticeHistory(path).record(
        "s", PracticeHistory::summarise(1, PracticeMode::Wait, 0, 0, one), one, error))
        << error;
}

TEST(PracticeHistory, AFileThatIsNoDatabaseIsReported) {
    test::TempDir dir;
    const std::string path = dir.file("practice.sqlite3");
    // 4096 bytes of x, which SQLite cannot open as a database.
    test::writeFile(path, std::string(4096, 'x'));
    std::string error;
    EXPECT_FALSE(PracticeHistory(path).sessions("a", error));
    EXPECT_NE(error.find(path), std::string::npos);
    std::vector<PracticeRunResult> one = runs({{100, 100}});
    EXPECT_FALSE(PracticeHistory(path).record(
        "a", PracticeHistory::summarise(1, PracticeMode::Wait, 0, 0, one), one, error));
    // Neither the failed read nor the failed record changes the file's bytes.
    EXPECT_EQ(test::readFile(path), std::string(4096, 'x'));
}

} // namespace
} // namespace tastoria
