#pragma once

#include "sound/timed_message.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tastoria {

// One note that auto-play strikes: its pitch and, for the notes of a run, how long after the
// start of its step it sounds.
struct ExpectedNote {
    int pitch = 0;         // 0 … 127
    double offsetMs = 0.0; // 0 for every note but the later notes of a run
    int virtualKey = 0;    // the key auto-play struck for it (0 when not known): the key to light
    int transposition = 0; // semitones added to the key's note then (octave shift included)
};

// The notes one main step of the scan strikes (a single key, a chord in brackets or a run in
// braces), each pitch once, in the order they sound.
struct ExpectedChord {
    double ms = 0.0; // the step's start on the score's own time (0 = the first main step)
    std::vector<ExpectedNote> notes;
    // The step's bytes in the played text (GBK offsets, the rewritten text with 【】 as {}): what
    // the score box marks while the chord is practised.
    std::size_t textStart = 0;
    std::size_t textEnd = 0;
    int line = 0;              // 0-based line of textStart (lines end with CR LF)
    std::size_t lineStart = 0; // where that line begins (not before the played part)
};

// Where one main step of a playback began: what the trace recorded when the step started.
struct PlaybackStepMark {
    double ms = 0.0;
    std::size_t firstMessage = 0; // index of the first message sent during the step
    std::size_t textPosition = 0; // 0-based byte of the text where the step's scan began
};

// A key that a playback struck: the messages it sent start at message.
struct KeyStrike {
    std::size_t message = 0;
    int virtualKey = 0;
    int transposition = 0;
};

// What a learner is asked to play: every chord of a score at a step time, on the score's own time,
// and the start of every main step (rests included), which the metronome counts.
//
// Times are those of auto-play at the step time the score was traced with; at a practice speed of
// s per cent every time (and every run offset) is multiplied by 100 / s (see scaledMs).
struct PracticeScore {
    std::vector<ExpectedChord> chords;
    std::vector<double> stepMs; // the start of every main step, rests included
    double stepTimeMs = 150.0;  // the step time (speed box) the score was traced with

    bool empty() const { return chords.empty(); }

    // The score's time t played at speed per cent: t × 100 / speed. speed must be above 0.
    static double scaledMs(double ms, double speedPercent) { return ms * 100.0 / speedPercent; }

    // Groups what a playback sent into chords: every note-on with a velocity above 0 (any
    // channel) belongs to the main step during which it was sent; steps that struck nothing are
    // rests. A pitch struck twice in one step counts once, at its first time. Each note takes the
    // key of the last strike at or before its message (strikes in message order). text is the
    // played text, for the line numbers.
    static PracticeScore fromPlayback(const std::vector<TimedMessage>& messages,
                                      const std::vector<PlaybackStepMark>& steps,
                                      const std::vector<KeyStrike>& strikes, std::string_view text,
                                      double stepTimeMs);
};

} // namespace tastoria
