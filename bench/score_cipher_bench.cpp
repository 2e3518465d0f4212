// Score cipher throughput, counted in plain bytes for both directions (the enciphered text is
// three times as long). The goal is at least 200 MB/s each way. Sizes: a large score (64 KiB),
// the 1 MiB score of the load target, and 16 MiB, where the 48 MiB enciphered result is fresh
// memory in every round and first-touch page faults weigh in. From 1 MiB of enciphered text on,
// deciphering reads it on a second thread: its figures are wall-clock time.
#include "library/score_cipher.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <string_view>

namespace {

using tastoria::ScoreCipher;

// Score-like text: ASCII notation with two-byte GBK characters mixed in, no zero bytes.
const std::string& plainText() {
    static const std::string text = [] {
        std::string bytes(std::size_t{16} << 20, '\0');
        std::mt19937 random(3);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto value = random();
            if (value % 8 == 0 && i + 1 < bytes.size()) {
                bytes[i++] = static_cast<char>(0xB0 + value % 0x40);
                bytes[i] = static_cast<char>(0xA1 + (value >> 8) % 0x5E);
            } else {
                bytes[i] = static_cast<char>(0x20 + value % 0x5F);
            }
        }
        return bytes;
    }();
    return text;
}

std::string_view plainText(const benchmark::State& state) {
    return std::string_view(plainText()).substr(0, static_cast<std::size_t>(state.range(0)));
}

void encipher(benchmark::State& state) {
    const std::string_view text = plainText(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScoreCipher::encipher(text, ScoreCipher::kScorePassword));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void decipher(benchmark::State& state) {
    const std::string_view text = plainText(state);
    const std::string enciphered = ScoreCipher::encipher(text, ScoreCipher::kScorePassword);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScoreCipher::decipher(enciphered, ScoreCipher::kScorePassword));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(encipher)->Unit(benchmark::kMillisecond)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(decipher)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20);

BENCHMARK_MAIN();
