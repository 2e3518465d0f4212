#pragma once

#include <array>
#include <optional>

namespace tastoria {

// A rectangle in the coordinates of the strip's canvas (594 × 70, origin at its top left).
struct KeyRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool contains(int x, int y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};

// One key of the piano strip.
struct PianoKey {
    int note = 0; // MIDI note, 21 .. 112
    bool black = false;
    KeyRect rect;
};

// The strip of 92 piano keys, MIDI notes 21 (A0) to 112 (E8): where each key is drawn and which
// key lies under a point. Pure geometry; the lit state lives in KeyLights.
//
// Keys are listed in pianoKeyNotes order: first the 54 white keys from left to right, 11 pixels
// apart and overlapping by one pixel (12 × 70, left = −12 + 11 i for key number i = 1 .. 54),
// then the 38 black keys (10 × 40), drawn above the white keys. All keys start one pixel above the
// canvas, as the template key they are copied from does.
class PianoStrip {
public:
    static constexpr int kCanvasWidth = 594;
    static constexpr int kCanvasHeight = 70;
    static constexpr int kLowestNote = 21;
    static constexpr int kHighestNote = 112;
    static constexpr std::size_t kKeyCount = 92;
    static constexpr std::size_t kWhiteKeyCount = 54;

    // The keys in pianoKeyNotes order (white keys, then black keys).
    static const std::array<PianoKey, kKeyCount>& keys();

    // The key of a note; none for notes without a key (outside 21 .. 112).
    static std::optional<PianoKey> keyOf(int note);

    static bool hasKey(int note) { return note >= kLowestNote && note <= kHighestNote; }

    // The note of the key under a point of the canvas; none outside the canvas. A black key wins
    // over the white key beneath it; on the one-pixel overlap of two white keys the left one wins.
    static std::optional<int> noteAt(int x, int y);
};

} // namespace tastoria
