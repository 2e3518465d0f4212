#pragma once

#include "keyboard/live_recorder.h"

namespace tastoria {

class KeyMap;
class PracticeDriver;

// Hands every note struck by hand (the computer keyboard, the mouse, an outside MIDI keyboard) to
// the practice, as the pitch it sounded: a key's note plus the transposition in force, a strip or
// outside note as it is. Called on the key path under the keyboard's lock: it looks the key up and
// queues the note, nothing more (PracticeDriver::notePlayed never waits).
class PracticeStrikeFeed : public LiveStrikeObserver {
public:
    PracticeStrikeFeed(const KeyMap& keyMap, PracticeDriver& driver);

    void struck(const LiveStrike& strike) override;

    // The pitch a strike sounded; none (−1) for a key without a note.
    static int soundingPitch(const LiveStrike& strike, const KeyMap& keyMap);

private:
    const KeyMap& m_keyMap;
    PracticeDriver& m_driver;
};

} // namespace tastoria
