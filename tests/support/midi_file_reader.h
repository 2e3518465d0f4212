#pragma once

// Reads back the standard MIDI files that our writer makes, independently of it, for the tests:
// the header, and the events of each track with their absolute ticks. Header-only (see
// audio_analysis.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tastoria::test {

struct MidiFileEvent {
    std::uint64_t tick = 0;      // absolute: the sum of the delta times so far
    std::uint32_t deltaTime = 0; // as stored
    int metaType = -1;           // the type of a meta event (0x51 tempo, 0x2F end of track)
    std::string bytes;           // a channel message (status and data), or a meta event's data
};

struct MidiFileContents {
    int format = -1;
    int trackCount = 0;
    int division = 0;
    std::vector<std::vector<MidiFileEvent>> tracks;
};

// nullopt when the bytes are not a well-formed file: a chunk that overruns, a delta time longer
// than four bytes, a data byte where a status byte must stand (running status is not expected),
// a track that does not end with its end-of-track event.
inline std::optional<MidiFileContents> readMidiFile(const std::string& file) {
    std::size_t at = 0;
    auto byte = [&](std::uint8_t& value) {
        if (at >= file.size()) {
            return false;
        }
        value = static_cast<std::uint8_t>(file[at++]);
        return true;
    };
    auto bigEndian = [&](int size, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            value = value << 8 | b;
        }
        return true;
    };
    auto variableLength = [&](std::uint32_t& value) {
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
    };
    auto take = [&](std::size_t size, std::string& out) {
        if (file.size() - at < size) {
            return false;
        }
        out = file.substr(at, size);
        at += size;
        return true;
    };

    MidiFileContents contents;
    std::string tag;
    std::uint32_t length = 0, format = 0, tracks = 0, division = 0;
    if (!take(4, tag) || tag != "MThd" || !bigEndian(4, length) || length != 6 ||
        !bigEndian(2, format) || !bigEndian(2, tracks) || !bigEndian(2, division)) {
        return std::nullopt;
    }
    contents.format = static_cast<int>(format);
    contents.trackCount = static_cast<int>(tracks);
    contents.division = static_cast<int>(division);
    for (std::uint32_t t = 0; t < tracks; ++t) {
        if (!take(4, tag) || tag != "MTrk" || !bigEndian(4, length) || file.size() - at < length) {
            return std::nullopt;
        }
        const std::size_t end = at + length;
        std::vector<MidiFileEvent> events;
        std::uint64_t tick = 0;
        bool ended = false;
        while (at < end && !ended) {
            MidiFileEvent event;
            std::uint8_t status = 0;
            if (!variableLength(event.deltaTime) || !byte(status)) {
                return std::nullopt;
            }
            tick += event.deltaTime;
            event.tick = tick;
            if (status == 0xFF) {
                std::uint8_t type = 0;
                std::uint32_t size = 0;
                if (!byte(type) || !variableLength(size) || !take(size, event.bytes)) {
                    return std::nullopt;
                }
                event.metaType = type;
                ended = type == 0x2F;
            } else if (status >= 0x80 && status < 0xF0) {
                std::size_t dataBytes = (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
                std::string data;
                if (!take(dataBytes, data)) {
                    return std::nullopt;
                }
                for (char d : data) {
                    if (static_cast<std::uint8_t>(d) >= 0x80) {
                        return std::nullopt;
                    }
                }
                event.bytes = static_cast<char>(status) + data;
            } else {
                return std::nullopt;
            }
            events.push_back(event);
        }
        if (!ended || at != end) {
            return std::nullopt;
        }
        contents.tracks.push_back(std::move(events));
    }
    if (at != file.size()) {
        return std::nullopt;
    }
    return contents;
}

} // namespace tastoria::test
