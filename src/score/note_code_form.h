#pragma once

#include "keyboard/key_map.h"

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tastoria {

// The note-code form of a score, as score files store it: every key name of the score text
// replaced by the MIDI note that the key map binds to the key, so that a score written under one
// key map plays the same tune under another.
//
// A note code is "@@", the decimal note right-aligned in three characters padded with "#", and
// "$" (‘@@#60$’ is note 60, ‘@@##5$’ note 5). Line breaks (CR LF), the brackets of chords and
// runs, rests (" ", "-"), the octave and pedal words and windows holding an instrument or
// transposition word are carried over as text. The conversion is a stored format that other
// programs read and write: it scans every byte position, exactly as files written elsewhere
// were made, without the player's mends for two-byte characters and control words; only the
// scan's end-of-text rule (a window is taken only when all its bytes are there) applies.
// Round trips are therefore not always exact: ‘5乐qw’ encodes to ‘5乐qw’ and the codes of Q and
// W, which decode to ‘5乐qw@QW’.
//
// The object holds a copy of the key map taken when it is made: make one per conversion, so that
// the map in force at that moment is used. A conversion stops early, returning what it has built
// so far, once quitting is set. Const members may be called from any thread.
class NoteCodeForm {
public:
    NoteCodeForm(const std::vector<KeyMapEntry>& keyMap, const std::atomic<bool>& quitting);

    // Score text (GBK) to the note-code form. "【" and "】" are read as "{" and "}"; keys without
    // a note and bytes that are no unit of the form are dropped.
    std::string encodeScore(std::string_view text) const;

    // The note-code form to score text (GBK) for the key map: each note becomes the key that
    // plays it, written so that the player reads it as that key. Notes no key plays vanish.
    std::string decodeScore(std::string_view codes) const;

    // The same result, every step of the scan taken window by window: the reference that
    // decodeScore's shortcut over well-formed note codes is tested against.
    std::string decodeScoreStepByStep(std::string_view codes) const;

    // The code of the note bound to the first key with this virtual-key code, in key-map order;
    // empty when no key has the code or the key has no note.
    std::string encodeKey(int virtualKey) const;

    // The key that plays note, first in key-map order, as the player reads it: its caption, with
    // "空格" "Tab" "Caps" "back" "Ent" written "空" "换" "大" "删" "回", "F1" … "F8" written
    // "①" … "⑧" and "-" written "_". Empty when no key plays the note.
    const std::string& decodeNote(int note) const;

private:
    static constexpr int kMidiNotes = 128;

    std::unordered_map<int, std::string> m_codesByKey;
    // The key of each note, first in map order: MIDI notes by index (empty for none), any other
    // note a key may hold in the map beside them.
    std::array<std::string, kMidiNotes> m_keysByMidiNote;
    std::unordered_map<int, std::string> m_keysByOtherNote;
    const std::atomic<bool>& m_quitting;
};

} // namespace tastoria
