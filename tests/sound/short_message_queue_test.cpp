/*
 * Checks that ShortMessageQueue keeps order. It is filled in batches of 700 and drained after
 * each, then pushed by one thread while another drains at the same time.
 */
#include "sound/short_message_queue.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tastoria {
namespace {

TEST(ShortMessageQueueTest, KeepsOrderAcrossTheEndOfTheRing) {
    ShortMessageQueue queue;
    std::vector<std::uint32_t> taken;
    std::uint32_t next = 0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 700; ++i) {
            ASSERT_TRUE(queue.push(next++));
        }
        queue.drain([&](std::uint32_t packed) { taken.push_back(packed); });
    }
    ASSERT_EQ(taken.size(), next);
    for (std::uint32_t i = 0; i < next; ++i) {
        ASSERT_EQ(taken[i], i);
    }
}

// The keyboard thread pushes while the audio thread drains: nothing lost, nothing reordered.
TEST(ShortMessageQueueTest, OneProducerOneConsumerAtOnce) {
    ShortMessageQueue queue;
    constexpr std::uint32_t kCount = 200000;
    std::vector<std::uint32_t> taken;
    taken.reserve(kCount);
    std::thread consumer([&] {
        // Only the consumer touches taken until join, so the main thread reads it afterwards
        // without a lock.
        while (taken.size() < kCount) {
            queue.drain([&](std::uint32_t packed) { taken.push_back(packed); });
        }
    });
    for (std::uint32_t i = 0; i < kCount;) {
        // push fails while the queue is full, and the producer retries the same value until it
        // goes in.
        if (queue.push(i)) {
            ++i;
        }
    }
    consumer.join();
    for (std::uint32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(taken[i], i);
    }
}

} // namespace
} // namespace tastoria
