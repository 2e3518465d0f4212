/*
 * Builds standard MIDI files byte by byte with the test builders, reads them back with
 * readMidiFile and checks what comes out. The first test reads the same melody track as format 0
 * alone and as format 1 behind a conductor track, and expects events at absolute ticks, with
 * running status expanded and system exclusive dropped. The second goes through a table of good,
 * borderline and broken files, expecting either channel messages or an error text and a problem
 * kind. channelMessages reduces a track to tick and message bytes, so comparisons ignore meta
 * events.
 */
#include "sound/midi_file_reader.h"
#include "support/midi_file_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::midiBytes;
using test::midiFile;
using test::MidiTrackBuilder;
using testing::HasSubstr;

// The channel messages of a track as (tick, bytes).
std::vector<std::pair<std::uint64_t, std::string>>
channelMessages(const std::vector<MidiFileEvent>& track) {
    std::vector<std::pair<std::uint64_t, std::string>> messages;
    for (const MidiFileEvent& event : track) {
        // Meta events such as the track name and the end of track are left out, so only note,
        // program and similar messages are compared.
        if (event.isChannelMessage()) {
            messages.emplace_back(event.tick, event.messageBytes());
        }
    }
    return messages;
}

TEST(MidiFileReaderTest, ReadsBothFormatsWithRunningStatusAndSkipsSystemExclusive) {
    // Used only in format 1, where it becomes the first track and sets a tempo of 400000
    // microseconds a quarter at tick 0.
    std::string conductor = MidiTrackBuilder().tempo(0, 400000).end().bytes();
    // Deltas add up to absolute ticks 0, 96, 192, then 192 + 0x4000 = 16576 twice; 0x4000 needs
    // more than 14 bits, so its variable-length delta takes three bytes.
    std::string melody = MidiTrackBuilder()
                             .name("Melody")
                             .event(0, {0xF0, 3, 0x7E, 0x09, 0xF7}) // system exclusive, skipped
                             .event(0, {0x90, 60, 90})
                             .event(96, {62, 90})      // running status: another note-on
                             .event(96, {60, 0})       // and a note-on at velocity 0
                             .event(0x4000, {0xC1, 5}) // a delta of three bytes
                             .event(0, {7})            // running status with one data byte
                             .end()
                             .bytes();
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        std::vector<std::string> tracks = {melody};
        if (format == 1) {
            // The conductor goes in front, so in both formats the melody is the last track, read
            // below through back().
            tracks.insert(tracks.begin(), conductor);
        }
        MidiFileReadResult read = readMidiFile(midiFile(format, 96, tracks));
        ASSERT_TRUE(read.file) << read.error;
        EXPECT_EQ(read.file->format, format);
        EXPECT_EQ(read.file->ticksPerQuarter, 96);
        ASSERT_EQ(read.file->tracks.size(), tracks.size());
        const std::vector<MidiFileEvent>& track = read.file->tracks.back();
        EXPECT_EQ(track.front().metaType, kMetaTrackName);
        // bytesOf gives the payload of a meta event, here the track's name text.
        EXPECT_EQ(read.file->bytesOf(track.front()), "Melody");
        EXPECT_EQ(track.back().metaType, kMetaEndOfTrack);
        using Message = std::pair<std::uint64_t, std::string>;
        // Running-status events come back whole: the bare data 62 90 becomes 0x90 62 90, and the
        // single 7 becomes 0xC1 7.
        EXPECT_EQ(channelMessages(track),
                  (std::vector<Message>{{0, midiBytes({0x90, 60, 90})},
                                        {96, midiBytes({0x90, 62, 90})},
                                        {192, midiBytes({0x90, 60, 0})},
                                        {192 + 0x4000, midiBytes({0xC1, 5})},
                                        {192 + 0x4000, midiBytes({0xC1, 7})}}));
    }
}

