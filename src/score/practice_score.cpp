/*
 * Turns a traced playback into a PracticeScore in one forward pass over the step marks. Each step
 * owns the messages from its firstMessage up to the next step's firstMessage, and its played
 * note-ons become one ExpectedChord with its text span, line and loop start. A strike cursor and a
 * line counter persist across steps, so the strikes and the text are each walked forward only
 * once. Every step adds its start to stepMs, but only steps that struck a note add a chord.
 */
#include "score/practice_score.h"

#include <algorithm>

namespace tastoria {
namespace {

// A packed short message: status in the low byte, then the two data bytes.
bool isPlayedNoteOn(std::uint32_t packed) {
    // The low nibble of the status is the channel, so it is masked off. Bits 16 to 22 hold the
    // velocity, and a note-on with velocity 0 is a note-off by MIDI convention.
    return (packed & 0xF0U) == 0x90U && ((packed >> 16) & 0x7FU) > 0;
}

int pitchOf(std::uint32_t packed) {
    // The first data byte, bits 8 to 14, is the key number.
    return static_cast<int>((packed >> 8) & 0x7FU);
}

} // namespace

PracticeScore PracticeScore::fromPlayback(const std::vector<TimedMessage>& messages,
                                          const std::vector<PlaybackStepMark>& steps,
                                          const std::vector<KeyStrike>& strikes,
                                          std::string_view text, double stepTimeMs) {
    // The cursor is kept across steps, so a strike sent in an earlier step still names the key of
    // notes that come later.
    std::size_t nextStrike = 0;
    const KeyStrike* strike = nullptr;
    PracticeScore score;
    score.stepTimeMs = stepTimeMs;
    score.stepMs.reserve(steps.size());
    int line = 0;
    std::size_t lineCounted = 0; // text bytes before this have been searched for line ends
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PlaybackStepMark& mark = steps[i];
        score.stepMs.push_back(mark.ms);
        // The step ends where the next one begins. The end is capped at the message count, so a
        // mark beyond the trace reads nothing past it; for example, marks at 0, 3 and 7 with 9
        // messages give step 1 the messages 3 to 6.
        std::size_t end = i + 1 < steps.size() ? steps[i + 1].firstMessage : messages.size();
        end = std::min(end, messages.size());
        ExpectedChord chord;
        chord.ms = mark.ms;
        // Starting at min(firstMessage, end) leaves the range empty when a mark starts after its
        // successor.
        for (std::size_t m = std::min(mark.firstMessage, end); m < end; ++m) {
            // Strikes are advanced for every message, note-on or not, so that strike is the last
            // one at or before m.
            while (nextStrike < strikes.size() && strikes[nextStrike].message <= m) {
                strike = &strikes[nextStrike++];
            }
            if (!isPlayedNoteOn(messages[m].packed)) {
                continue;
            }
            int pitch = pitchOf(messages[m].packed);
            bool struck =
                std::any_of(chord.notes.begin(), chord.notes.end(),
                            [pitch](const ExpectedNote& note) { return note.pitch == pitch; });
            if (!struck) {
                // The offset is measured from the step's own start, so it is 0 for a chord and
                // grows along a run.
                chord.notes.push_back({pitch, messages[m].ms - mark.ms,
                                       strike ? strike->virtualKey : 0,
                                       strike ? strike->transposition : 0});
            }
        }
        // A rest keeps its stepMs entry for the metronome but adds no chord.
        if (chord.notes.empty()) {
            continue;
        }
        chord.textStart = std::min(mark.textPosition, text.size());
        chord.textEnd = i + 1 < steps.size() ? steps[i + 1].textPosition : text.size();
        // The clamp keeps textStart <= textEnd <= text.size(), even when the next mark's text
        // position lies before this one.
        chord.textEnd = std::clamp(chord.textEnd, chord.textStart, text.size());
        if (chord.textStart > lineCounted) {
            line += static_cast<int>(
                std::count(text.begin() + static_cast<std::ptrdiff_t>(lineCounted),
                           text.begin() + static_cast<std::ptrdiff_t>(chord.textStart), '\n'));
            lineCounted = chord.textStart;
        }
        chord.line = line;
        // The line's words (octave, transposition) come before its first key: a loop of the line
        // starts where the line does, or where the played part does when that is later.
        const std::size_t passageStart = std::min(steps.front().textPosition, chord.textStart);
        const std::size_t lineEnd =
            text.rfind('\n', chord.textStart == 0 ? 0 : chord.textStart - 1);
        // With no earlier newline the chord lies on the first line. The start never goes before
        // the played part, so a passage that begins mid-line loops from its own start.
        chord.lineStart = lineEnd == std::string_view::npos || lineEnd + 1 > chord.textStart
                              ? passageStart
                              : std::max(lineEnd + 1, passageStart);
        score.chords.push_back(std::move(chord));
    }
    return score;
}

} // namespace tastoria
