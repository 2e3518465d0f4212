/*
 * Tests how the program presents MIDI outputs. The system device set puts a mapper and the
 * built-in synth ahead of the port devices. When an open fails, it gives the reason as a text, a
 * kind and a subject. The live synth and the ALSA port listing print nothing to the terminal, and
 * port names are shortened to fit 31 bytes. makeProgramMidiDevices switches to a recording device
 * set when TASTORIA_MIDI is record, and logs each packed message to the file named by
 * TASTORIA_MIDI_LOG.
 */
#include "sound/alsa_port_output.h"
#include "sound/live_synth.h"
#include "sound/midi_out.h"
#include "sound/program_midi_devices.h"
#include "sound/system_midi_devices.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace tastoria {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Points the locator only at paths inside the temporary directory that are never created, so no
// SoundFont can be found.
SoundFontLocator nowhere(const TempDir& temp) {
    return SoundFontLocator("", temp.file("soundfonts"), {temp.file("none.sf2")});
}

TEST(SystemMidiDevicesTest, MapperAndBuiltInSynthComeFirst) {
    auto devices = std::make_shared<SystemMidiDevices>();
    MidiOut midi(devices);
    std::vector<std::string> names;
    // The list holds one more name than deviceCount, with the mapper in front.
    int count = midi.listDevices(names);
    ASSERT_GE(count, 2);
    EXPECT_EQ(names[0], "Tastoria MIDI Mapper");
    EXPECT_EQ(names[1], "Tastoria Built-in Synth");
    EXPECT_EQ(count, devices->deviceCount() + 1);
    // Every shown name must fit in 31 bytes.
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), 31u) << name;
    }
    // Device indices run from 0 to deviceCount - 1, so one past the end has no name.
    EXPECT_EQ(devices->deviceName(devices->deviceCount()), std::nullopt);
}

TEST(SystemMidiDevicesTest, WithoutSoundFontTheSynthDoesNotOpenAndSaysWhy) {
    TempDir temp;
    auto devices = std::make_shared<SystemMidiDevices>(nowhere(temp));
    MidiOut midi(devices);
    // Without a SoundFont neither position 0 nor position 1 opens, and no note can be sent
    // afterwards.
    EXPECT_FALSE(midi.open(0));
    EXPECT_THAT(devices->lastOpenProblem(), testing::HasSubstr("timgm6mb-soundfont"));
    // The same reason as a kind, for a window to tell in its own language.
    EXPECT_EQ(devices->lastOpenFailure(), SystemMidiDevices::OpenFailure::NoSoundFont);
    // The subject is the folder that was searched, so a message can name it.
    EXPECT_EQ(devices->lastOpenSubject(), temp.file("soundfonts"));
    EXPECT_FALSE(midi.open(1));
    EXPECT_FALSE(midi.noteOn(60));
}

TEST(SystemMidiDevicesTest, APortThatIsNotThereDoesNotOpen) {
    TempDir temp;
    SystemMidiDevices devices(nowhere(temp));
    // deviceCount is already one past the last valid index.
    int pastTheEnd = devices.deviceCount();
    EXPECT_EQ(devices.openDevice(pastTheEnd), nullptr);
    EXPECT_FALSE(devices.lastOpenProblem().empty());
    EXPECT_EQ(devices.lastOpenFailure(), SystemMidiDevices::OpenFailure::NoSuchDevice);
    // For a missing device the subject is the requested index written as text.
    EXPECT_EQ(devices.lastOpenSubject(), std::to_string(pastTheEnd));
}

// On a machine without sound card or sound server (CI) the live synth cannot open; wherever it
// cannot, it says why, and neither FluidSynth nor libasound prints to the terminal meanwhile.
TEST(LiveSynthTest, OpensOrExplainsWithoutPrintingAnything) {
    // A real SoundFont must be installed where the tests run; otherwise the test stops with the
    // locator's explanation.
    SoundFontLookup soundFont = SoundFontLocator().locate();
    ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
    std::string error;
    // Both streams stay captured across every call that could reach FluidSynth or libasound,
    // including the failing open and the port listing.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    std::unique_ptr<LiveSynth> synth = LiveSynth::open(soundFont.path, error);
    std::unique_ptr<LiveSynth> bad = LiveSynth::open("/nonexistent.sf2", error);
    std::vector<std::string> ports = AlsaPortOutput::listPorts();
    std::string printed = testing::internal::GetCapturedStderr();
    printed += testing::internal::GetCapturedStdout();
    // The program's own log line about real-time scheduling is not the libraries' chatter.
    const std::size_t own = printed.find("tastoria: the synth thread runs without real-time");
    if (own != std::string::npos) {
        // Removes the program's own line together with its newline; find('\n') + 1 - own is that
        // line's length.
        printed.erase(own, printed.find('\n', own) + 1 - own);
    }
    EXPECT_EQ(printed, "");
    EXPECT_EQ(bad, nullptr);
    EXPECT_THAT(error, testing::HasSubstr("/nonexistent.sf2"));
    // On a machine without sound the open fails and only the error is checked; when it does open,
    // the driver must be one of these three.
    if (synth) {
        EXPECT_THAT((std::vector<std::string>{"jack", "pulseaudio", "alsa"}),
                    testing::Contains(synth->audioDriver()));
    }
}

