#pragma once

#include "score/wait_clock.h"

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace tastoria {

// Length of a PumpedDelay amount in a unit code: 0 milliseconds, 1 microseconds, 2 seconds,
// 3 minutes, 4 hours, 5 days; any other unit u counts the amount in steps of u milliseconds.
// Saturates at the range of std::chrono::microseconds instead of overflowing.
std::chrono::microseconds delayDuration(std::int64_t amount, int unit);

// The wait that every timed loop of a worker uses: it ends when the time has passed or, early,
// when the worker's stop request is raised, so a stop never waits for a pause to run out. Waiting
// is done by the injected clock (real or virtual time).
//
// On the GUI thread the window uses its own nested event loop where the design needs messages
// handled during a wait; this class serves worker threads and the engine's own short waits.
class PumpedDelay {
public:
    explicit PumpedDelay(WaitClock& clock) : m_clock(clock) {}

    // Waits the given number of microseconds. A value of 0 or below returns at once. Returns
    // false when stop was requested before or during the wait, true otherwise.
    bool wait(std::int64_t microseconds, std::stop_token stop = {}) const;

    // Waits amount in a unit code (see delayDuration); same results as above.
    bool wait(std::int64_t amount, int unit, std::stop_token stop = {}) const;

private:
    WaitClock& m_clock;
};

} // namespace tastoria
