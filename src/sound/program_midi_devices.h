#pragma once

#include "sound/midi_backend.h"
#include "sound/midi_recording.h"
#include "sound/system_midi_devices.h"

#include <memory>

namespace tastoria {

// The device set the program plays on, chosen by the environment:
// - normally the computer's own outputs (SystemMidiDevices);
// - TASTORIA_MIDI=record: the same device names, but every device records its messages into
//   one MidiRecording instead of sounding (tests, tastoria-cli trace);
// - TASTORIA_MIDI_LOG=FILE, with either of the above: every opened device also appends each
//   message to FILE as "<ms since open> <8 hex digits>".
struct ProgramMidiDevices {
    // What MidiOut is built on.
    std::shared_ptr<MidiDeviceSet> devices;
    // The computer's outputs, for their names and for lastOpenProblem().
    std::shared_ptr<SystemMidiDevices> system;
    // Set only under TASTORIA_MIDI=record: the messages sent to any opened device.
    std::shared_ptr<MidiRecording> recording;
};

ProgramMidiDevices makeProgramMidiDevices();

} // namespace tastoria
