/*
 * Turns a parsed MIDI file into timed note onsets grouped by track and channel. A tempo map is
 * built first from every tempo event of every track, and each note-on and program change gets its
 * millisecond time from it. Onsets are collected in one pass with a temporary track-and-channel
 * code as their part. Once the parts with notes are known, the onsets are renumbered against those
 * parts, which are listed by track, then channel. Last, the onsets are sorted by time, and the
 * beat grids and bar length are derived from the tempo map and the first time signature.
 */
#include "score/midi_file_notes.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tastoria {
namespace {

constexpr double kDefaultTempoUs = 500000.0; // 120 quarter notes a minute

// A tempo event as read from the file: from tick on, a quarter note lasts usPerQuarter
// microseconds.
struct TempoChange {
    std::uint64_t tick;
    double usPerQuarter;
};

// Milliseconds of every tick through the tempo map. Ticks are asked for in any order, so each
// query finds its segment by binary search.
class TempoMap {
public:
    TempoMap(std::vector<TempoChange> changes, int ticksPerQuarter)
        : m_ticksPerQuarter(ticksPerQuarter) {
        // The sort is stable, so tempo events at the same tick keep their track-then-file order,
        // and the loop below keeps the last of them.
        std::stable_sort(
            changes.begin(), changes.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        // The default segment at tick 0 ensures that ms() finds a segment at or before any tick. A
        // tempo event at tick 0 overwrites this segment's tempo instead of adding a segment.
        m_segments.push_back({0, kDefaultTempoUs, 0.0});
        for (const TempoChange& change : changes) {
            Segment& last = m_segments.back();
            // This is computed from the previous segment before it changes, so a new segment
            // starts at the time the old one had reached.
            double startMs = msAt(last, change.tick);
            if (change.tick == last.tick) {
                last.usPerQuarter = change.usPerQuarter; // the last one at a tick counts
            } else {
                m_segments.push_back({change.tick, change.usPerQuarter, startMs});
            }
        }
    }

    // upper_bound gives the first segment starting after tick, and the one before it holds the
    // tick. Example at 480 ticks a quarter: the default tempo runs to a change at tick 960
    // (startMs 1000) to 250000 µs, so tick 1440 gives 1000 + 480 × 250000 / 1000 / 480 = 1250 ms.
    double ms(std::uint64_t tick) const {
        auto after = std::upper_bound(
            m_segments.begin(), m_segments.end(), tick,
            [](std::uint64_t t, const Segment& segment) { return t < segment.tick; });
        return msAt(*std::prev(after), tick);
    }

    // One tempo per segment, in tick order, starting with the default 500000 unless a tick-0 event
    // replaced it.
    std::vector<double> tempos() const {
        std::vector<double> list;
        for (const Segment& segment : m_segments) {
            list.push_back(segment.usPerQuarter);
        }
        return list;
    }

    double firstTempo() const { return m_segments.front().usPerQuarter; }

private:
    struct Segment {
        std::uint64_t tick;
        double usPerQuarter;
        double startMs;
    };

    // Ticks times microseconds per quarter, divided by 1000 for milliseconds and by ticks per
    // quarter. The tick must not lie before the segment's start, because the subtraction is
    // unsigned.
    double msAt(const Segment& segment, std::uint64_t tick) const {
        return segment.startMs + static_cast<double>(tick - segment.tick) * segment.usPerQuarter /
                                     1000.0 / m_ticksPerQuarter;
    }

    int m_ticksPerQuarter;
    std::vector<Segment> m_segments;
};

TempoMap tempoMapOf(const MidiFile& file) {
    std::vector<TempoChange> changes;
    for (const std::vector<MidiFileEvent>& track : file.tracks) {
        for (const MidiFileEvent& event : track) {
            const std::string_view data = file.bytesOf(event);
            // A tempo event holds three big-endian bytes of microseconds per quarter note. Events
            // of any other length, and a tempo of 0, are ignored.
            if (event.metaType == kMetaTempo && data.size() == 3) {
                auto b = [&](std::size_t i) {
                    return static_cast<std::uint8_t>(data[i]);
                };
                std::uint32_t us = b(0) << 16 | b(1) << 8 | b(2);
                if (us > 0) {
                    changes.push_back({event.tick, static_cast<double>(us)});
                }
            }
        }
    }
    return TempoMap(std::move(changes), file.ticksPerQuarter);
}

// Quarter notes in a bar of the file's first time signature; 4 without one.
double barQuarters(const MidiFile& file) {
    // Keeps the earliest valid time signature across all tracks. Within a track, the loop stops at
    // the first one it takes.
    const MidiFileEvent* first = nullptr;
    for (const std::vector<MidiFileEvent>& track : file.tracks) {
        for (const MidiFileEvent& event : track) {
            if (event.metaType == kMetaTimeSignature && file.bytesOf(event).size() >= 2 &&
                (first == nullptr || event.tick < first->tick)) {
                first = &event;
                break;
            }
        }
    }
    if (first == nullptr) {
        return 4.0;
    }
    const std::string_view data = file.bytesOf(*first);
    int numerator = static_cast<std::uint8_t>(data[0]);
    // The denominator is stored as a power of two, capped here at 6. Example 6/8: bytes 6 and 3
    // give 6 × 4 / 8 = 3 quarters. A numerator of 0 gives 0 and falls back to 4.
    int denominatorPower = std::min<int>(static_cast<std::uint8_t>(data[1]), 6);
    double quarters = numerator * 4.0 / (1 << denominatorPower);
    return quarters > 0.0 ? quarters : 4.0;
}

// Gathers one track-and-channel part while the tracks are read; hasNotes decides whether it
// becomes one of the result's parts.
struct PartBuilder {
    MidiPart part;
    double firstProgramMs = 0.0;
    bool hasNotes = false;
};

} // namespace

MidiFileNotes collectMidiNotes(const MidiFile& file) {
    const TempoMap tempoMap = tempoMapOf(file);
    MidiFileNotes notes;

    // Parts in order of track and channel; programs remembered for parts that later get notes.
    // Until the parts are known, an onset's part holds its track and channel (track * 16 +
    // channel): the onsets are made once, in a vector of the size they need.
    std::map<std::pair<int, int>, PartBuilder> builders;
    // Counted first so the onsets vector is allocated once. This test must match the one that
    // pushes onsets below.
    std::size_t noteOns = 0;
    for (const std::vector<MidiFileEvent>& track : file.tracks) {
        for (const MidiFileEvent& event : track) {
            noteOns +=
                event.isChannelMessage() && (event.status() >> 4) == 0x9 && event.data2() > 0;
        }
    }
    notes.onsets.reserve(noteOns);
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        std::string name;
        for (const MidiFileEvent& event : file.tracks[t]) {
            // Only the track's first name event is kept. It is given to every part of the track,
            // including parts whose events come before it.
            if (event.metaType == kMetaTrackName && name.empty()) {
                name = file.bytesOf(event);
            }
            if (!event.isChannelMessage()) {
                continue;
            }
            const int kind = event.status() >> 4;
            // An onset stores this key as track × 16 + channel: for example, track 2 channel 9 is
            // 41, decoded later by / 16 and % 16.
            const std::pair<int, int> key{static_cast<int>(t), event.status() & 0x0F};
            if (kind == 0x9 && event.data2() > 0) {
                notes.onsets.push_back(
                    {tempoMap.ms(event.tick), event.data1(), key.first * 16 + key.second});
                builders[key].hasNotes = true;
            } else if (kind == 0xC) {
                // A program change creates a builder even without notes. Only the first program
                // change of each part is kept, together with its time.
                PartBuilder& builder = builders[key];
                if (!builder.part.firstProgram) {
                    builder.part.firstProgram = event.data1();
                    builder.firstProgramMs = tempoMap.ms(event.tick);
                }
            }
        }
        // Fills in track, channel and name for the builders of the track just read; builders of
        // earlier tracks are left as they are.
        for (auto& [key, builder] : builders) {
            if (key.first == static_cast<int>(t)) {
                builder.part.track = key.first;
                builder.part.channel = key.second;
                builder.part.name = name;
            }
        }
    }

