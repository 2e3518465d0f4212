#pragma once

#include "keyboard/key_map.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tastoria {

class KeyLights;
class MidiOut;
class PerformanceControls;

// Turns key presses into sound: the note-key handler of the computer keyboard, playNote for one
// key's note (keyboard and mouse), soundKey and releaseHeldNotes for the auto-play engine.
//
// Every note-on goes out at the base velocity and the transposition in force; with dual tone on,
// the note an octave higher follows at velocity − 10. A note-off carries the values in force when
// it is sent. The strip key of the sounding note lights; a note without a strip key (outside
// 21 .. 112) sounds and lights nothing.
//
// Not thread-safe by itself: LiveKeyboard calls it under its lock.
class NoteTrigger {
public:
    NoteTrigger(MidiOut& midi, const KeyMap& keyMap, KeyLights& lights,
                const PerformanceControls& controls, const std::atomic<bool>& quitting);

    // One keystroke of the computer keyboard (keystroke word > 0: pressed). A press of the key
    // pressed last is dropped (auto-repeat, or the same keystroke reported twice); a press of a
    // key whose label is already lit (held by the mouse or lit by auto-play) sounds nothing.
    // Any release forgets the last press. True when a press sounded its key's note.
    bool handleNoteKey(int vk, std::int32_t lParam);

    // Sounds (on) or stops one key's note (before transposition). A note of 0 sounds nothing.
    // With auto sustain on, stopping sends no note-off but still unlights the strip key: the note
    // rings on until auto sustain goes off (releaseSustainedNotes), and striking a pitch that
    // still rings stops it first (note-off, then note-on).
    void playNote(int note, bool on);

    // Sounds the note bound to vk, as auto-play strikes a key; the notes stay held until
    // releaseHeldNotes. When a release is armed, the held notes are released right after the new
    // note-on, so different pitches overlap for one step; a pitch of the new note (or its dual
    // tone) still held from an earlier step is stopped just before its note-on instead, so the
    // note just struck sounds its full step. Under auto sustain a ringing pitch is re-struck the
    // same way. The new note is held afterwards. With live display on, lights the key's label(s)
    // and strip key; never unlights. A vk that is not in the map, or unbound, does nothing.
    void soundKey(int vk);

    // Sends the note-offs of the held notes (held dual-tone notes at velocity − 10) and clears
    // both release flags; does nothing at all while auto sustain is on.
    void releaseHeldNotes();

    // Auto sustain was just switched off: as when a sustain pedal is lifted, one note-off for
    // every pitch it kept ringing (keyboard, mouse and auto-play alike); the held lists empty and
    // both release flags clear.
    void releaseSustainedNotes();

    // Auto-play: a window of the score was interpreted since the last release.
    void setNotesSinceRelease() { m_notesSinceRelease = true; }
    // Auto-play, at the start of a main step: arms the release when notes were interpreted.
    void armPendingRelease();

    int lastKeyDown() const { return m_lastKeyDown; }
    bool notesSinceRelease() const { return m_notesSinceRelease; }
    bool releaseArmed() const { return m_releaseArmed; }
    const std::vector<int>& heldNotes() const { return m_heldNotes; }
    const std::vector<int>& heldDualNotes() const { return m_heldDualNotes; }

private:
    bool handleKeyDown(int vk);
    void handleKeyUp(int vk);
    // The entry a key sounds: Enter's when vk is 13, else the entry of vk; none when unbound.
    std::optional<KeyMapEntry> boundEntry(int vk) const;
    void setEntryLit(const KeyMapEntry& entry, bool lit);
    // Sends one note-off for pitch when it still rings (held by auto-play, or kept by auto
    // sustain) and forgets it there.
    void stopIfRinging(int pitch);

    MidiOut& m_midi;
    const KeyMap& m_keyMap;
    KeyLights& m_lights;
    const PerformanceControls& m_controls;
    const std::atomic<bool>& m_quitting;

    int m_lastKeyDown = 0;
    std::vector<int> m_heldNotes;
    std::vector<int> m_heldDualNotes;
    // Keys released under auto sustain whose notes still ring (their dual tones apart).
    std::vector<int> m_sustainedNotes;
    std::vector<int> m_sustainedDualNotes;
    bool m_notesSinceRelease = false;
    bool m_releaseArmed = false;
};

} // namespace tastoria
