// Score checksum throughput against libcrypto's MD5 over the same 64 MiB buffer, in one run so
// both see the same machine state. The goal is at least 0.8 of libcrypto's bytes per second.
#include "library/score_checksum.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <random>
#include <string>

namespace {

const std::string& sharedBuffer() {
    static const std::string buffer = [] {
        std::string bytes(std::size_t{64} << 20, '\0');
        std::mt19937 random(1);
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        return bytes;
    }();
    return buffer;
}

void scoreChecksum(benchmark::State& state) {
    const std::string& buffer = sharedBuffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tastoria::ScoreChecksum::compute(buffer));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

void libcryptoMd5(benchmark::State& state) {
    const std::string& buffer = sharedBuffer();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        if (EVP_Digest(buffer.data(), buffer.size(), digest, &size, EVP_md5(), nullptr) != 1) {
            state.SkipWithError("EVP_Digest failed");
            break;
        }
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

} // namespace

BENCHMARK(scoreChecksum)->Unit(benchmark::kMillisecond);
BENCHMARK(libcryptoMd5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
