/*
 * Parses a standard MIDI file's bytes into a MidiFile of per-track events, or into a refusal that
 * says why. readMidiFile checks the header chunk, then reads chunks until it holds as many track
 * chunks as the header announces, skipping chunks of other kinds. readTrack turns each track chunk
 * into tick-stamped events through ByteReader, whose reads return false instead of going past the
 * end. Channel messages keep their status byte, meta events keep their type and data, and system
 * exclusive data is dropped.
 */
#include "sound/midi_file_reader.h"

namespace tastoria {
namespace {

// Reads big-endian numbers, variable-length quantities and byte runs from a range of the file,
// never past its end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    // This never underflows, because m_at only advances through byte and take, and both stop at
    // the end.
    std::size_t remaining() const { return m_bytes.size() - m_at; }

    bool byte(std::uint8_t& value) {
        if (atEnd()) {
            return false;
        }
        value = static_cast<std::uint8_t>(m_bytes[m_at++]);
        return true;
    }
    bool peek(std::uint8_t& value) const {
        if (atEnd()) {
            return false;
        }
        value = static_cast<std::uint8_t>(m_bytes[m_at]);
        return true;
    }
    bool bigEndian(int size, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            // The most significant byte comes first: the bytes 00 00 01 E0 give 480.
            value = value << 8 | b;
        }
        return true;
    }
    // At most four bytes of seven bits, as the format allows.
    bool variableLength(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            // Seven bits are added per byte, so 81 00 gives 128 and 7F gives 127. A quantity whose
            // fourth byte still has its top bit set fails, which keeps every value within 28 bits.
            value = value << 7 | (b & 0x7Fu);
            if ((b & 0x80) == 0) {
                return true;
            }
        }
        return false;
    }
    bool take(std::size_t size, std::string_view& out) {
        if (remaining() < size) {
            return false;
        }
        out = m_bytes.substr(m_at, size);
        m_at += size;
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// Program change (0xC_) and channel pressure (0xD_) carry one data byte, and every other channel
// status carries two.
int dataByteCount(std::uint8_t status) {
    int kind = status >> 4;
    return kind == 0xC || kind == 0xD ? 1 : 2;
}

MidiFileReadResult refuse(MidiFileProblem problem, std::string why,
                          MidiDamage damage = MidiDamage::None, std::size_t track = 0) {
    return {std::nullopt, problem, std::move(why), damage, track, 0};
}

// The events of one track chunk; an error text when the track is damaged.
std::string readTrack(std::string_view chunk, std::vector<MidiFileEvent>& events) {
    ByteReader in(chunk);
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    // The tick is kept in 64 bits, so summing many 28-bit deltas in a long track cannot wrap.
    while (!in.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t first = 0;
        // peek leaves the byte in place so that the running-status path can tell a new status byte
        // from a data byte.
        if (!in.variableLength(delta) || !in.peek(first)) {
            return "an event runs past the end of its track";
        }
        tick += delta;
        MidiFileEvent event;
        event.tick = tick;
        if (first == 0xFF || first == 0xF0 || first == 0xF7) {
            std::uint8_t status = 0;
            std::uint8_t type = 0;
            std::uint32_t size = 0;
            std::string_view data;
            // This read cannot fail, because peek has just seen this byte.
            in.byte(status);
            if ((status == 0xFF && !in.byte(type)) || !in.variableLength(size) ||
                !in.take(size, data)) {
                return "an event runs past the end of its track";
            }
            // System exclusive data (F0 or F7) is consumed by its length and dropped. Only meta
            // events are kept.
            if (status != 0xFF) {
                continue; // system exclusive
            }
            event.metaType = type;
            event.bytes = data;
            events.push_back(std::move(event));
            // The end-of-track event stops the read here, so any bytes after it in the chunk are
            // ignored.
            if (type == kMetaEndOfTrack) {
                return {};
            }
            continue;
        }
        if (first >= 0xF0) {
            return "a system message that a MIDI file cannot hold";
        }
        // A status byte becomes the new running status, and a data byte reuses the last one. For
        // example, 90 3C 64 followed by 3E 64 gives two note-ons, both with status 90.
        if (first >= 0x80) {
            in.byte(runningStatus);
        } else if (runningStatus == 0) {
            return "a data byte where an event must begin";
        }
        std::string_view data;
        if (!in.take(static_cast<std::size_t>(dataByteCount(runningStatus)), data)) {
            return "an event runs past the end of its track";
        }
        // A byte with its top bit set among the data is refused rather than read as data.
        for (char d : data) {
            if (static_cast<std::uint8_t>(d) >= 0x80) {
                return "a status byte where a data byte must stand";
            }
        }
        event.bytes.reserve(3);
        event.bytes.push_back(static_cast<char>(runningStatus));
        event.bytes += data;
        events.push_back(std::move(event));
    }
    return {};
}

} // namespace

