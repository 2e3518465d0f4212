#pragma once

#include <optional>

namespace tastoria {

class KeyLights;
class KeyMap;
class MidiOut;
class NoteTrigger;
class PerformanceControls;

// What lies under the mouse cursor, as the window sees it.
struct PointerTarget {
    enum class Kind { Nothing, KeyLabel, StripKey };

    Kind kind = Kind::Nothing;
    int value = 0; // KeyLabel: the label's vk (13 for both Enter labels); StripKey: the note

    static PointerTarget nothing() { return {}; }
    static PointerTarget keyLabel(int vk) { return {Kind::KeyLabel, vk}; }
    static PointerTarget stripKey(int note) { return {Kind::StripKey, note}; }
};

// Playing the keyboard picture and the piano strip with the left mouse button.
//
// Keyboard picture: the key label under the cursor when the button goes down (or, if there was
// none, the first key label the cursor reaches while it stays down) is lit and sounds through
// playNote, as its computer key would, until the button is released, wherever the cursor goes.
// Enter lights both its labels. Decoration labels (Nothing) and unbound keys sound nothing.
//
// Piano strip: while the button is down, the strip key under the cursor sounds at its own note
// and the base velocity (no transposition, dual tone or sustain); reaching another key stops the
// previous one first, leaving the strip or releasing the button stops it.
//
// Not thread-safe by itself: LiveKeyboard calls it under its lock.
class MousePlay {
public:
    MousePlay(NoteTrigger& trigger, const KeyMap& keyMap, KeyLights& lights, MidiOut& midi,
              const PerformanceControls& controls);

    // The button state and the target under the cursor, after every press, move and release.
    void update(bool buttonDown, PointerTarget target);

    bool keyHeld() const { return m_keyHeld; }
    // The note sounding from the strip, 0 for none.
    int stripNote() const { return m_stripNote; }

private:
    void updatePicture(bool buttonDown, PointerTarget target);
    void updateStrip(bool buttonDown, PointerTarget target);
    // Starts (on) or stops the key of a label; false when the label is no key of the map.
    bool playLabel(int vk, bool on);
    void playStripNote(int note);

    NoteTrigger& m_trigger;
    const KeyMap& m_keyMap;
    KeyLights& m_lights;
    MidiOut& m_midi;
    const PerformanceControls& m_controls;

    std::optional<int> m_pressedLabel; // the label under the cursor when the press started
    bool m_keyHeld = false;
    int m_stripTarget = 0; // the strip key under the cursor at the last update, 0 for none
    int m_stripNote = 0;
};

} // namespace tastoria
