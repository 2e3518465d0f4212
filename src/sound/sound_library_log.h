#pragma once

#include <string>

// FluidSynth, libasound and libjack print their complaints to the terminal by default (a
// missing sound card, an unknown audio driver, no JACK server). The program decides itself what
// the user sees, so the libraries' messages are routed here instead.
namespace tastoria {

// Installs the handlers once per process; safe to call from every entry point of the sound
// layer and from any thread. Messages are dropped unless TASTORIA_SOUND_LOG is set to a
// non-empty value, in which case they go to standard error.
void routeSoundLibraryLogs();

// The last error-level message FluidSynth reported on this thread (empty when none), so a caller
// can say why a SoundFont or an audio driver failed.
std::string lastSoundLibraryError();

// Forgets the last error of this thread, before an operation whose failure should be explained.
void clearSoundLibraryError();

} // namespace tastoria
