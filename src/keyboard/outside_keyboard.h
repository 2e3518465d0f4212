#pragma once

#include "sound/midi_input.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tastoria {

class LiveKeyboard;

// An outside MIDI keyboard played into the live keyboard: its note-ons and note-offs, on any
// channel, take the path of the piano strip's notes (LiveKeyboard::playOutsideNote): they sound
// on the device in use at the pitch played and the velocity played, light the keys, are recorded
// and drive practice like any note struck by hand. Every other message is ignored. With no input
// chosen nothing changes.
//
// Thread-safe: the window chooses the input on its thread while messages arrive on the input's.
class OutsideKeyboard : public MidiInputListener {
public:
    OutsideKeyboard(LiveKeyboard& keyboard, MidiInputPorts& ports);
    ~OutsideKeyboard() override;

    std::vector<std::string> portNames() { return m_ports.portNames(); }

    // Listens to the port with this full name instead of the one before (whose held notes stop);
    // an empty name listens to none. False when the port cannot be opened (then none is chosen).
    bool choose(const std::string& fullName);
    std::string chosen() const;

    void received(const std::uint8_t* bytes, std::size_t size) override;

private:
    LiveKeyboard& m_keyboard;
    MidiInputPorts& m_ports;
    mutable std::mutex m_mutex;
    std::unique_ptr<MidiInputConnection> m_connection;
    std::string m_chosen;
};

} // namespace tastoria
