#pragma once

#include "sound/audio_output.h"
#include "sound/live_audio_settings.h"

#include <atomic>
#include <memory>
#include <string>

struct _jack_client;
struct _jack_port;

namespace tastoria {

// The live synth as a client of a running JACK server (or PipeWire's JACK service): two output
// ports, "out_left" and "out_right", connected to the first two physical playback ports. The
// server's own real-time thread renders each of its periods, so the server's period and sample
// rate apply, not the settings'. A quiet renderer costs that thread almost nothing; the server
// keeps asking, so wake() has nothing to do.
//
// Never starts a server: without a running one, open() fails at once.
class JackAudioOutput : public AudioOutput {
public:
    // nullptr, with error set, when no JACK server runs or it refuses the client.
    static std::unique_ptr<JackAudioOutput> open(std::string& error);
    ~JackAudioOutput() override;
    JackAudioOutput(const JackAudioOutput&) = delete;
    JackAudioOutput& operator=(const JackAudioOutput&) = delete;

    double sampleRate() const override { return m_sampleRate; }
    bool start(AudioRenderer& renderer, std::string& error) override;
    void wake() override {}
    std::string name() const override { return "jack"; }
    double latencyMs() const override;
    std::uint64_t underruns() const override { return m_xruns.load(); }

    // The ports it plays on, as "client:port", for the log and the tests.
    std::string portName(int channel) const;

private:
    JackAudioOutput() = default;
    static int process(std::uint32_t frames, void* self);
    static int xrun(void* self);
    static void shutdown(void* self);

    _jack_client* m_client = nullptr;
    _jack_port* m_ports[2] = {nullptr, nullptr};
    AudioRenderer* m_renderer = nullptr;
    double m_sampleRate = 0;
    bool m_active = false;
    std::atomic<std::uint64_t> m_xruns{0};
    std::atomic<bool> m_serverGone{false};
};

} // namespace tastoria
