#include "sound/live_synth.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"

#include <algorithm>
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


// The renderer's side of resting, without a sound server: a synth that rests after 50 ms of
// quiet beside one that never rests, given the same messages and asked for the same periods.
class RestingSynthTest : public ::testing::Test {
protected:
    static constexpr int kPeriod = 64;

    void SetUp() override {
        SoundFontLookup soundFont = SoundFontLocator().locate();
        ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
        LiveAudioSettings audio;
        audio.quietAfterMs = 50;
        std::string error;
        resting = LiveSynth::openWithoutAudioOutput(soundFont.path, error, tap, audio);
        ASSERT_NE(resting, nullptr) << error;
        audio.pauseWhenQuiet = false;
        awake = LiveSynth::openWithoutAudioOutput(soundFont.path, error, nullptr, audio);
        ASSERT_NE(awake, nullptr) << error;
    }

    void sendBoth(std::uint32_t packed) {
        ASSERT_TRUE(resting->sendShortMessage(packed));
        ASSERT_TRUE(awake->sendShortMessage(packed));
    }

    // Renders one period on both; returns what the resting one answered and keeps its frames.
    bool renderBoth() {
        left.assign(kPeriod, 1.0f); // render overwrites whatever is there
        right.assign(kPeriod, 1.0f);
        awakeLeft.assign(kPeriod, 0.0f);
        std::vector<float> awakeRight(kPeriod);
        awake->render(kPeriod, awakeLeft.data(), awakeRight.data());
        return resting->render(kPeriod, left.data(), right.data());
    }

    // Periods rendered until the resting synth answers quiet; -1 after ten seconds of sound.
    int periodsUntilQuiet() {
        for (int p = 0; p < 44100 * 10 / kPeriod; ++p) {
            if (!renderBoth()) {
                return p;
            }
        }
        return -1;
    }

    std::shared_ptr<SynthOutputTap> tap = std::make_shared<SynthOutputTap>();
    std::unique_ptr<LiveSynth> resting;
    std::unique_ptr<LiveSynth> awake;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> awakeLeft;
};

TEST_F(RestingSynthTest, RestsOnceQuietAndWakesWithTheFirstNoteWhole) {
    sendBoth(0x643C90);
    for (int p = 0; p < 100; ++p) {
        ASSERT_TRUE(renderBoth()) << "a held note is not quiet, period " << p;
    }
    sendBoth(0x003C80);
    const int periods = periodsUntilQuiet();
    ASSERT_GT(periods, 50 * 44100 / 1000 / kPeriod) << "rests only after 50 ms below −90 dBFS";
    EXPECT_TRUE(resting->isQuiet());
    EXPECT_FALSE(renderBoth());
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f) << "silence while resting";
    EXPECT_FALSE(resting->hasWork());
    tap->startListening(); // a recording that starts now wants the silence too
    EXPECT_TRUE(resting->hasWork());
    tap->stopListening();

    // The next note sounds from its first period on, as on the synth that never rested.
    sendBoth(0x644090);
    float largestDifference = 0.0f;
    float loudest = 0.0f;
    for (int p = 0; p < 40; ++p) {
        ASSERT_TRUE(renderBoth());
        for (int i = 0; i < kPeriod; ++i) {
            loudest = std::max(loudest, std::abs(left[i]));
            largestDifference = std::max(largestDifference, std::abs(left[i] - awakeLeft[i]));
        }
    }
    EXPECT_FALSE(resting->isQuiet());
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LT(largestDifference, 1e-3f);
}

// While a recording listens the synth never rests, and the recording hears every period,
// silence as silence, so it keeps its clock.
TEST_F(RestingSynthTest, NeverRestsWhileRecordedAndTheRecordingHearsTheSilence) {
    tap->startListening();
    sendBoth(0x643C90);
    sendBoth(0x003C80);
    constexpr int kPeriods = 44100 * 2 / kPeriod; // two seconds, far beyond 50 ms of quiet
    for (int p = 0; p < kPeriods; ++p) {
        ASSERT_TRUE(renderBoth()) << "period " << p;
    }
    EXPECT_TRUE(resting->isQuiet()) << "it renders nothing, yet keeps the periods coming";
    std::vector<float> recorded;
    EXPECT_EQ(tap->take(recorded), static_cast<std::size_t>(kPeriods * kPeriod));
    const auto tail = recorded.end() - 2 * 22050; // the last half second
    EXPECT_TRUE(std::all_of(tail, recorded.end(), [](float s) { return s == 0.0f; }));
    tap->stopListening();
    EXPECT_FALSE(renderBoth()) << "rests once nobody records";
}

} // namespace
} // namespace tastoria
