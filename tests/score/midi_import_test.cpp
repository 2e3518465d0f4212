/*
 * Tests MIDI import from end to end. Files are built byte by byte from tracks, read, and their
 * notes gathered into parts. The notes are laid on a grid of steps and placed on the built-in key
 * map as GBK score text. The table cases compare the score in UTF-8, the step length and the
 * placement counts, or expect a failure that has a detail and no text. The second test runs the
 * stages one by one: reading, listing parts, the default choice of parts, and importing chosen
 * parts.
 */
#include "score/midi_import.h"
#include "support/midi_file_builder.h"
#include "text/gbk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::midiFile;
using test::MidiTrackBuilder;
using testing::HasSubstr;

// Eighth notes at 120 beats a minute (96 ticks a quarter): one every 250 ms.
constexpr std::uint32_t kEighth = 48;

// Each note lasts kEighth ticks and the next starts at once. At 96 ticks a quarter and 120 beats a
// minute, the notes fall 250 ms apart.
MidiTrackBuilder melody(std::initializer_list<int> notes, int channel = 0) {
    MidiTrackBuilder track;
    std::uint32_t delta = 0;
    for (int note : notes) {
        track.noteOn(delta, note, channel).noteOff(kEighth, note, channel);
        delta = 0;
    }
    return track;
}

// The defaults fit a three-note melody of eighths: a 250 ms step, and three notes placed with none
// moved or left out.
struct ImportCase {
    std::string name;
    std::string file;
    MidiImportOptions options;
    std::string score; // UTF-8; empty when the import must fail
    int stepMs = 250;
    PlacementCounts counts{3, 0, 0};
};

TEST(MidiImportTest, FilesBecomeTheScoresThatPlayThem) {
    // The conductor track holds only a tempo of 500000 µs a quarter, which is 120 beats a minute.
    const std::string conductor = MidiTrackBuilder().tempo(0, 500000).end().bytes();
    const std::string cde = melody({60, 62, 64}).end().bytes();
    MidiImportOptions stepGiven;
    stepGiven.stepMs = 125;
    // With a 250 ms step each "-" is one empty step and parentheses hold one step's tokens. In the
    // tempo-change case the notes fall at 0, 500 and 1000 ms. After tick 192 a quarter lasts 250
    // ms, so the next notes fall at 1250 and 1500, giving O-P-QRS. A 125 ms step given in the
    // options doubles the grid, so a rest appears between notes. The last three cases must fail: a
    // file cut off, an SMPTE time division, and a file with no notes.
    ImportCase cases[] = {
        {"format 0", midiFile(0, 96, {cde}), {}, "OPQ"},
        {"format 1 with a conductor track", midiFile(1, 96, {conductor, cde}), {}, "OPQ"},
        {"running status, note-on at velocity 0 as note-off",
         midiFile(0, 96,
                  {MidiTrackBuilder()
                       .event(0, {0x90, 60, 80})
                       .event(kEighth, {60, 0})
                       .event(0, {62, 80})
                       .event(kEighth, {62, 0})
                       .event(0, {64, 80})
                       .end(kEighth)
                       .bytes()}),
         {},
         "OPQ"},
        {"a tempo change mid-file: quarters of 500 ms, then of 250 ms",
         midiFile(1, 96,
                  {MidiTrackBuilder().tempo(0, 500000).tempo(192, 250000).end().bytes(),
                   MidiTrackBuilder()
                       .noteOn(0, 60)
                       .noteOn(96, 62)
                       .noteOn(96, 64)
                       .noteOn(96, 65)
                       .noteOn(96, 67)
                       .end()
                       .bytes()}),
         {},
         "O-P-QRS",
         250,
         {5, 0, 0}},
        {"a chord and a rest",
         midiFile(0, 96,
                  {MidiTrackBuilder()
                       .noteOn(0, 60)
                       .noteOn(0, 64)
                       .noteOn(0, 67)
                       .noteOn(kEighth, 62)
                       .noteOn(2 * kEighth, 64)
                       .end()
                       .bytes()}),
         {},
         "(OQS)P-Q",
         250,
         {5, 0, 0}},
        {"notes beyond the map: octave words (kept for the last note), a note moved by octaves",
         midiFile(0, 96, {melody({24, 100, 127, 60}).end().bytes()}),
         {},
         "(八减A)(八加回)(⑤)H",
         250,
         {4, 1, 0}},
        {"the drum channel is left out",
         midiFile(1, 96, {cde, melody({36, 38, 42}, kDrumChannel).end().bytes()}),
         {},
         "OPQ"},
        {"zero-length notes",
         midiFile(0, 96,
                  {MidiTrackBuilder()
                       .noteOn(0, 60)
                       .noteOff(0, 60)
                       .noteOn(kEighth, 62)
                       .noteOff(0, 62)
                       .noteOn(kEighth, 64)
                       .noteOff(0, 64)
                       .end()
                       .bytes()}),
         {},
         "OPQ"},
        {"overlapping notes of one pitch",
         midiFile(0, 96,
                  {MidiTrackBuilder()
                       .noteOn(0, 60)
                       .noteOn(kEighth, 60)
                       .noteOff(kEighth, 60)
                       .noteOff(0, 60)
                       .noteOn(0, 62)
                       .end()
                       .bytes()}),
         {},
         "OOP"},
        {"an empty track", midiFile(1, 96, {MidiTrackBuilder().end().bytes(), cde}), {}, "OPQ"},
        {"the first program change is the instrument word",
         midiFile(0, 96, {MidiTrackBuilder().event(0, {0xC0, 5}).bytes() + cde}),
         {},
         "(05乐O)PQ"},
        {"a step given", midiFile(0, 96, {cde}), stepGiven, "O-P-Q", 125},
        {"truncated", midiFile(0, 96, {cde}).substr(0, 30), {}, ""},
        {"SMPTE time", midiFile(0, 0xE728, {cde}), {}, ""},
        {"no notes", midiFile(1, 96, {conductor}), {}, ""},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidiImportResult result = importMidiFile(c.file, c.options, KeyMap::builtInEntries());
        // An empty expected score marks a case that must fail. Such a case must give a reason in
        // detail and no score text.
        if (c.score.empty()) {
            EXPECT_FALSE(result.ok());
            EXPECT_FALSE(result.detail.empty());
            EXPECT_TRUE(result.scoreText.empty());
            continue;
        }
        // ASSERT returns from the whole test body, so a failed import also skips the cases after
        // it.
        ASSERT_TRUE(result.ok()) << result.detail;
        EXPECT_EQ(gbkToUtf8(result.scoreText), c.score);
        EXPECT_EQ(result.grid.stepMs, c.stepMs);
        EXPECT_EQ(result.counts.placed, c.counts.placed);
        EXPECT_EQ(result.counts.moved, c.counts.moved);
        EXPECT_EQ(result.counts.leftOut, c.counts.leftOut);
    }
}

