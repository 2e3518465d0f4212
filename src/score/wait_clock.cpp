/*
 * Adds a microsecond span to a steady-clock time point in checked integer arithmetic, saturating
 * instead of wrapping.
 */
#include "score/wait_clock.h"

namespace tastoria {

WaitClock::TimePoint deadlineAfter(WaitClock::TimePoint from, std::chrono::microseconds span) {
    using Rep = WaitClock::Duration::rep;
    using Period = WaitClock::Duration::period;
    static_assert(Period::num == 1, "a clock tick is a fraction of a second");
    // With a nanosecond tick this is 1000.
    constexpr Rep ticksPerMicrosecond = Period::den / 1'000'000;
    static_assert(ticksPerMicrosecond >= 1, "the clock counts at least microseconds");

    Rep ticks = 0;
    Rep sum = 0;
    if (__builtin_mul_overflow(span.count(), ticksPerMicrosecond, &ticks) ||
        __builtin_add_overflow(from.time_since_epoch().count(), ticks, &sum)) {
        // Either overflow saturates according to the span's sign, so a huge negative span lands at
        // min.
        return span.count() > 0 ? WaitClock::TimePoint::max() : WaitClock::TimePoint::min();
    }
    return WaitClock::TimePoint(WaitClock::Duration(sum));
}

} // namespace tastoria
