/*
 * MousePlay drives the keyboard picture and the piano strip separately from the same button state
 * and target. The picture holds at most one label, sounded through NoteTrigger. The strip holds at
 * most one note, sent straight to MidiOut at the base velocity.
 */
#include "keyboard/mouse_play.h"

#include "keyboard/key_lights.h"
#include "keyboard/key_map.h"
#include "keyboard/note_trigger.h"
#include "keyboard/performance_controls.h"
#include "keyboard/piano_strip.h"
#include "sound/midi_out.h"

namespace tastoria {

MousePlay::MousePlay(NoteTrigger& trigger, const KeyMap& keyMap, KeyLights& lights, MidiOut& midi,
                     const PerformanceControls& controls)
    : m_trigger(trigger), m_keyMap(keyMap), m_lights(lights), m_midi(midi), m_controls(controls) {}

void MousePlay::update(bool buttonDown, PointerTarget target) {
    updatePicture(buttonDown, target);
    updateStrip(buttonDown, target);
}

bool MousePlay::playLabel(int vk, bool on) {
    std::optional<KeyMapEntry> entry = m_keyMap.findEntry(vk);
    // Any map entry counts as true, even one without a note, which then lights and sounds nothing.
    if (!entry) {
        return false;
    }
    if (entry->note) {
        if (entry->position == kEnterPosition) {
            m_lights.setEnterLabels(on);
        } else {
            m_lights.setLabel(entry->position, on);
        }
        m_trigger.playNote(*entry->note, on);
    }
    return true;
}

void MousePlay::updatePicture(bool buttonDown, PointerTarget target) {
    if (!buttonDown) {
        // m_keyHeld is cleared only when the pressed label is still found in the map.
        if (m_pressedLabel && playLabel(*m_pressedLabel, false)) {
            m_keyHeld = false;
        }
        m_pressedLabel.reset();
        return;
    }
    // While a key is held, moving the cursor changes nothing until the button is released.
    if (m_keyHeld) {
        return;
    }
    if (target.kind != PointerTarget::Kind::KeyLabel) {
        // A press that starts off any label keeps nothing, so the first label the cursor then
        // reaches can still start.
        m_pressedLabel.reset();
        return;
    }
    m_pressedLabel = target.value;
    m_keyHeld = playLabel(target.value, true);
}

void MousePlay::updateStrip(bool buttonDown, PointerTarget target) {
    if (!buttonDown) {
        playStripNote(0);
        m_stripTarget = 0;
        return;
    }
    bool onStripKey =
        target.kind == PointerTarget::Kind::StripKey && PianoStrip::hasKey(target.value);
    int note = onStripKey ? target.value : 0;
    // Moving within the same strip key, or staying off the strip, does not strike again.
    if (note == m_stripTarget) {
        return;
    }
    m_stripTarget = note;
    playStripNote(note);
}

void MousePlay::playStripNote(int note) {
    // The note-off uses the base velocity in force now, not the one the note started with.
    int velocity = m_controls.state().baseVelocity;
    if (m_stripNote != 0) {
        m_midi.noteOff(m_stripNote, velocity);
        m_lights.setStripKey(m_stripNote, false);
        m_stripNote = 0;
    }
    if (note != 0) {
        m_midi.noteOn(note, velocity);
        m_lights.setStripKey(note, true);
        m_stripNote = note;
    }
}

} // namespace tastoria
