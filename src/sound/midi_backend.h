#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tastoria {

// The three bytes of a packed short message, split the way the platform's short-message call
// does it: status is the low byte, then data 1, then data 2.
struct ShortMessage {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

constexpr ShortMessage unpackShortMessage(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>((packed >> 8) & 0xFF),
            static_cast<std::uint8_t>((packed >> 16) & 0xFF)};
}

// One open MIDI output. Implementations: the built-in synth, an ALSA sequencer port, the
// recording backend. Closing is destroying. sendShortMessage may be called from any thread but
// never from two at once (MidiOut serialises its calls).
class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    // Sends one packed short message; false when the output refuses it.
    virtual bool sendShortMessage(std::uint32_t packed) = 0;
};

// The output devices of the system, numbered as the device list expects: id -1 is the mapper,
// ids 0 .. deviceCount() - 1 the devices.
class MidiDeviceSet {
public:
    virtual ~MidiDeviceSet() = default;

    virtual int deviceCount() = 0;

    // The product name of device id (at most 31 bytes), or nothing when the query fails.
    virtual std::optional<std::string> deviceName(int id) = 0;

    // Opens device id; nullptr when it cannot be opened.
    virtual std::unique_ptr<MidiBackend> openDevice(int id) = 0;
};

} // namespace tastoria
