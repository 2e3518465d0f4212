#pragma once

#include "keyboard/change_notifier.h"
#include "keyboard/key_lights.h"
#include "keyboard/live_recorder.h"
#include "keyboard/mouse_play.h"
#include "keyboard/note_trigger.h"
#include "keyboard/performance_controls.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tastoria {

class KeyMap;
class MidiOut;

// A copy of the note-trigger state, taken under the lock.
struct NoteTriggerState {
    int lastKeyDown = 0;
    std::vector<int> heldNotes;
    std::vector<int> heldDualNotes;
    bool notesSinceRelease = false;
    bool releaseArmed = false;
};

// The live keyboard: everything that turns keystrokes, mouse presses and auto-play key strikes
// into MIDI messages and lit keys, and the performance controls that shape them. The window
// forwards its events here and draws the state it reads back; the auto-play engine strikes keys
// and works the controls through the same object.
//
// Threading: every member may be called from any thread. One mutex guards the performance and
// note-trigger state, taken for the length of one operation (lock order: this mutex, then the
// key map's, then MidiOut's). The lit state (lights()) is read without a lock. Observer notices
// and the stop-auto-play callback are called after the lock is released, on the calling thread.
class LiveKeyboard {
public:
    // quitting is the program's shutdown flag: walks over held notes stop early once it is set.
    LiveKeyboard(MidiOut& midi, KeyMap& keyMap, const std::atomic<bool>& quitting);

    LiveKeyboard(const LiveKeyboard&) = delete;
    LiveKeyboard& operator=(const LiveKeyboard&) = delete;

    // Notices of changed lights and captions; see KeyboardObserver. Not owned.
    void setObserver(KeyboardObserver* observer) { m_notifier.setObserver(observer); }

    // Told of every note struck by hand (keys, the keyboard picture, the piano strip), after its
    // note-on; auto-play's strikes are not reported. Not owned; set before keys arrive.
    void setStrikeObserver(LiveStrikeObserver* observer);
    // A second observer of the same strikes, for practice, apart from the recorder's. Not owned.
    void setPracticeObserver(LiveStrikeObserver* observer);

    // Called by Esc between returning to the software definition and re-applying the remembered
    // definition file: stops a running auto-play (and does nothing when none runs). Called on the
    // thread that handled Esc (the GUI thread), with no lock held. Set before keys arrive.
    void setStopAutoPlay(std::function<void()> stopAutoPlay);

    // ---- Computer keyboard (while the main window is active) ----

    // A key event as Qt carries it on Linux: translated into (vk, keystroke word), then handled
    // as handleKeystroke does. False when the key has no PC key or is an auto-repeated release.
    bool handleKeyEvent(std::uint32_t nativeScanCode, bool pressed, bool autoRepeat,
                        bool altHeld = false);

    // One keystroke: the note-key handler, then the control-key handler (pedals on Shift,
    // transposition on Ctrl, octave on F11/F12, auto sustain on F9, software definition on Esc).
    void handleKeystroke(int vk, std::int32_t lParam);

    // The window stopped receiving keystrokes and mouse events: every key still held on the
    // computer keyboard is released as if its key-up had arrived, last pressed first (its note
    // stops, its label goes idle, a held Shift lifts its pedal), and the mouse button counts as
    // released (the mouse-held key and the strip note stop).
    void releaseOnDeactivation();

    // ---- Mouse on the keyboard picture and the piano strip ----

    // After every press, move and release of the left button: its state and what lies under the
    // cursor (see MousePlay).
    void updatePointer(bool buttonDown, PointerTarget target);

    // ---- Note operations (keyboard, mouse, auto-play) ----

    void playNote(int note, bool on);
    void soundKey(int vk);
    void releaseHeldNotes();
    // Auto-play's two release flags: a window was interpreted; arm the release at a main step.
    void setNotesSinceRelease();
    void armPendingRelease();
    // With live display on, every label and strip key back to idle; otherwise nothing.
    void clearKeyHighlights();
    // Every label and strip key back to idle, whatever the live display says (the live display
    // has just been switched off and its lit keys must go).
    void clearAllLights();

