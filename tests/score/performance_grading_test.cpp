/*
 * Tests the two graders of a played performance against a PracticeScore: gradeRhythm, which gives
 * each expected note a verdict from its timing error, and gradeWait with its incremental form
 * WaitFollower, which follow only the order of chords and count clean, completed and wrong ones.
 * Note lists are built from fourChords by played, which can stretch the tempo or drop chords, and
 * are then edited by index; verdicts flattens a result for comparison. The rhythm tests pin the
 * window edges, how each chord's due time follows the chord played before it, the summary counts,
 * per-line accuracy and the JSON text. A seeded random loop checks that the counts add up for 300
 * performances.
 */
#include "score/performance_grading.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tastoria {
namespace {

// Four steps 500 ms apart: a single note, a chord, a run (notes 25 ms apart) and a single note;
// the first two on line 0, the others on line 1.
PracticeScore fourChords() {
    PracticeScore score;
    score.stepTimeMs = 500;
    score.chords = {
        {0, {{60, 0}}, 0, 1, 0},
        {500, {{64, 0}, {67, 0}}, 1, 5, 0},
        {1000, {{72, 0}, {74, 25}, {76, 50}}, 7, 12, 1, 7},
        {1500, {{65, 0}}, 12, 13, 1, 7},
    };
    score.stepMs = {0, 500, 1000, 1500};
    return score;
}

// Every note of fourChords played at its own time from start, each chord's step stretched to
// intervalMs and the run's notes keeping their 25 ms spacing scaled the same way; the chords
// listed in skip are not played.
std::vector<PlayedNote> played(double start, double intervalMs, std::vector<int> skip = {}) {
    std::vector<PlayedNote> notes;
    const PracticeScore score = fourChords();
    // The scale stretches both step times and note offsets: played(1000, 625) puts the run at 1000
    // + 1000 × 1.25 = 2250 ms, with its notes 31.25 ms apart.
    const double scale = intervalMs / 500.0;
    for (std::size_t k = 0; k < score.chords.size(); ++k) {
        // skip holds chord indices in score order, so played(1000, 500, {1}) drops the E+G chord.
        if (std::find(skip.begin(), skip.end(), static_cast<int>(k)) != skip.end()) {
            continue;
        }
        for (const ExpectedNote& note : score.chords[k].notes) {
            notes.push_back(
                {start + score.chords[k].ms * scale + note.offsetMs * scale, note.pitch});
        }
    }
    // Being stable, the sort keeps a chord's notes in their listed order, which fixes the indices
    // the tests edit: with played(1000, 500), index 1 is the 64 and index 2 the 67, both at 1500
    // ms, and index 4 is the run's 74.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const PlayedNote& a, const PlayedNote& b) { return a.ms < b.ms; });
    return notes;
}

// Collects the verdict name of every expected note, chord by chord and in each chord's note order,
// so a single vector compares a whole result.
std::vector<std::string> verdicts(const RhythmResult& result) {
    std::vector<std::string> names;
    for (const GradedChord& chord : result.chords) {
        for (const GradedNote& note : chord.notes) {
            names.push_back(verdictName(note.verdict));
        }
    }
    return names;
}

// With default options the edges are 35, 80 and 150 ms, and a note exactly on an edge still gets
// the better verdict. Anything past 150 ms, early or late, leaves the note missed and the played
// note counted wrong. The chord is due at 0 and the start is 1000, so the reported offset equals
// c.offset.
TEST(RhythmGrading, EachWindowEdgeIsInclusive) {
    PracticeScore one;
    one.chords = {{0, {{60, 0}}, 0, 1, 0}};
    struct Case {
        double offset;
        const char* verdict;
        int wrong;
    };
    const Case cases[] = {
        {0, "perfect", 0},      {35, "perfect", 0}, {-35, "perfect", 0}, {35.5, "good", 0},
        {-35.25, "good", 0},    {80, "good", 0},    {-80, "good", 0},    {80.5, "ok", 0},
        {-80.5, "ok", 0},       {150, "ok", 0},     {-150, "ok", 0},     {150.5, "missed", 1},
        {-150.25, "missed", 1},
    };
    for (const Case& c : cases) {
        RhythmOptions options;
        options.startMs = 1000;
        RhythmResult result = gradeRhythm(one, {{1000 + c.offset, 60}}, options);
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(verdicts(result), std::vector<std::string>{c.verdict});
        EXPECT_EQ(result.wrong, c.wrong);
        // A missed note has no offset, so the offset is read only when the note matched.
        if (c.wrong == 0) {
            EXPECT_DOUBLE_EQ(*result.chords[0].notes[0].offsetMs, c.offset);
        }
    }
}

// The windows are the perfect, good and ok limits in that order: 15 ms is past 10 but within 20,
// so it is good, and 31 ms is past the last limit of 30, so it is missed.
TEST(RhythmGrading, NarrowerWindowsAreSettings) {
    PracticeScore one;
    one.chords = {{0, {{60, 0}}, 0, 1, 0}};
    RhythmOptions options;
    options.startMs = 0;
    options.windows = {10, 20, 30};
    EXPECT_EQ(verdicts(gradeRhythm(one, {{15, 60}}, options)), std::vector<std::string>{"good"});
    EXPECT_EQ(verdicts(gradeRhythm(one, {{31, 60}}, options)), std::vector<std::string>{"missed"});
}

// speed goes to speedPercent, and an empty start lets the grader take the first chord from the
// playing. offsets lists only matched notes, so its length is also the matched count behind the
// expected accuracy.
struct PerformanceCase {
    const char* name;
    std::vector<PlayedNote> notes;
    double speed;
    std::optional<double> start;
    std::vector<std::string> verdicts;
    std::vector<double> offsets; // of the matched notes, in score order
    int wrong;
};

TEST(RhythmGrading, ScriptedPerformances) {
    std::vector<PlayedNote> withWrong = played(1000, 500);
    // A 62, which no chord holds, is added at 1250 ms; the case expects it to count as wrong while
    // every score note stays perfect.
    withWrong.insert(withWrong.begin() + 2, {1250, 62});
    std::vector<PlayedNote> missingNote = played(1000, 500);
    missingNote.erase(missingNote.begin() + 2); // the 67 of the chord
    std::vector<PlayedNote> lateChord = played(1000, 500);
    // Both notes of E+G come 200 ms late, past the 150 ms ok window, so they are missed and both
    // played notes count as wrong, while the run after them stays perfect.
    lateChord[1].ms += 200;
    lateChord[2].ms += 200;
    const std::vector<std::string> allPerfect(7, "perfect");
    const std::vector<double> allZero(7, 0.0);
    // In slower the run is due at one time, and its notes at offsets of 25 and 50 ms from that
    // time. With intervals of 560 they arrive 28 and 56 ms after the run's first note, which gives
    // 60 + 3 and 60 + 6. faster gives 23 and 46, so -2 and -4 on top of -40.
    const PerformanceCase cases[] = {
        {"exact", played(1000, 500), 100, std::nullopt, allPerfect, allZero, 0},
        // The first chord 40 ms late against a given start: only it is off, the rest follow it.
        {"constant delay",
         played(1040, 500),
         100,
         1000.0,
         {"good", "perfect", "perfect", "perfect", "perfect", "perfect", "perfect"},
         {40, 0, 0, 0, 0, 0, 0},
         0},
        // Each interval 60 ms too long: each chord is graded on its own interval, not on the sum.
        {"slower",
         played(1000, 560),
         100,
         std::nullopt,
         {"perfect", "good", "good", "good", "good", "good", "good"},
         {0, 60, 60, 60, 60 + 3, 60 + 6, 60},
         0},
        {"faster",
         played(1000, 460),
         100,
         std::nullopt,
         {"perfect", "good", "good", "good", "good", "good", "good"},
         {0, -40, -40, -40, -40 - 2, -40 - 4, -40},
         0},
        // At 80 % speed every interval and the run's spacing are 1.25 times the score's.
        {"speed 80", played(1000, 625), 80, std::nullopt, allPerfect, allZero, 0},
        {"wrong key", withWrong, 100, std::nullopt, allPerfect, allZero, 1},
        {"skipped chord",
         played(1000, 500, {1}),
         100,
         std::nullopt,
         {"perfect", "missed", "missed", "perfect", "perfect", "perfect", "perfect"},
         {0, 0, 0, 0, 0},
         0},
        {"missing note",
         missingNote,
         100,
         std::nullopt,
         {"perfect", "perfect", "missed", "perfect", "perfect", "perfect", "perfect"},
         {0, 0, 0, 0, 0, 0},
         0},
        {"beyond ok window",
         lateChord,
         100,
         std::nullopt,
         {"perfect", "missed", "missed", "perfect", "perfect", "perfect", "perfect"},
         {0, 0, 0, 0, 0},
         2},
        {"nothing played", {}, 100, std::nullopt, std::vector<std::string>(7, "missed"), {}, 0},
    };
    for (const PerformanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RhythmOptions options;
        options.speedPercent = c.speed;
        // With no start, the first chord is perfect in every case here, whatever time it is played
        // at; only the given start in constant delay makes it late.
        options.startMs = c.start;
        RhythmResult result = gradeRhythm(fourChords(), c.notes, options);
        EXPECT_EQ(verdicts(result), c.verdicts);
        std::vector<double> offsets;
        for (const GradedChord& chord : result.chords) {
            for (const GradedNote& note : chord.notes) {
                // Only matched notes carry an offset, and collecting them in score order lines
                // them up with c.offsets.
                if (note.offsetMs) {
                    offsets.push_back(*note.offsetMs);
                }
            }
        }
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_NEAR(offsets[i], c.offsets[i], 1e-9) << i;
        }
        EXPECT_EQ(result.wrong, c.wrong);
        // All seven expected notes are counted whatever was played, and accuracy is the matched
        // share of them: 5 of 7 in skipped chord gives about 71.4.
        EXPECT_EQ(result.notes, 7);
        EXPECT_DOUBLE_EQ(result.accuracy, 100.0 * static_cast<double>(c.offsets.size()) / 7);
    }
}

