// Figures of the sound output: what a note costs on its way out, how fast the built-in synth
// renders offline, and the live synth's configured output latency.
#include "sound/live_synth.h"
#include "sound/midi_out.h"
#include "sound/offline_synth.h"
#include "sound/recording_backend.h"
#include "sound/sound_font_locator.h"
#include "support/thread_cpu_clock.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace tastoria {
namespace {

std::string soundFontPath() {
    static const std::string path = SoundFontLocator().locate().path;
    return path;
}

std::unique_ptr<OfflineSynth> offlineSynthOrSkip(benchmark::State& state) {
    std::string error;
    std::unique_ptr<OfflineSynth> synth = OfflineSynth::create(soundFontPath(), error);
    if (!synth) {
        state.SkipWithError(error.c_str());
    }
    return synth;
}

// A device set whose every device is the given backend, so MidiOut drives a synth made by
// the benchmark.
class SingleBackendDevices : public MidiDeviceSet {
public:
    explicit SingleBackendDevices(MidiBackend* backend) : m_backend(backend) {}
    int deviceCount() override { return 1; }
    std::optional<std::string> deviceName(int) override { return "benchmark synth"; }
    std::unique_ptr<MidiBackend> openDevice(int) override {
        struct Forward : MidiBackend {
            MidiBackend* target;
            explicit Forward(MidiBackend* t) : target(t) {}
            bool sendShortMessage(std::uint32_t packed) override {
                return target->sendShortMessage(packed);
            }
        };
        return std::make_unique<Forward>(m_backend);
    }

private:
    MidiBackend* m_backend;
};

void BM_NoteOnIntoRecording(benchmark::State& state) {
    static MidiOut* midi = nullptr;
    static std::shared_ptr<MidiRecording> recording;
    if (state.thread_index() == 0) {
        recording = std::make_shared<MidiRecording>();
        midi = new MidiOut(std::make_shared<RecordingDeviceSet>(recording, nullptr));
        midi->open(0);
    }
    int note = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(midi->noteOn(48 + note, 100));
        note = (note + 1) % 24;
        if (state.thread_index() == 0 && recording->size() > 1000000) {
            state.PauseTiming();
            recording->clear();
            state.ResumeTiming();
        }
    }
    if (state.thread_index() == 0) {
        delete midi;
        midi = nullptr;
    }
}
// Threads(2): the keyboard and auto-play sending at once through the one mutex.
BENCHMARK(BM_NoteOnIntoRecording)->Threads(1)->Threads(2)->UseRealTime();

