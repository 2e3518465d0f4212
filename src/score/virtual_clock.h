#pragma once

#include "score/wait_clock.h"

#include <mutex>

namespace tastoria {

// Virtual time for tests and the command-line trace: a wait moves the clock straight to its
// deadline and returns at once, so a ten-minute score plays in microseconds while every step keeps
// its exact virtual time. Time never goes back: a wait for a past deadline changes nothing.
class VirtualClock : public WaitClock {
public:
    explicit VirtualClock(TimePoint start = TimePoint{});

    TimePoint now() const override;
    bool waitUntil(TimePoint deadline, std::stop_token stop) override;

private:
    mutable std::mutex m_mutex;
    TimePoint m_now;
};

} // namespace tastoria
