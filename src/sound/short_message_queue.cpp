/*
 * Producer half of the single-producer, single-consumer ring; drain in the header is the consumer
 * half.
 */
#include "sound/short_message_queue.h"

namespace tastoria {

bool ShortMessageQueue::push(std::uint32_t packed) {
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    // The difference of the two growing counters is the number of unread messages; at kCapacity,
    // writing would overwrite one.
    if (head - m_tail.load(std::memory_order_acquire) >= kCapacity) {
        return false;
    }
    m_ring[head % kCapacity] = packed;
    // The release store publishes the slot to the consumer's acquire load of the head.
    m_head.store(head + 1, std::memory_order_release);
    return true;
}

} // namespace tastoria
