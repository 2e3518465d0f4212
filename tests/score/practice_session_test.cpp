/*
 * Tests PracticeSession, which takes timed notes and advance calls and reports through a
 * PracticeListener what to light, which text step to mark, each note heard, metronome clicks, the
 * speed of each pass and a graded result per pass. It also tests PracticeDriver, which runs a
 * session on its own thread against a real clock. RecordingListener stores every callback under
 * one mutex and signals a condition variable on a heard note and at the end, so a test thread can
 * wait for the driver. The wait-mode test calls notePlayed directly; the rhythm tests go through
 * playRhythmOnTime, which ticks the session every millisecond.
 */
#include "score/practice_driver.h"
#include "score/practice_session.h"
#include "score/real_clock.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace tastoria {
namespace {

// Three steps 400 ms apart: C, then E+G, then a run D F on the next line.
PracticeScore threeChords() {
    PracticeScore score;
    score.stepTimeMs = 400;
    score.chords = {
        {0, {{60, 0}}, 0, 1, 0},
        {400, {{64, 0}, {67, 0}}, 1, 5, 0},
        {800, {{62, 0}, {65, 25}}, 7, 11, 1},
    };
    score.stepMs = {0, 400, 800};
    return score;
}

class RecordingListener : public PracticeListener {
public:
    // chord is the index of the chord being lit, or empty once none is left; next and afterNext
    // are its pitches and those of the chord after it.
    void showChords(std::optional<std::size_t> chord, const std::vector<int>& next,
                    const std::vector<int>& afterNext) override {
        std::lock_guard lock(mutex);
        lights.push_back({next, afterNext});
        litChords.push_back(chord);
    }
    void showStep(std::size_t textStart, std::size_t textEnd) override {
        std::lock_guard lock(mutex);
        steps.push_back({textStart, textEnd});
    }
    // Notifies so that a thread waiting for a heard note, as in the driver test, wakes up.
    void noteHeard(int pitch, bool right) override {
        std::lock_guard lock(mutex);
        heard.push_back({pitch, right});
        changed.notify_all();
    }
    void click(bool accent) override {
        std::lock_guard lock(mutex);
        // Clicks and speeds are stamped with the test's scripted now rather than any session time,
        // so the helper sets now before each tick.
        clicks.push_back({now, accent});
    }
    void speedChanged(int percent) override {
        std::lock_guard lock(mutex);
        speeds.push_back({now, percent});
    }
    void runFinished(const PracticeRunResult& result) override {
        std::lock_guard lock(mutex);
        results.push_back(result);
    }
    void practiceEnded() override {
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    double now = 0; // the scripted time of the test, for the record
    std::vector<std::pair<std::vector<int>, std::vector<int>>> lights;
    std::vector<std::optional<std::size_t>> litChords;
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    std::vector<std::pair<int, bool>> heard;
    std::vector<std::pair<double, bool>> clicks;
    std::vector<std::pair<double, int>> speeds;
    std::vector<PracticeRunResult> results;
    bool ended = false;
};

using Lights = std::pair<std::vector<int>, std::vector<int>>;

TEST(PracticeSession, WaitModeLightsFollowTheChords) {
    RecordingListener listener;
    PracticeSession session(threeChords(), {}, listener);
    session.start(0);
    ASSERT_EQ(listener.lights.size(), 1U);
    EXPECT_EQ(listener.lights.back(), (Lights{{60}, {64, 67}}));
    EXPECT_EQ(listener.steps.back(), (std::pair<std::size_t, std::size_t>{0, 1}));
    EXPECT_FALSE(session.nextWakeMs()); // it waits however long it takes

    session.notePlayed(60, 5000);
    EXPECT_EQ(listener.lights.back(), (Lights{{64, 67}, {62, 65}}));
    session.notePlayed(61, 5100); // wrong: sounds, is counted, does not advance
    // With the 67 of E+G struck first, the lights stay on E+G until its 64 completes it.
    session.notePlayed(67, 5200);
    EXPECT_EQ(listener.lights.back(), (Lights{{64, 67}, {62, 65}}));
    session.notePlayed(64, 5300);
    EXPECT_EQ(listener.lights.back(), (Lights{{62, 65}, {}}));
    EXPECT_EQ(listener.steps.back(), (std::pair<std::size_t, std::size_t>{7, 11}));
    session.notePlayed(62, 5400);
    session.notePlayed(65, 5500);

    EXPECT_EQ(listener.heard,
              (std::vector<std::pair<int, bool>>{
                  {60, true}, {61, false}, {67, true}, {64, true}, {62, true}, {65, true}}));
    EXPECT_EQ(listener.lights.back(), (Lights{{}, {}}));
    // After the run completes, the last call passes no chord and empty lights.
    EXPECT_EQ(listener.litChords, (std::vector<std::optional<std::size_t>>{0, 1, 2, std::nullopt}));
    ASSERT_EQ(listener.results.size(), 1U);
    const PracticeRunResult& result = listener.results[0];
    ASSERT_TRUE(result.wait);
    // The wrong 61 came during E+G, so two of the three chords are clean, giving 200 / 3.
    EXPECT_EQ(result.wait->clean, 2);
    EXPECT_EQ(result.wait->wrong, 1);
    EXPECT_NEAR(result.accuracy, 200.0 / 3, 1e-9);
    ASSERT_EQ(result.weakestLines.size(), 1U);
    EXPECT_EQ(result.weakestLines[0].line, 0);
    // Without loop, the session ends after its single pass.
    EXPECT_TRUE(listener.ended);
    EXPECT_TRUE(session.ended());
}

// Plays the chord notes offsetMs after they are due on the count-in's grid (at the first whole
// millisecond), ticking the session every millisecond; returns the time the practice ended.
double playRhythmOnTime(PracticeSession& session, RecordingListener& listener, double offsetMs = 0,
                        double untilMs = 60'000) {
    // metronomeEvery is read from the session, so the helper's count-in grid uses the same click
    // spacing.
    const double beatSteps = session.settings().metronomeEvery;
    const PracticeScore score = threeChords();
    std::size_t passes = 0;
    double passStart = 0;
    std::vector<PlayedNote> due;
    for (double t = 0; t < untilMs && !session.ended(); t += 1) {
        listener.now = t;
        if (t == 0) {
            session.start(0);
        }
        // A new entry in speeds marks a new pass, and its time and speed rebuild the due times: at
        // speed 100 with clicks every two steps, the first chord is due 4 × 2 × 400 = 3200 ms
        // after the pass starts.
        if (listener.speeds.size() != passes) {
            passes = listener.speeds.size();
            passStart = listener.speeds.back().first;
            // The score's 400 ms step stretched for the speed: at 50 % it is 800 ms.
            const double step = 400.0 * 100 / listener.speeds.back().second;
            due.clear();
            const double first = passStart + 4 * beatSteps * step; // after the count-in
            for (const ExpectedChord& chord : score.chords) {
                for (const ExpectedNote& note : chord.notes) {
                    due.push_back(
                        {first + (chord.ms + note.offsetMs) * step / 400 + offsetMs, note.pitch});
                }
            }
        }
        for (PlayedNote& note : due) {
            // A note is played at the first whole millisecond at or after its due time; its time
            // is then moved beyond any tick, so it is not played again in that pass.
            if (note.ms <= t) {
                session.notePlayed(note.pitch, t);
                note.ms = 1e300;
            }
        }
        // Notes due by t reach the session before it advances to t.
        session.advance(t);
    }
    // If untilMs runs out first, this is the last tick rather than the end of the practice.
    return listener.now;
}

TEST(PracticeSession, RhythmCountsInLightsAheadAndGradesTheRun) {
    RecordingListener listener;
    PracticeSettings settings;
    settings.mode = PracticeMode::Rhythm;
    settings.metronome = true;
    settings.metronomeEvery = 2;
    PracticeSession session(threeChords(), settings, listener);
    playRhythmOnTime(session, listener, 20);

    // Four count-in clicks two steps apart, then a click every other step from the first chord,
    // which follows the player: the first chord came 20 ms late, so the third step clicks 20 ms
    // later than the count-in's grid.
    std::vector<std::pair<double, bool>> clicks{{0, true},     {800, false},  {1600, false},
                                                {2400, false}, {3200, false}, {4020, false}};
    EXPECT_EQ(listener.clicks, clicks);
    ASSERT_GE(listener.lights.size(), 2U);
    // At the start, with a count-in ahead, nothing is lit; the C and E+G light next.
    EXPECT_EQ(listener.lights[0], (Lights{{}, {}}));
    EXPECT_EQ(listener.lights[1], (Lights{{60}, {64, 67}}));
    ASSERT_EQ(listener.results.size(), 1U);
    const PracticeRunResult& result = listener.results[0];
    ASSERT_TRUE(result.rhythm);
    // The first chord is 20 ms late against the count-in; the others follow the player.
    EXPECT_EQ(result.rhythm->perfect, 5);
    // The mean offset is the C's 20 ms spread over five matched notes: 20 / 5 = 4.
    EXPECT_NEAR(result.meanOffsetMs, 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(result.accuracy, 100);
    EXPECT_TRUE(session.ended());
}

TEST(PracticeSession, RhythmLightsTheNextChordOneStepBeforeItIsDue) {
    RecordingListener listener;
    PracticeSettings settings;
    settings.mode = PracticeMode::Rhythm;
    settings.countInClicks = 0; // the first chord is due one step after the start
    PracticeSession session(threeChords(), settings, listener);
    session.start(0);
    // With no count-in, the C is lit at the start, one step before it is due at 400.
    EXPECT_EQ(listener.lights.back(), (Lights{{60}, {64, 67}}));
    // Unlike wait mode, rhythm mode sets a time to wake.
    ASSERT_TRUE(session.nextWakeMs());
    session.notePlayed(60, 400);
    EXPECT_EQ(listener.lights.back(), (Lights{{64, 67}, {62, 65}}));
    session.notePlayed(99, 450);
    EXPECT_EQ(listener.heard.back(), (std::pair<int, bool>{99, false}));
    // The chord waits nothing: when its window has closed it is passed.
    session.advance(800 + 151);
    EXPECT_EQ(listener.lights.back(), (Lights{{62, 65}, {}}));
    // The run is due at 1200 and its last note 25 ms later, so 1376 is one millisecond past that
    // note's window, and the pass ends.
    session.advance(1200 + 25 + 151);
    ASSERT_EQ(listener.results.size(), 1U);
    // missed covers both notes of E+G and both run notes; the 99 is the only wrong note.
    EXPECT_EQ(listener.results[0].rhythm->missed, 4);
    EXPECT_EQ(listener.results[0].rhythm->wrong, 1);
}

TEST(PracticeSession, LadderRisesAfterCleanPassesAndHoldsAfterPoorOnes) {
    PracticeSettings settings;
    settings.mode = PracticeMode::Rhythm;
    settings.loop = true;
    settings.ladder.on = true;
    {
        RecordingListener listener;
        PracticeSession session(threeChords(), settings, listener);
        // 40 s of virtual time is enough for the seven or more passes checked below.
        playRhythmOnTime(session, listener, 0, 40'000);
        // A looping session is stopped here at the last tick of the script.
        session.stop(listener.now);
        std::vector<int> speeds;
        for (const PracticeRunResult& result : listener.results) {
            speeds.push_back(result.speedPercent);
        }
        ASSERT_GE(speeds.size(), 7U);
        // Each clean pass raises the next pass's speed by 10 until 100, where it stays.
        EXPECT_EQ(std::vector<int>(speeds.begin(), speeds.begin() + 7),
                  (std::vector<int>{50, 60, 70, 80, 90, 100, 100}));
    }
    {
        RecordingListener listener;
        PracticeSession session(threeChords(), settings, listener);
        // 200 ms late on every note: nothing matches, the speed holds.
        playRhythmOnTime(session, listener, 200, 20'000);
        session.stop(listener.now);
        // At least two passes are required, so the held speed is seen on a repeat.
        ASSERT_GE(listener.results.size(), 2U);
        for (const PracticeRunResult& result : listener.results) {
            EXPECT_EQ(result.speedPercent, 50);
        }
    }
}

TEST(TempoLadder, Steps) {
    TempoLadder ladder;
    // nextSpeed takes the current speed and the pass's accuracy. With the defaults, 95 is the
    // accuracy that raises by 10 while 94.9 holds, and 95 + 10 is clamped to 100.
    EXPECT_EQ(ladder.nextSpeed(50, 95), 60);
    EXPECT_EQ(ladder.nextSpeed(50, 94.9), 50);
    EXPECT_EQ(ladder.nextSpeed(95, 100), 100);
    EXPECT_EQ(ladder.nextSpeed(100, 100), 100);
    // With these settings, an accuracy of 80 raises 40 by 25, and 115 + 25 is clamped to 120.
    ladder = {true, 40, 25, 80, 120};
    EXPECT_EQ(ladder.nextSpeed(40, 80), 65);
    EXPECT_EQ(ladder.nextSpeed(115, 90), 120);
}

TEST(PracticeDriver, NotesFromAnotherThreadDriveTheSessionOnItsOwnThread) {
    RealClock clock;
    RecordingListener listener;
    PracticeDriver driver(clock);
    // The session is handed over as a unique_ptr, so the driver owns it from here.
    ASSERT_TRUE(driver.start(
        std::make_unique<PracticeSession>(threeChords(), PracticeSettings{}, listener)));
    for (int pitch : {60, 64, 67, 62, 65}) {
        driver.notePlayed(pitch);
    }
    {
        std::unique_lock lock(listener.mutex);
        // practiceEnded wakes this wait; 20 s bounds how long the driver thread may take.
        ASSERT_TRUE(listener.changed.wait_for(lock, std::chrono::seconds(20),
                                              [&listener] { return listener.ended; }));
        ASSERT_EQ(listener.results.size(), 1U);
        EXPECT_DOUBLE_EQ(listener.results[0].accuracy, 100);
    }
    driver.stop();
    EXPECT_FALSE(driver.running());
    driver.notePlayed(60); // ignored with no practice

    // A stop in the middle hands the result of what was played.
    RecordingListener second;
    // The same driver starts again with a new session after its stop.
    ASSERT_TRUE(
        driver.start(std::make_unique<PracticeSession>(threeChords(), PracticeSettings{}, second)));
    driver.notePlayed(60);
    {
        std::unique_lock lock(second.mutex);
        // Waiting for the heard 60 makes sure the driver thread handled it before the stop.
        ASSERT_TRUE(second.changed.wait_for(lock, std::chrono::seconds(20),
                                            [&second] { return !second.heard.empty(); }));
    }
    driver.stop();
    std::lock_guard lock(second.mutex);
    // A stop mid-pass still ends the session and reports one result, with the C as its one
    // completed chord.
    EXPECT_TRUE(second.ended);
    ASSERT_EQ(second.results.size(), 1U);
    EXPECT_EQ(second.results[0].wait->completed, 1);
}

} // namespace
} // namespace tastoria
