#include "app/practice_expectation.h"
#include "support/test_support.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

struct Chord {
    double ms;
    std::vector<ExpectedNote> notes;
    std::size_t textStart;
    std::size_t textEnd;
    int line;
};

void expectChords(const PracticeScore& score, const std::vector<Chord>& expected) {
    ASSERT_EQ(score.chords.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const ExpectedChord& chord = score.chords[k];
        EXPECT_DOUBLE_EQ(chord.ms, expected[k].ms);
        ASSERT_EQ(chord.notes.size(), expected[k].notes.size());
        for (std::size_t n = 0; n < chord.notes.size(); ++n) {
            EXPECT_EQ(chord.notes[n].pitch, expected[k].notes[n].pitch);
            EXPECT_EQ(chord.notes[n].virtualKey, expected[k].notes[n].virtualKey);
            EXPECT_EQ(chord.notes[n].transposition, expected[k].notes[n].transposition);
            EXPECT_DOUBLE_EQ(chord.notes[n].offsetMs, expected[k].notes[n].offsetMs);
        }
        EXPECT_EQ(chord.textStart, expected[k].textStart);
        EXPECT_EQ(chord.textEnd, expected[k].textEnd);
        EXPECT_EQ(chord.line, expected[k].line);
    }
}

// A key, a chord, a run, and on the next line a key an octave up: the built-in map gives Q 64,
// W 74, E 43, R 65, T 69; the run's notes are 25 ms apart, the run ends with three of them
// before the line, and the line break and the octave word are steps that strike nothing. Each
// note names its key (Q is 0x51) and the transposition then in force.
TEST(PracticeExpectation, ChordsAreTheStepsOfAutoPlay) {
    const std::string text = "q(wew){rt}\r\n" + gbk("八加") + "q";
    TraceSettings settings;
    settings.stepMs = 200;
    std::string error;
    std::optional<PracticeScore> score = practiceScore(text, settings, {}, error);
    ASSERT_TRUE(score) << error;
    EXPECT_DOUBLE_EQ(score->stepTimeMs, 200);
    expectChords(*score, {
                             {0, {{64, 0, 'Q', 0}}, 0, 1, 0},
                             // W struck twice counts once
                             {200, {{74, 0, 'W', 0}, {43, 0, 'E', 0}}, 1, 6, 0},
                             {400, {{65, 0, 'R', 0}, {69, 25, 'T', 0}}, 6, 10, 0},
                             {1275, {{76, 0, 'Q', 12}}, 16, 17, 1},
                         });
    EXPECT_GE(score->stepMs.size(), 6U); // rests and line ends are steps too
    // A loop of the second line takes its octave word along.
    EXPECT_EQ(score->chords[2].lineStart, 0U);
    EXPECT_EQ(score->chords[3].lineStart, 12U);

    // A passage is practised as auto-play plays a selection, at its place in the text.
    score = practiceScore(text, settings, {6, 4}, error);
    ASSERT_TRUE(score) << error;
    expectChords(*score, {{0, {{65, 0, 'R', 0}, {69, 25, 'T', 0}}, 6, 10, 0}});
    EXPECT_EQ(score->chords[0].lineStart, 6U);

    settings.keyMapFile = "/nonexistent/map.vmi";
    EXPECT_FALSE(practiceScore(text, settings, {}, error));
    EXPECT_NE(error.find("/nonexistent/map.vmi"), std::string::npos);
}

// Every note-on auto-play sends for the demo score is one note of one chord, at its time.
TEST(PracticeExpectation, DemoScoreHoldsEveryNoteOnOfItsTrace) {
    std::optional<std::string> demo =
        readFileBytes(std::string(TASTORIA_TEST_DATA) + "/../../resources/demo/ode_to_joy.txt");
    ASSERT_TRUE(demo);
    TraceSettings settings;
    std::string error;
    std::optional<ScoreTrace> trace = traceScore(*demo, settings, error);
    std::optional<PracticeScore> score = practiceScore(*demo, settings, {}, error);
    ASSERT_TRUE(trace && score) << error;
    std::vector<std::pair<double, int>> sent;
    for (const TimedMessage& message : trace->messages) {
        if ((message.packed & 0xF0) == 0x90 && ((message.packed >> 16) & 0x7F) != 0) {
            sent.push_back({message.ms, static_cast<int>((message.packed >> 8) & 0x7F)});
        }
    }
    std::vector<std::pair<double, int>> expected;
    for (const ExpectedChord& chord : score->chords) {
        for (const ExpectedNote& note : chord.notes) {
            expected.push_back({chord.ms + note.offsetMs, note.pitch});
        }
    }
    EXPECT_GT(score->chords.size(), 20U);
    EXPECT_EQ(expected, sent);
}

} // namespace
} // namespace tastoria
