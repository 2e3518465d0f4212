/*
 * Keeps each light as an atomic flag and marks the notifier only when a flag actually flips, so
 * setting a light to the state it already has sends no notice.
 */
#include "keyboard/key_lights.h"

#include "keyboard/piano_strip.h"

namespace tastoria {

bool KeyLights::isLabelLit(std::size_t position) const {
    return position < m_labels.size() && m_labels[position].load(std::memory_order_relaxed);
}

// Note n is slot n - 1, so hasKey has to pass before the array is indexed.
bool KeyLights::isStripKeyLit(int note) const {
    return PianoStrip::hasKey(note) &&
           m_strip[static_cast<std::size_t>(note - 1)].load(std::memory_order_relaxed);
}

void KeyLights::store(std::atomic<bool>& light, bool lit) {
    // exchange returns the old value, so only a real change marks the notifier.
    if (light.exchange(lit, std::memory_order_relaxed) != lit) {
        m_notifier.markLights();
    }
}

void KeyLights::setLabel(std::size_t position, bool lit) {
    if (position < m_labels.size()) {
        store(m_labels[position], lit);
    }
}

// Sets both Enter labels together; whichever of them changes marks the notifier.
void KeyLights::setEnterLabels(bool lit) {
    store(m_labels[kEnterPosition], lit);
    store(m_enterLower, lit);
}

void KeyLights::setStripKey(int note, bool lit) {
    if (PianoStrip::hasKey(note)) {
        store(m_strip[static_cast<std::size_t>(note - 1)], lit);
    }
}

void KeyLights::clearAll() {
    for (std::atomic<bool>& label : m_labels) {
        store(label, false);
    }
    store(m_enterLower, false);
    for (std::atomic<bool>& key : m_strip) {
        store(key, false);
    }
}

} // namespace tastoria
