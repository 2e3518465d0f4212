#pragma once

#include "score/live_performance.h"

namespace tastoria {

class LiveKeyboard;

// A played score acts on the live keyboard: the player's key strikes, release flags and control
// words go to the same LiveKeyboard that the computer keyboard and the mouse play, so a score
// sounds exactly as if its keys were pressed. Thread-safe as LiveKeyboard is.
class KeyboardPerformance : public LivePerformance {
public:
    explicit KeyboardPerformance(LiveKeyboard& keyboard) : m_keyboard(keyboard) {}

    void soundKey(int virtualKey) override;
    void releaseHeldNotes() override;
    void setNotesSinceRelease() override;
    void armReleaseIfPending() override;
    void toggleOctaveUp() override;
    void toggleOctaveDown() override;
    void toggleLeftPedal() override;
    void toggleRightPedal() override;
    void transposeTo(int sliderPosition) override;
    bool selectInstrument(int index) override;
    void clearKeyHighlights() override;
    bool liveDisplay() const override;
    void setLiveDisplay(bool on) override;

private:
    LiveKeyboard& m_keyboard;
};

} // namespace tastoria
