#pragma once

#include "sound/midi_file_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace tastoria {

// The channel that General MIDI gives to drums (channel 10, 0-based 9).
inline constexpr int kDrumChannel = 9;

// One part of a file that can be chosen for a score: the notes of one track on one channel. A
// track that plays on several channels (every format 0 file does) gives one part a channel.
struct MidiPart {
    int track = 0;                   // 0-based, in file order
    int channel = 0;                 // 0 … 15
    std::string name;                // the track's name as the file spells it (bytes), or empty
    std::optional<int> firstProgram; // the part's first program change, 0 … 127
    int noteCount = 0;
    int lowest = 0; // the lowest and highest note, 0 … 127 (0 and 0 without notes)
    int highest = 0;

    bool isDrums() const { return channel == kDrumChannel; }
};

// One note-on (a velocity above 0) at its time through the tempo map.
struct MidiNoteOnset {
    double ms = 0.0;
    int pitch = 0;
    int part = 0; // index into MidiFileNotes::parts
};

// What a score is made from: the parts with notes and every note onset, in time order.
struct MidiFileNotes {
    std::vector<MidiPart> parts; // in order of track, then channel; only parts with notes
    std::vector<MidiNoteOnset> onsets;
    // Step lengths that the file's own beat suggests: each tempo's quarter note divided by 1, 2,
    // 3, 4, 6, 8, 12 and 16, in milliseconds.
    std::vector<double> beatGridsMs;
    // The length of a bar at the first tempo and time signature, in milliseconds (a 4/4 bar when
    // the file gives no time signature).
    double barMs = 2000.0;
    // For each part, the time of its first program change (to find the first one of a choice).
    std::vector<double> firstProgramMs;
};

// Reads the notes of a file: the tempo map (every tempo event of every track; 120 beats a minute
// until the first) turns ticks into milliseconds. Note-ons with velocity 0 count as note-offs.
MidiFileNotes collectMidiNotes(const MidiFile& file);

} // namespace tastoria
