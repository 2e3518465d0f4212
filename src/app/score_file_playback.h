#pragma once

#include "app/score_trace.h"
#include "library/score_file_format.h"

#include <string>

namespace tastoria {

// A score file as a fresh start of the program plays it after opening it: the text the score box
// shows (the note-code form decoded under the built-in key map, or the stored text of a file
// without one), the file's speed as the step, its transposition and instrument (an index beyond
// the instrument list selects the first), and its own key map applied over the built-in one.
// traceScore(text, settings) then gives every message auto-play sends.
struct ScoreFilePlayback {
    std::string text; // GBK
    TraceSettings settings;
};

ScoreFilePlayback scoreFilePlayback(const ScoreFileContents& score);

} // namespace tastoria