TEST(RhythmGrading, SummaryLinesAndJson) {
    std::vector<PlayedNote> notes = played(1000, 500);
    // This is early against the given start of 1000 ms, so the C's offset is -20.
    notes[0].ms -= 20;              // the first chord early: 20 ms
    notes.erase(notes.begin() + 4); // the run's 74 missed
    RhythmOptions options;
    options.startMs = 1000;
    RhythmResult result = gradeRhythm(fourChords(), notes, options);
    EXPECT_EQ(result.perfect, 6);
    EXPECT_EQ(result.missed, 1);
    // The chord after the early one is due 500 ms after it was played, so its notes, played on
    // the score's time, are 20 ms late.
    EXPECT_DOUBLE_EQ(result.chords[1].dueMs, 1480);
    EXPECT_DOUBLE_EQ(*result.chords[1].notes[0].offsetMs, 20);
    // The offsets average over the six matched notes: -20 for the C and +20 for each note of E+G.
    // The run and the F are on time, because their due times follow the E+G played at 1500 ms.
    EXPECT_NEAR(result.meanOffsetMs, (-20.0 + 20 + 20) / 6, 1e-9);
    // The absolute mean counts the early C as 20, so 60 / 6 = 10.
    EXPECT_NEAR(result.meanAbsOffsetMs, 60.0 / 6, 1e-9);
    ASSERT_EQ(result.lines.size(), 2U);
    EXPECT_DOUBLE_EQ(result.lines[0].accuracy, 100.0);
    EXPECT_DOUBLE_EQ(result.lines[1].accuracy, 75.0);
    // A line's text range runs from its first chord's start, 7, to its last chord's end, 13.
    EXPECT_EQ(result.lines[1].textStart, 7U);
    EXPECT_EQ(result.lines[1].textEnd, 13U);
    std::vector<LineResult> weakest = weakestLines(result.lines, 3);
    ASSERT_EQ(weakest.size(), 1U);
    EXPECT_EQ(weakest[0].line, 1);

    PracticeScore one;
    one.chords = {{0, {{60, 0}, {64, 0}}, 0, 1, 0}};
    // One two-note chord due at the start of 1000 ms: the 60, 12.5 ms late, is perfect, the 64
    // never comes and the 61 is wrong, so half the notes match.
    RhythmResult small = gradeRhythm(one, {{1012.5, 60}, {1300, 61}}, options);
    // Whole numbers print without a decimal part (accuracy 50, due_ms 1000), 12.5 prints as is,
    // and a missed note's offset prints as null.
    EXPECT_EQ(
        rhythmResultJson(small),
        "{\"mode\":\"rhythm\",\"notes\":2,\"perfect\":1,\"good\":0,\"ok\":0,\"missed\":1,"
        "\"wrong\":1,\"accuracy\":50,\"mean_offset_ms\":12.5,\"mean_abs_offset_ms\":12.5,"
        "\"chords\":[{\"due_ms\":1000,\"notes\":[{\"pitch\":60,\"offset_ms\":12.5,"
        "\"verdict\":\"perfect\"},{\"pitch\":64,\"offset_ms\":null,\"verdict\":\"missed\"}]}]}");
}

