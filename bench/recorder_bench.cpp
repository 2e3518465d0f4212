// What recording costs the live synth's audio thread: the processor time of one audio period
// (128 frames) with and without the recorder listening, the same held organ chord sounding.
// The two are measured alternately, a second of audio each, on the rendering thread's own
// processor clock, so other work on the machine moves both alike. The recorder's collector
// resamples on its own thread meanwhile, as in the program; that time is not the audio thread's.
#include "sound/audio_recorder.h"
#include "sound/live_synth.h"
#include "sound/sound_font_locator.h"
#include "support/thread_cpu_clock.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace tastoria {
namespace {

using bench::threadCpuSeconds;

void BM_AudioPeriodWithAndWithoutRecording(benchmark::State& state) {
    std::string error;
    auto tap = std::make_shared<SynthOutputTap>();
    std::unique_ptr<LiveSynth> synth =
        LiveSynth::openWithoutAudioOutput(SoundFontLocator().locate().path, error, tap);
    if (!synth) {
        state.SkipWithError(error.c_str());
        return;
    }
    synth->sendShortMessage(0x00C0 | 19 << 8); // organ: the chord holds its level
    for (int note : {48, 52, 55, 60, 64, 67, 72, 76}) {
        synth->sendShortMessage(0x00640090u | static_cast<std::uint32_t>(note) << 8);
    }
    const LiveAudioSettings audio;
    const int periodsPerSecond = static_cast<int>(audio.sampleRate) / audio.periodSize;
    std::vector<float> left(static_cast<std::size_t>(audio.periodSize));
    std::vector<float> right(static_cast<std::size_t>(audio.periodSize));
    auto renderSecond = [&] {
        const double started = threadCpuSeconds();
        for (int p = 0; p < periodsPerSecond; ++p) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            synth->renderBlock(audio.periodSize, left.data(), right.data());
        }
        return threadCpuSeconds() - started;
    };

    AudioRecorder recorder(tap);
    double plainSeconds = 0;
    double recordingSeconds = 0;
    std::vector<double> overheads;
    for (auto _ : state) {
        const double plain = renderSecond();
        recorder.start();
        const double recording = renderSecond();
        recorder.stop();
        plainSeconds += plain;
        recordingSeconds += recording;
        overheads.push_back((recording / plain - 1.0) * 100.0);
    }
    const double periods = static_cast<double>(state.iterations()) * periodsPerSecond;
    state.counters["period_us_plain"] = plainSeconds / periods * 1e6;
    state.counters["period_us_recording"] = recordingSeconds / periods * 1e6;
    // The median of the pairs: a pair that another program's burst fell on does not count.
    std::nth_element(overheads.begin(), overheads.begin() + overheads.size() / 2, overheads.end());
    state.counters["overhead_percent_median"] = overheads[overheads.size() / 2];
    state.counters["dropped_frames"] = static_cast<double>(recorder.droppedFrames());
}
BENCHMARK(BM_AudioPeriodWithAndWithoutRecording)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

BENCHMARK_MAIN();
