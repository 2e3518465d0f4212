#pragma once

#include "sound/audio_output.h"
#include "sound/live_audio_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The outputs tried for a setting, in order: for automatic a running JACK server first (a
// musician who runs one wants everything there), then PulseAudio (also PipeWire's service),
// then ALSA; a chosen kind alone otherwise. No sound server is ever started on the way.
std::vector<AudioOutputKind> audioOutputOrder(AudioOutputKind setting);

// Opens the first output of audioOutputOrder(settings.output) that opens. nullptr when none
// does; error then names each one tried and why it failed.
std::unique_ptr<AudioOutput> openAudioOutput(const LiveAudioSettings& settings,
                                             std::string& error);

} // namespace tastoria
