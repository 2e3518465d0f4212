#pragma once

// Builds standard MIDI files byte by byte for the tests, so that a test can make exactly the file
// it needs (running status, tempo changes, damaged chunks). Header-only (see audio_analysis.h).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tastoria::test {

inline std::string midiBytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// One track's events; end() appends the end-of-track event.
class MidiTrackBuilder {
public:
    // A delta time and the event's bytes as they stand in the file (a status byte may be left
    // out for running status).
    MidiTrackBuilder& event(std::uint32_t delta, std::initializer_list<int> bytes) {
        variableLength(delta);
        m_bytes += midiBytes(bytes);
        return *this;
    }
    MidiTrackBuilder& noteOn(std::uint32_t delta, int note, int channel = 0, int velocity = 100) {
        return event(delta, {0x90 | channel, note, velocity});
    }
    MidiTrackBuilder& noteOff(std::uint32_t delta, int note, int channel = 0) {
        return event(delta, {0x80 | channel, note, 0});
    }
    MidiTrackBuilder& tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
        return event(delta, {0xFF, 0x51, 3, static_cast<int>(usPerQuarter >> 16 & 0xFF),
                             static_cast<int>(usPerQuarter >> 8 & 0xFF),
                             static_cast<int>(usPerQuarter & 0xFF)});
    }
    MidiTrackBuilder& name(const std::string& text) {
        variableLength(0);
        m_bytes += midiBytes({0xFF, 0x03, static_cast<int>(text.size())}) + text;
        return *this;
    }
    MidiTrackBuilder& end(std::uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0}); }

    const std::string& bytes() const { return m_bytes; }

private:
    void variableLength(std::uint32_t value) {
        std::string out(1, static_cast<char>(value & 0x7F));
        while ((value >>= 7) != 0) {
            out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
        }
        m_bytes += out;
    }

    std::string m_bytes;
};

inline std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
    return out;
}

// A whole file: header (format, division as stored) and one chunk per track.
inline std::string midiFile(int format, int division, const std::vector<std::string>& tracks) {
    std::string out = "MThd" + bigEndian(6, 4) + bigEndian(static_cast<std::uint32_t>(format), 2) +
                      bigEndian(static_cast<std::uint32_t>(tracks.size()), 2) +
                      bigEndian(static_cast<std::uint32_t>(division), 2);
    for (const std::string& track : tracks) {
        out += "MTrk" + bigEndian(static_cast<std::uint32_t>(track.size()), 4) + track;
    }
    return out;
}

} // namespace tastoria::test
