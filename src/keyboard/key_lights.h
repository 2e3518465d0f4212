#pragma once

#include "keyboard/change_notifier.h"
#include "keyboard/default_key_map.h"

#include <array>
#include <atomic>

namespace tastoria {

// Which pictures are lit: the 60 key labels of the on-screen keyboard (by list position), Enter's
// lower label 标签68, and the keys of the piano strip (by MIDI note). Lit labels are drawn
// RGB(192, 96, 0), idle labels RGB(185, 208, 219); lit strip keys RGB(192, 96, 0), idle white
// keys white and idle black keys black.
//
// Reads are lock-free and may happen on any thread (the window reads while auto-play lights).
// Writes come from the live keyboard under its lock; each change marks the notifier. Positions
// and notes outside the pictures are ignored: a note without a strip key lights nothing.
class KeyLights {
public:
    explicit KeyLights(ChangeNotifier& notifier) : m_notifier(notifier) {}

    bool isLabelLit(std::size_t position) const;
    bool isEnterLowerLabelLit() const { return m_enterLower.load(std::memory_order_relaxed); }
    bool isStripKeyLit(int note) const;

    void setLabel(std::size_t position, bool lit);
    // Both labels of the Enter key.
    void setEnterLabels(bool lit);
    void setStripKey(int note, bool lit);

    // Every label and every strip key back to idle.
    void clearAll();

private:
    void store(std::atomic<bool>& light, bool lit);

    ChangeNotifier& m_notifier;
    std::array<std::atomic<bool>, kKeyMapSize> m_labels{};
    std::atomic<bool> m_enterLower{false};
    // Slot n - 1 is note n. Notes below 21 have slots but no key, so they never light.
    std::array<std::atomic<bool>, 112> m_strip{};
};

} // namespace tastoria