    std::map<std::pair<int, int>, int> partIndex;
    // Map order makes parts come out by track, then channel, and it keeps firstProgramMs parallel
    // to parts.
    for (auto& [key, builder] : builders) {
        if (builder.hasNotes) {
            partIndex[key] = static_cast<int>(notes.parts.size());
            notes.parts.push_back(builder.part);
            notes.firstProgramMs.push_back(builder.firstProgramMs);
        }
    }
    for (MidiNoteOnset& onset : notes.onsets) {
        const int index = partIndex[{onset.part / 16, onset.part % 16}];
        MidiPart& part = notes.parts[static_cast<std::size_t>(index)];
        // The first onset of a part sets both bounds, so a lowest pitch of 0 is not taken from the
        // field's default.
        part.lowest = part.noteCount == 0 ? onset.pitch : std::min(part.lowest, onset.pitch);
        part.highest = part.noteCount == 0 ? onset.pitch : std::max(part.highest, onset.pitch);
        ++part.noteCount;
        onset.part = index;
    }
    // The sort is stable, so onsets at the same millisecond keep track and file order.
    std::stable_sort(notes.onsets.begin(), notes.onsets.end(),
                     [](const MidiNoteOnset& a, const MidiNoteOnset& b) { return a.ms < b.ms; });

    for (double usPerQuarter : tempoMap.tempos()) {
        // Eight grids per tempo segment: for example, 500000 µs gives 500, 250, 166.67, 125,
        // 83.33, 62.5, 41.67 and 31.25 ms. Segments sharing a tempo give repeated entries.
        for (int division : {1, 2, 3, 4, 6, 8, 12, 16}) {
            notes.beatGridsMs.push_back(usPerQuarter / 1000.0 / division);
        }
    }
    // Uses the first segment's tempo even when the first time signature comes later. Example: 4/4
    // at 500000 µs gives 4 × 500000 / 1000 = 2000 ms.
    notes.barMs = barQuarters(file) * tempoMap.firstTempo() / 1000.0;
    return notes;
}

} // namespace tastoria
