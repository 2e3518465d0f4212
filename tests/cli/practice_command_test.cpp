// tastoria-cli practice: a performance kept as a MIDI file graded against a score, and the
// practice history of a score.
#include "app/practice_history.h"
#include "cli/cli_run.h"
#include "library/score_checksum.h"
#include "support/midi_file_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::runCli;
using test::TempDir;
using testing::HasSubstr;

// "q(we)r" at step 200 strikes 64 at 0, 74 and 43 at 200, 65 at 400. The performance: 64 at
// 1000, a wrong 50 at 1100, 74 at 1210, 43 at 1290, and 65 at 1460 on another channel (one tick
// a millisecond).
struct PracticeFiles {
    // Each test gets its own directory; the constructor writes the score text and the performance
    // there before any command runs.
    TempDir dir;
    std::string score = dir.file("score.txt");
    std::string played = dir.file("played.mid");

    PracticeFiles() {
        test::writeFile(score, "q(we)r");
        test::MidiTrackBuilder track;
        // Deltas add up to absolute ticks: 1000, 1100, 1210, 1290, the release at 1300, and 65 on
        // channel 3 at 1460.
        track.tempo(0, 500'000)
            .noteOn(1000, 64)
            .noteOn(100, 50)
            .noteOn(110, 74)
            .noteOn(80, 43)
            .noteOff(10, 43)
            .noteOn(160, 65, 3)
            .end();
        // Format 0 with 500 ticks a quarter and a 500000 µs quarter makes one tick one
        // millisecond.
        test::writeFile(played, test::midiFile(0, 500, {track.bytes()}));
    }
};

TEST(PracticeCommand, GradesAPerformanceInBothModes) {
    PracticeFiles files;
    const std::string common =
        "practice " + files.score + " --played " + files.played + " --step 200 --json";
    test::CliResult rhythm = runCli(common);
    // Each chord after the first is due one step after the first note struck for the chord before,
    // so the third is due at 1210 + 200 = 1410. The offsets 0, 10, 90 and 50 average 37.5, and
    // with nothing missed accuracy stays 100 despite the wrong 50.
    ASSERT_EQ(rhythm.exitCode, 0) << rhythm.err;
    EXPECT_EQ(rhythm.out,
              "{\"mode\":\"rhythm\",\"notes\":4,\"perfect\":2,\"good\":1,\"ok\":1,\"missed\":0,"
              "\"wrong\":1,\"accuracy\":100,\"mean_offset_ms\":37.5,\"mean_abs_offset_ms\":37.5,"
              "\"chords\":[{\"due_ms\":1000,\"notes\":[{\"pitch\":64,\"offset_ms\":0,\"verdict\":"
              "\"perfect\"}]},{\"due_ms\":1200,\"notes\":[{\"pitch\":74,\"offset_ms\":10,"
              "\"verdict\":\"perfect\"},{\"pitch\":43,\"offset_ms\":90,\"verdict\":\"ok\"}]},"
              "{\"due_ms\":1410,\"notes\":[{\"pitch\":65,\"offset_ms\":50,\"verdict\":\"good\"}]}"
              "]}\n");

    // In wait mode 2 of 3 chords are clean, giving 66.67; the score spans 400 ms and the
    // performance 460 (1000 to 1460), so tempo is 400 / 460 = 86.96 %.
    test::CliResult wait = runCli(common + " --mode wait");
    ASSERT_EQ(wait.exitCode, 0) << wait.err;
    EXPECT_EQ(wait.out, "{\"mode\":\"wait\",\"chords\":3,\"clean\":2,\"completed\":3,"
                        "\"missed_chords\":0,\"wrong\":1,\"accuracy\":66.66666666666667,"
                        "\"tempo_percent\":86.95652173913044}\n");

    // Half speed, the first chord due at 900, narrow windows: the run is graded on them.
    test::CliResult options = runCli(common + " --speed 50 --start 900 --windows 5,10,120");
    ASSERT_EQ(options.exitCode, 0) << options.err;
    EXPECT_THAT(options.out, HasSubstr("\"due_ms\":900,"));
    // At speed 50 a step takes 400 ms; 64 is struck 100 ms after its due time of 900, past the 10
    // ms window and inside 120, so it is graded ok.
    EXPECT_THAT(options.out, HasSubstr("{\"pitch\":64,\"offset_ms\":100,\"verdict\":\"ok\"}"));
    // 64 anchors the next chord at 1000 + 200 × 2.
    EXPECT_THAT(options.out, HasSubstr("\"due_ms\":1400,"));

    test::CliResult text =
        runCli("practice " + files.score + " --played " + files.played + " --step 200");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Without --json the report is text: each chord with its notes and signed offsets, then a
    // summary whose word reads late for a positive mean.
    EXPECT_THAT(text.out,
                HasSubstr("chord 2 \"(we)\" due 1200.0 ms: 74 perfect +10.0 43 ok +90.0"));
    EXPECT_THAT(text.out, HasSubstr("4 notes: 2 perfect, 1 good, 1 ok, 0 missed, 1 wrong"));
    EXPECT_THAT(text.out, HasSubstr("mean offset +37.5 ms (late)"));
}

// A score file is read as the window opens it: its own step (200 here) and transposition (position
// 5: one semitone up) apply, and --step still overrides the step.
TEST(PracticeCommand, AScoreFileBringsItsStepAndTransposition) {
    PracticeFiles files;
    const std::string vkb = files.dir.file("song.vkb");
    test::CliResult built =
        runCli("build --text " + files.score + " --speed 200 --transpose 5 -o " + vkb);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    test::CliResult graded =
        runCli("practice " + vkb + " --played " + files.played + " --start 1000 --json");
    ASSERT_EQ(graded.exitCode, 0) << graded.err;
    EXPECT_THAT(graded.out, HasSubstr("\"due_ms\":1200,\"notes\":[{\"pitch\":75,"));
    // With the stored transposition every score pitch is one higher than played, so none of the
    // five struck notes matches: all 4 score notes are missed and all 5 struck notes are wrong.
    EXPECT_THAT(graded.out, HasSubstr("\"missed\":4,\"wrong\":5,")); // all a semitone off
    graded =
        runCli("practice " + vkb + " --played " + files.played + " --start 1000 --step 100 --json");
    // --step 100 overrides the stored 200, so the second chord falls at 1000 + 100.
    EXPECT_THAT(graded.out, HasSubstr("\"due_ms\":1100,"));
}

TEST(PracticeCommand, BadInputIsRefusedClearly) {
    PracticeFiles files;
    test::writeFile(files.dir.file("broken.vkb"), "not a score file at all");
    struct Case {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 1 marks files that cannot be read as needed and 2 a usage error; the first case
    // passes the score text where the performance belongs. Standard output stays empty in every
    // case.
    const Case cases[] = {
        {files.score + " --played " + files.score, 1, "is not a MIDI file that can be read"},
        {files.dir.file("broken.vkb") + " --played " + files.played, 1, "broken.vkb"},
        {files.dir.file("none.txt") + " --played " + files.played, 1, "none.txt"},
        {files.score + " --played " + files.played + " --mode fast", 2, "--mode must be"},
        {files.score + " --played " + files.played + " --speed 10", 2, "--speed must be"},
        {files.score + " --played " + files.played + " --windows 80,35,150", 2, "--windows"},
        {files.score, 2, "--played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        test::CliResult result = runCli("practice " + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(result.out, "");
    }
}

TEST(PracticeCommand, HistoryListsTheSessionsKeptForTheScore) {
    PracticeFiles files;
    // Before anything is recorded the command prints a plain message.
    EXPECT_EQ(runCli("practice --history " + files.score).out, "no practice kept for this score\n");
    PracticeRunResult run;
    run.mode = PracticeMode::Rhythm;
    run.speedPercent = 70;
    run.accuracy = 96.5;
    run.meanAbsOffsetMs = 18.25;
    std::string error;
    // Recorded straight to the default history path under the checksum of the score's text, which
    // is what `practice --history` finds from the score file.
    ASSERT_TRUE(PracticeHistory(PracticeHistory::defaultPath())
                    .record(ScoreChecksum::compute("q(we)r"),
                            PracticeHistory::summarise(0, PracticeMode::Rhythm, 1, 4, {run}), {run},
                            error))
        << error;
    test::CliResult history = runCli("practice --history " + files.score);
    ASSERT_EQ(history.exitCode, 0) << history.err;
    // The mean of 18.25 is printed with one decimal as 18.2.
    EXPECT_THAT(history.out, HasSubstr("rhythm  70 %  bytes 1-5  1 run  accuracy 96.5 %  mean "
                                       "timing error 18.2 ms\n"));
}

} // namespace
} // namespace tastoria
