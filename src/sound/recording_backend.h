#pragma once

#include "sound/midi_backend.h"
#include "sound/midi_recording.h"

#include <memory>

namespace tastoria {

// A MIDI output that makes no sound and keeps every message in a MidiRecording. Used by the
// tests and by TASTORIA_MIDI=record. Accepts every message.
class RecordingBackend : public MidiBackend {
public:
    explicit RecordingBackend(std::shared_ptr<MidiRecording> recording);
    bool sendShortMessage(std::uint32_t packed) override;

private:
    std::shared_ptr<MidiRecording> m_recording;
};

// A device set whose every device (mapper included) is a RecordingBackend writing into one
// shared recording; names are given by the caller (tests), or taken from another set so that the
// device list still shows the real names.
class RecordingDeviceSet : public MidiDeviceSet {
public:
    RecordingDeviceSet(std::shared_ptr<MidiRecording> recording,
                       std::shared_ptr<MidiDeviceSet> namesFrom);

    int deviceCount() override;
    std::optional<std::string> deviceName(int id) override;
    std::unique_ptr<MidiBackend> openDevice(int id) override;

    const std::shared_ptr<MidiRecording>& recording() const { return m_recording; }

private:
    std::shared_ptr<MidiRecording> m_recording;
    std::shared_ptr<MidiDeviceSet> m_namesFrom;
};

} // namespace tastoria
