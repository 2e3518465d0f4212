/*
 * Renders short messages through OfflineSynth with a SoundFont found by SoundFontLocator, and
 * measures the interleaved 16-bit stereo it returns. It checks pitch over a steady stretch,
 * loudness while a note sounds and after its release, and silence before a late note on.
 */
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"
#include "support/audio_analysis.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::fundamentalHz;
using test::kAudioRate;
using test::leftChannel;
using test::rms;

// Channel-1 note on: status 0x90, note in the second byte, velocity in the third. noteOff uses
// release velocity 64.
std::uint32_t noteOn(int note, int velocity = 100) {
    return static_cast<std::uint32_t>(0x90 | note << 8 | velocity << 16);
}
std::uint32_t noteOff(int note) {
    return static_cast<std::uint32_t>(0x80 | note << 8 | 64 << 16);
}

class OfflineSynthTest : public ::testing::Test {
protected:
    // Without a SoundFont or a synth, every test here fails at these ASSERTs and its body never
    // runs.
    void SetUp() override {
        SoundFontLookup soundFont = SoundFontLocator().locate();
        ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
        std::string error;
        synth = OfflineSynth::create(soundFont.path, error);
        ASSERT_NE(synth, nullptr) << error;
    }

    std::unique_ptr<OfflineSynth> synth;
};

TEST_F(OfflineSynthTest, ToneHasTheFundamentalOfItsNote) {
    struct Case {
        int program;
        int note;
        double hz;
    } cases[] = {
        {0, 60, 261.63},  // grand piano, middle C
        {0, 69, 440.00},  // grand piano, concert A
        {73, 72, 523.25}, // flute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "program " << c.program << " note " << c.note);
        // A program change, 0xC0 with the program in the second byte, comes first at 0 ms. The
        // render lasts 1500 ms, past the note off at 800.
        std::vector<std::int16_t> audio =
            synth->renderMessages({{0, static_cast<std::uint32_t>(0xC0 | c.program << 8)},
                                   {0, noteOn(c.note)},
                                   {800, noteOff(c.note)}},
                                  1500);
        // A steady stretch after the attack.
        double hz = fundamentalHz(leftChannel(audio, 150, 550));
        // 1% of the expected pitch, about 2.6 Hz for middle C.
        EXPECT_NEAR(hz, c.hz, c.hz * 0.01);
    }
}

TEST_F(OfflineSynthTest, ToneFallsSilentAfterItsNoteOff) {
    std::vector<std::int16_t> audio =
        synth->renderMessages({{0, noteOn(60, 127)}, {1000, noteOff(60)}}, 2500);
    // Two samples per frame: 2500 ms at kAudioRate frames a second.
    ASSERT_EQ(audio.size(), 2u * static_cast<std::size_t>(2.5 * kAudioRate));
    double sounding = rms(leftChannel(audio, 100, 600));
    double tail = rms(leftChannel(audio, 2200, 2500));
    EXPECT_GT(sounding, 300.0) << "the note should be clearly audible";
    EXPECT_LT(tail, sounding / 300.0) << "more than 50 dB quieter after the release";
    EXPECT_EQ(synth->activeVoiceCount(), 0);
}

TEST_F(OfflineSynthTest, MessagesSoundAtTheirTimeInAnyOrder) {
    // Given out of order; the note must start at 500 ms, not at the start.
    std::vector<std::int16_t> audio =
        synth->renderMessages({{900, noteOff(64)}, {500, noteOn(64, 127)}}, 1000);
    // The windows stop 5 ms short of the note on at 500 and start 5 ms after it.
    EXPECT_LT(rms(leftChannel(audio, 0, 495)), 2.0) << "only the dither of the 16-bit output";
    EXPECT_GT(rms(leftChannel(audio, 505, 900)), 300.0);
}

} // namespace
} // namespace tastoria
