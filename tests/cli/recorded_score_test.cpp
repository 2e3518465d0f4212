// A performance recorded on the live keyboard becomes a score that auto-play (traced by
// tastoria-cli) plays with the same pitches on the step grid.
#include "cli/cli_run.h"
#include "keyboard/keyboard_fixture.h"
#include "score/performance_transcription.h"
#include "text/gbk.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::KeyboardFixture;
namespace xkey = test::xkey;

// The recorder's clock reads `now`, so each at() call sets the time stamped on the strikes that
// follow.
class RecordedScore : public KeyboardFixture {
protected:
    double now = 0.0;
    LiveRecorder recorder{[this] {
        return now;
    }};

    void at(double ms) { now = ms; }
};

TEST_F(RecordedScore, AChordARestAnInstrumentAndAnOctaveChangeAreWrittenAndPlayBack) {
    // The recorder hears strikes only once it is the keyboard's strike observer and has been
    // started.
    keyboard.setStrikeObserver(&recorder);
    at(1000);
    recorder.start();
    at(1000);
    press(xkey::kA); // a chord: A, then S a few milliseconds later
    at(1020);
    press(xkey::kS);
    at(1100);
    release(xkey::kA);
    release(xkey::kS);
    at(1300);
    tap(xkey::kQ); // a step of rest before it
    at(1350);
    ASSERT_TRUE(keyboard.setInstrumentSelection(5)); // chosen in the instrument list
    keyboard.applyInstrumentSelection();
    at(1460);
    tap(xkey::kO);
    at(1500);
    tap(xkey::kF11); // octave up
    at(1590);
    tap(xkey::kQ);
    at(1750); // the piano strip sounds its own note, 60
    keyboard.updatePointer(true, PointerTarget::stripKey(60));
    keyboard.updatePointer(false, PointerTarget::nothing());
    at(1800);
    keyboard.soundKey(81); // auto-play is not recorded
    std::vector<RecordedStrike> strikes = recorder.stop();
    at(1900);
    tap(xkey::kA); // nor is anything after the recording
    // Six strikes: A, S, Q, O, the octave-up Q and the strip's 60; the instrument choice and F11
    // are not strikes. Times count from start, so S at 1020 reads 20.
    ASSERT_EQ(strikes.size(), 6u);
    EXPECT_EQ(strikes[1].ms, 20.0);

    // At a step of 150, A at 0 and S at 20 share step 0 as a chord; Q at 300 lands on step 2,
    // leaving a rest; O at 460 and Q at 590 go to steps 3 and 4, and the strip at 750 to step 5.
    // The instrument and octave words ride inside the chord of the next note.
    Transcription written = transcribePerformance(strikes, 150, keyMap.entries());
    EXPECT_EQ(gbkToUtf8(written.scoreText), "(AS)-Q(05乐O)(八加Q)H");
    EXPECT_EQ(written.counts.placed, 6);

    test::TempDir temp;
    test::writeFile(temp.file("recorded.txt"), written.scoreText);
    test::CliResult trace = test::runCli("trace --step 150 " + temp.file("recorded.txt"));
    ASSERT_EQ(trace.exitCode, 0) << trace.err;
    std::vector<std::pair<long long, int>> played = test::traceNoteOns(trace);
    // The pitches as they sounded live: A 36, S 67, Q 64, O 60 (instrument 5), Q an octave up,
    // the strip's 60.
    EXPECT_EQ(played, (std::vector<std::pair<long long, int>>{
                          {0, 36}, {0, 67}, {300, 64}, {450, 60}, {600, 76}, {750, 60}}));
}

TEST_F(RecordedScore, ARecordingEndsWhenFullAndKeepsWhatItHeld) {
    keyboard.setStrikeObserver(&recorder);
    int fullCalls = 0;
    recorder.setFullHandler([&] { ++fullCalls; });
    // In the first case the third strike comes 1001 ms after the first, past the 1000 ms limit, so
    // two are kept and the later 1600 is not kept either; the third case shows a strike exactly
    // 1000 ms after the first still fits.
    struct Case {
        std::string name;
        RecordingLimits limits;
        std::vector<double> strikeTimes;
        std::size_t kept;
    } cases[] = {
        {"too long after the first strike", {1000.0, 100}, {500, 1500, 1501, 1600}, 2},
        {"too many strikes", {1e9, 3}, {0, 1, 2, 3, 4}, 3},
        {"within both limits", {1000.0, 3}, {0, 1000, 1000}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fullCalls = 0;
        at(0);
        recorder.start(c.limits);
        for (double ms : c.strikeTimes) {
            at(ms);
            tap(xkey::kA);
        }
        // The recording is full exactly when fewer strikes are kept than struck; it then stops
        // recording, yet stop() still returns what it held.
        const bool full = c.kept < c.strikeTimes.size();
        EXPECT_EQ(recorder.isRecording(), !full);
        EXPECT_EQ(recorder.reachedLimit(), full);
        EXPECT_EQ(fullCalls, full ? 1 : 0) << "told once, on the first strike that did not fit";
        std::vector<RecordedStrike> strikes = recorder.stop();
        ASSERT_EQ(strikes.size(), c.kept);
        EXPECT_EQ(strikes.back().ms, c.strikeTimes[c.kept - 1]);
    }
}

TEST(RecordedScoreWords, TranspositionChangesAreWrittenWithTheFewestWords) {
    // strike(ms, key, transposition) builds a key strike; Q (81) sounds 64 while W (87) has no
    // pitch, so W is unbound.
    auto strike = [](double ms, int vk, int transposition) {
        return RecordedStrike{ms, {LiveStrike::Source::Key, vk, transposition, 0}};
    };
    std::vector<KeyMapEntry> map = {{0, 81, 64, "Q"}, {1, 87, std::nullopt, "W"}};
    // Only placed and leftOut are compared below; the middle count is not checked.
    struct Case {
        std::string name;
        std::vector<RecordedStrike> strikes;
        std::string score;
        PlacementCounts counts;
    } cases[] = {
        {"nothing struck", {}, "", {0, 0, 0}},
        {"the slider at D from the start", {strike(0, 81, 2)}, "(调D*Q)", {1, 0, 0}},
        {"down an octave, then back",
         {strike(0, 81, -12), strike(150, 81, 0)},
         "(八减Q)(八减Q)",
         {2, 0, 0}},
        {"an octave up, then the slider to A",
         {strike(0, 81, 12), strike(150, 81, -3)},
         "(八加Q)(调A*Q)",
         {2, 0, 0}},
        {"an unbound key is left out", {strike(0, 87, 0), strike(150, 81, 0)}, "-Q", {1, 0, 1}},
        {"a transposition changed before an unbound key is written with the next bound one",
         {strike(0, 81, 0), strike(150, 87, 2), strike(300, 81, 2), strike(450, 81, 2)},
         "Q-(调D*Q)Q",
         {3, 0, 1}},
        {"an octave shift taken before an unbound key is written with the next bound one",
         {strike(0, 87, 12), strike(150, 81, 12)},
         "-(八加Q)",
         {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In Q-(调D*Q)Q the fourth strike shares the third's transposition and carries no word; an
        // unbound strike leaves a rest, is counted as left out, and a change it carried is written
        // with the next bound strike.
        Transcription written = transcribePerformance(c.strikes, 150, map);
        EXPECT_EQ(gbkToUtf8(written.scoreText), c.score);
        EXPECT_EQ(written.counts.placed, c.counts.placed);
        EXPECT_EQ(written.counts.leftOut, c.counts.leftOut);
    }
}

} // namespace
} // namespace tastoria
