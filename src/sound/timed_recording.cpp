/*
 * Keeps the stamped messages behind one mutex and offers them as a MIDI device set. Every backend
 * opened from the set holds the same TimedRecording through a shared_ptr, so all devices append
 * into one list, and the recording lives as long as any of them.
 */
#include "sound/timed_recording.h"

namespace tastoria {
namespace {

class TimedRecordingBackend : public MidiBackend {
public:
    explicit TimedRecordingBackend(std::shared_ptr<TimedRecording> recording)
        : m_recording(std::move(recording)) {}

    bool sendShortMessage(std::uint32_t packed) override {
        // Always reports success; the time stamp is taken inside append.
        m_recording->append(packed);
        return true;
    }

private:
    std::shared_ptr<TimedRecording> m_recording;
};

} // namespace

TimedRecording::TimedRecording(Clock clock) : m_clock(std::move(clock)) {}

void TimedRecording::append(std::uint32_t packed) {
    std::lock_guard lock(m_mutex);
    // The clock is read under the same lock as the push, so the list order is the stamp order.
    m_messages.push_back({m_clock(), packed});
}

double TimedRecording::nowMs() const {
    std::lock_guard lock(m_mutex);
    return m_clock();
}

std::size_t TimedRecording::messageCount() const {
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

std::vector<TimedMessage> TimedRecording::takeMessages() {
    std::lock_guard lock(m_mutex);
    std::vector<TimedMessage> taken;
    // The swap leaves the recording empty, so messageCount starts again from 0.
    taken.swap(m_messages);
    return taken;
}

TimedRecordingDeviceSet::TimedRecordingDeviceSet(std::shared_ptr<TimedRecording> recording)
    : m_recording(std::move(recording)) {}

int TimedRecordingDeviceSet::deviceCount() {
    return 1;
}

std::optional<std::string> TimedRecordingDeviceSet::deviceName(int id) {
    // Only -1 and 0 pass, because deviceCount is 1.
    if (id < -1 || id >= deviceCount()) {
        return std::nullopt;
    }
    return id == -1 ? "Timed recording mapper" : "Timed recording";
}

std::unique_ptr<MidiBackend> TimedRecordingDeviceSet::openDevice(int id) {
    if (id < -1 || id >= deviceCount()) {
        return nullptr;
    }
    return std::make_unique<TimedRecordingBackend>(m_recording);
}

} // namespace tastoria
