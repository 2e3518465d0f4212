/*
 * Keeps a time-stamped log of packed messages under a mutex, so backends on any thread can append
 * while readers take copies.
 */
#include "sound/midi_recording.h"

namespace tastoria {

void MidiRecording::append(std::uint32_t packed) {
    // The time is taken before waiting on the lock, so it records when the message was sent, not
    // when the lock became free.
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    m_messages.push_back({now, packed});
}

std::vector<RecordedMessage> MidiRecording::messages() const {
    std::lock_guard lock(m_mutex);
    // Returned by value: a copy made while the lock is held.
    return m_messages;
}

std::vector<std::uint32_t> MidiRecording::packedMessages() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> out;
    out.reserve(m_messages.size());
    for (const RecordedMessage& m : m_messages) {
        out.push_back(m.packed);
    }
    return out;
}

std::size_t MidiRecording::size() const {
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

void MidiRecording::clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

} // namespace tastoria
