#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Our reader of standard MIDI files (formats 0 and 1, ticks per quarter note): the events of each
// track with their absolute ticks. It reads untrusted files: every length is checked against
// what is there, and a damaged file gives a message, never a crash.
namespace tastoria {

inline constexpr int kMetaTempo = 0x51;
inline constexpr int kMetaEndOfTrack = 0x2F;
inline constexpr int kMetaTrackName = 0x03;
inline constexpr int kMetaTimeSignature = 0x58;

// The largest MIDI file read: a score of the longest an import writes needs far less, and a
// larger file would only hold the window and the memory for nothing.
inline constexpr std::uint64_t kLargestMidiFileBytes = 16u * 1024 * 1024;

// One event of a track, held in place: a file of millions of events costs 24 bytes each and no
// allocation of its own.
struct MidiFileEvent {
    std::uint64_t tick = 0;       // absolute: the sum of the delta times so far
    std::uint32_t dataOffset = 0; // a meta event: where its data begins in MidiFile::metaData
    std::uint32_t dataSize = 0;   // ... and how many bytes it has
    std::int16_t metaType = -1;   // the type of a meta event; -1 for a channel message
    // A channel message: its status byte and data bytes (running status written out in full).
    char message[3] = {};
    std::uint8_t messageSize = 0;

    bool isChannelMessage() const { return metaType < 0; }
    std::string_view messageBytes() const { return {message, messageSize}; }
    std::uint8_t status() const { return static_cast<std::uint8_t>(message[0]); }
    std::uint8_t data1() const { return static_cast<std::uint8_t>(message[1]); }
    std::uint8_t data2() const {
        return messageSize > 2 ? static_cast<std::uint8_t>(message[2]) : 0;
    }
};
static_assert(sizeof(MidiFileEvent) <= 24);

struct MidiFile {
    int format = 0;          // 0 or 1
    int ticksPerQuarter = 0; // the header's division, 1 … 32767
    // In file order. System-exclusive events are skipped; chunks other than tracks are ignored.
    std::vector<std::vector<MidiFileEvent>> tracks;
    // The data of every meta event, one after another.
    std::string metaData;

    // A channel message's bytes, or a meta event's data.
    std::string_view bytesOf(const MidiFileEvent& event) const {
        return event.isChannelMessage()
                   ? event.messageBytes()
                   : std::string_view(metaData).substr(event.dataOffset, event.dataSize);
    }
};

// Why a file was refused.
enum class MidiFileProblem {
    None,
    NotMidiFile, // no MIDI header
    Unsupported, // format 2 or an unknown format
    SmpteTime,   // time in SMPTE frames (or no ticks a quarter note)
    Damaged,     // truncated, or an event that cannot stand where it stands
    TooLarge,    // more than kLargestMidiFileBytes
    Unreadable,  // the file cannot be opened or read
};

// Where a damaged file is damaged, so that a window can say it in its own language.
enum class MidiDamage {
    None,
    HeaderCut,    // the file ends inside its header
    TrackMissing, // the file ends before track `track`
    TrackCut,     // the file ends inside track `track`
    ChunkCut,     // the file ends inside a chunk of another kind
    TrackBroken,  // track `track` holds an event that cannot stand where it stands
};

struct MidiFileReadResult {
    std::optional<MidiFile> file;
    MidiFileProblem problem = MidiFileProblem::None;
    std::string
        error; // why there is no file, in English, for the command line: "the file ends ..."
    MidiDamage damage = MidiDamage::None; // Damaged only
    std::size_t track = 0;                // the track of the damage, from 1; 0 for none
    std::uint32_t format = 0;             // the header's format, for Unsupported
};

// Reads the bytes of a standard MIDI file. Refused, with the reason: bytes that do not begin with
// a MIDI header; format 2 (independent sequences) or an unknown format; SMPTE time (frames a
// second instead of ticks a quarter note) or a division of 0; a chunk or an event that runs past
// the end of the file or of its track (a truncated file); a data byte where an event must begin
// with no running status in force; a system byte other than system exclusive and meta events.
// A track may end without its end-of-track event; what follows the last chunk is ignored. Bytes
// of more than kLargestMidiFileBytes are refused unread.
MidiFileReadResult readMidiFile(std::string_view bytes);

// Reads the MIDI file at path (a file-system path): a file larger than kLargestMidiFileBytes is
// refused before any of it is read, one that cannot be opened or read as Unreadable.
MidiFileReadResult readMidiFileAt(const std::string& path);

} // namespace tastoria
