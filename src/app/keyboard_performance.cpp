/*
 * Passes each LivePerformance call straight to the shared LiveKeyboard, sometimes under another
 * name (armReleaseIfPending to armPendingRelease, transposeTo to setTranspositionPosition); no
 * state is kept here.
 */
#include "app/keyboard_performance.h"

#include "keyboard/live_keyboard.h"

namespace tastoria {

void KeyboardPerformance::soundKey(int virtualKey) { m_keyboard.soundKey(virtualKey); }
void KeyboardPerformance::releaseHeldNotes() { m_keyboard.releaseHeldNotes(); }
void KeyboardPerformance::setNotesSinceRelease() { m_keyboard.setNotesSinceRelease(); }
void KeyboardPerformance::armReleaseIfPending() { m_keyboard.armPendingRelease(); }
void KeyboardPerformance::toggleOctaveUp() { m_keyboard.toggleOctaveUp(); }
void KeyboardPerformance::toggleOctaveDown() { m_keyboard.toggleOctaveDown(); }
void KeyboardPerformance::toggleLeftPedal() { m_keyboard.toggleLeftPedal(); }
void KeyboardPerformance::toggleRightPedal() { m_keyboard.toggleRightPedal(); }
void KeyboardPerformance::transposeTo(int sliderPosition) {
    m_keyboard.setTranspositionPosition(sliderPosition);
}

// The selection is applied only when LiveKeyboard accepts the index; a refused index leaves the
// current instrument and returns false.
bool KeyboardPerformance::selectInstrument(int index) {
    if (!m_keyboard.setInstrumentSelection(index)) {
        return false;
    }
    m_keyboard.applyInstrumentSelection();
    return true;
}

void KeyboardPerformance::clearKeyHighlights() { m_keyboard.clearAllLights(); }
// Read from the keyboard's performance state, so it reflects a change made through the keyboard by
// any other caller too.
bool KeyboardPerformance::liveDisplay() const { return m_keyboard.performanceState().liveDisplay; }
void KeyboardPerformance::setLiveDisplay(bool on) { m_keyboard.setLiveDisplay(on); }

} // namespace tastoria
