#include "sound/midi_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria {
namespace {

// Reads big-endian numbers, variable-length quantities and byte runs from a range of the file,
// never past its end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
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

int dataByteCount(std::uint8_t status) {
    int kind = status >> 4;
    return kind == 0xC || kind == 0xD ? 1 : 2;
}

MidiFileReadResult refuse(MidiFileProblem problem, std::string why,
                          MidiDamage damage = MidiDamage::None, std::size_t track = 0) {
    return {std::nullopt, problem, std::move(why), damage, track, 0};
}

MidiFileReadResult tooLarge() {
    return refuse(MidiFileProblem::TooLarge,
                  "it is larger than " + std::to_string(kLargestMidiFileBytes >> 20) + " MB");
}

// Walks the events of one track chunk, handing each to take(event, metaData); an error text when
// the track is damaged.
template <typename Take> std::string walkTrack(std::string_view chunk, Take&& take) {
    ByteReader in(chunk);
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (!in.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t first = 0;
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
            in.byte(status);
            if ((status == 0xFF && !in.byte(type)) || !in.variableLength(size) ||
                !in.take(size, data)) {
                return "an event runs past the end of its track";
            }
            if (status != 0xFF) {
                continue; // system exclusive
            }
            event.metaType = type;
            take(event, data);
            if (type == kMetaEndOfTrack) {
                return {};
            }
            continue;
        }
        if (first >= 0xF0) {
            return "a system message that a MIDI file cannot hold";
        }
        if (first >= 0x80) {
            in.byte(runningStatus);
        } else if (runningStatus == 0) {
            return "a data byte where an event must begin";
        }
        std::string_view data;
        if (!in.take(static_cast<std::size_t>(dataByteCount(runningStatus)), data)) {
            return "an event runs past the end of its track";
        }
        for (char d : data) {
            if (static_cast<std::uint8_t>(d) >= 0x80) {
                return "a status byte where a data byte must stand";
            }
        }
        event.message[0] = static_cast<char>(runningStatus);
        data.copy(event.message + 1, data.size());
        event.messageSize = static_cast<std::uint8_t>(1 + data.size());
        take(event, std::string_view());
    }
    return {};
}

// The events of one track chunk, their meta data appended to metaData. The track is walked
// twice, once to count, so that its events take one allocation of the size they need.
std::string readTrack(std::string_view chunk, std::vector<MidiFileEvent>& events,
                      std::string& metaData) {
    std::size_t count = 0;
    std::size_t metaBytes = 0;
    std::string damage = walkTrack(chunk, [&](const MidiFileEvent&, std::string_view data) {
        ++count;
        metaBytes += data.size();
    });
    if (!damage.empty()) {
        return damage;
    }
    events.reserve(count);
    metaData.reserve(metaData.size() + metaBytes);
    return walkTrack(chunk, [&](MidiFileEvent event, std::string_view data) {
        if (!event.isChannelMessage()) {
            event.dataOffset = static_cast<std::uint32_t>(metaData.size());
            event.dataSize = static_cast<std::uint32_t>(data.size());
            metaData += data;
        }
        events.push_back(event);
    });
}

} // namespace

MidiFileReadResult readMidiFile(std::string_view bytes) {
    if (bytes.size() > kLargestMidiFileBytes) {
        return tooLarge();
    }
    ByteReader in(bytes);
    std::string_view tag;
    std::uint32_t length = 0;
    std::uint32_t format = 0;
    std::uint32_t trackCount = 0;
    std::uint32_t division = 0;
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
    if ((division & 0x8000) != 0) {
        return refuse(MidiFileProblem::SmpteTime, "it counts time in SMPTE frames, not in beats");
    }
    if (division == 0) {
        return refuse(MidiFileProblem::SmpteTime, "its header gives no ticks a quarter note");
    }

    MidiFile file;
    file.format = static_cast<int>(format);
    file.ticksPerQuarter = static_cast<int>(division);
    while (file.tracks.size() < trackCount) {
        const std::size_t number = file.tracks.size() + 1;
        if (!in.take(4, tag) || !in.bigEndian(4, length)) {
            return refuse(MidiFileProblem::Damaged,
                          "the file ends before its track " + std::to_string(number),
                          MidiDamage::TrackMissing, number);
        }
        std::string_view chunk;
        if (!in.take(length, chunk)) {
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
        std::string damage = readTrack(chunk, events, file.metaData);
        if (!damage.empty()) {
            return refuse(MidiFileProblem::Damaged,
                          "track " + std::to_string(number) + " is damaged: " + damage,
                          MidiDamage::TrackBroken, number);
        }
        file.tracks.push_back(std::move(events));
    }
    return {std::move(file), MidiFileProblem::None, {}, MidiDamage::None, 0, 0};
}

MidiFileReadResult readMidiFileAt(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return refuse(MidiFileProblem::Unreadable, std::strerror(errno));
    }
    struct stat status {};
    std::string bytes;
    std::string error;
    if (::fstat(fd, &status) != 0) {
        error = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
    } else if (S_ISREG(status.st_mode) &&
               static_cast<std::uint64_t>(status.st_size) > kLargestMidiFileBytes) {
        ::close(fd);
        return tooLarge();
    } else {
        // At most one byte more than the limit: a file that grows while it is read, or one whose
        // size the system does not tell (a pipe), is held to the limit all the same.
        std::size_t want = kLargestMidiFileBytes + 1;
        bytes.resize(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : want);
        std::size_t have = 0;
        while (have < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                error = std::strerror(errno);
                break;
            }
            if (got == 0) {
                break;
            }
            have += static_cast<std::size_t>(got);
            if (have == bytes.size() && have < want) {
                bytes.resize(std::min(want, bytes.size() * 2)); // it grew as it was read
            }
        }
        bytes.resize(have);
    }
    ::close(fd);
    if (!error.empty()) {
        return refuse(MidiFileProblem::Unreadable, error);
    }
    return readMidiFile(bytes);
}

} // namespace tastoria
