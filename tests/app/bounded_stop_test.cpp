/*
 * Tests stopWithin. It returns true when the stop function ends within the limit, and by then the
 * function has run to its end. It returns false soon after the limit when the function is stuck.
 */
#include "app/bounded_stop.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace tastoria {
namespace {

using namespace std::chrono_literals;

TEST(BoundedStop, AStopThatEndsInTimeIsJoined) {
    bool stopped = false;
    EXPECT_TRUE(stopWithin(2000ms, [&] {
        std::this_thread::sleep_for(10ms);
        stopped = true;
    }));
    EXPECT_TRUE(stopped) << "the stop has run to its end when the call returns";
}

TEST(BoundedStop, AStuckWorkerDoesNotHoldShutdown) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    // The lambda holds shared pointers by value, so it can keep running after stopWithin has given
    // up on it.
    EXPECT_FALSE(stopWithin(50ms, [release, finished] {
        while (!*release) {
            std::this_thread::sleep_for(1ms);
        }
        *finished = true;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(*finished);
    // Let the helper end before the test program does.
    *release = true;
    // Waits for the abandoned function to end, so no thread outlives the test program.
    while (!*finished) {
        std::this_thread::sleep_for(1ms);
    }
}

} // namespace
} // namespace tastoria
