/*
 * Turns note keys and auto-play steps into MIDI note-ons and note-offs and keeps the key lights in
 * step with them. Keystrokes enter through handleNoteKey, which splits into handleKeyDown and
 * handleKeyUp; both resolve the key through boundEntry and sound through playNote, which applies
 * the transposition, velocity, dual tone and auto sustain read from PerformanceControls at call
 * time. Auto-play strikes through soundKey, which records pitches in the held lists that
 * releaseHeldNotes empties. Keys released under auto sustain go into the sustained lists that
 * releaseSustainedNotes empties. stopIfRinging works across all four lists, so a pitch gets one
 * note-off before it is struck again.
 */
#include "keyboard/note_trigger.h"

#include "keyboard/key_lights.h"
#include "keyboard/performance_controls.h"
#include "sound/midi_out.h"

#include <algorithm>

namespace tastoria {
namespace {

// Interval of the dual-tone note above the played pitch; the header calls it the octave.
constexpr int kDualToneInterval = 12;
// Velocity taken off the dual-tone note's note-on and note-off; a base velocity of 203 gives 193
// for the upper note.
constexpr int kDualToneSoftening = 10;

// A pitch released twice under auto sustain is listed once, so releaseSustainedNotes later sends
// it a single note-off.
void addOnce(std::vector<int>& notes, int note) {
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
        notes.push_back(note);
    }
}

} // namespace

NoteTrigger::NoteTrigger(MidiOut& midi, const KeyMap& keyMap, KeyLights& lights,
                         const PerformanceControls& controls, const std::atomic<bool>& quitting)
    : m_midi(midi), m_keyMap(keyMap), m_lights(lights), m_controls(controls), m_quitting(quitting) {
}

// Callers dereference note on the result, relying on this filter to drop entries that are missing
// or unbound.
std::optional<KeyMapEntry> NoteTrigger::boundEntry(int vk) const {
    std::optional<KeyMapEntry> entry = m_keyMap.findEntry(vk);
    if (!entry || !entry->isBound()) {
        return std::nullopt;
    }
    return entry;
}

void NoteTrigger::setEntryLit(const KeyMapEntry& entry, bool lit) {
    // Enter's entry lights through setEnterLabels instead of setLabel on its position.
    if (entry.position == kEnterPosition) {
        m_lights.setEnterLabels(lit);
    } else {
        m_lights.setLabel(entry.position, lit);
    }
}

// A positive keystroke word is a press; a zero or negative word is a release.
bool NoteTrigger::handleNoteKey(int vk, std::int32_t lParam) {
    if (lParam > 0) {
        return handleKeyDown(vk);
    }
    handleKeyUp(vk);
    return false;
}

bool NoteTrigger::handleKeyDown(int vk) {
    // Only the one previous press is remembered, and it is stored even for an unbound key, so that
    // key's auto-repeats are dropped here as well.
    if (vk == m_lastKeyDown) {
        return false;
    }
    m_lastKeyDown = vk;
    std::optional<KeyMapEntry> entry = boundEntry(vk);
    if (!entry) {
        return false;
    }
    // Enter has no lit test: its press always sounds.
    if (vk != kVkEnter && m_lights.isLabelLit(entry->position)) {
        return false;
    }
    // The label is lit before the note sounds; the lit label is what the test above uses to refuse
    // another press of the same key.
    setEntryLit(*entry, true);
    playNote(*entry->note, true);
    return true;
}

void NoteTrigger::handleKeyUp(int vk) {
    // Any release, of whichever key, clears the repeat memory.
    m_lastKeyDown = 0;
    if (std::optional<KeyMapEntry> entry = boundEntry(vk)) {
        setEntryLit(*entry, false);
        playNote(*entry->note, false);
    }
}

// The note is the untransposed key-map note, and n is the pitch actually sent. The velocity is
// read now, so a note-off carries the pedal state in force at release, not at the press.
void NoteTrigger::playNote(int note, bool on) {
    const PerformanceState& state = m_controls.state();
    int n = note + state.transposition;
    int v = state.baseVelocity;
    if (on) {
        if (note == 0) {
            return;
        }
        // Under auto sustain a pitch still ringing is struck afresh, not stacked on itself.
        if (state.autoSustain) {
            stopIfRinging(n);
            if (state.dualTone) {
                stopIfRinging(n + kDualToneInterval);
            }
        }
        m_midi.noteOn(n, v);
        if (state.dualTone) {
            // Key note 60, transposition 2 and base velocity 203 give note-ons for 62 at 203 and
            // 74 at 193.
            m_midi.noteOn(n + kDualToneInterval, v - kDualToneSoftening);
        }
        m_lights.setStripKey(n, true);
        return;
    }
    // Without auto sustain the note-off goes out now; under it the pitch is only recorded. In both
    // cases the strip key is unlit below.
    if (!state.autoSustain) {
        m_midi.noteOff(n, v);
        if (state.dualTone) {
            m_midi.noteOff(n + kDualToneInterval, v - kDualToneSoftening);
        }
    } else {
        // The note rings on, as under a held sustain pedal, until auto sustain is switched off.
        addOnce(m_sustainedNotes, n);
        if (state.dualTone) {
            addOnce(m_sustainedDualNotes, n + kDualToneInterval);
        }
    }
    m_lights.setStripKey(n, false);
}

