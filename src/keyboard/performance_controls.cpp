/*
 * Holds the PerformanceState and the operations that change it. Control keystrokes, sliders and
 * menu toggles each update the numbers and their GBK captions, then call changed so the notifier
 * marks the state. handleControlKey dispatches keystroke words to the pedal, transposition, octave
 * and auto-sustain operations. Transposition and octave shift share m_state.transposition, and
 * savedTransposition keeps the value from before a shift. The two pedals share baseVelocity;
 * savedVelocity keeps the value from before a pedal, and whether a pedal is in force is read back
 * by comparing the two. applyInstrumentSelection is the only call here that sends to the MIDI
 * device.
 */
#include "keyboard/performance_controls.h"

#include "sound/midi_out.h"
#include "text/gbk.h"
#include "text/numbers.h"

#include <algorithm>

namespace tastoria {
namespace {

constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkEscape = 27;
constexpr int kVkF9 = 120;
constexpr int kVkF11 = 122;
constexpr int kVkF12 = 123;

// The exact words of the real keys' first press and release; repeats and synthesised keys differ.
constexpr std::uint32_t kLeftShiftDown = 0x002A0001;
constexpr std::uint32_t kLeftShiftUp = 0xC02A0001;
constexpr std::uint32_t kRightShiftDown = 0x00360001;
constexpr std::uint32_t kRightShiftUp = 0xC0360001;
constexpr std::uint32_t kLeftCtrlDown = 0x001D0001;
constexpr std::uint32_t kRightCtrlDown = 0x011D0001;

// Position p transposes by p − 4 semitones, so 1 gives −3 and 12 gives +8.
constexpr int kLowestPosition = 1;
constexpr int kHighestPosition = 12;
constexpr int kNoTranspositionPosition = 4;
constexpr int kOctave = 12;

// Built once, on first use, through captions(); every member is converted by gbk.
struct Captions {
    std::string none = gbk("无操作");
    std::string octaveUp = gbk("加8度");
    std::string octaveDown = gbk("减8度");
    std::string leftPedal = gbk("左踏板");
    std::string rightPedal = gbk("右踏板");
    std::string sustainOn = gbk("开启");
    std::string sustainOff = gbk("关闭");
};

const Captions& captions() {
    static const Captions list;
    return list;
}

// The pedal tests compare in real arithmetic: an odd velocity halved is not recognised as half
// of the velocity it came from, and that is what the pedal captions follow.
bool isDoubleOf(int velocity, int saved) {
    return realsEqual(velocity, 2.0 * saved);
}
// With saved 101, the left pedal gives trunc(50.5) = 50, and 50 ≠ 50.5, so the pedal does not read
// as in force.
bool isHalfOf(int velocity, int saved) {
    return realsEqual(velocity, saved / 2.0);
}

} // namespace

PerformanceControls::PerformanceControls(MidiOut& midi, ChangeNotifier& notifier)
    : m_midi(midi), m_notifier(notifier) {
    // Position 4 starts the slider, so the caption is kNoteNames[3], "C".
    m_state.noteNameCaption = std::string(kNoteNames[kNoTranspositionPosition - 1]);
    // Matches velocityPosition 8 × 10; baseVelocity 203 is trunc(80 × 254 / 100).
    m_state.velocityCaption = "80";
    m_state.octaveCaption = captions().none;
    m_state.pedalCaption = captions().none;
    // The caption follows the check mark from the start, so it never claims a sustain that is off.
    m_state.sustainCaption = captions().sustainOff;
}

ControlKeyAction PerformanceControls::handleControlKey(int vk, std::int32_t lParam) {
    // Shift and Ctrl return before the memory is cleared below, so their repeated words are
    // dropped here too.
    if (lParam == m_state.lastControlKeystroke) {
        return ControlKeyAction::None;
    }
    m_state.lastControlKeystroke = lParam;
    const auto word = static_cast<std::uint32_t>(lParam);

    // Only these four exact Shift words act; any other Shift word is recorded and ignored.
    if (vk == kVkShift) {
        switch (word) {
        case kLeftShiftDown:
            pressLeftPedal();
            break;
        case kLeftShiftUp:
            releaseLeftPedal();
            break;
        case kRightShiftDown:
            pressRightPedal();
            break;
        case kRightShiftUp:
            releaseRightPedal();
            break;
        default:
            break;
        }
        return ControlKeyAction::None;
    }
    if (vk == kVkControl) {
        // A suppressed Ctrl keystroke is consumed and clears the flag, so only one keystroke is
        // skipped.
        if (m_state.suppressNextCtrl) {
            setSuppressNextCtrl(false);
        } else if (word == kLeftCtrlDown && m_state.transpositionPosition > kLowestPosition) {
            setTranspositionPosition(m_state.transpositionPosition - 1);
        } else if (word == kRightCtrlDown && m_state.transpositionPosition < kHighestPosition) {
            setTranspositionPosition(m_state.transpositionPosition + 1);
        }
        return ControlKeyAction::None;
    }
    // Each test below that does not take the keystroke forgets it, so only a held F11 has its
    // repeats (all alike) absorbed by the test above.
    if (vk == kVkF11 && lParam > 0) {
        toggleOctaveUp();
        return ControlKeyAction::None;
    }
    m_state.lastControlKeystroke = 0;
    if (vk == kVkF12 && lParam > 0) {
        toggleOctaveDown();
        return ControlKeyAction::None;
    }
    if (vk == kVkF9 && lParam > 0) {
        toggleAutoSustain();
        return ControlKeyAction::None;
    }
    if (vk == kVkEscape && lParam > 0) {
        return ControlKeyAction::ReturnToSoftwareDefinition;
    }
    return ControlKeyAction::None;
}

void PerformanceControls::setTranspositionPosition(int position) {
    // A position of 15 becomes 12. Because of the clamp, the range test in applyTransposition
    // always passes on this path.
    m_state.transpositionPosition = std::clamp(position, kLowestPosition, kHighestPosition);
    applyTransposition();
}

void PerformanceControls::applyTransposition() {
    int position = m_state.transpositionPosition;
    // An out-of-range position leaves the state untouched and marks no change.
    if (position < kLowestPosition || position > kHighestPosition) {
        return;
    }
    // Position 6 gives +2 and the caption "D".
    m_state.transposition = position - kNoTranspositionPosition;
    m_state.noteNameCaption = std::string(kNoteNames[static_cast<std::size_t>(position - 1)]);
    changed();
}

void PerformanceControls::toggleOctaveUp() {
    // From octave down, the down shift is undone first, restoring savedTransposition and state 0.
    // The branch below then shifts up from the unshifted value: −12 returns to 0, then becomes
    // +12. changed runs twice.
    if (m_state.octaveState == 2) {
        toggleOctaveDown();
    }
    if (m_state.octaveState == 0) {
        m_state.savedTransposition = m_state.transposition;
        m_state.transposition += kOctave;
        m_state.octaveState = 1;
        m_state.octaveCaption = captions().octaveUp;
    } else {
        m_state.transposition = m_state.savedTransposition;
        m_state.octaveState = 0;
        m_state.octaveCaption = captions().none;
    }
    changed();
}

void PerformanceControls::toggleOctaveDown() {
    // Mirrors toggleOctaveUp: an up shift in force is undone before shifting down.
    if (m_state.octaveState == 1) {
        toggleOctaveUp();
    }
    if (m_state.octaveState == 0) {
        m_state.savedTransposition = m_state.transposition;
        m_state.transposition -= kOctave;
        m_state.octaveState = 2;
        m_state.octaveCaption = captions().octaveDown;
    } else {
        m_state.transposition = m_state.savedTransposition;
        m_state.octaveState = 0;
        m_state.octaveCaption = captions().none;
    }
    changed();
}

void PerformanceControls::toggleRightPedal() {
    // The right pedal reads as in force when baseVelocity equals 2 × savedVelocity. With base 203
    // and saved 0, neither test holds, so saved becomes 203 and base 406. A second toggle finds
    // 406 = 2 × 203 and returns to 203.
    if (!isDoubleOf(m_state.baseVelocity, m_state.savedVelocity)) {
        if (isHalfOf(m_state.baseVelocity, m_state.savedVelocity)) {
            // A left pedal in force is lifted first, so the doubling starts from the unpedalled
            // velocity.
            toggleLeftPedal();
        }
        m_state.savedVelocity = m_state.baseVelocity;
        m_state.baseVelocity = truncToInt(m_state.baseVelocity * 2.0);
        m_state.pedalCaption = captions().rightPedal;
    } else {
        m_state.baseVelocity = m_state.savedVelocity;
        m_state.pedalCaption = captions().none;
    }
    changed();
}

void PerformanceControls::toggleLeftPedal() {
    if (!isHalfOf(m_state.baseVelocity, m_state.savedVelocity)) {
        if (isDoubleOf(m_state.baseVelocity, m_state.savedVelocity)) {
            toggleRightPedal();
        }
        m_state.savedVelocity = m_state.baseVelocity;
        m_state.baseVelocity = truncToInt(m_state.baseVelocity / 2.0);
        m_state.pedalCaption = captions().leftPedal;
    } else {
        m_state.baseVelocity = m_state.savedVelocity;
        m_state.pedalCaption = captions().none;
    }
    changed();
}

// Used by every press and release handler so that each starts from the velocity without a pedal.
void PerformanceControls::liftPedalsInForce() {
    if (isDoubleOf(m_state.baseVelocity, m_state.savedVelocity)) {
        toggleRightPedal();
    }
    if (isHalfOf(m_state.baseVelocity, m_state.savedVelocity)) {
        toggleLeftPedal();
    }
}

void PerformanceControls::pressLeftPedal() {
    liftPedalsInForce();
    m_state.savedVelocity = m_state.baseVelocity;
    m_state.baseVelocity = truncToInt(m_state.baseVelocity / 2.0);
    m_state.pedalCaption = captions().leftPedal;
    changed();
}

// Pressing with base 101 leaves base 50, which is not recognised as half, so liftPedalsInForce
// does nothing. The assignment below still returns base to 101.
void PerformanceControls::releaseLeftPedal() {
    liftPedalsInForce();
    m_state.baseVelocity = m_state.savedVelocity;
    m_state.pedalCaption = captions().none;
    changed();
}

void PerformanceControls::pressRightPedal() {
    liftPedalsInForce();
    m_state.savedVelocity = m_state.baseVelocity;
    m_state.baseVelocity = truncToInt(m_state.baseVelocity * 2.0);
    m_state.pedalCaption = captions().rightPedal;
    changed();
}

void PerformanceControls::releaseRightPedal() {
    liftPedalsInForce();
    m_state.baseVelocity = m_state.savedVelocity;
    m_state.pedalCaption = captions().none;
    changed();
}

void PerformanceControls::toggleAutoSustain() {
    m_state.autoSustain = !m_state.autoSustain;
    m_state.sustainCaption = m_state.autoSustain ? captions().sustainOn : captions().sustainOff;
    changed();
}

void PerformanceControls::toggleDualTone() {
    m_state.dualTone = !m_state.dualTone;
    changed();
}

void PerformanceControls::setLiveDisplay(bool on) {
    m_state.liveDisplay = on;
    changed();
}

void PerformanceControls::setVelocityPosition(int position) {
    if (position < 1 || position > 10) {
        return;
    }
    m_state.velocityPosition = position;
    m_state.velocityCaption = std::to_string(position * 10);
    // Position 8 gives caption "80" and trunc(80 × 254 / 100) = trunc(203.2) = 203; position 10
    // gives 254.
    m_state.baseVelocity = truncToInt(atoiText(m_state.velocityCaption) * 254 / 100.0);
    changed();
}

bool PerformanceControls::setInstrumentSelection(int index) {
    // Valid selections are 0 .. 127.
    if (index < 0 || index >= kInstrumentCount) {
        return false;
    }
    m_state.instrument = index;
    changed();
    return true;
}

void PerformanceControls::applyInstrumentSelection() {
    // setInstrumentSelection only records the choice; nothing reaches the device until this call.
    m_midi.selectProgram(m_state.instrument);
}

void PerformanceControls::setSuppressNextCtrl(bool on) {
    m_state.suppressNextCtrl = on;
}

} // namespace tastoria
