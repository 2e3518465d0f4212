#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// Where the live synth's sound goes.
enum class AudioOutputKind {
    automatic,  // a running JACK server, else PulseAudio (or PipeWire's service), else ALSA
    jack,       // a running JACK server (or PipeWire's JACK service); never starts one
    pulseAudio, // PulseAudio, or PipeWire through its PulseAudio service
    alsa,       // the ALSA device "default"
};

// The settings names of the kinds: "auto", "jack", "pulseaudio", "alsa".
std::string_view audioOutputKindName(AudioOutputKind kind);
// The kind a settings name stands for, letter case ignored; nothing for an unknown name.
std::optional<AudioOutputKind> audioOutputKindFromName(std::string_view name);

// How the live synth plays. The buffer between the synth and the sound server is periods ×
// periodSize frames; the synth renders one period at a time. Three periods of 64 frames
// (4.4 ms) keep a key press as quick as the synth library's own player on PulseAudio (the
// server's own latency dominates below that), and the third period gives a busy machine's sound
// server a period more to ask for the next one than two would; larger buffers trade delay for
// safety on slow machines. A JACK server sets its own period and sample rate: there the
// server's figures apply.
struct LiveAudioSettings {
    static constexpr int kMinPeriodSize = 32;
    static constexpr int kMaxPeriodSize = 2048;
    static constexpr int kMinPeriods = 2;
    static constexpr int kMaxPeriods = 16;

    AudioOutputKind output = AudioOutputKind::automatic;
    int periods = 3;
    int periodSize = 64;
    double sampleRate = 44100.0;
    // Ask for real-time scheduling for the synth thread (see realtime_scheduling.h).
    bool realtime = true;
    // Stop rendering while nothing sounds, so an idle program costs no processor time (see
    // LiveSynth): once no voice sounds and the output has stayed below −90 dBFS this long.
    bool pauseWhenQuiet = true;
    int quietAfterMs = 2000;

    // The configured buffer delay: periods × period size ÷ sample rate, in milliseconds.
    double latencyMs() const { return periods * periodSize * 1000.0 / sampleRate; }

    // The same settings with the period size and count brought into the ranges above.
    LiveAudioSettings clamped() const;
};

} // namespace tastoria
