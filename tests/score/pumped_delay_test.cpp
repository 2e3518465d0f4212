/*
 * Tests delayDuration's conversion of an amount and a unit code into microseconds, then
 * PumpedDelay waiting on a clock. A VirtualClock moves forward by the length of each wait, so
 * elapsed time can be checked exactly. A RealClock run shows that a stop request cuts a long wait
 * short. A last test covers RealClock::waitUntil on its own.
 */
#include "score/pumped_delay.h"
#include "score/real_clock.h"
#include "score/virtual_clock.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace tastoria {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

TEST(PumpedDelay, UnitCodes) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::int64_t amount;
        int unit;
        std::int64_t microseconds;
    } cases[] = {
        {3, 0, 3'000},          {3, 1, 3},
        {3, 2, 3'000'000},      {3, 3, 180'000'000},
        {3, 4, 10'800'000'000}, {3, 5, 259'200'000'000},
        {3, 7, 21'000},         {3, -2, -6'000},
        {max, 5, max},          {min, 5, min},
        {max, -1, min},         {0, 5, 0},
    };
    // Results saturate instead of wrapping: max days stays max, and max in unit -1 gives min.
    for (const auto& c : cases) {
        EXPECT_EQ(delayDuration(c.amount, c.unit).count(), c.microseconds)
            << c.amount << " in unit " << c.unit;
    }
}

TEST(PumpedDelay, WaitsOnTheClock) {
    VirtualClock clock;
    PumpedDelay delay(clock);
    EXPECT_TRUE(delay.wait(2, 2));
    EXPECT_EQ(clock.now().time_since_epoch(), 2s);
    // One argument counts microseconds, so 100'000 moves the clock from 2 s to 2.1 s.
    EXPECT_TRUE(delay.wait(100'000));
    EXPECT_EQ(clock.now().time_since_epoch(), 2100ms);
    // Zero and negative waits report success without moving the clock.
    EXPECT_TRUE(delay.wait(0));
    EXPECT_TRUE(delay.wait(-5, 0));
    EXPECT_EQ(clock.now().time_since_epoch(), 2100ms);

    // Days beyond the clock's range wait until the end of time rather than overflowing.
    EXPECT_TRUE(delay.wait(std::numeric_limits<std::int64_t>::max(), 5));
    EXPECT_EQ(clock.now(), WaitClock::TimePoint::max());
}

TEST(PumpedDelay, StopRequestEndsTheWait) {
    VirtualClock virtualClock;
    std::stop_source stopped;
    stopped.request_stop();
    // A stop already requested makes even a zero wait return false and leaves virtual time at its
    // epoch.
    EXPECT_FALSE(PumpedDelay(virtualClock).wait(1'000, stopped.get_token()));
    EXPECT_FALSE(PumpedDelay(virtualClock).wait(0, stopped.get_token()));
    EXPECT_EQ(virtualClock.now(), WaitClock::TimePoint{});

    RealClock clock;
    std::stop_source source;
    bool completed = true;
    auto begin = std::chrono::steady_clock::now();
    // In unit 3 an amount of 1 is 60 s, per the table above, so finishing within 10 s proves the
    // stop ended the wait.
    std::thread waiter([&] { completed = PumpedDelay(clock).wait(1, 3, source.get_token()); });
    std::this_thread::sleep_for(20ms);
    source.request_stop();
    waiter.join();
    EXPECT_FALSE(completed);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

TEST(RealClock, WaitsUntilTheDeadline) {
    RealClock clock;
    auto deadline = clock.now() + 15ms;
    EXPECT_TRUE(clock.waitUntil(deadline, {}));
    EXPECT_GE(clock.now(), deadline);
    // A deadline already in the past returns true at once.
    EXPECT_TRUE(clock.waitUntil(deadline - 1s, {}));
}

} // namespace
} // namespace tastoria
