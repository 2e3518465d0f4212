/*
 * Turns a list of timed short messages into the bytes of a one-track standard MIDI file and writes
 * them to disk. encodeTrack builds the track body: a tempo event, then each message a file can
 * hold at its whole-millisecond tick, each preceded by its delta from the event before, then the
 * end-of-track event. encodeMidiFile wraps that body in the file header and a track header
 * carrying its length. writeMidiFile refuses a track whose length does not fit the four-byte
 * length field, then hands the bytes to the atomic file writer.
 */
#include "sound/midi_file_writer.h"

#include "sound/midi_backend.h"
#include "text/file_bytes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tastoria {
namespace {

// The largest value four variable-length bytes of seven bits each can hold, 28 bits; appendDelta
// never passes more, so appendVariableLength's four-byte buffer is enough.
constexpr std::uint32_t kLongestDelta = 0x0FFFFFFF; // four bytes of seven bits
constexpr std::size_t kHeaderBytes = 14;
constexpr std::size_t kTrackHeaderBytes = 8;

// Writes the low `bytes` bytes of value, most significant first; for example 6 with bytes 4 gives
// 00 00 00 06.
void appendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A delta time: seven bits a byte, most significant first, every byte but the last with its top
// bit set.
void appendVariableLength(std::string& out, std::uint32_t value) {
    // Example: 200 splits into groups 0x48 then 0x01, collected least significant first, and is
    // written as 0x81 0x48.
    char bytes[4];
    int count = 0;
    do {
        bytes[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // The groups are emitted in reverse of how they were collected, each with the continuation
    // bit, leaving bytes[0] last with its top bit clear.
    while (count > 1) {
        out.push_back(static_cast<char>(bytes[--count] | 0x80));
    }
    out.push_back(bytes[0]);
}

void appendTempo(std::string& track, std::uint32_t delta) {
    appendVariableLength(track, delta);
    // Meta event type 0x51 with a data length of 3, followed by the three tempo bytes.
    track += "\xFF\x51\x03";
    appendBigEndian(track, kMidiFileMicrosecondsPerQuarter, 3);
}

// With a one-millisecond tick, the tick is trunc(ms). Zero, negative and NaN give 0, because the
// comparison fails for NaN; anything larger, infinity included, is capped at 1e18 so the cast to
// uint64 stays in range.
std::uint64_t tickOf(double ms) {
    if (!(ms > 0.0)) {
        return 0;
    }
    constexpr double kLastTick = 1e18;
    return static_cast<std::uint64_t>(std::min(std::trunc(ms), kLastTick));
}

// The delta from tick `from` to tick `to` (to >= from); gaps longer than one delta can say are
// filled with tempo events that repeat the tempo.
void appendDelta(std::string& track, std::uint64_t from, std::uint64_t to) {
    std::uint64_t gap = to - from;
    // Example: a gap of 0x10000005 ticks gives one tempo event with delta 0x0FFFFFFF, then a delta
    // of 6 for the real event.
    while (gap > kLongestDelta) {
        appendTempo(track, kLongestDelta);
        gap -= kLongestDelta;
    }
    appendVariableLength(track, static_cast<std::uint32_t>(gap));
}

// Program change (0xC_) and channel pressure (0xD_) carry one data byte; every other channel
// message carries two.
int dataByteCount(std::uint8_t status) {
    int kind = status >> 4;
    return kind == 0xC || kind == 0xD ? 1 : 2;
}

std::string encodeTrack(const std::vector<TimedMessage>& messages, double endMs) {
    std::string track;
    // The tempo at tick 0 sets a quarter note to kMidiFileMicrosecondsPerQuarter; with
    // kMidiFileTicksPerQuarter ticks a quarter, each tick lasts one millisecond.
    appendTempo(track, 0);
    std::uint64_t tick = 0;
    for (const TimedMessage& message : messages) {
        if (!isFileChannelMessage(message.packed)) {
            continue;
        }
        // Clamping to the previous tick keeps every delta non-negative. Each message is written
        // with its full status byte, and no running status is used.
        std::uint64_t at = std::max(tick, tickOf(message.ms));
        appendDelta(track, tick, at);
        tick = at;
        ShortMessage bytes = unpackShortMessage(message.packed);
        track.push_back(static_cast<char>(bytes.status));
        track.push_back(static_cast<char>(bytes.data1));
        if (dataByteCount(bytes.status) == 2) {
            track.push_back(static_cast<char>(bytes.data2));
        }
    }
    // The end-of-track event goes at endMs or at the last message's tick, whichever is later.
    appendDelta(track, tick, std::max(tick, tickOf(endMs)));
    track += "\xFF\x2F";
    // The meta event's zero data length is pushed on its own, because a NUL inside a string
    // literal would end the += copy.
    track.push_back('\0');
    return track;
}

} // namespace

bool isFileChannelMessage(std::uint32_t packed) {
    ShortMessage bytes = unpackShortMessage(packed);
    if (bytes.status < 0x80 || bytes.status >= 0xF0 || bytes.data1 >= 0x80) {
        return false;
    }
    return dataByteCount(bytes.status) == 1 || bytes.data2 < 0x80;
}

std::string encodeMidiFile(const std::vector<TimedMessage>& messages, double endMs) {
    std::string track = encodeTrack(messages, endMs);
    std::string out;
    // 14 header bytes: "MThd", a four-byte length, then format, track count and division at two
    // bytes each; 8 track-header bytes: "MTrk" and a four-byte length.
    out.reserve(kHeaderBytes + kTrackHeaderBytes + track.size());
    out += "MThd";
    // The header chunk's data is always 6 bytes long.
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 0, 2); // format 0
    appendBigEndian(out, 1, 2); // one track
    appendBigEndian(out, kMidiFileTicksPerQuarter, 2);
    out += "MTrk";
    appendBigEndian(out, static_cast<std::uint32_t>(track.size()), 4);
    out += track;
    return out;
}

bool writeMidiFile(const std::string& path, const std::vector<TimedMessage>& messages,
                   double endMs) {
    std::string bytes = encodeMidiFile(messages, endMs);
    // This difference is the track length written at the cast above without a check, so a track
    // longer than 32 bits can hold is refused here instead.
    if (bytes.size() - kHeaderBytes - kTrackHeaderBytes >
        std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    return writeFileAtomically(path, bytes);
}

} // namespace tastoria
