#include "score/step_grid.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// Onsets at the given multiples of a grid, each moved by the matching jitter (cycled).
std::vector<double> onGrid(double grid, std::initializer_list<int> multiples,
                           std::vector<double> jitter = {0.0}) {
    std::vector<double> onsets;
    for (int m : multiples) {
        onsets.push_back(m * grid + jitter[onsets.size() % jitter.size()]);
    }
    return onsets;
}

TEST(StepGridTest, ChoosesTheCoarsestGridThatExplainsTheOnsets) {
    struct Case {
        std::string name;
        std::vector<double> onsets;
        std::vector<double> suggested;
        double grid;
        int step;
    } cases[] = {
        {"whole milliseconds", onGrid(150, {0, 1, 2, 4, 5, 7, 8, 9, 12}), {}, 150, 150},
        {"only every other step is used", onGrid(150, {0, 2, 4, 8, 10, 14}), {}, 300, 300},
        {"a sixteenth at 90 a minute, suggested by the beat",
         onGrid(500.0 / 3, {0,  1,  2,  3,  5,  6,  9,  11, 12, 13, 15, 16, 18, 19, 21, 23, 24, 26,
                            27, 29, 30, 31, 33, 35, 36, 39, 42, 44, 45, 47, 48, 51, 54, 57, 60}),
         {2000.0 / 3, 1000.0 / 3, 500.0 / 3},
         500.0 / 3,
         167},
        {"played by hand, up to 20 ms off",
         onGrid(200, {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13}, {0, 12, -8, 20, -15, 5}),
         {},
         200,
         200},
        {"one chord only", {0, 0, 0}, {}, kDefaultStepMs, kDefaultStepMs},
        {"one note after a rest", {500}, {}, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepGrid grid = chooseStepGrid(c.onsets, c.suggested);
        EXPECT_NEAR(grid.gridMs, c.grid, 1e-6);
        EXPECT_EQ(grid.stepMs, c.step);
    }
}

TEST(StepGridTest, NearStrikesMakeAChordAndChordsNeverMerge) {
    // At 150 ms: 0 and 30 ms are one chord; 100 and 200 ms both lie nearest step 1, so the later
    // takes step 2; 450 ms is step 3.
    EXPECT_EQ(stepsOfOnsets({0, 30, 100, 200, 450}, fixedStepGrid(150), kChordFraction),
              (std::vector<std::int64_t>{0, 0, 1, 2, 3}));
    // A grid of 166.67 ms played at 167: the 60th sixteenth stays the 60th step.
    EXPECT_EQ(stepsOfOnsets({0, 10000}, {500.0 / 3, 167}, kChordFraction),
              (std::vector<std::int64_t>{0, 60}));
}

} // namespace
} // namespace tastoria
