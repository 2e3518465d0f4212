#pragma once

#include "sound/live_audio_settings.h"

#include <string>

// How the built-in synth plays, kept in User.ini under the section "音频":
//   输出      auto | jack | pulseaudio | alsa   (which audio output; auto tries them in that order)
//   周期帧数  frames of one period              (32 … 2048)
//   周期数    periods in the buffer             (2 … 16)
// Written whole at the moment the user changes it in the window.
namespace tastoria {

// The saved settings. A missing key or a value that is not understood keeps the default; a
// number outside its range is brought to the nearest end.
LiveAudioSettings savedAudioSettings(const std::string& userIni);

// Writes the three keys. False when User.ini cannot be written.
bool saveAudioSettings(const std::string& userIni, const LiveAudioSettings& settings);

} // namespace tastoria
