/*
 * Runs the built tastoria-cli through runCli and checks its help and usage errors, the device and
 * instrument listings, and the tone command. The tone command renders one note to a WAV file with
 * a SoundFont. Each test looks only at the exit code, the captured standard output and error, and
 * any file written.
 */
#include "cli/cli_run.h"
#include "support/audio_analysis.h"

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

TEST(CliTest, HelpListsTheCommands) {
    CliResult help = runCli("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"devices", "instruments", "tone"}) {
        // In the help, each command is indented by two blanks and followed by a blank.
        EXPECT_THAT(help.out, HasSubstr(std::string("  ") + command + " ")) << command;
    }
    CliResult nothing = runCli("");
    // No command at all is a usage error: exit 2, with the usage line on standard error.
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_THAT(nothing.err, HasSubstr("usage: tastoria-cli COMMAND"));
    CliResult unknown = runCli("nonsense");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_THAT(unknown.err, HasSubstr("unknown command \"nonsense\""));
}

TEST(CliTest, DevicesListsMapperSynthAndPortsByPosition) {
    CliResult devices = runCli("devices");
    EXPECT_EQ(devices.exitCode, 0);
    EXPECT_EQ(devices.err, "") << "a machine without sequencer is no error";
    std::vector<std::string> lines = devices.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0 Tastoria MIDI Mapper");
    EXPECT_EQ(lines[1], "1 Tastoria Built-in Synth");
    // Each further line starts with its own index and a blank, whatever ports the machine has.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(std::to_string(i) + " ", 0), 0u) << lines[i];
    }
}

TEST(CliTest, InstrumentsAsTheInstrumentBoxShowsThem) {
    std::vector<std::string> lines = runCli("instruments").lines();
    ASSERT_EQ(lines.size(), 128u);
    EXPECT_EQ(lines[0], "1.平台钢琴");
    // Programs are numbered from 1, so index 10 reads 11.
    EXPECT_EQ(lines[10], "11.音乐盒");
    EXPECT_EQ(lines[19], "20.教堂风琴");
    EXPECT_EQ(lines[127], "128.枪声");

    lines = runCli("instruments --percussion").lines();
    // Percussion keys 35 to 81 give 81 − 35 + 1 = 47 lines, each with key number, Chinese name and
    // English name.
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[0], "35 低音合成鼓 AcousticBassDrum");
    EXPECT_EQ(lines[46], "81 空心三角铁 OpenTriangle");
}

TEST(CliTest, ToneWritesAStereoWavAndNamesItsSoundFont) {
    TempDir temp;
    std::string wav = temp.file("tone.wav");
    CliResult tone = runCli("tone 60 --program 0 --ms 500 -o " + wav);
    ASSERT_EQ(tone.exitCode, 0) << tone.err;
    EXPECT_THAT(tone.out, HasSubstr("Using the SoundFont "));
    EXPECT_THAT(tone.out, HasSubstr("Wrote " + wav));

    std::string bytes = readFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(bytes, 22, 2), 2u);     // channels
    EXPECT_EQ(littleEndian(bytes, 24, 4), 44100u); // sample rate
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);    // bits
    // 500 ms held plus a second of release, 4 bytes a frame.
    EXPECT_EQ(littleEndian(bytes, 40, 4), 4u * 44100u * 3u / 2u);
    // The file holds exactly the 44-byte header and 264600 data bytes, with nothing trailing.
    EXPECT_EQ(bytes.size(), 44u + littleEndian(bytes, 40, 4));
    int loudest = 0;
    // Samples are read as signed 16-bit little-endian values from byte 44 on. A peak above 1000
    // shows the note is audible rather than silent.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(littleEndian(bytes, i, 2))));
    }
    EXPECT_GT(loudest, 1000);
}

TEST(CliTest, ToneUsesTheSoundFontTheUserNamed) {
    TempDir temp;
    std::string chosen = temp.file("my piano.sf2");
    std::string system = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // The copy sits at a path containing a blank, so the name must pass through the environment
    // variable whole.
    test::writeFile(chosen, readFile(system));
    test::ScopedEnv env("TASTORIA_SOUNDFONT", chosen);
    CliResult tone = runCli("tone 69 -o " + temp.file("a.wav"));
    ASSERT_EQ(tone.exitCode, 0) << tone.err;
    // The output names both the chosen file and the variable it came from.
    EXPECT_THAT(tone.out,
                HasSubstr("Using the SoundFont " + chosen + " (from TASTORIA_SOUNDFONT)"));
}

TEST(CliTest, ToneRefusesBadArgumentsWithUsage) {
    TempDir temp;
    std::string out = " -o " + temp.file("x.wav");
    struct Case {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"tone", "exactly one NOTE"},
        {"tone" + out, "exactly one NOTE"},
        {"tone 60 61" + out, "exactly one NOTE"},
        {"tone 128" + out, "NOTE must be a whole number from 0 to 127"},
        {"tone C4" + out, "NOTE must be"},
        {"tone 60 --velocity 0" + out, "--velocity must be a whole number from 1 to 127"},
        {"tone 60 --program 128" + out, "--program must be"},
        {"tone 60 --ms 1.5" + out, "--ms must be"},
        {"tone 60 --ms" + out, "the option --ms needs a value"},
        {"tone 60 --loud" + out, "unknown option --loud"},
        {"tone 60", "-o FILE.wav"},
        {"tone 60 -o", "needs a value"},
        {"devices extra", "takes no arguments"},
        {"instruments --drums", "unknown option --drums"},
    };
    // Every case must exit 2 and print both its own message and the usage line.
    for (const Case& c : cases) {
        CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.arguments;
        EXPECT_THAT(result.err, HasSubstr("usage: tastoria-cli ")) << c.arguments;
    }
    // No refused run may leave output in x.wav.
    EXPECT_FALSE(test::readFile(temp.file("x.wav")).size() > 0);
}

TEST(CliTest, ToneReportsAnOutputItCannotWrite) {
    TempDir temp;
    CliResult tone = runCli("tone 60 -o " + temp.file("no/such/folder.wav"));
    // A folder that does not exist gives exit 1, not a usage error, and the message names the
    // path.
    EXPECT_EQ(tone.exitCode, 1);
    EXPECT_THAT(tone.err, HasSubstr("Could not write " + temp.file("no/such/folder.wav")));
}

} // namespace
} // namespace tastoria
