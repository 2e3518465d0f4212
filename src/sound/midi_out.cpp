/*
 * Sends short messages to the program's single open MIDI backend. One mutex lets the GUI thread
 * and a worker send at the same time. The note and program helpers build a packed value from
 * status, data1 and data2 in double and truncate it. open and close swap the backend, and the old
 * one is destroyed outside the lock. The device and instrument listings read from the device set
 * and from the built-in tables.
 */
#include "sound/midi_out.h"

#include "sound/instrument_tables.h"
#include "text/numbers.h"
#include "text/split.h"

namespace tastoria {

// Example: channel 10 gives nibble 9; channel 16, 0 or absent gives 0.
int channelNibble(std::optional<int> channel) {
    if (channel && *channel >= 1 && *channel <= 15) {
        return *channel - 1;
    }
    return 0;
}

MidiOut::MidiOut(std::shared_ptr<MidiDeviceSet> devices) : m_devices(std::move(devices)) {}

MidiOut::~MidiOut() { close(); }

void MidiOut::close() {
    // The backend is moved out under the lock and destroyed when `closing` leaves scope, so
    // senders do not wait on a slow shutdown.
    std::unique_ptr<MidiBackend> closing;
    {
        std::lock_guard lock(m_mutex);
        closing = std::move(m_backend);
    }
    // Destroyed outside the lock: a synth may take a moment to stop its audio.
}

bool MidiOut::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_backend != nullptr;
}

bool MidiOut::sendPacked(std::uint32_t packed) {
    std::lock_guard lock(m_mutex);
    // The lock is held across the send, which keeps the backend alive during the call and orders
    // messages coming from different threads.
    return m_backend && m_backend->sendShortMessage(packed);
}

bool MidiOut::sendShortMessage(int data2, int data1, int status) {
    // Example: (100, 60, 0x90) gives 100×65536 + 60×256 + 144 = 0x643C90, a note-on for note 60
    // with velocity 100 on the first channel.
    double value = static_cast<double>(data2) * 65536.0 + static_cast<double>(data1) * 256.0 +
                   static_cast<double>(status);
    return sendPacked(static_cast<std::uint32_t>(truncToInt(value)));
}

bool MidiOut::sendNote(int statusBase, int note, std::optional<int> velocity,
                       std::optional<int> channel) {
    // Only the upper bound is clamped; a negative velocity goes into the sum and borrows from the
    // note byte.
    int v = velocity.value_or(127);
    if (v > 127) {
        v = 127;
    }
    return sendShortMessage(v, note, statusBase + channelNibble(channel));
}

bool MidiOut::noteOn(int note, std::optional<int> velocity, std::optional<int> channel) {
    return sendNote(0x90, note, velocity, channel);
}

bool MidiOut::noteOff(int note, std::optional<int> velocity, std::optional<int> channel) {
    return sendNote(0x80, note, velocity, channel);
}

bool MidiOut::selectProgram(int program, std::optional<int> channel) {
    int nibble = channelNibble(channel);
    // 0xB0 packs controller 0 (bank select) with value 0 on nibble 0, whatever `channel` is.
    if (!sendPacked(0xB0)) {
        return false;
    }
    // Example: program 5 on channel 2 gives 5×256 + 0xC0 + 1 = 0x05C1.
    double value = static_cast<double>(program) * 256.0 + 0xC0 + nibble;
    return sendPacked(static_cast<std::uint32_t>(truncToInt(value)));
}

int MidiOut::listDevices(std::vector<std::string>& names) {
    std::vector<std::string> list;
    // Device -1 is the mapper. Positions run from 1 and query device i − 1, mirroring the offset
    // that open() applies.
    if (std::optional<std::string> mapper = m_devices->deviceName(-1)) {
        list.push_back(*mapper);
    }
    int count = m_devices->deviceCount();
    for (int i = 1; i <= count; ++i) {
        if (std::optional<std::string> name = m_devices->deviceName(i - 1)) {
            list.push_back(*name);
        }
    }
    names = std::move(list);
    return static_cast<int>(names.size());
}

bool MidiOut::open(int position) {
    // Closing first means a failed open leaves no device open. The device is opened before the
    // lock is taken, so senders are not held up by it.
    close();
    std::unique_ptr<MidiBackend> backend = m_devices->openDevice(position - 1);
    std::lock_guard lock(m_mutex);
    m_backend = std::move(backend);
    return m_backend != nullptr;
}

int MidiOut::listInstruments(std::vector<InstrumentEntry>& entries, std::optional<int> kind) {
    const std::string& table = kind == 1 ? percussionTable() : instrumentTable();
    std::vector<InstrumentEntry> list;
    // Each table line is split into words: number, display name, English name; missing words
    // become 0 or an empty string.
    for (const std::string& line : splitText(table, "\r\n")) {
        std::vector<std::string> words = splitText(line, " ");
        InstrumentEntry entry;
        entry.number = words.empty() ? 0 : truncToInt(atoiText(words[0]));
        entry.displayName = words.size() > 1 ? words[1] : std::string{};
        entry.englishName = words.size() > 2 ? words[2] : std::string{};
        list.push_back(std::move(entry));
    }
    entries = std::move(list);
    return static_cast<int>(entries.size());
}

} // namespace tastoria
