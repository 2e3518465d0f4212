#include "keyboard_fixture.h"

namespace tastoria::test {
namespace {

using TotalTranspositionTest = KeyboardFixture;

// Practice brings the controls to the transposition a score's words gave its notes: the slider
// alone within its range, with an octave shift beyond it, whatever shift was in force before.
TEST_F(TotalTranspositionTest, ReachesEachTranspositionWithTheSliderAndTheOctave) {
    const struct {
        int semitones;
        int position;
        int octaveState;
    } cases[] = {{0, 4, 0},  {5, 9, 0},  {-3, 1, 0},  {8, 12, 0}, {9, 1, 1},
                 {20, 12, 1}, {12, 4, 1}, {-4, 12, 2}, {-15, 1, 2}, {-12, 4, 2}};
    for (int before : {0, 1, 2}) {
        for (const auto& c : cases) {
            if (before == 1) {
                keyboard.toggleOctaveUp();
            } else if (before == 2) {
                keyboard.toggleOctaveDown();
            }
            ASSERT_TRUE(keyboard.setTotalTransposition(c.semitones)) << c.semitones;
            const PerformanceState state = keyboard.performanceState();
            EXPECT_EQ(state.transposition, c.semitones) << before;
            EXPECT_EQ(state.transpositionPosition, c.position) << c.semitones;
            EXPECT_EQ(state.octaveState, c.octaveState) << c.semitones;
        }
    }
    // The keys then sound what the score names: A (note 36) two semitones up.
    ASSERT_TRUE(keyboard.setTotalTransposition(2));
    takeSent();
    tap(xkey::kA);
    const std::vector<std::uint32_t> sent = takeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front() & 0xFFu, 0x90u);
    EXPECT_EQ(sent.front() >> 8 & 0x7Fu, 38u);

    const PerformanceState kept = keyboard.performanceState();
    for (int unreachable : {21, -16}) {
        EXPECT_FALSE(keyboard.setTotalTransposition(unreachable));
        EXPECT_EQ(keyboard.performanceState().transposition, kept.transposition);
    }
}

} // namespace
} // namespace tastoria::test
