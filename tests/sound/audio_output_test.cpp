#include "sound/audio_output_choice.h"
#include "sound/live_synth.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"
#include "private_sound_servers.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::PrivateJackServer;
using test::PrivatePulseServer;
using test::ScopedEnv;
using test::SinkRecording;
using test::waitUntil;

// What each setting opens with the servers that run: an output's name, or "" for none.
struct OrderCase {
    AudioOutputKind setting;
    std::string opens;
};

std::string openedName(AudioOutputKind setting, std::string& error) {
    LiveAudioSettings settings;
    settings.output = setting;
    std::unique_ptr<AudioOutput> output = openAudioOutput(settings, error);
    return output ? output->name() : std::string();
}

// Neither server answers in these tests unless the test starts it.
class NoServerEnvironment {
public:
    NoServerEnvironment()
        : m_pulse("PULSE_SERVER", "unix:/nonexistent/tastoria-test/pulse.sock"),
          m_jack("JACK_DEFAULT_SERVER", "tastoria-none-" + std::to_string(::getpid())) {}

private:
    ScopedEnv m_pulse;
    ScopedEnv m_jack;
};

TEST(AudioOutputOrderTest, AutomaticTriesJackThenPulseAudioThenAlsaAndAChoiceAlone) {
    EXPECT_THAT(audioOutputOrder(AudioOutputKind::automatic),
                testing::ElementsAre(AudioOutputKind::jack, AudioOutputKind::pulseAudio,
                                     AudioOutputKind::alsa));
    for (AudioOutputKind kind :
         {AudioOutputKind::jack, AudioOutputKind::pulseAudio, AudioOutputKind::alsa}) {
        EXPECT_THAT(audioOutputOrder(kind), testing::ElementsAre(kind));
    }
}

// With no server, automatic falls through to ALSA (a machine with a sound card) or fails naming
// every output it tried; JACK is never started on the way.
TEST(AudioOutputOrderTest, WithoutAnyServerFallsToAlsaAndStartsNoJackServer) {
    NoServerEnvironment none;
    std::string error;
    const std::string automatic = openedName(AudioOutputKind::automatic, error);
    if (automatic.empty()) {
        EXPECT_THAT(error, testing::HasSubstr("JACK: no JACK server is running"));
        EXPECT_THAT(error, testing::HasSubstr("PulseAudio: "));
        EXPECT_THAT(error, testing::HasSubstr("ALSA: "));
    } else {
        EXPECT_EQ(automatic, "alsa");
    }
    for (AudioOutputKind kind : {AudioOutputKind::jack, AudioOutputKind::pulseAudio}) {
        error.clear();
        EXPECT_EQ(openedName(kind, error), "") << audioOutputKindName(kind);
        EXPECT_THAT(error, testing::HasSubstr("No audio output could be opened"));
    }
    EXPECT_FALSE(PrivateJackServer::answers(std::getenv("JACK_DEFAULT_SERVER")));
}

TEST(AudioOutputOrderTest, PulseAudioWhenNoJackServerRuns) {
    NoServerEnvironment none;
    PrivatePulseServer pulse;
    if (!pulse.ready()) {
        GTEST_SKIP() << pulse.why();
    }
    const OrderCase cases[] = {
        {AudioOutputKind::automatic, "pulseaudio"},
        {AudioOutputKind::pulseAudio, "pulseaudio"},
        {AudioOutputKind::jack, ""},
    };
    for (const OrderCase& c : cases) {
        std::string error;
        EXPECT_EQ(openedName(c.setting, error), c.opens)
            << audioOutputKindName(c.setting) << ": " << error;
    }
}

TEST(AudioOutputOrderTest, ARunningJackServerComesFirst) {
    NoServerEnvironment none;
    PrivatePulseServer pulse;
    PrivateJackServer jack;
    if (!pulse.ready() || !jack.ready()) {
        GTEST_SKIP() << pulse.why() << jack.why();
    }
    const OrderCase cases[] = {
        {AudioOutputKind::automatic, "jack"},
        {AudioOutputKind::jack, "jack"},
        {AudioOutputKind::pulseAudio, "pulseaudio"},
    };
    for (const OrderCase& c : cases) {
        std::string error;
        EXPECT_EQ(openedName(c.setting, error), c.opens)
            << audioOutputKindName(c.setting) << ": " << error;
    }
}

class LiveSynthOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const SoundFontLookup soundFont = SoundFontLocator().locate();
        ASSERT_TRUE(soundFont.found()) << soundFont.explanation;
        path = soundFont.path;
    }

    // The synth on the private PulseAudio server, resting soon after the last sound.
    std::unique_ptr<LiveSynth> openOnPulseAudio() {
        LiveAudioSettings audio;
        audio.output = AudioOutputKind::pulseAudio;
        audio.quietAfterMs = 50;
        std::string error;
        std::unique_ptr<LiveSynth> synth = LiveSynth::open(path, error, audio);
        EXPECT_NE(synth, nullptr) << error;
        return synth;
    }

    std::string path;
    NoServerEnvironment none;
};

// On JACK the synth plays into the server's period: its ports are connected to the playback
// ports, and the server's thread takes the messages.
TEST_F(LiveSynthOutputTest, PlaysOnJackConnectedToThePlaybackPorts) {
    PrivateJackServer jack;
    if (!jack.ready()) {
        GTEST_SKIP() << jack.why();
    }
    std::string error;
    std::unique_ptr<LiveSynth> synth = LiveSynth::open(path, error);
    ASSERT_NE(synth, nullptr) << error;
    EXPECT_EQ(synth->audioDriver(), "jack");
    EXPECT_GT(synth->outputLatencyMs(), 0.0);
    EXPECT_THAT(jack.connectionsOf("system:playback_1"), testing::Contains("Tastoria:out_left"));
    EXPECT_THAT(jack.connectionsOf("system:playback_2"), testing::Contains("Tastoria:out_right"));
    ASSERT_TRUE(synth->sendShortMessage(0x643C90));
    EXPECT_TRUE(waitUntil([&] { return synth->playedMessages() == 1; }));
}

