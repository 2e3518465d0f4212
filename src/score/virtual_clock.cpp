/*
 * Keeps a time value under a mutex and advances it straight to each deadline instead of sleeping.
 */
#include "score/virtual_clock.h"

#include <algorithm>

namespace tastoria {

VirtualClock::VirtualClock(TimePoint start) : m_now(start) {}

WaitClock::TimePoint VirtualClock::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

bool VirtualClock::waitUntil(TimePoint deadline, std::stop_token stop) {
    // A requested stop leaves the time unchanged and returns false.
    if (stop.stop_requested()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_now = std::max(m_now, deadline);
    return true;
}

} // namespace tastoria
