#include "score/real_clock.h"

#include <condition_variable>
#include <mutex>
#include <sys/prctl.h>

namespace tastoria {

WaitClock::TimePoint RealClock::now() const {
    return std::chrono::steady_clock::now();
}

bool RealClock::waitUntil(TimePoint deadline, std::stop_token stop) {
    // Linux lets a timer fire up to 50 us late by default to save power; for a thread that keeps
    // musical time that slack is a constant lateness, so its waits are timed to the microsecond.
    thread_local bool slackSet = false;
    if (!slackSet) {
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        slackSet = true;
    }
    // Very distant deadlines are waited in slices of a day: the kernel's timers need not take
    // times centuries ahead.
    constexpr auto slice = std::chrono::hours(24);
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
        TimePoint current = now();
        if (current >= deadline) {
            return true;
        }
        TimePoint until = deadline - current > slice ? current + slice : deadline;
        wakeUp.wait_until(lock, stop, until, [] { return false; });
    }
    return false;
}

} // namespace tastoria