// Whatever is played, every expected note gets one verdict and every played note is either
// matched once or wrong; the follower never counts a chord twice.
TEST(Grading, CountsAddUpForAnyPerformance) {
    // A fixed seed and a linear congruential step make the 300 performances the same on every run;
    // below(n) drops the state's lowest eight bits and takes the rest modulo n.
    std::uint32_t state = 12345;
    auto below = [&state](int n) {
        state = state * 1664525U + 1013904223U;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    const int pitches[] = {60, 64, 67, 72, 74, 76, 65, 61, 62};
    for (int round = 0; round < 300; ++round) {
        std::vector<PlayedNote> notes;
        const int count = below(20);
        for (int i = 0; i < count; ++i) {
            // Times run from 800 to 2599 ms, and the pitches include 61 and 62, which no chord
            // holds, so performances come out early, late, partial, repeated and wrong in any mix.
            notes.push_back({static_cast<double>(800 + below(1800)), pitches[below(9)]});
        }
        // Empty options leave the start unset.
        RhythmResult rhythm = gradeRhythm(fourChords(), notes, {});
        const int matched = rhythm.perfect + rhythm.good + rhythm.ok;
        // Each expected note ends up either matched or missed, and each played note is either
        // matched once or counted wrong.
        EXPECT_EQ(matched + rhythm.missed, 7);
        EXPECT_EQ(matched + rhythm.wrong, count);
        WaitResult wait = gradeWait(fourChords(), notes);
        // In wait mode every chord is either completed or missed, a clean chord is also completed,
        // and the wrong notes never outnumber the played ones.
        EXPECT_LE(wait.clean, wait.completed);
        EXPECT_EQ(wait.completed + wait.missedChords, 4);
        EXPECT_LE(wait.wrong, count);
    }
}

struct WaitCase {
    const char* name;
    std::vector<PlayedNote> notes;
    int clean;
    int completed;
    int wrong;
    // The expected tempoPercent, left empty when the result should have none.
    std::optional<double> tempo;
};

TEST(WaitGrading, ScriptedPerformances) {
    // at plays the pitches 100 ms apart from time 0. Tempo is 100 × the score time between the
    // first and last completed chords over the played time between their completions: in stopped
    // halfway, E+G completes with its 67 at 200 ms, giving 100 × 500 / 200 = 250.
    auto at = [](std::vector<int> pitches) {
        std::vector<PlayedNote> notes;
        double ms = 0;
        for (int pitch : pitches) {
            notes.push_back({ms, pitch});
            ms += 100;
        }
        return notes;
    };
    // In wrong key the 62 comes while E+G is current, so that chord is completed but not clean; in
    // one chord only there is no second completed chord to measure a tempo from.
    const WaitCase cases[] = {
        {"in time", played(1000, 500), 4, 4, 0, 100.0},
        {"at half speed", played(1000, 1000), 4, 4, 0, 50.0},
        // Order inside a chord does not matter; a pitch struck twice counts once.
        {"chord in any order", at({60, 67, 67, 64, 72, 74, 76, 65}), 4, 4, 0, 1500.0 / 7},
        {"wrong key", at({60, 62, 64, 67, 72, 74, 76, 65}), 3, 4, 1, 1500.0 / 7},
        {"skipped chord", at({60, 72, 74, 76, 65}), 3, 3, 0, 1500.0 / 4},
        // The chord's 67 never comes: the run's first note moves on to the run.
        {"chord missing a note", at({60, 64, 72, 74, 76, 65}), 3, 3, 0, 1500.0 / 5},
        {"notes after the end", at({60, 64, 67, 72, 74, 76, 65, 65}), 4, 4, 1, 1500.0 / 6},
        {"one chord only", at({60}), 1, 1, 0, std::nullopt},
        {"stopped halfway", at({60, 64, 67}), 2, 2, 0, 500.0 / 2},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        WaitResult result = gradeWait(fourChords(), c.notes);
        EXPECT_EQ(result.chords, 4);
        EXPECT_EQ(result.clean, c.clean);
        EXPECT_EQ(result.completed, c.completed);
        EXPECT_EQ(result.missedChords, 4 - c.completed);
        EXPECT_EQ(result.wrong, c.wrong);
        // Accuracy is the clean share of the four chords, 25 points each.
        EXPECT_DOUBLE_EQ(result.accuracy, 25.0 * c.clean);
        ASSERT_EQ(result.tempoPercent.has_value(), c.tempo.has_value());
        if (c.tempo) {
            EXPECT_NEAR(*result.tempoPercent, *c.tempo, 1e-9);
        }
    }
}

// Each notePlayed reports what its note did: Completed when it finishes the current chord, Counted
// when it belongs to that chord but leaves it unfinished, SkippedTo when it belongs to the chord
// right after, which then becomes current, and Wrong otherwise.
TEST(WaitGrading, FollowerStepsAndJson) {
    const PracticeScore score = fourChords();
    WaitFollower follower(score);
    EXPECT_EQ(follower.notePlayed({0, 60}), WaitStep::Completed);
    EXPECT_EQ(follower.notePlayed({1, 64}), WaitStep::Counted);
    EXPECT_EQ(follower.notePlayed({2, 61}), WaitStep::Wrong);
    // The wrong note leaves the follower on E+G.
    EXPECT_EQ(follower.current(), 1U);
    EXPECT_EQ(follower.notePlayed({3, 65}), WaitStep::Wrong); // two chords ahead is not followed
    EXPECT_EQ(follower.notePlayed({4, 74}), WaitStep::SkippedTo);
    EXPECT_EQ(follower.current(), 2U);
    // result() is taken mid-performance: the skipped E+G and the unfinished run and F count as
    // missed chords, and with only one completed chord there is no tempo.
    WaitResult result = follower.result();
    EXPECT_EQ(waitResultJson(result),
              "{\"mode\":\"wait\",\"chords\":4,\"clean\":1,\"completed\":1,\"missed_chords\":3,"
              "\"wrong\":2,\"accuracy\":25,\"tempo_percent\":null}");
    ASSERT_EQ(result.lines.size(), 2U);
    EXPECT_DOUBLE_EQ(result.lines[0].accuracy, 50.0);
    EXPECT_DOUBLE_EQ(result.lines[1].accuracy, 0.0);
    EXPECT_EQ(weakestLines(result.lines, 3)[0].line, 1);
}

} // namespace
} // namespace tastoria