TEST(MidiFileReaderTest, RefusesWhatIsNotAReadableFile) {
    std::string notes = MidiTrackBuilder().noteOn(0, 60).noteOff(96, 60).end().bytes();
    std::string good = midiFile(0, 96, {notes});
    // A valid header for format 0 with one track at 96 ticks, then a two-byte chunk of a type the
    // reader does not know, then the real track; the reader has to step over the unknown chunk by
    // its stated length.
    std::string unknownChunk = "MThd" + test::bigEndian(6, 4) + test::bigEndian(0, 2) +
                               test::bigEndian(1, 2) + test::bigEndian(96, 2) + "XFIR" +
                               test::bigEndian(2, 4) + "ab" + "MTrk" +
                               test::bigEndian(static_cast<std::uint32_t>(notes.size()), 4) + notes;
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason; // empty: the file reads
    } cases[] = {
        {"a good file", good, ""},
        {"as large as a file may be", good + std::string(kLargestMidiFileBytes - good.size(), 0),
         ""},
        {"larger than a file may be",
         good + std::string(kLargestMidiFileBytes + 1 - good.size(), 0), "larger than 16 MB"},
        {"a chunk of another kind is ignored", unknownChunk, ""},
        {"no end of track", midiFile(0, 96, {MidiTrackBuilder().noteOn(0, 60).bytes()}), ""},
        {"empty", "", "not a standard MIDI file"},
        {"a text file", "qwe(rt)", "not a standard MIDI file"},
        {"SMPTE time", midiFile(0, 0xE728, {notes}), "SMPTE"},
        {"no ticks", midiFile(0, 0, {notes}), "no ticks"},
        {"format 2", midiFile(2, 96, {notes}), "format 2"},
        {"truncated inside a track", good.substr(0, good.size() - 3), "ends inside track 1"},
        {"truncated before a track", midiFile(1, 96, {notes, notes}).substr(0, good.size()),
         "ends before its track 2"},
        {"truncated header", good.substr(0, 11), "ends inside its header"},
        {"data byte first", midiFile(0, 96, {MidiTrackBuilder().event(0, {60, 90}).bytes()}),
         "data byte where an event must begin"},
        {"an event cut by its track's end",
         midiFile(0, 96, {MidiTrackBuilder().event(0, {0x90, 60}).bytes()}),
         "runs past the end of its track"},
        {"a meta event longer than its track",
         midiFile(0, 96, {MidiTrackBuilder().event(0, {0xFF, 0x03, 0x7F, 'a'}).bytes()}),
         "runs past the end of its track"},
        {"a delta of five bytes",
         midiFile(0, 96, {midiBytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 90})}),
         "runs past the end of its track"},
        {"a status byte as data",
         midiFile(0, 96, {MidiTrackBuilder().event(0, {0x90, 60, 0x90}).bytes()}),
         "status byte where a data byte must stand"},
        {"a system message", midiFile(0, 96, {MidiTrackBuilder().event(0, {0xF8}).bytes()}),
         "system message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFileReadResult read = readMidiFile(c.bytes);
        // Each file that reads has a note on and a note off in its first track, except the one
        // without an end of track, which was built with a note on alone. Zero padding up to
        // exactly kLargestMidiFileBytes still reads, while one byte more is refused.
        if (c.reason.empty()) {
            ASSERT_TRUE(read.file) << read.error;
            EXPECT_EQ(channelMessages(read.file->tracks.at(0)).size(),
                      c.name == "no end of track" ? 1u : 2u);
        } else {
            EXPECT_FALSE(read.file);
            EXPECT_THAT(read.error, HasSubstr(c.reason));
            // A division with its top bit set (0xE728) and a division of zero ticks both report
            // SmpteTime; every other refused file must report some other problem.
            EXPECT_EQ(read.problem == MidiFileProblem::SmpteTime,
                      c.reason == "SMPTE" || c.reason == "no ticks");
            // Every refused file names a problem, so a caller can tell any failure from success by
            // the problem alone.
            EXPECT_NE(read.problem, MidiFileProblem::None);
        }
    }
}

} // namespace
} // namespace tastoria
