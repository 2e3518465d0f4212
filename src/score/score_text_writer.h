#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tastoria {

// One step of a score being written: the key names and control words struck in it, in order.
struct ScoreStep {
    std::int64_t step = 0;           // from 0: the step's place on the grid
    std::vector<std::string> tokens; // GBK: key names (keyNameOf) and words, as they are to sound
};

// The score text (GBK) of steps in increasing step order, in the notation the player reads, so
// that each step sounds at its place on the grid: a step of one single-byte key name stands
// alone; any other step is written as a chord "(...)", which the player reads as one step, so
// key names and words of two-byte characters take no time of their own; every empty step is a
// rest "-"; a line break (CR LF, which takes no time) follows every stepsPerLine steps. Nothing
// follows the last step.
std::string writeScoreText(const std::vector<ScoreStep>& steps, int stepsPerLine);

} // namespace tastoria
