/*
 * Checks a tap that copies interleaved stereo frames from the synth's output into a ring of
 * kCapacityFrames frames, but only while a listener is registered, and hands them out through
 * take. Frames captured before startListening or after stopListening are dropped without being
 * counted. Frames that do not fit while someone listens are counted in droppedFrames.
 */
#include "sound/synth_output_tap.h"

#include <gtest/gtest.h>
#include <numeric>

namespace tastoria {
namespace {

// Consecutive values starting at from, e.g. ramp(4, 1) is 1, 2, 3, 4, so each sample taken back
// shows which frame it came from.
std::vector<float> ramp(std::size_t count, float from) {
    std::vector<float> values(count);
    std::iota(values.begin(), values.end(), from);
    return values;
}

TEST(SynthOutputTapTest, KeepsFramesOnlyWhileSomeoneListens) {
    SynthOutputTap tap;
    EXPECT_FALSE(tap.hasSource());
    tap.connectSource(44100.0);
    EXPECT_DOUBLE_EQ(tap.sourceRate(), 44100.0);

    const std::vector<float> left = ramp(4, 1.0f);
    const std::vector<float> right = ramp(4, -4.0f);
    // Nobody listens yet, so none of these four frames is kept.
    tap.capture(4, left.data(), right.data());
    tap.startListening();
    // Only these two frames are kept, and take interleaves them as left, right: 1, -4, then 2, -3.
    tap.capture(2, left.data(), right.data());
    tap.stopListening();
    tap.capture(4, left.data(), right.data());

    std::vector<float> taken;
    // take counts frames, not samples, and empties what it hands out, so the second call returns
    // 0.
    EXPECT_EQ(tap.take(taken), 2u);
    EXPECT_EQ(taken, (std::vector<float>{1, -4, 2, -3}));
    EXPECT_EQ(tap.take(taken), 0u);
    tap.disconnectSource();
    EXPECT_FALSE(tap.hasSource());
}

// A listener that falls a whole ring behind loses the newest frames, counted, and the audio
// thread goes on without waiting; what was kept comes out in order.
TEST(SynthOutputTapTest, CountsWhatDoesNotFitWhenTheListenerFallsBehind) {
    SynthOutputTap tap;
    tap.startListening();
    constexpr std::size_t kBlock = 1000;
    // Integer division makes the overflow anywhere from 1001 to 2000 frames, depending on how the
    // capacity divides by 1000.
    const std::size_t blocks = SynthOutputTap::kCapacityFrames / kBlock + 2;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::vector<float> left = ramp(kBlock, static_cast<float>(b * kBlock));
        // The same buffer feeds both channels, so the even slots of the taken vector hold the
        // frame numbers.
        tap.capture(static_cast<int>(kBlock), left.data(), left.data());
    }
    EXPECT_EQ(tap.droppedFrames(), blocks * kBlock - SynthOutputTap::kCapacityFrames);

    std::vector<float> taken;
    ASSERT_EQ(tap.take(taken), SynthOutputTap::kCapacityFrames);
    // A stride of 4099 samples frames across the whole ring; frame i's left sample must be i,
    // which shows that the oldest frames were kept and in their order.
    for (std::size_t i = 0; i < SynthOutputTap::kCapacityFrames; i += 4099) {
        ASSERT_EQ(taken[2 * i], static_cast<float>(i)) << i;
    }
    // After take has emptied the ring, a new capture fits again.
    const std::vector<float> more = ramp(3, 7.0f);
    tap.capture(3, more.data(), more.data());
    EXPECT_EQ(tap.take(taken), 3u) << "room again once taken";
}

} // namespace
} // namespace tastoria
