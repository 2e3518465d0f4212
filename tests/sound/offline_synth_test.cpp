#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

constexpr double kRate = 44100.0;

std::uint32_t noteOn(int note, int velocity = 100) {
    return static_cast<std::uint32_t>(0x90 | note << 8 | velocity << 16);
}
std::uint32_t noteOff(int note) {
    return static_cast<std::uint32_t>(0x80 | note << 8 | 64 << 16);
}

// The left channel between two moments, as doubles.
std::vector<double> leftChannel(const std::vector<std::int16_t>& stereo, double fromMs,
                                double toMs) {
    std::size_t from = static_cast<std::size_t>(fromMs * kRate / 1000.0);
    std::size_t to = std::min(stereo.size() / 2, static_cast<std::size_t>(toMs * kRate / 1000.0));
    std::vector<double> out;
    for (std::size_t i = from; i < to; ++i) {
        out.push_back(stereo[2 * i]);
    }
    return out;
}

double rms(const std::vector<double>& samples) {
    double sum = 0;
    for (double s : samples) {
        sum += s * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Fundamental frequency by normalised autocorrelation: the first lag whose correlation comes
// within 10 % of the best one (so the period, not a multiple of it, wins), refined by a parabola
// through its neighbours.
double fundamentalHz(const std::vector<double>& x) {
    const int minLag = static_cast<int>(kRate / 2000.0);
    const int maxLag = static_cast<int>(kRate / 50.0);
    const std::size_t n = x.size() - static_cast<std::size_t>(maxLag) - 1;
    std::vector<double> correlation(static_cast<std::size_t>(maxLag) + 2, 0.0);
    double best = 0.0;
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0, energyA = 0, energyB = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double a = x[i];
            double b = x[i + static_cast<std::size_t>(lag)];
            sum += a * b;
            energyA += a * a;
            energyB += b * b;
        }
        double value = sum / std::sqrt(energyA * energyB + 1e-9);
        if (lag < static_cast<int>(correlation.size())) {
            correlation[static_cast<std::size_t>(lag)] = value;
        }
        if (lag >= minLag && lag <= maxLag) {
            best = std::max(best, value);
        }
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double c = correlation[static_cast<std::size_t>(lag)];
        double before = correlation[static_cast<std::size_t>(lag - 1)];
        double after = correlation[static_cast<std::size_t>(lag + 1)];
        if (c >= 0.9 * best && c >= before && c >= after) {
            double shift = 0.5 * (before - after) / (before - 2 * c + after);
            return kRate / (lag + shift);
        }
    }
    return 0.0;
}

class OfflineSynthTest : public ::testing::Test {
protected:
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
        std::vector<std::int16_t> audio =
            synth->renderMessages({{0, static_cast<std::uint32_t>(0xC0 | c.program << 8)},
                                   {0, noteOn(c.note)},
                                   {800, noteOff(c.note)}},
                                  1500);
        // A steady stretch after the attack.
        double hz = fundamentalHz(leftChannel(audio, 150, 550));
        EXPECT_NEAR(hz, c.hz, c.hz * 0.01);
    }
}

TEST_F(OfflineSynthTest, ToneFallsSilentAfterItsNoteOff) {
    std::vector<std::int16_t> audio =
        synth->renderMessages({{0, noteOn(60, 127)}, {1000, noteOff(60)}}, 2500);
    ASSERT_EQ(audio.size(), 2u * static_cast<std::size_t>(2.5 * kRate));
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
    EXPECT_LT(rms(leftChannel(audio, 0, 495)), 2.0) << "only the dither of the 16-bit output";
    EXPECT_GT(rms(leftChannel(audio, 505, 900)), 300.0);
}

} // namespace
} // namespace tastoria
