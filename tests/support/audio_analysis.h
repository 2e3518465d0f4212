#pragma once

// Measures of rendered audio for the sound tests: loudness and the fundamental frequency.
// Header-only: the test programs glob *_test.cpp files and link only test_support.cpp.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tastoria::test {

inline constexpr double kAudioRate = 44100.0;

// An unsigned little-endian number of size bytes at a position of a file's bytes (WAV headers
// and samples).
inline std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The left channel of interleaved stereo samples (rate frames a second) between two moments, as
// doubles.
inline std::vector<double> leftChannel(const std::vector<std::int16_t>& stereo, double fromMs,
                                       double toMs, double rate = kAudioRate) {
    std::size_t from = static_cast<std::size_t>(fromMs * rate / 1000.0);
    std::size_t to = std::min(stereo.size() / 2, static_cast<std::size_t>(toMs * rate / 1000.0));
    std::vector<double> out;
    for (std::size_t i = from; i < to; ++i) {
        out.push_back(stereo[2 * i]);
    }
    return out;
}

inline double rms(const std::vector<double>& samples) {
    double sum = 0;
    for (double s : samples) {
        sum += s * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Fundamental frequency by normalised autocorrelation: the first lag whose correlation comes
// within 10 % of the best one (so the period, not a multiple of it, wins), refined by a parabola
// through its neighbours. 0 when nothing between 50 and 2000 Hz stands out. x holds rate
// samples a second.
inline double fundamentalHz(const std::vector<double>& x, double rate = kAudioRate) {
    const int minLag = static_cast<int>(rate / 2000.0);
    const int maxLag = static_cast<int>(rate / 50.0);
    if (x.size() <= static_cast<std::size_t>(maxLag) + 1) {
        return 0.0;
    }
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
            return rate / (lag + shift);
        }
    }
    return 0.0;
}

} // namespace tastoria::test