void NoteTrigger::soundKey(int vk) {
    std::optional<KeyMapEntry> entry = boundEntry(vk);
    if (!entry) {
        return;
    }
    const PerformanceState& state = m_controls.state();
    int n = *entry->note + state.transposition;
    int v = state.baseVelocity;
    bool dual = state.dualTone;
    // A pitch still held from an earlier step is stopped before it is struck again: the release
    // that follows the note-ons would otherwise silence the note just struck.
    if (m_releaseArmed || state.autoSustain) {
        stopIfRinging(n);
        if (dual) {
            stopIfRinging(n + kDualToneInterval);
        }
    }
    m_midi.noteOn(n, v);
    if (dual) {
        m_midi.noteOn(n + kDualToneInterval, v - kDualToneSoftening);
    }
    // The release comes after the new note-ons, so the old notes overlap the new one briefly. The
    // new pitch is pushed only afterwards, so the release cannot stop it. Under auto sustain
    // releaseHeldNotes returns at once, yet the flag is still cleared here.
    if (m_releaseArmed) {
        releaseHeldNotes();
        m_releaseArmed = false;
    }
    m_heldNotes.push_back(n);
    if (dual) {
        m_heldDualNotes.push_back(n + kDualToneInterval);
    }
    // soundKey only lights; it never unlights what it lit.
    if (state.liveDisplay) {
        setEntryLit(*entry, true);
        m_lights.setStripKey(n, true);
    }
}

// Removes every copy of the pitch from all four lists but sends at most one note-off. That
// note-off goes at the velocity of the first list that held the pitch: the base velocity for the
// held or sustained lists, or 10 less for the dual lists.
void NoteTrigger::stopIfRinging(int pitch) {
    const int velocity = m_controls.state().baseVelocity;
    bool sent = false;
    auto stopIn = [&](std::vector<int>& notes, int offVelocity) {
        // std::remove packs the kept elements forward; a result equal to end means this list did
        // not hold the pitch.
        auto removed = std::remove(notes.begin(), notes.end(), pitch);
        if (removed == notes.end()) {
            return;
        }
        notes.erase(removed, notes.end());
        if (!sent) {
            m_midi.noteOff(pitch, offVelocity);
            sent = true;
        }
    };
    stopIn(m_heldNotes, velocity);
    stopIn(m_sustainedNotes, velocity);
    stopIn(m_heldDualNotes, velocity - kDualToneSoftening);
    stopIn(m_sustainedDualNotes, velocity - kDualToneSoftening);
}

// The stopped list spans all four lists, so a pitch present in several of them gets one note-off,
// at the velocity of the first list where it appears.
void NoteTrigger::releaseSustainedNotes() {
    const int velocity = m_controls.state().baseVelocity;
    std::vector<int> stopped;
    auto stopAll = [&](std::vector<int>& notes, int offVelocity) {
        for (int note : notes) {
            // Once quitting is set, no more note-offs go out, but each list is still cleared.
            if (m_quitting.load()) {
                break;
            }
            if (std::find(stopped.begin(), stopped.end(), note) == stopped.end()) {
                m_midi.noteOff(note, offVelocity);
                stopped.push_back(note);
            }
        }
        notes.clear();
    };
    stopAll(m_heldNotes, velocity);
    stopAll(m_sustainedNotes, velocity);
    stopAll(m_heldDualNotes, velocity - kDualToneSoftening);
    stopAll(m_sustainedDualNotes, velocity - kDualToneSoftening);
    // Both flags clear, so a release armed while auto sustain was on does not fire at the next
    // soundKey.
    m_notesSinceRelease = false;
    m_releaseArmed = false;
}

// Under auto sustain the held lists and both flags are left untouched; releaseSustainedNotes
// empties them later.
void NoteTrigger::releaseHeldNotes() {
    const PerformanceState& state = m_controls.state();
    if (state.autoSustain) {
        return;
    }
    m_notesSinceRelease = false;
    m_releaseArmed = false;
    for (int note : m_heldNotes) {
        if (m_quitting.load()) {
            break;
        }
        m_midi.noteOff(note, state.baseVelocity);
    }
    m_heldNotes.clear();
    for (int note : m_heldDualNotes) {
        if (m_quitting.load()) {
            break;
        }
        m_midi.noteOff(note, state.baseVelocity - kDualToneSoftening);
    }
    m_heldDualNotes.clear();
}

// Arms only when notes were interpreted since the last release. The flag then stays set until
// soundKey or one of the release methods clears it.
void NoteTrigger::armPendingRelease() {
    if (m_notesSinceRelease) {
        m_releaseArmed = true;
    }
}

} // namespace tastoria
