#pragma once

#include "sound/timed_message.h"

#include <ostream>
#include <string>
#include <vector>

namespace tastoria::cli {

// After the last note-off, long enough for a piano note and the reverb to die away.
inline constexpr double kReleaseTailMs = 1000.0;

// Renders messages on the built-in synth, offline, from time 0 through endMs, to a 44100 Hz
// 16-bit stereo WAV file at path. Says on out which SoundFont it used and what it wrote, or on
// err why there is no SoundFont (and how to get one) or why the file could not be written (also
// when the audio would be too long for a WAV file).
// Returns the exit status: kExitOk or kExitFailure.
int renderWavFile(const std::vector<TimedMessage>& messages, double endMs, const std::string& path,
                  std::ostream& out, std::ostream& err);

// Seconds with two decimals, as the commands report lengths: "11.15".
std::string formatSeconds(double seconds);

} // namespace tastoria::cli
