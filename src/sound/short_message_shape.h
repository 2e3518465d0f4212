#pragma once

#include <cstdint>

// What a packed short message looks like on the MIDI wire: how many of its three bytes belong to
// it, and whether they form a message an output can send.
namespace tastoria {

// Number of bytes (1 to 3) of the message that starts with this status byte; 0 when the byte
// starts no short message (a data byte below 0x80, system exclusive 0xF0 / 0xF7, and the
// undefined 0xF4, 0xF5, 0xF9, 0xFD).
int shortMessageLength(std::uint8_t status);

// True when the status byte starts a short message and every data byte it uses is below 0x80.
// A data byte with its top bit set would read as a new status byte on the wire; MidiOut does not
// mask its operands, so such values do reach the backends, which refuse them.
bool isWellFormedShortMessage(std::uint32_t packed);

} // namespace tastoria
