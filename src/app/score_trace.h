#pragma once

#include "score/practice_score.h"
#include "sound/timed_message.h"

#include <cstddef>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// How the keyboard engine is set up for a traced playback. The defaults are those of a fresh
// start of the program: step 150 ms, velocity position 8 (base velocity 203), no transposition,
// instrument 0 without a program change, the built-in key map, auto sustain, dual tone and live
// display off, both release flags clear.
struct TraceSettings {
    int stepMs = 150;              // the speed box
    int velocityPosition = 8;      // 1 … 10
    bool autoSustain = false;      // "自动延音"
    bool dualTone = false;         // "双音效果"
    std::string keyMapFile;        // a .vmi applied over the built-in map; empty for none
    std::string keyMapText;        // the text of a .vmi applied after keyMapFile; empty for none
    std::optional<int> instrument; // 0 … 127, selected (a program change) before playing
    // The slider `移调` (1 … 12, 4 is none), set and applied before playing, as opening a score
    // file does; nothing leaves the slider where a fresh start has it.
    std::optional<int> transpositionPosition;
    // The part of the text played, as a selection of the score box (GBK bytes); length 0 plays
    // the whole text.
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
    // Record where each main step begins and which keys were struck (ScoreTrace::steps and
    // strikes), for practice; off, a long trace pays nothing for them.
    bool markSteps = false;
};

// Everything a playback sent to the MIDI device.
struct ScoreTrace {
    std::vector<TimedMessage> messages; // in the order sent, stamped with virtual time
    double endMs = 0.0; // when the playback ended: after the ten-second tail and its release
    // With markSteps: where each main step of the scan began (rests included), in the order
    // played, text positions in playedText; and every key struck.
    std::vector<PlaybackStepMark> steps;
    std::vector<KeyStrike> strikes; // with the transposition in force
    std::string playedText; // the text as auto-play left it in the box (【】 written as {})
};

// Plays the whole of scoreText (GBK) as auto-play does, through the real keyboard engine and
// MidiOut, on virtual time, and records what reaches the device. Touches none of the user's
// files: the key map works with files in a private temporary folder that is removed afterwards.
// nullopt, with error saying why, when that folder cannot be made or the key-map file cannot be
// read or is refused (also the key-map text).
std::optional<ScoreTrace> traceScore(std::string_view scoreText, const TraceSettings& settings,
                                     std::string& error);

// One line of the trace: whole milliseconds, a space, the packed message as eight upper-case
// hexadecimal digits ("150 007F2490"), and a line feed.
void appendTraceLine(std::string& out, const TimedMessage& message);

} // namespace tastoria