// The first frame above level at or after from; npos when none.
std::size_t onset(const std::vector<float>& samples, float level, std::size_t from = 0) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level) {
            return i;
        }
    }
    return std::string::npos;
}

// The largest difference between heard and expected over frames frames from their onsets;
// negative when either has no onset or heard is too short.
float attackDifference(const std::vector<float>& heard, std::size_t from,
                       const std::vector<float>& expected, std::size_t frames) {
    constexpr float kLevel = 0.002f;
    const std::size_t heardStart = onset(heard, kLevel, from);
    const std::size_t expectedStart = onset(expected, kLevel);
    if (heardStart == std::string::npos || expectedStart == std::string::npos ||
        heard.size() < heardStart + frames || expected.size() < expectedStart + frames) {
        return -1.0f;
    }
    float largest = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        largest = std::max(largest, std::abs(heard[heardStart + i] - expected[expectedStart + i]));
    }
    return largest;
}

// A note played after the stream has run dry arrives whole: from its first sample on, the
// server's sink plays what a synth rendering from silence renders for it, so no period of the
// attack is lost while the stream starts again. An attempt during which the server reports a
// dropout (a machine too busy to feed it) says nothing about the restart and is repeated, twice
// at most.
TEST_F(LiveSynthOutputTest, TheFirstNoteAfterARestKeepsItsAttack) {
    PrivatePulseServer pulse;
    if (!pulse.ready()) {
        GTEST_SKIP() << pulse.why();
    }
    std::string error;
    std::unique_ptr<OfflineSynth> offline = OfflineSynth::create(path, error);
    ASSERT_NE(offline, nullptr) << error;
    offline->sendShortMessage(0x643C90); // middle C, velocity 100
    std::vector<std::int16_t> rendered;
    offline->render(8820, rendered);
    std::vector<float> expected;
    for (std::size_t i = 0; i < rendered.size(); i += 2) {
        expected.push_back(static_cast<float>(rendered[i]) / 32768.0f);
    }
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.05f);

    std::unique_ptr<LiveSynth> synth = openOnPulseAudio();
    ASSERT_NE(synth, nullptr);
    constexpr std::size_t kAttackFrames = 882; // 20 ms
    float difference = -1.0f;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return synth->isQuiet(); }));
        SinkRecording sink;
        ASSERT_TRUE(sink.ready()) << sink.why();
        ASSERT_TRUE(sink.waitForFrames(4410));
        const std::size_t before = sink.size();
        const std::uint64_t underruns = synth->outputUnderruns();
        ASSERT_TRUE(synth->sendShortMessage(0x643C90));
        ASSERT_TRUE(sink.waitForFrames(13230));
        ASSERT_TRUE(synth->sendShortMessage(0x003C80));
        difference = attackDifference(sink.left(), before, expected, kAttackFrames);
        ASSERT_GE(difference, 0.0f) << "the note was not heard";
        if (difference < 0.01f || synth->outputUnderruns() == underruns) {
            break;
        }
    }
    EXPECT_LT(difference, 0.01f) << "the attack at the sink differs from the synth's own";
}

// Quick notes across rests: every third note waits until the output rests, the others follow
// at once. Every message is played (none waits in the queue of a resting output), each note
// after a rest is heard as a new sound, and once all keys are up the synth comes to rest again
// (no note hangs).
TEST_F(LiveSynthOutputTest, NoNoteIsLostOrStuckAcrossRests) {
    PrivatePulseServer pulse;
    if (!pulse.ready()) {
        GTEST_SKIP() << pulse.why();
    }
    std::unique_ptr<LiveSynth> synth = openOnPulseAudio();
    ASSERT_NE(synth, nullptr);
    SinkRecording sink;
    ASSERT_TRUE(sink.ready()) << sink.why();
    ASSERT_TRUE(synth->sendShortMessage(0x13C0)); // church organ: it sounds while the key is down
    std::uint64_t sent = 1;
    int afterRest = 0;
    for (int i = 0; i < 24; ++i) {
        if (i % 3 == 0) {
            ASSERT_TRUE(waitUntil([&] { return synth->isQuiet(); })) << "note " << i;
            ++afterRest;
        }
        const auto note = static_cast<std::uint32_t>(48 + i);
        ASSERT_TRUE(synth->sendShortMessage(0x640090 | note << 8));
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + (i % 4) * 10)); // key down
        ASSERT_TRUE(synth->sendShortMessage(0x000080 | note << 8));
        sent += 2;
    }
    EXPECT_TRUE(waitUntil([&] { return synth->playedMessages() == sent; }))
        << synth->playedMessages() << " of " << sent;
    EXPECT_TRUE(waitUntil([&] { return synth->isQuiet(); })) << "a note still sounds";
    ASSERT_TRUE(sink.waitForFrames(4410));

    // Sounds that begin after at least 20 ms below −66 dBFS.
    const std::vector<float> peaks = sink.peaks();
    int beginnings = 0;
    std::size_t quietRun = 882;
    for (float peak : peaks) {
        if (peak >= 0.0005f && quietRun >= 882) {
            ++beginnings;
        }
        quietRun = peak < 0.0005f ? quietRun + 1 : 0;
    }
    EXPECT_GE(beginnings, afterRest);
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.05f);
}

} // namespace
} // namespace tastoria
