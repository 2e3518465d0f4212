#pragma once

#include "app/score_trace.h"
#include "score/practice_score.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// The part of a score text to practise, as a selection of the score box (GBK bytes); length 0
// practises the whole text, as auto-play plays it.
struct PracticePassage {
    std::size_t start = 0;
    std::size_t length = 0;
};

// What a learner is asked to play for scoreText: the note-ons auto-play sends when it plays the
// passage with settings (step, key map, transposition, instrument; transposition, octave and
// instrument words of the text applied as auto-play applies them), grouped into the chords of the
// scan's main steps, on the score's own time. Text positions are those of the text with 【】
// written as {} (which auto-play writes back into the box). nullopt, with error, as traceScore.
std::optional<PracticeScore> practiceScore(std::string_view scoreText,
                                           const TraceSettings& settings, PracticePassage passage,
                                           std::string& error);

} // namespace tastoria
