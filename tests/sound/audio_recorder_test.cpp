#include "sound/audio_recorder.h"
#include "sound/live_synth.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"
#include "support/audio_analysis.h"
#include "support/test_support.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

constexpr int kPeriod = 128; // frames of one live audio period at 44.1 kHz
constexpr int kOrgan = 19;   // a note that holds its level while the key is down

class AudioRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundFontLookup soundFont = SoundFontLocator().locate();
        ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
        soundFontPath = soundFont.path;
        std::string error;
        synth = LiveSynth::openWithoutAudioOutput(soundFont.path, error, tap);
        ASSERT_NE(synth, nullptr) << error;
    }

    // Plays periods of audio as the audio thread would, the recorder collecting as it goes.
    void playPeriods(int count) {
        for (int i = 0; i < count; ++i) {
            float left[kPeriod] = {};
            float right[kPeriod] = {};
            synth->renderBlock(kPeriod, left, right);
            if (i % 64 == 63) {
                recorder.collect();
            }
        }
    }

    void holdOrganNote(int note) {
        ASSERT_TRUE(synth->sendShortMessage(0x00C0 | kOrgan << 8));
        ASSERT_TRUE(synth->sendShortMessage(0x00640090u | static_cast<std::uint32_t>(note) << 8));
    }

    // The fundamental of the held organ note as the offline synth renders it.
    double offlineOrganHz(int note) const {
        std::string error;
        std::unique_ptr<OfflineSynth> offline = OfflineSynth::create(soundFontPath, error);
        std::vector<std::int16_t> stereo;
        if (offline) {
            offline->sendShortMessage(0x00C0 | kOrgan << 8);
            offline->sendShortMessage(0x00640090u | static_cast<std::uint32_t>(note) << 8);
            offline->render(44100 * 3, stereo);
        }
        return test::fundamentalHz(test::leftChannel(stereo, 1000, 2500));
    }

    std::string soundFontPath;
    std::shared_ptr<SynthOutputTap> tap = std::make_shared<SynthOutputTap>();
    std::unique_ptr<LiveSynth> synth;
    AudioRecorder recorder{tap};
};

// The largest step between neighbouring left samples in [from, to): a click shows as a step far
// above what the note itself makes.
int largestStep(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to) {
    int largest = 0;
    for (std::size_t i = from + 1; i < to && i < stereo.size() / 2; ++i) {
        largest = std::max(largest, std::abs(stereo[2 * i] - stereo[2 * i - 2]));
    }
    return largest;
}

TEST_F(AudioRecorderTest, RecordsWhatTheSynthPlaysAsTwoChannels22050Hz16Bits) {
    holdOrganNote(69);
    playPeriods(50); // before the recording: not kept
    ASSERT_TRUE(recorder.start());
    EXPECT_FALSE(recorder.start()) << "one recording at a time";
    playPeriods(1000);
    recorder.stop();
    playPeriods(50); // after it: not kept either

    const PcmAudio audio = recorder.recording();
    EXPECT_EQ(audio.sampleRate, 22050);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_NEAR(static_cast<double>(audio.frameCount()), 1000 * kPeriod / 2.0, kPeriod / 2.0);
    const std::vector<double> left = test::leftChannel(audio.samples, 1000, 2500, 22050);
    EXPECT_GT(test::rms(left), 500.0);
    const double expectedHz = offlineOrganHz(69);
    EXPECT_GT(expectedHz, 100.0);
    EXPECT_NEAR(test::fundamentalHz(left, 22050), expectedHz, expectedHz * 0.005);
    EXPECT_EQ(recorder.droppedFrames(), 0u);

    test::TempDir temp;
    ASSERT_TRUE(recorder.saveWav(temp.file("r.wav")));
    const std::string bytes = test::readFile(temp.file("r.wav"));
    EXPECT_EQ(test::littleEndian(bytes, 22, 2), 2u);     // channels
    EXPECT_EQ(test::littleEndian(bytes, 24, 4), 22050u); // frames a second
    EXPECT_EQ(test::littleEndian(bytes, 34, 2), 16u);    // bits a sample
    EXPECT_EQ(test::littleEndian(bytes, 40, 4), audio.samples.size() * 2);
    EXPECT_FALSE(recorder.saveWav(temp.file("missing/r.wav")));
}

