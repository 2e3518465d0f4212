/*
 * Copies the synth's rendered stereo frames into a fixed ring for another thread to take. capture
 * runs on the audio thread, writes only after startListening, and drops and counts frames that do
 * not fit. take moves everything captured so far into an interleaved vector. The two frame
 * counters only grow, and a slot is the counter modulo kCapacityFrames. The wake callback is kept
 * under a mutex so that startListening can prompt the connected source.
 */
#include "sound/synth_output_tap.h"

#include <algorithm>

namespace tastoria {

// Two floats per frame, left then right, all starting at zero.
SynthOutputTap::SynthOutputTap() : m_ring(new float[2 * kCapacityFrames]()) {}

void SynthOutputTap::connectSource(double sampleRate, std::function<void()> wake) {
    {
        std::lock_guard lock(m_wakeMutex);
        m_wake = std::move(wake);
    }
    m_sourceRate.store(sampleRate, std::memory_order_release);
}

void SynthOutputTap::disconnectSource() {
    // A rate of 0.0 marks that no source is connected.
    m_sourceRate.store(0.0, std::memory_order_release);
    std::lock_guard lock(m_wakeMutex);
    m_wake = nullptr;
}

void SynthOutputTap::startListening() {
    m_listening.store(true, std::memory_order_release);
    // The callback is called while the lock is held, so disconnectSource cannot clear it during
    // the call.
    std::lock_guard lock(m_wakeMutex);
    if (m_wake) {
        m_wake();
    }
}

void SynthOutputTap::capture(int frames, const float* left, const float* right) {
    if (frames <= 0 || !m_listening.load(std::memory_order_acquire)) {
        return;
    }
    const std::size_t written = m_written.load(std::memory_order_relaxed);
    // Free space is the capacity minus the unread frames: written 10 and read 4 leave
    // kCapacityFrames − 6.
    const std::size_t free = kCapacityFrames - (written - m_read.load(std::memory_order_acquire));
    const std::size_t count = std::min(free, static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t slot = (written + i) % kCapacityFrames;
        m_ring[2 * slot] = left[i];
        m_ring[2 * slot + 1] = right[i];
    }
    // The newest frames, beyond the free space, are the ones dropped; unread frames are never
    // overwritten.
    if (count < static_cast<std::size_t>(frames)) {
        m_dropped.fetch_add(static_cast<std::size_t>(frames) - count, std::memory_order_relaxed);
    }
    // Release after the copy, so take's acquire load sees the samples.
    m_written.store(written + count, std::memory_order_release);
}

std::size_t SynthOutputTap::take(std::vector<float>& interleaved) {
    const std::size_t read = m_read.load(std::memory_order_relaxed);
    const std::size_t written = m_written.load(std::memory_order_acquire);
    const std::size_t count = written - read;
    interleaved.reserve(interleaved.size() + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t slot = (read + i) % kCapacityFrames;
        interleaved.push_back(m_ring[2 * slot]);
        interleaved.push_back(m_ring[2 * slot + 1]);
    }
    // Everything up to the snapshot is consumed; frames captured after it stay for the next take.
    m_read.store(written, std::memory_order_release);
    return count;
}

} // namespace tastoria
