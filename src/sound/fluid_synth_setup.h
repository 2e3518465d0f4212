#pragma once

#include "sound/fluid_handles.h"

#include <cstdint>
#include <string>

// How the built-in synth is made and played, shared by the live synth (with an audio driver) and
// the offline synth (rendering into memory), so both sound the same.
namespace tastoria {

constexpr double kSynthSampleRate = 44100.0;

// FluidSynth's default gain of 0.2 leaves a forte piano note of the General MIDI SoundFont near
// -28 dBFS. 0.5 brings it to about -20 dBFS and a ten-note forte piano chord to about -10 dBFS,
// while the loudest presets (string ensembles) already come near full scale with one note, so
// a higher gain would make them clip.
constexpr double kSynthGain = 0.5;

// Settings for a synth at the given sample rate with the program's gain. FluidSynth's own
// thread-safe API stays on: the audio driver renders while MidiOut sends from other threads.
// Routes the libraries' log messages first (see sound_library_log.h).
FluidSettingsPtr makeSynthSettings(double sampleRate = kSynthSampleRate);

// A synth on the given settings with the SoundFont at path loaded and every channel set to its
// first preset. nullptr when FluidSynth cannot make the synth or load the file; error then says
// why, in words for the user. The settings must outlive the synth.
FluidSynthPtr makeSynthWithSoundFont(fluid_settings_t* settings, const std::string& soundFontPath,
                                     std::string& error);

// Plays one packed short message (status = low byte, then data 1, then data 2) on the synth:
// note off/on, key pressure, control change, program change, channel pressure, pitch bend;
// system reset (0xFF) resets the synth, other system messages are accepted and have no effect.
// False for a message that is not well formed (see short_message_shape.h) or that FluidSynth
// refuses. Thread-safe as far as FluidSynth is.
bool playShortMessage(fluid_synth_t* synth, std::uint32_t packed);

} // namespace tastoria
