#pragma once

#include "sound/audio_output.h"
#include "sound/fluid_handles.h"
#include "sound/live_audio_settings.h"

#include <atomic>
#include <memory>
#include <string>

namespace tastoria {

// The live synth straight to the ALSA device "default", through FluidSynth's own ALSA driver
// with the settings' period size and count: the way out on a system without a sound server.
// The driver's thread calls the renderer for every period, quiet or not (a sound card without
// a server cannot be left to run dry); a quiet renderer costs it almost nothing. The first call
// asks for real-time scheduling on that thread.
class AlsaAudioOutput : public AudioOutput {
public:
    // Checks the device can be opened; nullptr with error set when it cannot.
    static std::unique_ptr<AlsaAudioOutput> open(const LiveAudioSettings& settings,
                                                 std::string& error);

    double sampleRate() const override { return m_settings.sampleRate; }
    bool start(AudioRenderer& renderer, std::string& error) override;
    void wake() override {}
    std::string name() const override { return "alsa"; }
    double latencyMs() const override { return m_settings.latencyMs(); }
    std::uint64_t underruns() const override { return 0; }

private:
    explicit AlsaAudioOutput(const LiveAudioSettings& settings) : m_settings(settings) {}
    static int render(void* self, int frames, int effectCount, float* effects[], int outputCount,
                      float* outputs[]);

    LiveAudioSettings m_settings;
    AudioRenderer* m_renderer = nullptr;
    std::atomic<bool> m_realtimeAsked{false};
    // Declared in the order of construction, so the driver stops before its settings go.
    FluidSettingsPtr m_fluidSettings;
    FluidAudioDriverPtr m_driver;
};

} // namespace tastoria
