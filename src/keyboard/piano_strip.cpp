/*
 * Builds the fixed geometry of the piano strip once and answers lookups on it. keys() holds every
 * key, the white keys first in pitch order and then the black keys in pitch order; keyOf and
 * noteAt search that list by note or by point.
 */
#include "keyboard/piano_strip.h"

namespace tastoria {
namespace {

constexpr int kTemplateLeft = -12;
constexpr int kTemplateTop = -1;
constexpr int kWhiteWidth = 12;
constexpr int kWhiteHeight = 70;
constexpr int kBlackWidth = 10;
constexpr int kBlackHeight = 40;

// One left edge per black key, in pitch order; buildKeys consumes them in sequence as it meets
// black notes.
constexpr std::array<int, PianoStrip::kKeyCount - PianoStrip::kWhiteKeyCount> kBlackLefts = {
    6,   28,  39,  61,  72,  83,  105, 116, 138, 149, 160, 182, 193, 215, 226, 237, 259, 270, 292,
    303, 314, 336, 347, 369, 380, 391, 413, 424, 446, 457, 468, 490, 501, 523, 534, 545, 567, 578,
};

// The sharps are black, counting C as 0 in MIDI note numbers.
constexpr bool isBlackNote(int note) {
    switch (note % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

std::array<PianoKey, PianoStrip::kKeyCount> buildKeys() {
    std::array<PianoKey, PianoStrip::kKeyCount> keys{};
    std::size_t white = 0;
    std::size_t black = 0;
    // Black keys are stored after all white keys, so the array splits at kWhiteKeyCount.
    for (int note = PianoStrip::kLowestNote; note <= PianoStrip::kHighestNote; ++note) {
        if (isBlackNote(note)) {
            keys[PianoStrip::kWhiteKeyCount + black] = {
                note, true, {kBlackLefts[black], kTemplateTop, kBlackWidth, kBlackHeight}};
            ++black;
        } else {
            // White keys overlap by one pixel: left = −12 + 12n − n. The first white key (n = 1)
            // starts at −1 and the second at 10.
            int number = static_cast<int>(white) + 1;
            keys[white] = {note,
                           false,
                           {kTemplateLeft + kWhiteWidth * number - number, kTemplateTop,
                            kWhiteWidth, kWhiteHeight}};
            ++white;
        }
    }
    return keys;
}

} // namespace

const std::array<PianoKey, PianoStrip::kKeyCount>& PianoStrip::keys() {
    // Built on the first call and shared by every later call.
    static const std::array<PianoKey, kKeyCount> list = buildKeys();
    return list;
}

std::optional<PianoKey> PianoStrip::keyOf(int note) {
    // Notes outside the strip are rejected before the linear search.
    if (!hasKey(note)) {
        return std::nullopt;
    }
    for (const PianoKey& key : keys()) {
        if (key.note == note) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<int> PianoStrip::noteAt(int x, int y) {
    // Points off the canvas give no note, even where a key rect extends past it, such as the first
    // white key starting at x = −1.
    if (x < 0 || x >= kCanvasWidth || y < 0 || y >= kCanvasHeight) {
        return std::nullopt;
    }
    const auto& list = keys();
    // Black keys are tested first because they lie over the white keys, so a point inside a black
    // rect returns the black note.
    for (std::size_t i = kWhiteKeyCount; i < kKeyCount; ++i) {
        if (list[i].rect.contains(x, y)) {
            return list[i].note;
        }
    }
    for (std::size_t i = 0; i < kWhiteKeyCount; ++i) {
        if (list[i].rect.contains(x, y)) {
            return list[i].note;
        }
    }
    return std::nullopt;
}

} // namespace tastoria
