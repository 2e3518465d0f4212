// Time from a key event entering the live keyboard (keystroke-word translation, note-key and
// control-key handlers) to its note-on leaving MidiOut into the recording backend, with the score
// recording ("录制曲谱") off and on, and with a practice following the keys.
#include "app/practice_strike_feed.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "keyboard/live_recorder.h"
#include "score/practice_driver.h"
#include "score/real_clock.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"
#include "support/quiet_practice_listener.h"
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

// A wait-mode practice of one note per step, the note of A, long enough for every press of the
// run: each press completes a chord, so the practice thread grades and lights at every press.
std::unique_ptr<PracticeSession> practiceOfA(int pitch, PracticeListener& listener) {
    PracticeScore score;
    for (int i = 0; i < 2 * kPresses; ++i) {
        ExpectedChord chord;
        chord.ms = 150.0 * i;
        chord.notes.push_back({pitch, 0.0, 'A', 0});
        chord.textStart = static_cast<std::size_t>(i);
        chord.textEnd = chord.textStart + 1;
        score.chords.push_back(chord);
        score.stepMs.push_back(chord.ms);
    }
    PracticeSettings settings;
    settings.mode = PracticeMode::Wait;
    return std::make_unique<PracticeSession>(std::move(score), settings, listener);
}

// 10,000 press + release pairs of A; the latency of each press is measured from the call to the
// time stamp the recording backend gave its note-on, and to the return of the call (which takes
// in what the score recording does after the note-on). Argument: 1 with the score recording on,
// 2 with a practice on (its strike feed queues each note for the practice thread).
void BM_KeyPressToNoteOn(benchmark::State& state) {
    bench::RecordingKeyboard bench;
    LiveRecorder recorder;
    if (state.range(0) == 1) {
        bench.keyboard().setStrikeObserver(&recorder);
        recorder.start();
    }
    RealClock clock;
    QuietPracticeListener listener;
    PracticeDriver driver(clock);
    PracticeStrikeFeed feed(bench.keyMap(), driver);
    if (state.range(0) == 2) {
        const std::optional<KeyMapEntry> a = bench.keyMap().findEntry('A');
        if (!a || !a->note || !driver.start(practiceOfA(*a->note, listener))) {
            state.SkipWithError("the practice did not start");
            return;
        }
        bench.keyboard().setPracticeObserver(&feed);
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
    bench.keyboard().setPracticeObserver(nullptr);
    driver.stop();
    std::sort(micros.begin(), micros.end());
    std::sort(callMicros.begin(), callMicros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = micros.back();
    state.counters["call_p99_us"] = percentile(callMicros, 0.99);
}
BENCHMARK(BM_KeyPressToNoteOn)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
