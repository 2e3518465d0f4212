/*
 * Converts a delay amount in a unit code to microseconds, saturating on overflow, and waits it out
 * on the injected WaitClock. The deadline is computed once from now, so the clock waits for an
 * absolute time, and the worker's stop token can end the wait early.
 */
#include "score/pumped_delay.h"

#include <limits>

namespace tastoria {
namespace {

constexpr std::int64_t microsecondsPerUnit(int unit) {
    switch (unit) {
    case 0:
        return 1'000;
    case 1:
        return 1;
    case 2:
        return 1'000'000;
    case 3:
        return 60'000'000;
    case 4:
        return 3'600'000'000;
    case 5:
        return 86'400'000'000;
    default:
        return static_cast<std::int64_t>(unit) * 1'000;
    }
}

} // namespace

std::chrono::microseconds delayDuration(std::int64_t amount, int unit) {
    std::int64_t factor = microsecondsPerUnit(unit);
    std::int64_t product = 0;
    // On overflow the result saturates toward the product's sign. For example, 200,000,000 days
    // (unit 5) exceeds the int64 range and becomes its maximum.
    if (__builtin_mul_overflow(amount, factor, &product)) {
        bool positive = (amount > 0) == (factor > 0);
        product = positive ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    }
    return std::chrono::microseconds(product);
}

bool PumpedDelay::wait(std::int64_t microseconds, std::stop_token stop) const {
    // A wait of zero or less does not wait at all and only reports whether a stop is already
    // requested.
    if (microseconds <= 0) {
        return !stop.stop_requested();
    }
    WaitClock::TimePoint deadline =
        deadlineAfter(m_clock.now(), std::chrono::microseconds(microseconds));
    return m_clock.waitUntil(deadline, stop);
}

bool PumpedDelay::wait(std::int64_t amount, int unit, std::stop_token stop) const {
    return wait(delayDuration(amount, unit).count(), stop);
}

} // namespace tastoria
