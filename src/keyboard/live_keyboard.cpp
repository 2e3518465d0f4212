/*
 * LiveKeyboard routes keystrokes, pointer updates, outside MIDI notes and control calls into
 * NoteTrigger, PerformanceControls, MousePlay and KeyLights, each under one mutex taken through
 * locked(). Because FlushOnExit is built before the lock_guard, it is destroyed after it, so the
 * notifier is flushed once the mutex is released. Besides those parts, it keeps two lists of its
 * own: computer keys still held, so deactivation can send their releases, and sounding outside
 * notes with the labels they lit. Strikes by hand go to up to two observers while the lock is
 * held. Esc's return to the software definition runs only after the lock is released.
 */
#include "keyboard/live_keyboard.h"

#include "keyboard/key_map.h"
#include "keyboard/keys_sounding.h"
#include "keyboard/keystroke_word.h"
#include "sound/midi_out.h"

#include <algorithm>

namespace tastoria {

// Members are built in declaration order: m_notifier comes before m_lights and m_controls, and
// these come before m_trigger and m_mouse. So every reference handed on here points to a member
// that already exists.
LiveKeyboard::LiveKeyboard(MidiOut& midi, KeyMap& keyMap, const std::atomic<bool>& quitting)
    : m_midi(midi), m_keyMap(keyMap), m_lights(m_notifier), m_controls(midi, m_notifier),
      m_trigger(midi, keyMap, m_lights, m_controls, quitting),
      m_mouse(m_trigger, keyMap, m_lights, midi, m_controls) {}

void LiveKeyboard::setStopAutoPlay(std::function<void()> stopAutoPlay) {
    std::lock_guard lock(m_mutex);
    m_stopAutoPlay = std::move(stopAutoPlay);
}

void LiveKeyboard::setStrikeObserver(LiveStrikeObserver* observer) {
    std::lock_guard lock(m_mutex);
    m_strikeObserver = observer;
}

void LiveKeyboard::setPracticeObserver(LiveStrikeObserver* observer) {
    std::lock_guard lock(m_mutex);
    m_practiceObserver = observer;
}

void LiveKeyboard::reportStrike(LiveStrike::Source source, int value) {
    // With no observer set, the performance state is not read at all.
    if (m_strikeObserver == nullptr && m_practiceObserver == nullptr) {
        return;
    }
    const PerformanceState& state = m_controls.state();
    // Both observers get the same strike, stamped with the transposition and instrument in force
    // at this moment.
    const LiveStrike strike{source, value, state.transposition, state.instrument};
    for (LiveStrikeObserver* observer : {m_strikeObserver, m_practiceObserver}) {
        if (observer != nullptr) {
            observer->struck(strike);
        }
    }
}

bool LiveKeyboard::handleKeyEvent(std::uint32_t nativeScanCode, bool pressed, bool autoRepeat,
                                  bool altHeld) {
    std::optional<Keystroke> keystroke =
        keystrokeFromNativeScanCode(nativeScanCode, pressed, autoRepeat, altHeld);
    // Nothing is touched when translation gives nothing: an unknown scan code, or an auto-repeated
    // release.
    if (!keystroke) {
        return false;
    }
    handleKeystroke(keystroke->vk, keystroke->lParam);
    return true;
}

void LiveKeyboard::handleKeystroke(int vk, std::int32_t lParam) {
    // The action is decided under the lock and carried out only after locked() has returned and
    // released it.
    ControlKeyAction action = locked([&] { return dispatchKeystroke(vk, lParam); });
    if (action == ControlKeyAction::ReturnToSoftwareDefinition) {
        returnToSoftwareDefinition();
    }
}

ControlKeyAction LiveKeyboard::dispatchKeystroke(int vk, std::int32_t lParam) {
    // Only a key's first press is added, so its stored word is that of the first press and
    // auto-repeats add nothing. A release of a key not in the list leaves the list as it is. Words
    // at or below zero count as releases: left Shift 0x002A0001 adds an entry, and 0xC02A0001
    // removes it.
    auto held = std::find_if(m_keysDown.begin(), m_keysDown.end(),
                             [vk](const HeldKey& key) { return key.vk == vk; });
    if (lParam > 0 && held == m_keysDown.end()) {
        m_keysDown.push_back({vk, lParam});
    } else if (lParam <= 0 && held != m_keysDown.end()) {
        m_keysDown.erase(held);
    }
    // The note handler runs before the control handler, and a strike is reported only when the
    // note handler says it handled the key.
    if (m_trigger.handleNoteKey(vk, lParam)) {
        reportStrike(LiveStrike::Source::Key, vk);
    }
    // Auto sustain is read before the control handler, so an F9 that turns it off releases the
    // notes it kept ringing.
    const bool sustained = m_controls.state().autoSustain;
    ControlKeyAction action = m_controls.handleControlKey(vk, lParam);
    releaseIfSustainEnded(sustained);
    return action;
}

void LiveKeyboard::releaseIfSustainEnded(bool wasSustained) {
    // Only the on-to-off edge releases notes; switching on or leaving it unchanged does nothing.
    if (wasSustained && !m_controls.state().autoSustain) {
        m_trigger.releaseSustainedNotes();
    }
}

// Outside the lock: stopping auto-play waits for its worker, which may be waiting for the lock
// in soundKey, and the key map reads its file.
void LiveKeyboard::returnToSoftwareDefinition() {
    m_keyMap.setSoftwareDefinition();
    // The callback is copied under the lock and called without it, so a concurrent setStopAutoPlay
    // cannot swap it mid-call.
    std::function<void()> stopAutoPlay = locked([&] { return m_stopAutoPlay; });
    if (stopAutoPlay) {
        stopAutoPlay();
    }
    m_keyMap.describeRemembered();
}

void LiveKeyboard::releaseOnDeactivation() {
    locked([&] {
        // Each synthetic release has a negative word, so dispatchKeystroke erases that entry and
        // the loop ends. Taking back() releases the last pressed key first.
        while (!m_keysDown.empty()) {
            const HeldKey key = m_keysDown.back();
            dispatchKeystroke(key.vk, releaseWordOf(key.pressWord));
        }
        // A button-up with nothing under the cursor stops both the mouse-held key and the strip
        // note.
        m_mouse.update(false, PointerTarget::nothing());
    });
}

void LiveKeyboard::updatePointer(bool buttonDown, PointerTarget target) {
    locked([&] {
        // Both values are read before the update, so a strike is reported only on a change. A key
        // is reported when the mouse key goes from not held to held. A strip note is reported when
        // a nonzero note differs from the one before: moving from 60 to 62 reports 62, while
        // leaving the strip (0) reports nothing.
        const bool keyWasHeld = m_mouse.keyHeld();
        const int stripNote = m_mouse.stripNote();
        m_mouse.update(buttonDown, target);
        if (!keyWasHeld && m_mouse.keyHeld()) {
            reportStrike(LiveStrike::Source::Key, target.value);
        }
        if (m_mouse.stripNote() != 0 && m_mouse.stripNote() != stripNote) {
            reportStrike(LiveStrike::Source::StripNote, m_mouse.stripNote());
        }
    });
}

void LiveKeyboard::playOutsideNote(int note, int velocity, bool on) {
    if (note < 0 || note > 127) {
        return;
    }
    locked([&] {
        auto held = std::find_if(m_outsideNotes.begin(), m_outsideNotes.end(),
                                 [note](const OutsideNote& n) { return n.note == note; });
        // A pitch still held is stopped first, with this event's velocity. So a second on strikes
        // the note again, and an off stops it.
        if (held != m_outsideNotes.end()) {
            stopOutsideNote(static_cast<std::size_t>(held - m_outsideNotes.begin()), velocity);
        }
        if (!on) {
            return;
        }
        m_midi.noteOn(note, velocity);
        // The labels are stored with the note, so the same labels go dark later even if the
        // transposition has changed in the meantime.
        OutsideNote sounding{note, keysSounding(note, m_keyMap.entries(),
                                                m_controls.state().transposition)};
        m_lights.setStripKey(note, true);
        for (std::size_t position : sounding.labels) {
            // kEnterPosition stands for both Enter labels.
            if (position == kEnterPosition) {
                m_lights.setEnterLabels(true);
            } else {
                m_lights.setLabel(position, true);
            }
        }
        m_outsideNotes.push_back(std::move(sounding));
        reportStrike(LiveStrike::Source::StripNote, note);
    });
}

bool LiveKeyboard::setTotalTransposition(int semitones) {
    // The slider runs from position 1 to 12, which gives kLowest −3 and kHighest +8.
    constexpr int kNoTransposition = 4; // slider position of no transposition
    constexpr int kOctave = 12;
    constexpr int kLowest = 1 - kNoTransposition;
    constexpr int kHighest = 12 - kNoTransposition;
    int octave = 0;
    if (semitones > kHighest) {
        octave = 1;
    } else if (semitones < kLowest) {
        octave = -1;
    }
    // Examples: 15 gives octave +1 and slider 3; 20 gives slider 8; 21 gives slider 9 and is
    // refused; −15 gives octave −1 and slider −3; −16 is refused.
    const int slider = semitones - octave * kOctave;
    if (slider < kLowest || slider > kHighest) {
        return false;
    }
    locked([&] {
        if (m_controls.state().transposition == semitones) {
            return;
        }
        // From no octave shift: the slider, then the shift, which keeps the slider's value to
        // return to.
        if (m_controls.state().octaveState == 1) {
            m_controls.toggleOctaveUp();
        } else if (m_controls.state().octaveState == 2) {
            m_controls.toggleOctaveDown();
        }
        // The position is the slider value plus 4: slider 3 is position 7, −3 is 1, and +8 is 12.
        m_controls.setTranspositionPosition(slider + kNoTransposition);
        if (octave > 0) {
            m_controls.toggleOctaveUp();
        } else if (octave < 0) {
            m_controls.toggleOctaveDown();
        }
    });
    return true;
}

void LiveKeyboard::releaseOutsideNotes() {
    locked([&] {
        while (!m_outsideNotes.empty()) {
            // Stopping the last note first avoids shifting the rest; each call erases one entry,
            // so the loop ends. Release velocity is 64.
            stopOutsideNote(m_outsideNotes.size() - 1, 64);
        }
    });
}

void LiveKeyboard::stopOutsideNote(std::size_t held, int velocity) {
    // The entry is moved out before the erase, so its labels stay usable. The index must be below
    // the list's size.
    const OutsideNote stopped = std::move(m_outsideNotes[held]);
    m_outsideNotes.erase(m_outsideNotes.begin() + static_cast<std::ptrdiff_t>(held));
    m_midi.noteOff(stopped.note, velocity);
    m_lights.setStripKey(stopped.note, false);
    for (std::size_t position : stopped.labels) {
        if (position == kEnterPosition) {
            m_lights.setEnterLabels(false);
        } else {
            m_lights.setLabel(position, false);
        }
    }
}

void LiveKeyboard::playNote(int note, bool on) {
    // This and the wrappers below each run one NoteTrigger or PerformanceControls call under the
    // lock, with notices flushed after it.
    locked([&] { m_trigger.playNote(note, on); });
}

void LiveKeyboard::soundKey(int vk) {
    locked([&] { m_trigger.soundKey(vk); });
}

void LiveKeyboard::releaseHeldNotes() {
    locked([&] { m_trigger.releaseHeldNotes(); });
}

void LiveKeyboard::setNotesSinceRelease() {
    locked([&] { m_trigger.setNotesSinceRelease(); });
}

void LiveKeyboard::armPendingRelease() {
    locked([&] { m_trigger.armPendingRelease(); });
}

void LiveKeyboard::clearKeyHighlights() {
    locked([&] {
        if (m_controls.state().liveDisplay) {
            m_lights.clearAll();
        }
    });
}

void LiveKeyboard::clearAllLights() {
    locked([&] { m_lights.clearAll(); });
}

void LiveKeyboard::setTranspositionPosition(int position) {
    locked([&] { m_controls.setTranspositionPosition(position); });
}

void LiveKeyboard::applyTransposition() {
    locked([&] { m_controls.applyTransposition(); });
}

void LiveKeyboard::toggleOctaveUp() {
    locked([&] { m_controls.toggleOctaveUp(); });
}

void LiveKeyboard::toggleOctaveDown() {
    locked([&] { m_controls.toggleOctaveDown(); });
}

void LiveKeyboard::toggleLeftPedal() {
    locked([&] { m_controls.toggleLeftPedal(); });
}

void LiveKeyboard::toggleRightPedal() {
    locked([&] { m_controls.toggleRightPedal(); });
}

void LiveKeyboard::toggleAutoSustain() {
    locked([&] {
        // The same edge check as F9: only turning auto sustain off releases the sustained notes.
        const bool sustained = m_controls.state().autoSustain;
        m_controls.toggleAutoSustain();
        releaseIfSustainEnded(sustained);
    });
}

void LiveKeyboard::toggleDualTone() {
    locked([&] { m_controls.toggleDualTone(); });
}

void LiveKeyboard::setLiveDisplay(bool on) {
    locked([&] { m_controls.setLiveDisplay(on); });
}

void LiveKeyboard::setVelocityPosition(int position) {
    locked([&] { m_controls.setVelocityPosition(position); });
}

bool LiveKeyboard::setInstrumentSelection(int index) {
    return locked([&] { return m_controls.setInstrumentSelection(index); });
}

void LiveKeyboard::applyInstrumentSelection() {
    locked([&] { m_controls.applyInstrumentSelection(); });
}

void LiveKeyboard::setSuppressNextCtrl() {
    locked([&] { m_controls.setSuppressNextCtrl(true); });
}

PerformanceState LiveKeyboard::performanceState() const {
    // A copy taken under the lock, so the caller reads one consistent state after the lock is
    // released.
    return locked([&] { return m_controls.state(); });
}

NoteTriggerState LiveKeyboard::noteTriggerState() const {
    return locked([&] {
        return NoteTriggerState{m_trigger.lastKeyDown(), m_trigger.heldNotes(),
                                m_trigger.heldDualNotes(), m_trigger.notesSinceRelease(),
                                m_trigger.releaseArmed()};
    });
}

int LiveKeyboard::mouseStripNote() const {
    return locked([&] { return m_mouse.stripNote(); });
}

} // namespace tastoria
