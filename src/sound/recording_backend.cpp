/*
 * Records short messages in a shared MidiRecording instead of sending them to hardware. It also
 * offers a device set whose devices all write into that one recording, taking the device count and
 * names from another set when one is given.
 */
#include "sound/recording_backend.h"

namespace tastoria {

RecordingBackend::RecordingBackend(std::shared_ptr<MidiRecording> recording)
    : m_recording(std::move(recording)) {}

bool RecordingBackend::sendShortMessage(std::uint32_t packed) {
    // Appends without any check, so a malformed message is recorded as it was sent.
    m_recording->append(packed);
    return true;
}

RecordingDeviceSet::RecordingDeviceSet(std::shared_ptr<MidiRecording> recording,
                                       std::shared_ptr<MidiDeviceSet> namesFrom)
    : m_recording(std::move(recording)), m_namesFrom(std::move(namesFrom)) {}

int RecordingDeviceSet::deviceCount() { return m_namesFrom ? m_namesFrom->deviceCount() : 1; }

std::optional<std::string> RecordingDeviceSet::deviceName(int id) {
    if (m_namesFrom) {
        return m_namesFrom->deviceName(id);
    }
    // With no name source the set has a single device, id 0, plus the mapper, id -1.
    return id == -1 ? "Recording mapper" : "Recording device";
}

std::unique_ptr<MidiBackend> RecordingDeviceSet::openDevice(int id) {
    // Accepts -1 as the mapper. Every accepted id gets a new backend writing into the same
    // recording.
    if (id < -1 || id >= deviceCount()) {
        return nullptr;
    }
    return std::make_unique<RecordingBackend>(m_recording);
}

} // namespace tastoria
