#pragma once

#include "keyboard/keyboard_observer.h"

#include <atomic>

namespace tastoria {

// Collects change notices while the engine holds its locks and delivers them afterwards, so an
// observer is never called with a lock held. Marking is lock-free and may happen on any thread.
class ChangeNotifier {
public:
    // The observer must outlive every thread that can still change the keyboard; pass nullptr
    // before destroying it. Not owned.
    void setObserver(KeyboardObserver* observer) { m_observer.store(observer); }

    void markLights() { m_lights.store(true, std::memory_order_relaxed); }
    void markState() { m_state.store(true, std::memory_order_relaxed); }

    // Delivers and clears the pending notices. Call with no engine lock held.
    void flush();

private:
    std::atomic<KeyboardObserver*> m_observer{nullptr};
    std::atomic<bool> m_lights{false};
    std::atomic<bool> m_state{false};
};

} // namespace tastoria
