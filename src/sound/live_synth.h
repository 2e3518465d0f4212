#pragma once

#include "sound/fluid_handles.h"
#include "sound/fluid_synth_setup.h"
#include "sound/midi_backend.h"

#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The audio buffer of the live synth. Two periods of 128 frames keep the delay from key press to
// sound under 6 ms, where FluidSynth's own default (16 × 64 frames, or the driver's) is several
// times that; a keyboard instrument is judged by that delay.
struct LiveAudioSettings {
    int periods = 2;
    int periodSize = 128;
    double sampleRate = kSynthSampleRate;

    // The configured output latency: periods × period size ÷ sample rate, in milliseconds.
    double latencyMs() const { return periods * periodSize * 1000.0 / sampleRate; }
};

// The built-in synth playing to the sound card: FluidSynth with a SoundFont and an audio
// driver. Drivers are tried in audioDriverOrder() order. Messages may be sent from any thread
// (FluidSynth's thread-safe API; MidiOut serialises its callers anyway); the audio driver's
// thread renders meanwhile. Destroying it stops the audio.
class LiveSynth : public MidiBackend {
public:
    // nullptr when the SoundFont cannot be loaded or no audio driver can play (no sound card,
    // no sound server); error then says why.
    static std::unique_ptr<LiveSynth> open(const std::string& soundFontPath, std::string& error,
                                           const LiveAudioSettings& audio = {});

    // pulseaudio first (PulseAudio itself, and PipeWire through its PulseAudio service), then
    // alsa. Debian's FluidSynth 2.3 has no native PipeWire driver; JACK is left out because
    // its client may start a server of its own.
    static std::vector<std::string> audioDriverOrder();

    bool sendShortMessage(std::uint32_t packed) override;

    // The FluidSynth audio driver in use ("pulseaudio" or "alsa").
    const std::string& audioDriver() const { return m_driverName; }

private:
    LiveSynth(FluidSettingsPtr settings, FluidSynthPtr synth, FluidAudioDriverPtr driver,
              std::string driverName);

    // Declared in the order of construction, so they are destroyed driver first.
    FluidSettingsPtr m_settings;
    FluidSynthPtr m_synth;
    FluidAudioDriverPtr m_driver;
    std::string m_driverName;
};

} // namespace tastoria
