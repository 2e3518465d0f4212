/*
 * Traces the passage with step marking, then groups its note-ons into expected chords, timed by
 * the step length of the unchanged settings.
 */
#include "app/practice_expectation.h"

#include <algorithm>

namespace tastoria {

std::optional<PracticeScore> practiceScore(std::string_view scoreText,
                                           const TraceSettings& settings, PracticePassage passage,
                                           std::string& error) {
    TraceSettings traced = settings;
    traced.selectionStart = passage.start;
    traced.selectionLength = passage.length;
    traced.markSteps = true;
    std::optional<ScoreTrace> trace = traceScore(scoreText, traced, error);
    if (!trace) {
        return std::nullopt;
    }
    PracticeScore score = PracticeScore::fromPlayback(trace->messages, trace->steps, trace->strikes,
                                                      trace->playedText, settings.stepMs);
    if (passage.length > 0) {
        // The last step of a passage ends where the passage does, not at the end of the text.
        const std::size_t end = passage.start + passage.length;
        // Clamps each chord's text end to the passage end, never below its start: a passage of
        // 10+5 ends at 15, so 12–20 becomes 12–15 and 18–20 becomes 18–18.
        for (ExpectedChord& chord : score.chords) {
            chord.textEnd = std::max(chord.textStart, std::min(chord.textEnd, end));
        }
    }
    return score;
}

} // namespace tastoria
