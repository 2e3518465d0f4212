#pragma once

#include "sound/midi_backend.h"

#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

namespace tastoria {

// An output port of the ALSA sequencer (a hardware synth, a USB MIDI interface, a software
// synth started separately), reached through RtMidi with its ALSA API only. Where the sequencer
// is missing (no /dev/snd/seq) there are simply no ports.
class AlsaPortOutput : public MidiBackend {
public:
    // Sends "all notes off" on every channel before the port closes, so nothing rings on.
    ~AlsaPortOutput() override;

    // RtMidi's full names of the ports we can play to ("client:port client-id:port-id"), in the
    // sequencer's order. Empty when there is no sequencer.
    static std::vector<std::string> listPorts();

    // Connects to the port with this full name (looked up again, so a port that moved since
    // the listing is still found). nullptr when it is gone or cannot be connected.
    static std::unique_ptr<AlsaPortOutput> open(const std::string& fullName);

    // The name the device list shows for a port: the address and a repeated client name left
    // out ("Midi Through:Midi Through Port-0 14:0" → "Midi Through Port-0"), converted to
    // GBK and cut to at most 31 bytes at a character boundary.
    static std::string displayName(const std::string& fullName);

    // Sends the message's bytes (1 to 3, by its status). False for a message that is not well
    // formed (see short_message_shape.h) or that the sequencer refuses.
    bool sendShortMessage(std::uint32_t packed) override;

private:
    explicit AlsaPortOutput(std::unique_ptr<RtMidiOut> out);

    std::unique_ptr<RtMidiOut> m_out;
    bool m_failed = false;
};

} // namespace tastoria
