/*
 * Turns score steps into player text: gaps become rests, and line breaks follow the step count.
 */
#include "score/score_text_writer.h"

#include <algorithm>

namespace tastoria {

std::string writeScoreText(const std::vector<ScoreStep>& steps, int stepsPerLine) {
    // A count of zero would make the modulo in endStep divide by zero.
    stepsPerLine = std::max(stepsPerLine, 1);
    std::string text;
    std::int64_t next = 0; // the next step to write
    auto endStep = [&] {
        ++next;
        if (next % stepsPerLine == 0) {
            text += "\r\n";
        }
    };
    for (const ScoreStep& step : steps) {
        // Steps 0 {a} and 2 {b,c} at two per line give a-, a break, then (bc).
        while (next < step.step) {
            text += '-';
            endStep();
        }
        if (step.tokens.size() == 1 && step.tokens[0].size() == 1) {
            text += step.tokens[0];
        } else {
            text += '(';
            for (const std::string& token : step.tokens) {
                text += token;
            }
            text += ')';
        }
        endStep();
    }
    // A break after the last step is dropped.
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    }
    return text;
}

} // namespace tastoria
