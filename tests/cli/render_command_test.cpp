// tastoria-cli render: the traced messages of a score as a WAV file from the built-in synth or
// as a standard MIDI file.
#include "cli/cli_run.h"
#include "sound/midi_file_reader.h"
#include "support/audio_analysis.h"
#include "text/gbk.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::CliResult;
using test::littleEndian;
using test::readFile;
using test::runCli;
using test::TempDir;
using testing::HasSubstr;

// A traced message packs the status in the low byte, then the first and second data bytes; program
// change (0xC) and channel pressure (0xD) carry one data byte, so 0x05C0 gives the two bytes C0 05
// and other kinds give three.
std::string packedBytes(std::uint32_t packed) {
    std::string bytes{static_cast<char>(packed & 0xFF), static_cast<char>(packed >> 8 & 0xFF)};
    int kind = (packed & 0xF0) >> 4;
    if (kind != 0xC && kind != 0xD) {
        bytes.push_back(static_cast<char>(packed >> 16 & 0xFF));
    }
    return bytes;
}

// The top-level help names both commands, and help for render exits 0.
TEST(RenderCommand, HelpListsTraceAndRender) {
    CliResult help = runCli("--help");
    EXPECT_THAT(help.out, HasSubstr("  render "));
    EXPECT_THAT(help.out, HasSubstr("  trace "));
    EXPECT_EQ(runCli("render --help").exitCode, 0);
}

TEST(RenderCommand, WavSoundsTheFirstNoteAtItsPitchAndKeepsTheTail) {
    TempDir temp;
    test::writeFile(temp.file("score.txt"), "o"); // middle C in the built-in key map
    std::string wav = temp.file("o.wav");
    CliResult result = runCli("render " + temp.file("score.txt") + " -o " + wav);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Using the SoundFont "));
    EXPECT_THAT(result.out, HasSubstr("Wrote " + wav));

    std::string bytes = readFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    // Header fields read are the channel count at byte 22, the sample rate at 24 and the data size
    // at 40: 4 bytes a stereo 16-bit frame × 441 frames per 10 ms × 1115 tens of milliseconds.
    EXPECT_EQ(littleEndian(bytes, 22, 2), 2u);
    EXPECT_EQ(littleEndian(bytes, 24, 4), 44100u);
    // One step, the ten-second tail up to the release, a second of release: 11.15 s.
    EXPECT_EQ(littleEndian(bytes, 40, 4), 4u * 441u * 1115u);
    std::vector<std::int16_t> samples;
    // Samples are 16-bit little-endian from byte 44, left and right interleaved; the ranges given
    // to leftChannel are in milliseconds.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, i, 2)));
    }
    EXPECT_GT(test::rms(test::leftChannel(samples, 100, 600)), 300.0) << "not silent";
    // Middle C is about 261.63 Hz; 2.6 Hz is a 1 % margin.
    EXPECT_NEAR(test::fundamentalHz(test::leftChannel(samples, 150, 550)), 261.63, 2.6);
    EXPECT_LT(test::rms(test::leftChannel(samples, 10900, 11150)), 30.0) << "released at 10.15 s";
}

