#pragma once

#include <chrono>
#include <stop_token>

namespace tastoria {

// The monotonic clock that timed work (auto-play steps, pauses) reads and waits on. Injected so
// that the program runs on the real clock while tests and the command-line trace run on virtual
// time and finish at once.
//
// Thread safety: now and waitUntil may be called from several threads at once.
class WaitClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~WaitClock() = default;

    virtual TimePoint now() const = 0;

    // Returns when the clock has reached deadline (true) or when stop is requested, at once if it
    // already was (false). A deadline in the past returns true at once.
    virtual bool waitUntil(TimePoint deadline, std::stop_token stop) = 0;
};

// from + span without overflow: a span too long for the clock ends at TimePoint::max(). A negative
// span is clamped the same way towards TimePoint::min().
WaitClock::TimePoint deadlineAfter(WaitClock::TimePoint from, std::chrono::microseconds span);

} // namespace tastoria
