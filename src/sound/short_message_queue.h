#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tastoria {

// Hands packed short messages from the sending thread to the audio thread without a lock: a
// fixed ring of kCapacity messages, one producer and one consumer at a time, neither ever
// waits. The audio thread must never wait for the GUI, and a key press must never wait for an
// audio block being rendered.
class ShortMessageQueue {
public:
    static constexpr std::size_t kCapacity = 1024; // a power of two

    // Producer side. False when the queue is full (the consumer has stopped taking messages).
    bool push(std::uint32_t packed);

    // Whether no message waits. Any thread; a sequentially consistent read, so that a consumer
    // that announces it will wait and then checks here cannot miss a message pushed meanwhile.
    bool empty() const {
        return m_head.load(std::memory_order_seq_cst) == m_tail.load(std::memory_order_seq_cst);
    }

    // Consumer side: calls handle(packed) for every message pushed so far, in order.
    template <typename Handler> void drain(Handler&& handle) {
        std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        while (tail != head) {
            handle(m_ring[tail % kCapacity]);
            ++tail;
        }
        m_tail.store(tail, std::memory_order_release);
    }

private:
    std::array<std::uint32_t, kCapacity> m_ring{};
    // Counters that only grow (wrapping at 2^64 is out of reach); index = counter % kCapacity.
    alignas(64) std::atomic<std::size_t> m_head{0}; // next slot to write, owned by the producer
    alignas(64) std::atomic<std::size_t> m_tail{0}; // next slot to read, owned by the consumer
};

} // namespace tastoria
