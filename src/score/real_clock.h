#pragma once

#include "score/wait_clock.h"

namespace tastoria {

// std::chrono::steady_clock, waited on with a condition variable that a stop request wakes. The
// wait is on an absolute deadline, so a late wake-up of one step does not push the next one back.
class RealClock : public WaitClock {
public:
    TimePoint now() const override;
    bool waitUntil(TimePoint deadline, std::stop_token stop) override;
};

} // namespace tastoria
