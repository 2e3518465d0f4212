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

struct MidiFileEvent {
    std::uint64_t tick = 0; // absolute: the sum of the delta times so far
    int metaType = -1;      // the type of a meta event; -1 for a channel message
    // A channel message: its status byte and data bytes (running status written out in full).
    // A meta event: its data.
    std::string bytes;

    bool isChannelMessage() const { return metaType < 0; }
    std::uint8_t status() const { return static_cast<std::uint8_t>(bytes[0]); }
    std::uint8_t data1() const { return static_cast<std::uint8_t>(bytes[1]); }
    std::uint8_t data2() const {
        return bytes.size() > 2 ? static_cast<std::uint8_t>(bytes[2]) : 0;
    }
};

struct MidiFile {
    int format = 0;          // 0 or 1
    int ticksPerQuarter = 0; // the header's division, 1 … 32767
    // In file order. System-exclusive events are skipped; chunks other than tracks are ignored.
    std::vector<std::vector<MidiFileEvent>> tracks;
};

// Why a file was refused.
enum class MidiFileProblem {
    None,
    NotMidiFile, // no MIDI header
    Unsupported, // format 2 or an unknown format
    SmpteTime,   // time in SMPTE frames (or no ticks a quarter note)
    Damaged,     // truncated, or an event that cannot stand where it stands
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
// A track may end without its end-of-track event; what follows the last chunk is ignored.
MidiFileReadResult readMidiFile(std::string_view bytes);

} // namespace tastoria
