#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// Told of every message an outside MIDI keyboard sends, whole (status byte first), on the input's
// own thread, as it arrives. An implementation takes note and returns; it never waits long.
class MidiInputListener {
public:
    virtual ~MidiInputListener() = default;
    virtual void received(const std::uint8_t* bytes, std::size_t size) = 0;
};

// One open input. Closing is destroying: once the destructor returns, its listener is called no
// more.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
};

// The MIDI inputs of the system (ports that send notes, such as a USB keyboard).
class MidiInputPorts {
public:
    virtual ~MidiInputPorts() = default;
    // Full names of the ports, in the system's order; empty when there are none.
    virtual std::vector<std::string> portNames() = 0;
    // Connects the port with this full name to listener; nullptr when it is gone or refuses.
    virtual std::unique_ptr<MidiInputConnection> open(const std::string& fullName,
                                                      MidiInputListener& listener) = 0;
};

} // namespace tastoria