TEST_F(AudioRecorderTest, KeepsTheFormatItIsGivenAndRefusesOthers) {
    for (const RecordingFormat& refused :
         {RecordingFormat{3, 22050, 16}, RecordingFormat{2, 16000, 16},
          RecordingFormat{2, 22050, 8}, RecordingFormat{0, 44100, 16}}) {
        EXPECT_FALSE(recorder.setFormat(refused)) << refused.channels << " " << refused.sampleRate;
    }
    ASSERT_TRUE(recorder.setFormat({1, 44100, 16}));
    holdOrganNote(57);
    ASSERT_TRUE(recorder.start());
    playPeriods(300);
    recorder.stop();
    const PcmAudio audio = recorder.recording();
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_NEAR(static_cast<double>(audio.frameCount()), 300.0 * kPeriod, kPeriod);
}

TEST(AudioRecorderWithoutSynthTest, DoesNotStartWhenNoBuiltInSynthPlays) {
    AudioRecorder recorder(std::make_shared<SynthOutputTap>());
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.isRecording());
    recorder.pause();
    recorder.stop();
    EXPECT_FALSE(recorder.isPaused());
    test::TempDir temp;
    EXPECT_FALSE(recorder.saveWav(temp.file("never.wav"))) << "nothing was recorded";
}

// Picking an outside device closes the built-in synth: the recording keeps what it heard, and
// no new one starts until a built-in synth plays again.
TEST_F(AudioRecorderTest, KeepsWhatItHeardWhenTheSynthCloses) {
    holdOrganNote(60);
    ASSERT_TRUE(recorder.start());
    playPeriods(200);
    synth.reset();
    EXPECT_FALSE(tap->hasSource());
    recorder.stop();
    EXPECT_NEAR(static_cast<double>(recorder.recording().frameCount()), 200 * kPeriod / 2.0,
                kPeriod / 2.0);
    EXPECT_FALSE(recorder.start());
    EXPECT_NEAR(static_cast<double>(recorder.recording().frameCount()), 200 * kPeriod / 2.0,
                kPeriod / 2.0);
}

// The part after a pause fades into the part before it: the recording is as long as the two
// parts less the fade, and the join makes no step larger than the note itself makes, although
// the note's phase at the continue has nothing to do with its phase at the pause.
TEST_F(AudioRecorderTest, PauseAndContinueJoinThePartsWithoutAGapOrAClick) {
    holdOrganNote(45); // low, so the note's own steps are small beside a cut's
    playPeriods(100);
    ASSERT_TRUE(recorder.start());
    playPeriods(400);
    recorder.pause();
    EXPECT_TRUE(recorder.isPaused());
    recorder.pause();
    playPeriods(77); // not kept
    recorder.resume();
    EXPECT_FALSE(recorder.isPaused());
    recorder.resume();
    playPeriods(400);
    recorder.stop();

    const PcmAudio audio = recorder.recording();
    const double fade = AudioRecorder::kJoinMs * 22050 / 1000;
    EXPECT_NEAR(static_cast<double>(audio.frameCount()), 800 * kPeriod / 2.0 - fade, kPeriod / 2.0);
    const std::size_t join = 400 * kPeriod / 2;
    const int joinStep = largestStep(audio.samples, join - 400, join + 400);
    const int noteStep = largestStep(audio.samples, 4000, join - 1000);
    EXPECT_GT(noteStep, 100);
    EXPECT_LE(joinStep, noteStep * 5 / 4) << "a plain cut steps about five times the note's";
    const std::vector<double> around = test::leftChannel(
        audio.samples, 1000 * (join - 2000) / 22050.0, 1000 * (join + 2000) / 22050.0, 22050);
    EXPECT_GT(test::rms(around), 500.0) << "no gap";
}

} // namespace
} // namespace tastoria
