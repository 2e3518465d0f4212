#pragma once

#include <cstdint>
#include <vector>

namespace tastoria {

// The time grid a score is written on: the grid that explains the onsets, and the step the speed
// box plays it at. The speed box holds whole milliseconds, so a grid of 166.67 ms (a sixteenth at
// 90 beats a minute) is played at 167: the notes keep their places on the grid and the tempo is
// off by less than half a millisecond a step.
struct StepGrid {
    double gridMs = 150.0;
    int stepMs = 150;
};

inline constexpr int kShortestStepMs = 25;
inline constexpr int kLongestStepMs = 2000;
inline constexpr int kDefaultStepMs = 150;

// The grid that best explains the onsets (milliseconds, any order): among every whole number of
// milliseconds from kShortestStepMs to kLongestStepMs and the suggested grids in that range (a
// file's beat divided, which need not be whole milliseconds), the one with the least mean squared
// distance of the onsets from it, measured in steps, plus a small charge for every step the
// grid takes, so that a grid finer than the onsets need is not chosen. Onsets within 10 ms of
// each other count as one. Without two distinct onsets: kDefaultStepMs, or the one onset's time
// when that is a step long.
StepGrid chooseStepGrid(const std::vector<double>& onsetsMs,
                        const std::vector<double>& suggestedGridsMs);

// A grid of exactly stepMs (at least 1).
StepGrid fixedStepGrid(int stepMs);

// The step of each onset (milliseconds, in time order) on the speed box's grid, counted from 0:
// an onset within chordFraction of a grid step after the first onset of a chord joins that chord;
// a chord takes the step nearest to its place on the grid, but always a later step than the chord
// before it, so chords never merge.
std::vector<std::int64_t> stepsOfOnsets(const std::vector<double>& onsetsMs, const StepGrid& grid,
                                        double chordFraction);

// The fraction of a step within which strikes make one chord.
inline constexpr double kChordFraction = 0.3;

} // namespace tastoria
