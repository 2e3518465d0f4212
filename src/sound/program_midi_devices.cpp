/*
 * Builds the device set from the environment: the system outputs, optionally wrapped so every
 * message is recorded, and optionally wrapped again so messages are logged to a file.
 */
#include "sound/program_midi_devices.h"

#include "sound/logging_device_set.h"
#include "sound/recording_backend.h"

#include <cstdlib>
#include <string_view>

namespace tastoria {

ProgramMidiDevices makeProgramMidiDevices() {
    ProgramMidiDevices result;
    result.system = std::make_shared<SystemMidiDevices>();
    result.devices = result.system;

    const char* mode = std::getenv("TASTORIA_MIDI");
    if (mode != nullptr && std::string_view(mode) == "record") {
        result.recording = std::make_shared<MidiRecording>();
        // The recording set is given the system set as well, so it can take device names from it.
        result.devices = std::make_shared<RecordingDeviceSet>(result.recording, result.system);
    }
    const char* logPath = std::getenv("TASTORIA_MIDI_LOG");
    if (logPath != nullptr && logPath[0] != '\0') {
        // Wraps whatever set was chosen above, so logging stacks on top of recording.
        result.devices = std::make_shared<LoggingDeviceSet>(result.devices, logPath);
    }
    return result;
}

} // namespace tastoria