TEST(MidiImportTest, ListsThePartsAndTakesTheChosenOnes) {
    // The one format-0 track holds a name, two notes each on channels 0 and 1, and drums. It ends
    // with a program change of 33 on channel 1. That change comes after every note, yet it still
    // becomes part 1's first program.
    std::string format0 = MidiTrackBuilder().name("Band").bytes() + melody({72, 74}, 0).bytes() +
                          melody({48, 50}, 1).bytes() +
                          melody({36, 38}, kDrumChannel).event(0, {0xC1, 33}).end().bytes();
    MidiFileReadResult read = readMidiFile(midiFile(0, 96, {format0}));
    ASSERT_TRUE(read.file) << read.error;
    MidiFileNotes notes = collectMidiNotes(*read.file);
    // Parts follow the channels in order, so the drum part is index 2. Every part takes the
    // track's name.
    ASSERT_EQ(notes.parts.size(), 3u) << "a part for each channel of the one track";
    EXPECT_EQ(notes.parts[1].name, "Band");
    EXPECT_EQ(notes.parts[1].channel, 1);
    EXPECT_EQ(notes.parts[1].firstProgram, 33);
    EXPECT_EQ(notes.parts[1].noteCount, 2);
    EXPECT_EQ(notes.parts[1].lowest, 48);
    EXPECT_EQ(notes.parts[1].highest, 50);
    EXPECT_TRUE(notes.parts[2].isDrums());
    // The default choice leaves out the drum part.
    EXPECT_EQ(defaultParts(notes), (std::vector<int>{0, 1}));

    // The chosen list overrides the default. The parts were written one after another in the same
    // track, so the drums start after the four eighths of the other parts. That gives four empty
    // steps, then 36 and 38 as A and B.
    MidiImportOptions drumsOnly;
    drumsOnly.parts = std::vector<int>{2};
    MidiImportResult drums = importMidiNotes(notes, drumsOnly, KeyMap::builtInEntries());
    ASSERT_TRUE(drums.ok()) << drums.detail;
    EXPECT_EQ(gbkToUtf8(drums.scoreText), "----AB");
    // Part indices count from 0, but the detail names tracks from 1, so index 3 is reported as
    // track 4.
    MidiImportOptions missing;
    missing.parts = std::vector<int>{3};
    EXPECT_THAT(importMidiNotes(notes, missing, KeyMap::builtInEntries()).detail,
                HasSubstr("no track 4"));
}

} // namespace
} // namespace tastoria