TEST(RenderCommand, MidiFileHoldsTheTracedMessagesAtTheirTimes) {
    TempDir temp;
    std::string score = temp.file("score.txt");
    // One score with a chord, a run, transposition, octave and instrument words and a line break,
    // so several kinds of message reach the file.
    test::writeFile(score, gbk("qw(er){ty}调D*u八加i 3乐o\r\nq"));
    std::string midi = temp.file("out.mid");
    CliResult result = runCli("render " + score + " --instrument 5 --step 200 -o " + midi);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Wrote " + midi));

    MidiFileReadResult read = readMidiFile(readFile(midi));
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.file->format, 0);
    // 1000 ticks a quarter with the tempo 0x0F4240, 1,000,000 µs a quarter, makes a tick one
    // millisecond, so ticks compare directly with traced times.
    EXPECT_EQ(read.file->ticksPerQuarter, 1000);
    ASSERT_EQ(read.file->tracks.size(), 1u);
    const std::vector<MidiFileEvent>& track = read.file->tracks[0];
    ASSERT_GE(track.size(), 4u);
    EXPECT_EQ(track.front().metaType, 0x51);
    EXPECT_EQ(read.file->bytesOf(track.front()), std::string("\x0F\x42\x40", 3)) << "a tick is a millisecond";
    // The three leading events are tempo, bank select and program change; traced messages start at
    // index 3.
    EXPECT_EQ(track[1].messageBytes(), std::string("\xB0\x00\x00", 3)) << "--instrument 5 comes first";
    EXPECT_EQ(track[2].messageBytes(), std::string("\xC0\x05", 2));

    // Every message that trace prints, at its time, and the end of the track after the tail.
    std::vector<std::string> traced = runCli("trace --step 200 " + score).lines();
    ASSERT_EQ(track.size(), traced.size() + 4); // tempo, bank select, program change, end
    for (std::size_t i = 0; i < traced.size(); ++i) {
        SCOPED_TRACE(traced[i]);
        unsigned long long ms = 0;
        unsigned int packed = 0;
        // Each trace line starts with decimal milliseconds and the packed message in hex.
        ASSERT_EQ(std::sscanf(traced[i].c_str(), "%llu %x", &ms, &packed), 2);
        EXPECT_EQ(track[i + 3].tick, ms);
        EXPECT_EQ(track[i + 3].messageBytes(), packedBytes(packed));
    }
    EXPECT_EQ(track.back().metaType, 0x2F);
    // The end-of-track event shares the tick of the last message before it.
    EXPECT_EQ(track.back().tick, track[track.size() - 2].tick) << "the tail's release ends it";
}

TEST(RenderCommand, TheDemoScoreRenders) {
    TempDir temp;
    std::filesystem::path sourceTree =
        std::filesystem::path(TASTORIA_TEST_DATA).parent_path().parent_path();
    std::string demo = (sourceTree / "resources/demo/ode_to_joy.txt").string();
    CliResult result = runCli("render " + demo + " --step 300 -o " + temp.file("demo.mid"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    MidiFileReadResult read = readMidiFile(readFile(temp.file("demo.mid")));
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_GT(read.file->tracks[0].size(), 100u);
}

TEST(RenderCommand, RefusesWhatItCannotDo) {
    TempDir temp;
    std::string score = temp.file("score.txt");
    test::writeFile(score, "qwe");
    std::string rests = temp.file("rests.txt");
    // At 600000 ms a step, 41 steps are 24,600 s; at 176,400 bytes a second that is over 4.3
    // billion bytes, more than a WAV file's 32-bit size field can hold.
    test::writeFile(rests, std::string(41, ' ')); // 41 steps of ten minutes: 6 h 50 min
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"render " + score, 2, "say where the output goes with -o OUT.wav or -o OUT.mid"},
        {"render " + score + " -o " + temp.file("x.txt"), 2,
         "cannot write " + temp.file("x.txt") +
             ": render writes a WAV file (.wav) or a standard MIDI file (.mid, .midi)"},
        {"render -o " + temp.file("x.mid"), 2, "give exactly one SCORE file"},
        {"render " + score + " --instrument 128 -o " + temp.file("x.mid"), 2,
         "--instrument must be a whole number from 0 to 127"},
        {"render " + score + " --sustain -o " + temp.file("x.mid"), 2, "unknown option --sustain"},
        {"render " + temp.file("missing.txt") + " -o " + temp.file("x.mid"), 1,
         "cannot read the score file"},
        {"render " + score + " -o " + temp.file("no/folder.mid"), 1,
         "Could not write " + temp.file("no/folder.mid")},
        {"render " + score + " -o " + temp.file("no/folder.wav"), 1,
         "Could not write " + temp.file("no/folder.wav")},
        {"render " + rests + " --step 600000 -o " + temp.file("long.wav"), 1,
         "too long for a WAV file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    // The usage-error cases named x.mid as output and the overlong render named long.wav; neither
    // may hold anything afterwards.
    EXPECT_EQ(readFile(temp.file("x.mid")), "") << "nothing written on a usage error";
    EXPECT_EQ(readFile(temp.file("long.wav")), "");
}

} // namespace
} // namespace tastoria