TEST(AlsaPortOutputTest, DisplayNames) {
    struct Case {
        std::string full;
        std::string shown;
    } cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through Port-0"},
        {"USB Keystation:USB Keystation MIDI 1 24:0", "USB Keystation MIDI 1"},
        {"Qsynth:Synth input 130:0", "Qsynth:Synth input"},
        {"FLUID Synth (4242):Synth input port (4242:0) 128:0", "FLUID Synth (4242):Synth input "},
        {"no address", "no address"},
        // GBK after conversion, cut before a character that would pass 31 bytes
        {"合成器:A输入端口一二三四五六七八九十 129:0", gbk("合成器:A输入端口一二三四五六七")},
    };
    for (const Case& c : cases) {
        // The expected names follow these rules: the trailing client:port address goes; the client
        // prefix goes when the port name begins with it; what is left is cut to 31 bytes. For
        // example, the 19 bytes of "FLUID Synth (4242):" plus the 12 bytes of "Synth input " make
        // 31, and a GBK character is never split.
        std::string shown = AlsaPortOutput::displayName(c.full);
        EXPECT_EQ(shown, c.shown) << c.full;
        EXPECT_LE(shown.size(), 31u);
    }
}

// TASTORIA_MIDI=record keeps the real names and records instead of sounding;
// TASTORIA_MIDI_LOG adds a line per message.
TEST(ProgramMidiDevicesTest, RecordModeAndMessageLog) {
    TempDir temp;
    std::string log = temp.file("midi.log");
    ScopedEnv record("TASTORIA_MIDI", "record");
    ScopedEnv logged("TASTORIA_MIDI_LOG", log);

    ProgramMidiDevices program = makeProgramMidiDevices();
    // Record mode makes a recording alongside the device set.
    ASSERT_NE(program.recording, nullptr);
    MidiOut midi(program.devices);
    std::vector<std::string> names;
    midi.listDevices(names);
    ASSERT_GE(names.size(), 2u);
    // The built-in synth keeps its real name even while recording.
    EXPECT_EQ(names[1], SystemMidiDevices::kBuiltInSynthName);

    ASSERT_TRUE(midi.open(1));
    EXPECT_TRUE(midi.noteOn(60, 100));
    EXPECT_TRUE(midi.selectProgram(5));
    EXPECT_TRUE(midi.noteOff(60, 100));
    midi.close();
    // Each message is packed as status | data1 << 8 | data2 << 16, so note 0x3C at velocity 0x64
    // on 0x90 gives 0x00643C90. selectProgram(5) sends a control change 0xB0 with both data bytes
    // 0, then the program change 0xC0 with 5, which packs to 0x5C0.
    EXPECT_EQ(program.recording->packedMessages(),
              (std::vector<std::uint32_t>{0x00643C90, 0xB0, 0x5C0, 0x00643C80}));

    std::istringstream lines(test::readFile(log));
    std::vector<std::string> hex;
    std::string line;
    // Each log line is a decimal number, a space, and the packed message as eight upper-case hex
    // digits.
    std::regex form("(\\d+) ([0-9A-F]{8})");
    while (std::getline(lines, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, form)) << line;
        hex.push_back(match[2]);
    }
    EXPECT_EQ(hex, (std::vector<std::string>{"00643C90", "000000B0", "000005C0", "00643C80"}));
}

TEST(ProgramMidiDevicesTest, NormallyTheComputersOwnOutputs) {
    // With both variables empty, the program's devices are the system set itself and there is no
    // recording.
    ScopedEnv record("TASTORIA_MIDI", "");
    ScopedEnv logged("TASTORIA_MIDI_LOG", "");
    ProgramMidiDevices program = makeProgramMidiDevices();
    EXPECT_EQ(program.recording, nullptr);
    EXPECT_EQ(program.devices, program.system);
}

} // namespace
} // namespace tastoria
