/*
 * Delivers the pending notices. flush takes and clears both flags before calling out, so marks
 * made during delivery wait for the next flush. Without an observer, the taken notices are
 * dropped.
 */
#include "keyboard/change_notifier.h"

namespace tastoria {

void ChangeNotifier::flush() {
    bool lights = m_lights.exchange(false, std::memory_order_acq_rel);
    bool state = m_state.exchange(false, std::memory_order_acq_rel);
    KeyboardObserver* observer = m_observer.load();
    if (observer == nullptr) {
        return;
    }
    if (lights) {
        observer->lightsChanged();
    }
    if (state) {
        observer->stateChanged();
    }
}

} // namespace tastoria
