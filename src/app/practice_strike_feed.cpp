/*
 * Turns each hand-struck note into the pitch it sounded and queues it with the practice driver. A
 * strip note carries its pitch; a key's note comes from the key map, plus the strike's
 * transposition.
 */
#include "app/practice_strike_feed.h"

#include "keyboard/key_map.h"
#include "score/practice_driver.h"

namespace tastoria {

PracticeStrikeFeed::PracticeStrikeFeed(const KeyMap& keyMap, PracticeDriver& driver)
    : m_keyMap(keyMap), m_driver(driver) {}

int PracticeStrikeFeed::soundingPitch(const LiveStrike& strike, const KeyMap& keyMap) {
    if (strike.source == LiveStrike::Source::StripNote) {
        return strike.value;
    }
    const std::optional<KeyMapEntry> entry = keyMap.findEntry(strike.value);
    if (!entry || !entry->note) {
        return -1;
    }
    return *entry->note + strike.transposition;
}

void PracticeStrikeFeed::struck(const LiveStrike& strike) {
    const int pitch = soundingPitch(strike, m_keyMap);
    // Pitches outside MIDI's 0 … 127 are dropped, including the −1 of a key without a note.
    if (pitch >= 0 && pitch <= 127) {
        m_driver.notePlayed(pitch);
    }
}

} // namespace tastoria
