#pragma once

#include "keyboard/key_map.h"
#include "keyboard/live_recorder.h"
#include "score/key_placement.h"
#include "score/midi_import.h"

#include <string>
#include <vector>

namespace tastoria {

struct Transcription {
    std::string scoreText; // GBK; empty when nothing was struck
    PlacementCounts counts;
};

// A recorded performance as a key-name score at the step stepMs: strikes within a fraction of a
// step of the first strike of a chord make one chord "(...)", each chord on the step nearest its
// time counted from the first strike, the steps between them rests. Each key struck is written as
// itself; a note struck on the piano strip as the key that sounds it at the transposition then in
// force, moved by octaves when no key does, left out when no octave has a key. Changes of the
// transposition, the octave shift and the instrument between strikes are written as their score
// words before the strike they affect, so that auto-play, started with no transposition, no
// octave shift and instrument 0, sounds every note at the pitch and with the instrument it was
// played with. A key the map does not bind is left out.
// The most strikes one recording holds: a few to each step of the longest score an import
// writes, which no hand plays, while a key repeated by a machine cannot fill the memory.
inline constexpr std::size_t kMostRecordedStrikes =
    4 * static_cast<std::size_t>(kLongestImportSteps);

Transcription transcribePerformance(const std::vector<RecordedStrike>& strikes, int stepMs,
                                    const std::vector<KeyMapEntry>& keyMap);

} // namespace tastoria
