#pragma once

#include "sound/timed_message.h"

#include <cstdint>
#include <string>
#include <vector>

// Our own writer of standard MIDI files, for scores rendered by tastoria-cli: format 0 (one
// track), with a tick of one millisecond (1000 ticks per quarter note at a tempo of 1,000,000 µs
// per quarter note), so a message's tick is its time in whole milliseconds.
namespace tastoria {

inline constexpr int kMidiFileTicksPerQuarter = 1000;
inline constexpr int kMidiFileMicrosecondsPerQuarter = 1'000'000;

// Whether a packed short message is a channel message that a file can hold: a status byte 0x80 to
// 0xEF and data bytes below 0x80 (two data bytes, one for program change and channel pressure).
// The bytes above the third are ignored, as an output device ignores them. A device may be sent
// other values (MidiOut does not mask its data bytes), but written into a file they would read
// back as different messages, so the writer leaves them out.
bool isFileChannelMessage(std::uint32_t packed);

// The bytes of the file: header, then one track holding the tempo, each writable message of
// messages at tick trunc(ms) (negative times count as 0; the messages are expected in time order,
// and one earlier than the one before it is written at that one's tick), and the end of the track
// at endMs or at the last message, whichever is later. A gap too long for one delta time (more
// than 0x0FFFFFFF ticks, about 74 hours) is bridged by repeating the tempo.
std::string encodeMidiFile(const std::vector<TimedMessage>& messages, double endMs);

// Writes encodeMidiFile(messages, endMs) to path through a temporary file in the same folder, so
// a failed write never leaves a half-written file. False when the folder is missing, the disk is
// full, or the track is too long for a MIDI file (4 GiB).
bool writeMidiFile(const std::string& path, const std::vector<TimedMessage>& messages,
                   double endMs);

} // namespace tastoria
