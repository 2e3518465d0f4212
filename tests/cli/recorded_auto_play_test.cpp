// A recording of the demo score's auto-play, made as the recording window makes it: the traced
// messages of the auto-play run reach the live synth period by period, and the recorder hears
// the synth's output. Checked as audio against the offline rendering of the same messages.
#include "cli/cli_run.h"
#include "sound/audio_recorder.h"
#include "sound/live_synth.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"
#include "support/audio_analysis.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

constexpr int kPeriod = 128;
constexpr double kPeriodMs = kPeriod * 1000.0 / kSynthSampleRate;

std::vector<TimedMessage> traceOfDemoScore() {
    const std::filesystem::path sourceTree =
        std::filesystem::path(TASTORIA_TEST_DATA).parent_path().parent_path();
    const test::CliResult trace =
        test::runCli("trace " + (sourceTree / "resources/demo/ode_to_joy.txt").string());
    std::vector<TimedMessage> messages;
    for (const std::string& line : trace.lines()) {
        double ms = 0;
        unsigned packed = 0;
        if (std::sscanf(line.c_str(), "%lf %x", &ms, &packed) == 2) {
            messages.push_back({ms, packed});
        }
    }
    return messages;
}

TEST(RecordedAutoPlayTest, DemoScoreRecordsAtItsLengthAndPitch) {
    const std::vector<TimedMessage> messages = traceOfDemoScore();
    ASSERT_GT(messages.size(), 100u);
    SoundFontLookup soundFont = SoundFontLocator().locate();
    ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
    std::string error;
    auto tap = std::make_shared<SynthOutputTap>();
    std::unique_ptr<LiveSynth> synth =
        LiveSynth::openWithoutAudioOutput(soundFont.path, error, tap);
    ASSERT_NE(synth, nullptr) << error;
    std::unique_ptr<OfflineSynth> offline = OfflineSynth::create(soundFont.path, error);
    ASSERT_NE(offline, nullptr) << error;

    // The run and a second of release after its last message.
    const double endMs = messages.back().ms + 1000.0;
    const int periods = static_cast<int>(endMs / kPeriodMs) + 1;
    AudioRecorder recorder(tap);
    ASSERT_TRUE(recorder.start());
    std::size_t next = 0;
    for (int p = 0; p < periods; ++p) {
        // A message sent during a period sounds from the start of the next one.
        for (; next < messages.size() && messages[next].ms <= p * kPeriodMs; ++next) {
            ASSERT_TRUE(synth->sendShortMessage(messages[next].packed));
        }
        float left[kPeriod] = {};
        float right[kPeriod] = {};
        synth->renderBlock(kPeriod, left, right);
        if (p % 256 == 255) {
            recorder.collect();
        }
    }
    recorder.stop();

    const PcmAudio recorded = recorder.recording();
    EXPECT_EQ(recorded.sampleRate, 22050);
    EXPECT_EQ(recorded.channels, 2);
    EXPECT_NEAR(static_cast<double>(recorded.frameCount()), periods * kPeriod / 2.0, kPeriod / 2.0);
    EXPECT_GT(test::rms(test::leftChannel(recorded.samples, 0, endMs, 22050)), 300.0);

    // Each step's sound, 20 to 140 ms after it starts. Where a chord leaves the fundamental
    // ambiguous, the estimate may settle on another of its notes in one rendering and not the
    // other; so most steps, not every one, must agree.
    const std::vector<std::int16_t> reference = offline->renderMessages(messages, endMs);
    int compared = 0;
    int matching = 0;
    for (double at = 0; at < 6000; at += 150) {
        const double pitch = test::fundamentalHz(
            test::leftChannel(recorded.samples, at + 20, at + 140, 22050), 22050);
        const double expected =
            test::fundamentalHz(test::leftChannel(reference, at + 20, at + 140));
        if (expected > 0) {
            ++compared;
            const bool same = std::abs(pitch - expected) <= expected * 0.01;
            matching += same ? 1 : 0;
            if (!same) {
                std::printf("at %.0f ms: %.2f Hz recorded, %.2f Hz rendered\n", at, pitch,
                            expected);
            }
        }
    }
    EXPECT_GE(compared, 30);
    EXPECT_GE(matching, compared * 9 / 10);
}

} // namespace
} // namespace tastoria
