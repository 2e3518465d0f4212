#include "sound/fluid_synth_setup.h"
#include "sound/short_message_shape.h"
#include "sound/sound_font_locator.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(ShortMessageShapeTest, LengthAndWellFormedness) {
    struct Case {
        std::uint32_t packed;
        int length;
        bool wellFormed;
    } cases[] = {
        {0x00643C90, 3, true},  // note on
        {0x00003C80, 3, true},  // note off
        {0x000005C0, 2, true},  // program change: data 2 is not part of it
        {0x00FF05C0, 2, true},  // … so whatever it holds does not matter
        {0x00002FD3, 2, true},  // channel pressure
        {0x00400007, 0, false}, // status below 0x80 is a data byte
        {0x00FB3C90, 3, false}, // velocity byte 0xFB (a negative velocity, unmasked)
        {0x000B2C90, 3, true},  // note 300 spilled: data 1 = 0x2C, data 2 = 0x0B
        {0x0000C8C0, 2, false}, // program 200
        {0x000000F0, 0, false}, // system exclusive cannot be a short message
        {0x000000F8, 1, true},  // timing clock
        {0x000000FF, 1, true},  // system reset
        {0x000000F9, 0, false}, // undefined
        {0x00007FF2, 3, true},  // song position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.packed);
        EXPECT_EQ(shortMessageLength(static_cast<std::uint8_t>(c.packed & 0xFF)), c.length);
        EXPECT_EQ(isWellFormedShortMessage(c.packed), c.wellFormed);
    }
}

class PlayShortMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundFontLookup soundFont = SoundFontLocator().locate();
        ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
        settings = makeSynthSettings();
        std::string error;
        synth = makeSynthWithSoundFont(settings.get(), soundFont.path, error);
        ASSERT_NE(synth, nullptr) << error;
    }

    int program(int channel) {
        int font = 0, bank = 0, preset = 0;
        fluid_synth_get_program(synth.get(), channel, &font, &bank, &preset);
        return preset;
    }
    int controller(int channel, int number) {
        int value = -1;
        fluid_synth_get_cc(synth.get(), channel, number, &value);
        return value;
    }
    int pitchBend(int channel) {
        int value = -1;
        fluid_synth_get_pitch_bend(synth.get(), channel, &value);
        return value;
    }

    FluidSettingsPtr settings;
    FluidSynthPtr synth;
};

// The low byte is the status (kind and channel), then data 1, then data 2.
TEST_F(PlayShortMessageTest, PackedValueIsSplitStatusFirst) {
    EXPECT_TRUE(playShortMessage(synth.get(), 0x5C0));
    EXPECT_EQ(program(0), 5);
    EXPECT_TRUE(playShortMessage(synth.get(), 0x13C2)); // MidiOut::selectProgram(19, 3)
    EXPECT_EQ(program(2), 19);
    EXPECT_TRUE(playShortMessage(synth.get(), 0x005007B9)); // volume 80 on channel 10
    EXPECT_EQ(controller(9, 7), 80);
    EXPECT_TRUE(playShortMessage(synth.get(), 0x004000E1)); // pitch bend 0x40 << 7 = 8192
    EXPECT_EQ(pitchBend(1), 8192);
    EXPECT_TRUE(playShortMessage(synth.get(), 0x00701FE1)); // data 1 low, data 2 high
    EXPECT_EQ(pitchBend(1), 0x70 << 7 | 0x1F);

    EXPECT_TRUE(playShortMessage(synth.get(), 0x007F3C90)); // note 60, velocity 127
    EXPECT_GT(fluid_synth_get_active_voice_count(synth.get()), 0);
}

TEST_F(PlayShortMessageTest, RefusesWhatIsNotAMessageAndAcceptsStrayNoteOffs) {
    EXPECT_FALSE(playShortMessage(synth.get(), 0x00403C10)); // status below 0x80
    EXPECT_FALSE(playShortMessage(synth.get(), 0xFFFE3C90)); // negative velocity, unmasked
    EXPECT_FALSE(playShortMessage(synth.get(), 0x0000C8C0)); // program 200
    EXPECT_EQ(fluid_synth_get_active_voice_count(synth.get()), 0);
    EXPECT_EQ(program(0), 0);

    EXPECT_TRUE(playShortMessage(synth.get(), 0x00403C80)); // nothing sounding: still fine
    EXPECT_TRUE(playShortMessage(synth.get(), 0x00003C90)); // note on with velocity 0
    EXPECT_TRUE(playShortMessage(synth.get(), 0xF8));       // clock: no effect, accepted
    EXPECT_FALSE(playShortMessage(nullptr, 0x5C0));
}

} // namespace
} // namespace tastoria
