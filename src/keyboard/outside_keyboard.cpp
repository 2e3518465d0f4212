/*
 * Connects one MIDI input port to the live keyboard. choose swaps the open connection under
 * m_mutex, and received, running on the input's thread, turns note messages into
 * LiveKeyboard::playOutsideNote calls.
 */
#include "keyboard/outside_keyboard.h"

#include "keyboard/live_keyboard.h"

namespace tastoria {

OutsideKeyboard::OutsideKeyboard(LiveKeyboard& keyboard, MidiInputPorts& ports)
    : m_keyboard(keyboard), m_ports(ports) {}

OutsideKeyboard::~OutsideKeyboard() {
    // Choosing the empty name closes the connection and stops its held notes before the members
    // are destroyed.
    choose({});
}

bool OutsideKeyboard::choose(const std::string& fullName) {
    std::unique_ptr<MidiInputConnection> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::move(m_connection);
        m_chosen.clear();
    }
    // Closed outside the lock: closing waits for a message being delivered, which may need it.
    previous.reset();
    // Runs after every close, including before a failed open, so notes held from the old port do
    // not hang.
    m_keyboard.releaseOutsideNotes();
    if (fullName.empty()) {
        return true;
    }
    std::unique_ptr<MidiInputConnection> connection = m_ports.open(fullName, *this);
    if (!connection) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_connection = std::move(connection);
    m_chosen = fullName;
    return true;
}

std::string OutsideKeyboard::chosen() const {
    std::lock_guard lock(m_mutex);
    return m_chosen;
}

void OutsideKeyboard::received(const std::uint8_t* bytes, std::size_t size) {
    // Messages shorter than three bytes are ignored.
    if (size < 3) {
        return;
    }
    const std::uint8_t kind = bytes[0] & 0xF0;
    const int note = bytes[1] & 0x7F;
    const int velocity = bytes[2] & 0x7F;
    // A note-on with velocity 0 counts as a note-off, as MIDI defines. Masking off the low nibble
    // drops the channel, so every channel is heard.
    if (kind == 0x90 && velocity > 0) {
        m_keyboard.playOutsideNote(note, velocity, true);
    } else if (kind == 0x80 || kind == 0x90) {
        m_keyboard.playOutsideNote(note, velocity, false);
    }
}

} // namespace tastoria
