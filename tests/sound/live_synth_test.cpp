#include "sound/live_synth.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

class LiveSynthWithoutAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundFontLookup soundFont = SoundFontLocator().locate();
        ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
        path = soundFont.path;
        std::string error;
        synth = LiveSynth::openWithoutAudioOutput(path, error);
        ASSERT_NE(synth, nullptr) << error;
    }

    std::string path;
    std::unique_ptr<LiveSynth> synth;
};

// The queue delivers at the next block, and the live path mixes reverb and chorus as the
// offline path does: both render the same sound.
TEST_F(LiveSynthWithoutAudioTest, SoundsLikeTheOfflineSynth) {
    std::string error;
    std::unique_ptr<OfflineSynth> offline = OfflineSynth::create(path, error);
    ASSERT_NE(offline, nullptr) << error;
    const std::uint32_t messages[] = {0x00C0 | 19 << 8, 0x00643C90, 0x00644090};
    for (std::uint32_t packed : messages) {
        ASSERT_TRUE(synth->sendShortMessage(packed));
        ASSERT_TRUE(offline->sendShortMessage(packed));
    }

    constexpr int kBlock = 128;
    constexpr int kBlocks = 200;
    std::vector<std::int16_t> expected;
    offline->render(kBlock * kBlocks, expected);
    double loudest = 0;
    double largestDifference = 0;
    for (int b = 0; b < kBlocks; ++b) {
        float left[kBlock] = {};
        float right[kBlock] = {};
        synth->renderBlock(kBlock, left, right);
        for (int i = 0; i < kBlock; ++i) {
            std::size_t frame = static_cast<std::size_t>(b * kBlock + i);
            for (auto [live, offlineSample] : {std::pair{left[i], expected[2 * frame]},
                                               std::pair{right[i], expected[2 * frame + 1]}}) {
                loudest = std::max(loudest, std::abs(live * 32768.0));
                largestDifference =
                    std::max(largestDifference, std::abs(live * 32768.0 - offlineSample));
            }
        }
    }
    EXPECT_GT(loudest, 1000.0);
    EXPECT_LT(largestDifference, 4.0) << "beyond the dither of the 16-bit output";
}

TEST_F(LiveSynthWithoutAudioTest, RefusesMalformedMessagesAndAFullQueue) {
    EXPECT_FALSE(synth->sendShortMessage(0x00403C10));
    EXPECT_FALSE(synth->sendShortMessage(0xFFFE3C90));
    for (std::size_t i = 0; i < ShortMessageQueue::kCapacity; ++i) {
        ASSERT_TRUE(synth->sendShortMessage(0x000040B0)) << i; // sustain pedal off
    }
    EXPECT_FALSE(synth->sendShortMessage(0x000040B0)) << "no audio thread takes them";
    float left[64] = {};
    float right[64] = {};
    synth->renderBlock(64, left, right);
    EXPECT_TRUE(synth->sendShortMessage(0x000040B0));
}


} // namespace
} // namespace tastoria
