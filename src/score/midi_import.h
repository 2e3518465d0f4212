#pragma once

#include "keyboard/key_map.h"
#include "score/key_placement.h"
#include "score/midi_file_notes.h"
#include "score/step_grid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

struct MidiImportOptions {
    std::optional<int> stepMs; // the step to write at; chosen from the onsets if absent
    std::optional<std::vector<int>>
        parts;                        // 0-based indexes into the parts; all but drums if absent
    std::optional<int> transposition; // −3 … +8; chosen if absent
};

// Why an import gave no score.
enum class MidiImportProblem {
    None,
    NotMidiFile, // the reader refused the file (see detail)
    NoNotes,     // the file, or the chosen parts, hold no notes
    TooLong,     // the score would be longer than a score box can sensibly hold
};

struct MidiImportResult {
    MidiImportProblem problem = MidiImportProblem::None;
    std::string detail; // English: the reader's reason, or what is wrong

    std::string scoreText; // GBK, in the notation the player reads
    StepGrid grid;
    int transposition = 0;
    std::optional<int> instrument; // the instrument word written, if any
    PlacementCounts counts;
    int octaveWords = 0;
    std::vector<int> chosenParts;

    bool ok() const { return problem == MidiImportProblem::None; }
};

// The longest score an import writes, in steps (about four hours at 150 ms a step).
inline constexpr std::int64_t kLongestImportSteps = 100000;

// The parts chosen when the caller chooses none: every part that is not on the drum channel, or
// every part when all are drums.
std::vector<int> defaultParts(const MidiFileNotes& notes);

// A key-name score from the notes of the chosen parts: the step (given, or chosen as the grid
// that best explains their onsets), the onsets on that grid (simultaneous onsets as one chord),
// the pitches on the keys of keyMap with a transposition word and octave words (see
// placeOnKeys), the first program change of the chosen parts as the instrument word, and a line
// break at every bar when the step divides the bar (else every 16 steps).
MidiImportResult importMidiNotes(const MidiFileNotes& notes, const MidiImportOptions& options,
                                 const std::vector<KeyMapEntry>& keyMap);

// The whole import of a file's bytes: read, then importMidiNotes.
MidiImportResult importMidiFile(std::string_view fileBytes, const MidiImportOptions& options,
                                const std::vector<KeyMapEntry>& keyMap);

} // namespace tastoria
