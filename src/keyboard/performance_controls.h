#pragma once

#include "keyboard/change_notifier.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tastoria {

class MidiOut;

// The performance state the main window shows and the note operations read. Captions are GBK.
struct PerformanceState {
    int transposition = 0;         // semitones added to every key-map note
    int transpositionPosition = 4; // slider `移调`, 1 .. 12; 4 is no transposition
    std::string noteNameCaption;   // `标签6`: the note name of the position ("C" at 4)
    int velocityPosition = 8;      // slider `音量`, 1 .. 10
    std::string velocityCaption;   // `标签8`: position × 10 ("80")
    int baseVelocity = 203;        // velocity of every note; above 127 reaches the device as 127
    int savedVelocity = 0;         // the velocity to return to when a pedal lifts
    int octaveState = 0;           // 0 none, 1 octave up, 2 octave down
    std::string octaveCaption;     // `八度`: "无操作", "加8度", "减8度"
    int savedTransposition = 0;    // the transposition before the octave shift
    std::string pedalCaption;      // `踏板`: "无操作", "左踏板", "右踏板"
    std::string sustainCaption;    // `延音`: "关闭" or "开启", following "自动延音"
    bool autoSustain = false;      // menu check mark "自动延音"
    bool dualTone = false;         // menu check mark "双音效果"
    bool liveDisplay = false;      // menu check mark "自动演奏实时显示"
    int instrument = 0;            // selection of `乐器列表`, 0 .. 127 = the program number
    std::int32_t lastControlKeystroke = 0; // the keystroke word the control-key handler saw last
    bool suppressNextCtrl = false;         // the next Ctrl keystroke is ignored (synthesised keys)
};

// What the control-key handler leaves to its caller, because it needs the key map and the
// auto-play and must run without the keyboard's lock.
enum class ControlKeyAction { None, ReturnToSoftwareDefinition };

// Transposition, octave shift, the two velocity pedals, auto sustain, dual tone, live display,
// velocity and instrument: the state and the operations that change it, from the control keys,
// the window's sliders and menus, and the auto-play engine.
//
// Not thread-safe by itself: LiveKeyboard calls it under its lock. Every change marks the
// notifier's state notice.
class PerformanceControls {
public:
    static constexpr int kInstrumentCount = 128;

    // The note names of the transposition positions 1 .. 12.
    static constexpr std::array<std::string_view, 12> kNoteNames = {
        "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};

    PerformanceControls(MidiOut& midi, ChangeNotifier& notifier);

    const PerformanceState& state() const { return m_state; }

    // Dispatches one keystroke (vk, keystroke word): Shift words work the pedals, Ctrl words step
    // the transposition, F11/F12 shift the octave, F9 flips auto sustain, Esc is handed back.
    // A word equal to the last one seen is ignored, except that every key other than F11 clears
    // the memory, so a held F12 or F9 toggles on every repeat and a held F11 once more.
    ControlKeyAction handleControlKey(int vk, std::int32_t lParam);

    // Sets `移调` (clamped to its range 1 .. 12, as a slider does) and applies it.
    void setTranspositionPosition(int position);
    // Reads `移调` into the transposition and `标签6`; overrides an octave shift in force without
    // touching its state, so the next F11/F12 returns to the value saved before the shift.
    void applyTransposition();

    void toggleOctaveUp();
    void toggleOctaveDown();

    void pressLeftPedal();
    void releaseLeftPedal();
    void pressRightPedal();
    void releaseRightPedal();
    void toggleLeftPedal();
    void toggleRightPedal();

    void toggleAutoSustain();
    void toggleDualTone();
    void setLiveDisplay(bool on);

    // The `音量` slider: positions outside 1 .. 10 change nothing; otherwise `标签8` shows
    // position × 10 and the base velocity becomes trunc(that × 254 / 100). The saved pedal
    // velocity stays.
    void setVelocityPosition(int position);

    // Selects an item of `乐器列表`; false (nothing changes) outside 0 .. 127.
    bool setInstrumentSelection(int index);
    // Sends the selected instrument: program number = the selection.
    void applyInstrumentSelection();

    void setSuppressNextCtrl(bool on);

private:
    void liftPedalsInForce();
    void changed() { m_notifier.markState(); }

    MidiOut& m_midi;
    ChangeNotifier& m_notifier;
    PerformanceState m_state;
};

} // namespace tastoria