    // ---- Outside MIDI keyboard (its input thread) ----

    // A note of an outside keyboard, as the piano strip plays its notes: at the pitch and the
    // velocity played (no transposition, dual tone or sustain). On: the note sounds (a pitch
    // still held is struck again), its strip key and the labels of the keys that sound it with
    // the transposition in force light, and it is reported as a strike of that note. Off: a
    // held pitch stops and its lights go; one not held does nothing. Notes outside 0 .. 127
    // are ignored.
    void playOutsideNote(int note, int velocity, bool on);
    // Every held outside note stops (the input was closed or changed).
    void releaseOutsideNotes();

    // ---- Performance controls (window, auto-play) ----

    void setTranspositionPosition(int position);
    void applyTransposition();
    // Brings the transposition in force (octave shift included) to semitones with the controls a
    // score's words work: the slider `移调` (−3 … +8) and, beyond it, an octave shift up or down.
    // False, with nothing changed, outside −15 … +20, which no such pair reaches.
    bool setTotalTransposition(int semitones);
    void toggleOctaveUp();
    void toggleOctaveDown();
    void toggleLeftPedal();
    void toggleRightPedal();
    // Switching auto sustain off stops every note it kept ringing (see
    // NoteTrigger::releaseSustainedNotes); so does F9.
    void toggleAutoSustain();
    void toggleDualTone();
    void setLiveDisplay(bool on);
    void setVelocityPosition(int position);
    // The `乐器列表` selection; false (nothing changes) outside 0 .. 127.
    bool setInstrumentSelection(int index);
    void applyInstrumentSelection();
    // Before a synthesised Ctrl keystroke, so that it does not step the transposition.
    void setSuppressNextCtrl();

    // ---- State for drawing ----

    const KeyLights& lights() const { return m_lights; }
    PerformanceState performanceState() const;
    NoteTriggerState noteTriggerState() const;
    // The note sounding from the strip under the mouse, 0 for none.
    int mouseStripNote() const;

private:
    // Runs f under the lock, then delivers the notices it caused.
    template <typename F> decltype(auto) locked(F&& f) const {
        FlushOnExit flush{m_notifier};
        std::lock_guard lock(m_mutex);
        return f();
    }

    struct FlushOnExit {
        ChangeNotifier& notifier;
        ~FlushOnExit() { notifier.flush(); }
    };

    // A key of the computer keyboard pressed and not yet released, with the word of its press.
    struct HeldKey {
        int vk;
        std::int32_t pressWord;
    };

    // Both handlers for one keystroke, under the lock; also keeps the list of held keys.
    ControlKeyAction dispatchKeystroke(int vk, std::int32_t lParam);
    void returnToSoftwareDefinition();
    // Auto sustain went from on to off: the notes it kept ringing stop.
    void releaseIfSustainEnded(bool wasSustained);
    // Under the lock: tells the strike observer of a strike in the state now in force.
    void reportStrike(LiveStrike::Source source, int value);
    // Under the lock: an outside note's note-off and lights.
    void stopOutsideNote(std::size_t held, int velocity);

    // An outside note that sounds, with the labels it lit.
    struct OutsideNote {
        int note;
        std::vector<std::size_t> labels;
    };

    MidiOut& m_midi;
    KeyMap& m_keyMap;
    mutable ChangeNotifier m_notifier;
    mutable std::mutex m_mutex;
    KeyLights m_lights;
    PerformanceControls m_controls;
    NoteTrigger m_trigger;
    MousePlay m_mouse;
    std::vector<HeldKey> m_keysDown;
    std::vector<OutsideNote> m_outsideNotes;
    std::function<void()> m_stopAutoPlay;
    LiveStrikeObserver* m_strikeObserver = nullptr;
    LiveStrikeObserver* m_practiceObserver = nullptr;
};

} // namespace tastoria
