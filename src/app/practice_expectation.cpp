#include "app/practice_expectation.h"

namespace tastoria {

std::optional<PracticeScore> practiceScore(std::string_view scoreText,
                                           const TraceSettings& settings, PracticePassage passage,
                                           std::string& error) {
    TraceSettings traced = settings;
    traced.selectionStart = passage.start;
    traced.selectionLength = passage.length;
    std::optional<ScoreTrace> trace = traceScore(scoreText, traced, error);
    if (!trace) {
        return std::nullopt;
    }
    return PracticeScore::fromPlayback(trace->messages, trace->steps, trace->playedText,
                                       settings.stepMs);
}

} // namespace tastoria
