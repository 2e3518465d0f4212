#pragma once

#include "sound/midi_backend.h"

#include <memory>
#include <string>

namespace tastoria {

// A device set that passes everything on to another set and wraps every backend it opens in a
// LoggingBackend writing to one log file (TASTORIA_MIDI_LOG=FILE). Names and count are the
// inner set's.
class LoggingDeviceSet : public MidiDeviceSet {
public:
    LoggingDeviceSet(std::shared_ptr<MidiDeviceSet> inner, std::string logPath);

    int deviceCount() override;
    std::optional<std::string> deviceName(int id) override;
    std::unique_ptr<MidiBackend> openDevice(int id) override;

private:
    std::shared_ptr<MidiDeviceSet> m_inner;
    std::string m_logPath;
};

} // namespace tastoria
