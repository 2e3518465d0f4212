#pragma once

#include "sound/audio_output.h"
#include "sound/live_audio_settings.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

namespace tastoria {

// The live synth's stream to a PulseAudio server (or PipeWire's PulseAudio service), on a
// thread of its own that runs the connection's main loop and renders when the server asks.
//
// The stream's buffer attributes set the delay: the server keeps about periods × periodSize
// frames (tlength, its sink's latency included: it adjusts the figure to the sink), asks for
// one period at a time (minreq) and starts playing as soon as one period is there (prebuf).
// The output writes what the server asks for, rendered a period at a time.
//
// Resting: when the renderer reports quiet, the output stops answering the server's requests.
// The stream runs dry and waits, uncorked, with no thread of this process awake; the server
// plays silence. Corking it instead would let a desktop's server suspend the sound card after a
// few seconds, and the first note after a pause would wait for the card to wake. wake() interrupts
// the main loop; the next period is rendered and written at once, and since the stream's buffer
// is empty then, that note reaches the server sooner than one played into a full buffer.
//
// Never starts a server (no autospawn).
class PulseAudioOutput : public AudioOutput {
public:
    // nullptr, with error set, when no server answers within two seconds.
    static std::unique_ptr<PulseAudioOutput> open(const LiveAudioSettings& settings,
                                                  std::string& error);
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    double sampleRate() const override { return m_settings.sampleRate; }
    bool start(AudioRenderer& renderer, std::string& error) override;
    void wake() override;
    std::string name() const override { return "pulseaudio"; }
    // The buffer the server granted (it adjusts the one asked for to its sink).
    double latencyMs() const override { return m_latencyMs.load(); }
    std::uint64_t underruns() const override { return m_underruns.load(); }

private:
    explicit PulseAudioOutput(const LiveAudioSettings& settings);
    bool connectStream(std::string& error);
    void run();
    void fill(std::size_t bytes);
    void resumeIfWoken();
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);

    LiveAudioSettings m_settings;
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    AudioRenderer* m_renderer = nullptr;
    std::vector<float> m_left;
    std::vector<float> m_right;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_resting{false};
    std::atomic<std::uint64_t> m_underruns{0};
    std::atomic<double> m_latencyMs{0.0};
    std::thread m_thread;
};

} // namespace tastoria
