#pragma once

#include "keyboard/key_map.h"
#include "score/score_text_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tastoria {

// The pitches struck together at one step of the grid.
struct PitchStep {
    std::int64_t step = 0;
    std::vector<int> pitches; // MIDI notes, 0 … 127
};

// Every transposition a score word can set: the slider's positions 1 … 12 give −3 … +8.
inline constexpr int kLowestTransposition = -3;
inline constexpr int kHighestTransposition = 8;

struct PlacementCounts {
    int placed = 0;  // notes written into the score, moved ones included
    int moved = 0;   // of those, notes moved by one or more octaves
    int leftOut = 0; // notes that no key reaches in any octave
};

// The key map turned round: for each note (before transposition), the key that plays it.
class KeyFinder {
public:
    // Of several keys bound to one note, the first in list order whose key name is one byte
    // (written without brackets), else the first.
    explicit KeyFinder(const std::vector<KeyMapEntry>& keyMap);

    // The key of a note before transposition, nothing when no key plays it.
    std::optional<int> keyOf(int note) const;
    // The key that sounds pitch at a transposition; failing that, the key that sounds the
    // nearest pitch an octave or more away (the higher one of two as near), with the number of
    // octaves moved. Nothing when no octave of the pitch is reached.
    struct Found {
        int key;
        int octavesMoved;
    };
    std::optional<Found> keyFor(int pitch, int transposition) const;

private:
    std::array<int, 128> m_keys{}; // 0: none
};

struct KeyPlacement {
    int transposition = 0; // −3 … +8: the transposition word the score begins with (0: none)
    std::vector<ScoreStep> steps;
    PlacementCounts counts;
    int octaveWords = 0;
};

// Writes each step's pitches as keys of the map. The transposition (given, or else chosen) and
// the octave shifts ("八加" up, "八减" down, toggled in the steps where they change) are those
// that put the most notes on keys at their own pitch; of those, the ones with the fewest notes
// left out, then the fewest octave words, then the smallest transposition (the lower of two as
// small). Within one step the octave may change between notes, so a chord wider than the map is
// still written whole. A note no key reaches at its pitch is moved by octaves to the nearest
// pitch a key reaches, or left out when none does; a key struck twice in one step is written
// once. The score is taken to start with no octave shift; a transposition other than 0 is
// written at its first step.
KeyPlacement placeOnKeys(const std::vector<PitchStep>& steps, const KeyFinder& keys,
                         std::optional<int> transposition);

} // namespace tastoria
