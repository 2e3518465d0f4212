#pragma once

#include "sound/fluid_handles.h"
#include "sound/fluid_synth_setup.h"
#include "sound/midi_backend.h"
#include "sound/short_message_queue.h"
#include "sound/synth_output_tap.h"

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
// driver (tried in audioDriverOrder() order).
//
// Messages do not touch the synth on the sending thread: sendShortMessage puts them in a
// lock-free queue and the audio thread plays them at the start of its next block, the moment
// FluidSynth would act on them anyway. So a key press costs the sender tens of nanoseconds
// and never waits for a block being rendered, and the audio thread never waits for a sender.
// One sender at a time (MidiOut serialises its callers). Destroying it stops the audio.
//
// Given an output tap, the synth is connected to it for its whole life and hands it every
// block it renders, so what it plays can be recorded.
class LiveSynth : public MidiBackend {
public:
    // nullptr when the SoundFont cannot be loaded or no audio driver can play (no sound card,
    // no sound server); error then says why.
    static std::unique_ptr<LiveSynth> open(const std::string& soundFontPath, std::string& error,
                                           const LiveAudioSettings& audio = {},
                                           std::shared_ptr<SynthOutputTap> tap = nullptr);

    // The same synth without an audio driver; its owner renders with renderBlock. For
    // measuring and testing the live path on machines without sound.
    static std::unique_ptr<LiveSynth>
    openWithoutAudioOutput(const std::string& soundFontPath, std::string& error,
                           std::shared_ptr<SynthOutputTap> tap = nullptr);

    ~LiveSynth() override;
    LiveSynth(const LiveSynth&) = delete;
    LiveSynth& operator=(const LiveSynth&) = delete;

    // pulseaudio first (PulseAudio itself, and PipeWire through its PulseAudio service), then
    // alsa. Debian's FluidSynth 2.3 has no native PipeWire driver; JACK is left out because
    // its client may start a server of its own.
    static std::vector<std::string> audioDriverOrder();

    // Queues the message for the audio thread. False for a message that is not well formed
    // (see short_message_shape.h), or when the queue is full because the audio has stopped.
    bool sendShortMessage(std::uint32_t packed) override;

    // Plays the queued messages, then adds the next frames of sound (reverb and chorus
    // included) to left and right. Called on the audio driver's thread, or by the owner of a
    // synth without audio output.
    void renderBlock(int frames, float* left, float* right);

    // The FluidSynth audio driver in use ("pulseaudio" or "alsa"); empty without audio output.
    const std::string& audioDriver() const { return m_driverName; }

private:
    LiveSynth(FluidSettingsPtr settings, FluidSynthPtr synth, std::shared_ptr<SynthOutputTap> tap,
              double sampleRate);
    static std::unique_ptr<LiveSynth> create(const std::string& soundFontPath, std::string& error,
                                             const LiveAudioSettings& audio,
                                             std::shared_ptr<SynthOutputTap> tap);
    bool startAudio(std::string& error);

    // Declared in the order of construction, so they are destroyed driver first: the audio
    // thread stops before the queue and the synth it uses go away.
    FluidSettingsPtr m_settings;
    FluidSynthPtr m_synth;
    ShortMessageQueue m_queue;
    std::shared_ptr<SynthOutputTap> m_tap;
    FluidAudioDriverPtr m_driver;
    std::string m_driverName;
};

} // namespace tastoria