MidiFileReadResult readMidiFile(std::string_view bytes) {
    ByteReader in(bytes);
    std::string_view tag;
    std::uint32_t length = 0;
    std::uint32_t format = 0;
    std::uint32_t trackCount = 0;
    std::uint32_t division = 0;
    // The header needs the MThd tag and a length of at least 6 bytes, for the format, track count
    // and division. A longer header is taken whole, and its extra bytes are ignored.
    if (!in.take(4, tag) || tag != "MThd" || !in.bigEndian(4, length) || length < 6) {
        return refuse(MidiFileProblem::NotMidiFile,
                      "it is not a standard MIDI file (no MIDI header)");
    }
    std::string_view header;
    if (!in.take(length, header)) {
        return refuse(MidiFileProblem::Damaged, "the file ends inside its header",
                      MidiDamage::HeaderCut);
    }
    ByteReader headerIn(header);
    // These reads cannot fail, because the header holds at least 6 bytes.
    headerIn.bigEndian(2, format);
    headerIn.bigEndian(2, trackCount);
    headerIn.bigEndian(2, division);
    if (format > 1) {
        MidiFileReadResult refused =
            refuse(MidiFileProblem::Unsupported,
                   format == 2 ? "it holds independent sequences (format 2), which cannot be "
                                 "played as one piece"
                               : "it has an unknown format " + std::to_string(format));
        refused.format = format;
        return refused;
    }
    // The top bit of division marks SMPTE timing. Otherwise the value is ticks per quarter note,
    // and 0 would leave no time scale at all.
    if ((division & 0x8000) != 0) {
        return refuse(MidiFileProblem::SmpteTime, "it counts time in SMPTE frames, not in beats");
    }
    if (division == 0) {
        return refuse(MidiFileProblem::SmpteTime, "its header gives no ticks a quarter note");
    }

    MidiFile file;
    file.format = static_cast<int>(format);
    file.ticksPerQuarter = static_cast<int>(division);
    // Loops until the announced number of MTrk chunks has been read. Foreign chunks do not count
    // toward it, anything after the last track is never read, and a count of 0 gives a file with
    // no tracks.
    while (file.tracks.size() < trackCount) {
        const std::size_t number = file.tracks.size() + 1;
        if (!in.take(4, tag) || !in.bigEndian(4, length)) {
            return refuse(MidiFileProblem::Damaged,
                          "the file ends before its track " + std::to_string(number),
                          MidiDamage::TrackMissing, number);
        }
        std::string_view chunk;
        if (!in.take(length, chunk)) {
            // The kind of damage follows the tag. A cut MTrk chunk names its track number, and a
            // cut foreign chunk does not.
            return tag == "MTrk" ? refuse(MidiFileProblem::Damaged,
                                          "the file ends inside track " + std::to_string(number),
                                          MidiDamage::TrackCut, number)
                                 : refuse(MidiFileProblem::Damaged, "the file ends inside a chunk",
                                          MidiDamage::ChunkCut);
        }
        if (tag != "MTrk") {
            continue; // a chunk of another kind: readers ignore what they do not know
        }
        std::vector<MidiFileEvent> events;
        std::string damage = readTrack(chunk, events);
        if (!damage.empty()) {
            return refuse(MidiFileProblem::Damaged,
                          "track " + std::to_string(number) + " is damaged: " + damage,
                          MidiDamage::TrackBroken, number);
        }
        file.tracks.push_back(std::move(events));
    }
    return {std::move(file), MidiFileProblem::None, {}, MidiDamage::None, 0, 0};
}

} // namespace tastoria
