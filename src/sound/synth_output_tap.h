#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tastoria {

// Where the built-in synth's sound is picked up for recording, without a loop-back device: the
// live synth hands every block it renders to capture(), and a listener (the recorder) takes the
// frames from another thread.
//
// The hand-off is a fixed ring of kCapacityFrames stereo frames with one producer (the audio
// thread of the synth that is connected) and one consumer (the listener); neither ever waits or
// allocates. While nobody listens, capture() returns at once. When the listener falls more than
// the ring behind, the frames that do not fit are counted in droppedFrames() rather than
// blocking the audio thread.
//
// One synth is connected at a time: MidiOut closes a device (which stops its audio thread)
// before it opens the next one.
class SynthOutputTap {
public:
    static constexpr std::size_t kCapacityFrames = std::size_t{1} << 17; // about 3 s at 44.1 kHz

    SynthOutputTap();

    // Source side, called by the synth's owner: a synth rendering at sampleRate frames per second
    // is connected (before its audio starts), or gone (after its audio has stopped). A synth that
    // may rest while nobody listens gives wake, which startListening() calls so the recording
    // gets its frames from the start, silence included.
    void connectSource(double sampleRate, std::function<void()> wake = {});
    void disconnectSource();

    // Audio thread: keeps frames of the two channels while someone listens.
    void capture(int frames, const float* left, const float* right);

    // Listener side.
    bool hasSource() const { return m_sourceRate.load(std::memory_order_acquire) > 0.0; }
    // Frames per second of the connected synth; 0 without one.
    double sourceRate() const { return m_sourceRate.load(std::memory_order_acquire); }
    void startListening();
    void stopListening() { m_listening.store(false, std::memory_order_release); }
    bool isListening() const { return m_listening.load(std::memory_order_acquire); }
    // Appends every frame captured so far to interleaved (left, right, left, …); returns how
    // many frames were appended.
    std::size_t take(std::vector<float>& interleaved);
    std::uint64_t droppedFrames() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<float[]> m_ring; // 2 × kCapacityFrames, interleaved
    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
    std::atomic<double> m_sourceRate{0.0};
    std::atomic<bool> m_listening{false};
    std::atomic<std::uint64_t> m_dropped{0};
    // Frame counters that only grow; index = counter % kCapacityFrames.
    alignas(64) std::atomic<std::size_t> m_written{0}; // owned by the producer
    alignas(64) std::atomic<std::size_t> m_read{0};    // owned by the consumer
};

} // namespace tastoria