// Runs `notes` note-ons through MidiOut into the backend per iteration; between iterations,
// outside the timing, the voices are stopped and a block rendered, so every note-on finds free
// voices and room in the queue, as in playing.
template <typename Render>
void noteOnBenchmark(benchmark::State& state, int notes, MidiBackend& backend, Render renderBlock) {
    MidiOut midi(std::make_shared<SingleBackendDevices>(&backend));
    midi.open(1);
    for (auto _ : state) {
        for (int i = 0; i < notes; ++i) {
            midi.noteOn(40 + 2 * (i % 16), 100);
        }
        state.PauseTiming();
        midi.sendShortMessage(0, 120, 0xB0); // all sound off
        renderBlock();
        state.ResumeTiming();
    }
    state.counters["per_noteOn"] = benchmark::Counter(
        notes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What a key press costs the keyboard or auto-play thread with the built-in synth: the live
// synth's path without its audio driver (the message is queued for the audio thread).
void BM_NoteOnIntoSynth(benchmark::State& state) {
    std::string error;
    std::unique_ptr<LiveSynth> synth = LiveSynth::openWithoutAudioOutput(soundFontPath(), error);
    if (!synth) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Many notes per pause, so the cost of pausing the timer does not swamp the figure.
    noteOnBenchmark(state, 512, *synth, [&] {
        float left[64] = {};
        float right[64] = {};
        synth->renderBlock(64, left, right);
    });
}
BENCHMARK(BM_NoteOnIntoSynth);

// What FluidSynth itself spends on a note-on (voice set-up), paid on the audio thread at the
// start of a block: the offline synth, which plays each message at once.
void BM_SynthPlaysNoteOn(benchmark::State& state) {
    std::unique_ptr<OfflineSynth> synth = offlineSynthOrSkip(state);
    if (!synth) {
        return;
    }
    std::vector<std::int16_t> scratch;
    noteOnBenchmark(state, 16, *synth, [&] { // a big two-hand chord
        scratch.clear();
        synth->render(64, scratch);
    });
}
BENCHMARK(BM_SynthPlaysNoteOn);

// What opening the built-in synth adds to the first activation (and to every device pick that
// lands on it): making the synth and loading its SoundFont, without the audio driver.
void BM_OpenBuiltInSynth(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<LiveSynth> synth =
            LiveSynth::openWithoutAudioOutput(soundFontPath(), error);
        if (!synth) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(synth.get());
    }
}
BENCHMARK(BM_OpenBuiltInSynth)->Unit(benchmark::kMillisecond);

using bench::threadCpuSeconds;

// What the live synth's audio thread would spend while nothing plays if it never rested: five
// seconds of silence, one block of the default period per period as a sound card asks for it
// (reverb and chorus still run), on a thread woken at each period's deadline. In percent of one
// core per second of audio: cpu_percent is all the thread's processor time, render_percent the
// part spent rendering (the rest is the wake-ups themselves). The program's own outputs rest
// instead (see LiveSynth); bench/sound_path_figures.sh measures the idle program as a whole.
void BM_LiveSynthIdleAtRealTime(benchmark::State& state) {
    std::string error;
    std::unique_ptr<LiveSynth> synth = LiveSynth::openWithoutAudioOutput(soundFontPath(), error);
    if (!synth) {
        state.SkipWithError(error.c_str());
        return;
    }
    const LiveAudioSettings audio;
    constexpr double kSeconds = 5.0;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(audio.periodSize / audio.sampleRate));
    const int blocks = static_cast<int>(kSeconds * audio.sampleRate) / audio.periodSize;
    double cpuSeconds = 0;
    double renderSeconds = 0;
    for (auto _ : state) {
        std::thread audioThread([&] {
            std::vector<float> left(static_cast<std::size_t>(audio.periodSize));
            std::vector<float> right(static_cast<std::size_t>(audio.periodSize));
            auto renderBlock = [&] {
                std::fill(left.begin(), left.end(), 0.0f);
                std::fill(right.begin(), right.end(), 0.0f);
                synth->renderBlock(audio.periodSize, left.data(), right.data());
            };
            double started = threadCpuSeconds();
            auto deadline = std::chrono::steady_clock::now();
            for (int b = 0; b < blocks; ++b) {
                renderBlock();
                deadline += period;
                std::this_thread::sleep_until(deadline);
            }
            cpuSeconds = threadCpuSeconds() - started;
            // The same blocks again without waiting: the rendering alone.
            started = threadCpuSeconds();
            for (int b = 0; b < blocks; ++b) {
                renderBlock();
            }
            renderSeconds = threadCpuSeconds() - started;
        });
        audioThread.join();
    }
    state.counters["cpu_percent"] = 100.0 * cpuSeconds / kSeconds;
    state.counters["render_percent"] = 100.0 * renderSeconds / kSeconds;
}
BENCHMARK(BM_LiveSynthIdleAtRealTime)->Iterations(1)->Unit(benchmark::kMillisecond);

// One second of audio with sixteen piano notes held, on one core; x_realtime is seconds of audio
// per second of processor time.
void BM_OfflineRender16PianoVoices(benchmark::State& state) {
    std::unique_ptr<OfflineSynth> synth = offlineSynthOrSkip(state);
    if (!synth) {
        return;
    }
    synth->sendShortMessage(0x00C0); // grand piano
    std::vector<std::int16_t> audio;
    const int frames = static_cast<int>(synth->sampleRate());
    int voices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        synth->sendShortMessage(0x78B0); // all sound off
        audio.clear();
        synth->render(64, audio);
        for (int i = 0; i < 16; ++i) {
            synth->sendShortMessage(
                static_cast<std::uint32_t>(0x90 | (36 + 3 * i) << 8 | 100 << 16));
        }
        audio.clear();
        state.ResumeTiming();
        synth->render(frames, audio);
        benchmark::DoNotOptimize(audio.data());
        voices = synth->activeVoiceCount();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["voices_at_end"] = voices;
}
BENCHMARK(BM_OfflineRender16PianoVoices)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    std::printf(
        "live synth configured output latency: %.2f ms (%d periods x %d frames at %.0f Hz)\n",
        tastoria::LiveAudioSettings().latencyMs(), tastoria::LiveAudioSettings().periods,
        tastoria::LiveAudioSettings().periodSize, tastoria::LiveAudioSettings().sampleRate);
    std::printf("SoundFont: %s\n", tastoria::soundFontPath().c_str());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
