#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tastoria {

// A packed short message with the monotonic time at which it was sent.
struct RecordedMessage {
    std::chrono::steady_clock::time_point time;
    std::uint32_t packed;
};

// Every message sent to recording backends, in order. Shared between the backends that write it
// and the tests or tools that read it. Thread-safe.
class MidiRecording {
public:
    void append(std::uint32_t packed);
    std::vector<RecordedMessage> messages() const;
    std::vector<std::uint32_t> packedMessages() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
};

} // namespace tastoria
