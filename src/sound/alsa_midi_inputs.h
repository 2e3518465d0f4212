#pragma once

#include "sound/midi_input.h"

namespace tastoria {

// The input ports of the ALSA sequencer, reached through RtMidi with its ALSA API only. Where the
// sequencer is missing (no /dev/snd/seq) there are no ports and nothing opens. System exclusive,
// timing and active-sensing messages are not delivered.
class AlsaMidiInputs : public MidiInputPorts {
public:
    std::vector<std::string> portNames() override;
    std::unique_ptr<MidiInputConnection> open(const std::string& fullName,
                                              MidiInputListener& listener) override;
};

} // namespace tastoria
