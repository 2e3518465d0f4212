#pragma once

#include "sound/instrument_entry.h"
#include "sound/midi_backend.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tastoria {

// The program's single MIDI output device: every sound the program makes goes through here.
// Holds at most one open backend from a MidiDeviceSet.
//
// Thread safety: every operation may be called from any thread. The keyboard (GUI thread) and
// auto-play (worker) send at the same time; an uncontended mutex serialises them.
//
// Arithmetic follows the device protocol of the program: values are computed in double and
// truncated toward zero to 32 bits; data bytes are not masked, so a byte outside 0..127 spills
// into its neighbours as the sum gives it.
class MidiOut {
public:
    explicit MidiOut(std::shared_ptr<MidiDeviceSet> devices);
    ~MidiOut();

    MidiOut(const MidiOut&) = delete;
    MidiOut& operator=(const MidiOut&) = delete;

    // Closes the open device, if any. Harmless when nothing is open.
    void close();

    // Note on/off. velocity: absent → 127, above 127 → 127, no lower bound. channel 1..15 picks
    // status nibble channel − 1; every other value (absent, 0, negative, 16 and above) nibble 0.
    bool noteOn(int note, std::optional<int> velocity = std::nullopt,
                std::optional<int> channel = std::nullopt);
    bool noteOff(int note, std::optional<int> velocity = std::nullopt,
                 std::optional<int> channel = std::nullopt);

    // Sends data2 × 65536 + data1 × 256 + status, truncated to 32 bits. False when no device is
    // open or the device refuses the message.
    bool sendShortMessage(int data2, int data1, int status);

    // Replaces names with the mapper's name (when its query succeeds) followed by the name of
    // every device whose query succeeds; returns how many.
    int listDevices(std::vector<std::string>& names);

    // Closes, then opens the device at a device-list position: position 0 is the mapper
    // (device -1), position k device k − 1. False when the device cannot be opened.
    bool open(int position);

    // Bank select 0 (always on the first channel), then program change on the channel's nibble.
    // The program change is skipped, and false returned, when the bank select fails.
    bool selectProgram(int program, std::optional<int> channel = std::nullopt);

    // Replaces entries with the percussion table (kind 1) or the instrument table (any other
    // kind, or none); returns how many.
    int listInstruments(std::vector<InstrumentEntry>& entries,
                        std::optional<int> kind = std::nullopt);

    bool isOpen() const;

private:
    bool sendPacked(std::uint32_t packed);
    bool sendNote(int statusBase, int note, std::optional<int> velocity,
                  std::optional<int> channel);

    std::shared_ptr<MidiDeviceSet> m_devices;
    mutable std::mutex m_mutex;
    std::unique_ptr<MidiBackend> m_backend;
};

// Status nibble for a channel number: 1..15 → channel − 1, anything else → 0.
int channelNibble(std::optional<int> channel);

} // namespace tastoria
