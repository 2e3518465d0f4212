// Time from a key event entering the live keyboard (keystroke-word translation, note-key and
// control-key handlers) to its note-on leaving MidiOut into the recording backend, with the score
// recording ("录制曲谱") off and on.
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "keyboard/live_recorder.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"
#include "support/recording_keyboard.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace tastoria {
namespace {

constexpr std::uint32_t kXKeycodeA = 38;
constexpr int kPresses = 10000;

double percentile(std::vector<double>& sorted, double fraction) {
    std::size_t index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

// 10,000 press + release pairs of A; the latency of each press is measured from the call to the
// time stamp the recording backend gave its note-on, and to the return of the call (which takes
// in what the score recording does after the note-on). Argument: 1 with the score recording on.
void BM_KeyPressToNoteOn(benchmark::State& state) {
    bench::RecordingKeyboard bench;
    LiveRecorder recorder;
    if (state.range(0) == 1) {
        bench.keyboard().setStrikeObserver(&recorder);
        recorder.start();
    }
    std::vector<double> micros;
    std::vector<double> callMicros;
    micros.reserve(kPresses);
    callMicros.reserve(kPresses);
    for (auto _ : state) {
        micros.clear();
        callMicros.clear();
        for (int i = 0; i < kPresses; ++i) {
            bench.recording().clear();
            auto start = std::chrono::steady_clock::now();
            bench.keyboard().handleKeyEvent(kXKeycodeA, true, false);
            auto returned = std::chrono::steady_clock::now();
            std::vector<RecordedMessage> sent = bench.recording().messages();
            if (sent.empty()) {
                state.SkipWithError("the key press sent nothing");
                return;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(sent.front().time - start).count());
            callMicros.push_back(
                std::chrono::duration<double, std::micro>(returned - start).count());
            bench.keyboard().handleKeyEvent(kXKeycodeA, false, false);
        }
    }
    if (state.range(0) == 1 && recorder.stop().size() != static_cast<std::size_t>(kPresses)) {
        state.SkipWithError("the recording missed strikes");
        return;
    }
    std::sort(micros.begin(), micros.end());
    std::sort(callMicros.begin(), callMicros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = micros.back();
    state.counters["call_p99_us"] = percentile(callMicros, 0.99);
}
BENCHMARK(BM_KeyPressToNoteOn)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Throughput of one press + release pair through the whole engine path.
void BM_PressReleasePair(benchmark::State& state) {
    bench::RecordingKeyboard bench;
    for (auto _ : state) {
        bench.keyboard().handleKeyEvent(kXKeycodeA, true, false);
        bench.keyboard().handleKeyEvent(kXKeycodeA, false, false);
        if (bench.recording().size() > 4096) {
            state.PauseTiming();
            bench.recording().clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PressReleasePair);

// Auto-play's key strike with a release of the previous step.
void BM_SoundKeyWithRelease(benchmark::State& state) {
    bench::RecordingKeyboard bench;
    for (auto _ : state) {
        bench.keyboard().setNotesSinceRelease();
        bench.keyboard().armPendingRelease();
        bench.keyboard().soundKey('A');
        if (bench.recording().size() > 4096) {
            state.PauseTiming();
            bench.recording().clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SoundKeyWithRelease);

} // namespace
} // namespace tastoria

BENCHMARK_MAIN();
