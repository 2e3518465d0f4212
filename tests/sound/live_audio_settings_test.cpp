/*
 * Checks that output kind names parse in any letter case and survive a round trip through their
 * written name, that default settings give the expected latency and that period settings outside
 * their range are clamped, and that the warning about running without real-time scheduling is
 * printed only the first time it is reported.
 */
#include "sound/live_audio_settings.h"
#include "sound/realtime_scheduling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(LiveAudioSettingsTest, KindNamesReadBackWhateverTheirCase) {
    const std::pair<const char*, std::optional<AudioOutputKind>> cases[] = {
        {"auto", AudioOutputKind::automatic},   {"jack", AudioOutputKind::jack},
        {"PulseAudio", AudioOutputKind::pulseAudio}, {"ALSA", AudioOutputKind::alsa},
        {"pipewire", std::nullopt},             {"", std::nullopt},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(audioOutputKindFromName(name), kind) << name;
        if (kind) {
            EXPECT_EQ(audioOutputKindFromName(audioOutputKindName(*kind)), kind);
        }
    }
}

TEST(LiveAudioSettingsTest, DefaultBufferAndClamping) {
    const LiveAudioSettings defaults;
    EXPECT_EQ(defaults.output, AudioOutputKind::automatic);
    // Three periods of 64 frames at 44100 frames a second make 192 frames, about 4.35 ms.
    EXPECT_NEAR(defaults.latencyMs(), 3 * 64 * 1000.0 / 44100.0, 1e-9);
    LiveAudioSettings wild;
    wild.periodSize = 5;
    wild.periods = 100;
    EXPECT_EQ(wild.clamped().periodSize, LiveAudioSettings::kMinPeriodSize);
    EXPECT_EQ(wild.clamped().periods, LiveAudioSettings::kMaxPeriods);
}

TEST(RealtimeSchedulingTest, SaysOnceWhenTheSynthThreadRunsWithoutIt) {
    testing::internal::CaptureStderr();
    reportNoRealtimeOnce("RLIMIT_RTPRIO is 0; no system bus for rtkit");
    // A second report, even with a different reason, prints nothing, so stderr holds only the
    // first line and its newline.
    reportNoRealtimeOnce("again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              noRealtimeLogLine("RLIMIT_RTPRIO is 0; no system bus for rtkit") + "\n");
    EXPECT_THAT(noRealtimeLogLine("x"),
                testing::StartsWith("tastoria: the synth thread runs without real-time"));
}

} // namespace
} // namespace tastoria
