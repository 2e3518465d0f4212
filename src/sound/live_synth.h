#pragma once

#include "sound/audio_output.h"
#include "sound/fluid_handles.h"
#include "sound/fluid_synth_setup.h"
#include "sound/live_audio_settings.h"
#include "sound/midi_backend.h"
#include "sound/short_message_queue.h"
#include "sound/synth_output_tap.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The built-in synth playing to the sound system: FluidSynth with a SoundFont, rendered by an
// AudioOutput (JACK, PulseAudio or ALSA, see audio_output_choice.h).
//
// Messages do not touch the synth on the sending thread: sendShortMessage puts them in a
// lock-free queue and the audio thread plays them at the start of its next period, the moment
// FluidSynth would act on them anyway. So a key press costs the sender a microsecond at most
// and never waits for a period being rendered, and the audio thread never waits for a sender.
// One sender at a time (MidiOut serialises its callers). Destroying it stops the audio.
//
// Quiet: once no voice sounds and the output has stayed below −90 dBFS for the settings'
// quietAfterMs, 2 s (reverb and chorus tails end first), the synth stops rendering and tells its output, which
// may stop asking (PulseAudio) or receives silence for free (JACK, ALSA). The next message
// wakes it. While the output tap is listening (a recording runs) it never rests, so silence is
// recorded as silence and the recording keeps its clock.
//
// Given an output tap, the synth is connected to it for its whole life and hands it every
// period it renders, so what it plays can be recorded.
class LiveSynth : public MidiBackend, public AudioRenderer {
public:
    static constexpr double kQuietLevel = 3.1622776e-5; // −90 dBFS

    // nullptr when the SoundFont cannot be loaded or no audio output can play (no sound card,
    // no sound server, or not the chosen one); error then says why.
    static std::unique_ptr<LiveSynth> open(const std::string& soundFontPath, std::string& error,
                                           const LiveAudioSettings& audio = {},
                                           std::shared_ptr<SynthOutputTap> tap = nullptr);

    // The same synth without an audio output; its owner renders with render or renderBlock.
    // For measuring and testing the live path on machines without sound.
    static std::unique_ptr<LiveSynth>
    openWithoutAudioOutput(const std::string& soundFontPath, std::string& error,
                           std::shared_ptr<SynthOutputTap> tap = nullptr,
                           const LiveAudioSettings& audio = {});

    ~LiveSynth() override;
    LiveSynth(const LiveSynth&) = delete;
    LiveSynth& operator=(const LiveSynth&) = delete;

    // Queues the message for the audio thread and wakes a resting output. False for a message
    // that is not well formed (see short_message_shape.h), or when the queue is full because
    // the audio has stopped.
    bool sendShortMessage(std::uint32_t packed) override;

    // AudioRenderer, on the output's thread: plays the queued messages, then writes the next
    // frames (reverb and chorus included), or silence without rendering while quiet. False
    // while quiet and nobody records.
    bool render(int frames, float* left, float* right) override;
    bool hasWork() const override;

    // Plays the queued messages, then adds the next frames of sound to left and right, quiet or
    // not. For the owner of a synth without audio output.
    void renderBlock(int frames, float* left, float* right);

    // The output in use ("jack", "pulseaudio" or "alsa"); empty without audio output.
    const std::string& audioDriver() const { return m_driverName; }
    // The delay of the output's buffer in milliseconds; 0 without audio output.
    double outputLatencyMs() const;
    // Dropouts the output reported; 0 without audio output.
    std::uint64_t outputUnderruns() const;

    // Whether the synth rests (see above), and how many messages it has played: any thread.
    bool isQuiet() const { return m_quiet.load(std::memory_order_acquire); }
    std::uint64_t playedMessages() const { return m_played.load(std::memory_order_acquire); }

private:
    LiveSynth(FluidSettingsPtr settings, FluidSynthPtr synth, std::shared_ptr<SynthOutputTap> tap,
              double sampleRate, const LiveAudioSettings& audio);
    static std::unique_ptr<LiveSynth> create(const std::string& soundFontPath, std::string& error,
                                             const LiveAudioSettings& audio, double sampleRate,
                                             std::shared_ptr<SynthOutputTap> tap);
    bool playQueuedMessages();
    void wakeOutput();
    void followLoudness(int frames, const float* left, const float* right);

    // Declared in the order of construction, so they are destroyed output first: the audio
    // thread stops before the queue and the synth it uses go away.
    FluidSettingsPtr m_settings;
    FluidSynthPtr m_synth;
    ShortMessageQueue m_queue;
    std::shared_ptr<SynthOutputTap> m_tap;
    bool m_restWhenQuiet;
    long m_quietAfterFrames;
    long m_quietFrames = 0; // audio thread only
    std::atomic<bool> m_quiet{false};
    std::atomic<std::uint64_t> m_played{0};
    std::unique_ptr<AudioOutput> m_output;
    std::string m_driverName;
};

} // namespace tastoria
