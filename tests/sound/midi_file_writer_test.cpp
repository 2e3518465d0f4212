/*
 * Checks that encodeMidiFile turns timed short messages into a format-0 MIDI file with one track,
 * 1000 ticks a quarter note and a tempo that makes a tick one millisecond, by reading each result
 * back through readMidiFile. readBack and trackOf wrap that reading. When a read fails they report
 * it and hand back an empty file or track. The cases cover tick rounding, messages a file cannot
 * carry, times that go backwards, gaps longer than one delta time, and writing to disk.
 */
#include "sound/midi_file_reader.h"
#include "sound/midi_file_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// Each value is narrowed to char, so expected bytes can hold 0 and values from 128 to 255 written
// as plain numbers.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// A file that must read back with a single track, ending with its end of track.
MidiFile readBack(const std::string& bytes) {
    MidiFileReadResult read = readMidiFile(bytes);
    EXPECT_TRUE(read.file.has_value()) << read.error;
    // Failed reads and results with other than one track come back as an empty MidiFile, so
    // trackOf yields no events and the callers' size checks fail instead of indexing a missing
    // track.
    if (!read.file || read.file->tracks.size() != 1) {
        return {};
    }
    EXPECT_EQ(read.file->tracks[0].back().metaType, kMetaEndOfTrack);
    return std::move(*read.file);
}

std::vector<MidiFileEvent> trackOf(const std::string& bytes) {
    MidiFile file = readBack(bytes);
    return file.tracks.empty() ? std::vector<MidiFileEvent>() : file.tracks[0];
}

// Each message is a time in milliseconds and a packed message, with the status in the low byte and
// the data bytes above it. The length of 12000 puts the end of track past the last note off at
// 10300.
TEST(MidiFileWriterTest, OneTrackWithMillisecondTicks) {
    std::string file = encodeMidiFile({{0, 0x000000B0},     // bank select 0
                                       {0, 0x00FF05C0},     // program change 5 (data 2 ignored)
                                       {0, 0x007F4090},     // note on 64
                                       {150.9, 0x007F4A90}, // note on 74 in the 150th ms
                                       {150, 0x007F4080},   // note off 64
                                       {10300, 0x007F4A80}},
                                      12000);
    EXPECT_EQ(file.substr(0, 14), bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8}))
        << "format 0, one track, 1000 ticks a quarter note";
    MidiFileReadResult read = readMidiFile(file);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.file->format, 0);
    EXPECT_EQ(read.file->ticksPerQuarter, 1000);

    // The track opens with a tempo meta event at tick 0. The messages follow with their times cut
    // to whole ticks (150.9 becomes 150), then the end of track at the length. The program change
    // keeps only its one data byte.
    struct Expected {
        std::uint64_t tick;
        int metaType;
        std::string bytes;
    } expected[] = {
        {0, 0x51, bytes({0x0F, 0x42, 0x40})}, // 1,000,000 µs a quarter note: a tick is 1 ms
        {0, -1, bytes({0xB0, 0, 0})},
        {0, -1, bytes({0xC0, 5})},
        {0, -1, bytes({0x90, 64, 127})},
        {150, -1, bytes({0x90, 74, 127})},
        {150, -1, bytes({0x80, 64, 127})},
        {10300, -1, bytes({0x80, 74, 127})}, // a delta of 10150: two bytes
        {12000, 0x2F, ""},
    };
    const MidiFile readFile = readBack(file);
    ASSERT_EQ(readFile.tracks.size(), 1u);
    const std::vector<MidiFileEvent>& track = readFile.tracks[0];
    ASSERT_EQ(track.size(), std::size(expected));
    for (std::size_t i = 0; i < track.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(track[i].tick, expected[i].tick);
        EXPECT_EQ(track[i].metaType, expected[i].metaType);
        // For a meta event bytesOf gives only its data, three tempo bytes or none for the end of
        // track. For a channel message it gives the status and data bytes.
        EXPECT_EQ(readFile.bytesOf(track[i]), expected[i].bytes);
    }
}

// isFileChannelMessage must agree with the encoder. A writable message yields three events (tempo,
// message, end of track), and any other is left out, leaving two.
TEST(MidiFileWriterTest, LeavesOutWhatAFileCannotHold) {
    struct Case {
        std::uint32_t packed;
        bool writable;
    } cases[] = {
        {0x007F4090, true},  {0x00007FE0, true},  {0x00FF7FD0, true}, // data 2 unused
        {0x00000040, false},                                          // no status byte
        {0x007F8090, false},                                          // note 128
        {0x00804090, false},                                          // velocity 128
        {0x000000F8, false}, {0x000000FF, false},                     // not channel messages
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFileChannelMessage(c.packed), c.writable) << std::hex << c.packed;
        std::size_t events = trackOf(encodeMidiFile({{10, c.packed}}, 0)).size();
        EXPECT_EQ(events, c.writable ? 3u : 2u) << std::hex << c.packed;
    }
}

TEST(MidiFileWriterTest, TicksNeverGoBackAndLongGapsAreBridged) {
    // 0x0FFFFFFF is the largest delta a MIDI variable-length quantity holds, so the last message
    // lies five ticks beyond what one delta from tick 100 reaches.
    constexpr std::uint64_t kLate = 100 + 0x0FFFFFFF + 5; // more than one delta time holds
    // -5 is raised to tick 0 and the note off at 50 to 100, so no tick precedes the one written
    // before it.
    std::vector<MidiFileEvent> track =
        trackOf(encodeMidiFile({{-5, 0x007F3C90},
                                {100, 0x007F3E90},
                                {50, 0x007F3C80},
                                {static_cast<double>(kLate), 0x007F3E80}},
                               0));
    // Tempo events are left out; with a length of 0 the end of track falls on the last message.
    std::vector<std::uint64_t> ticks;
    for (const MidiFileEvent& event : track) {
        if (event.metaType == -1 || event.metaType == 0x2F) {
            ticks.push_back(event.tick);
        }
    }
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{0, 100, 100, kLate, kLate}));
    // Seven events: the opening tempo, four messages, one tempo repeated inside the gap, and the
    // end of track.
    EXPECT_EQ(track.size(), 7u) << "one repeated tempo bridges the long gap";
}

// writeMidiFile stores exactly the bytes of encodeMidiFile and returns false when the target
// folder does not exist.
TEST(MidiFileWriterTest, WritesWholeFilesOrNothing) {
    test::TempDir temp;
    std::vector<TimedMessage> messages = {{0, 0x007F3C90}, {500, 0x007F3C80}};
    ASSERT_TRUE(writeMidiFile(temp.file("a.mid"), messages, 500));
    EXPECT_EQ(test::readFile(temp.file("a.mid")), encodeMidiFile(messages, 500));
    EXPECT_FALSE(writeMidiFile(temp.file("missing/a.mid"), messages, 500));
}

} // namespace
} // namespace tastoria
