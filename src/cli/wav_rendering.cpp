#include "cli/wav_rendering.h"

#include "cli/cli_command.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"
#include "sound/wav_writer.h"

#include <cstdio>

namespace tastoria::cli {

int renderWavFile(const std::vector<TimedMessage>& messages, double endMs, const std::string& path,
                  std::ostream& out, std::ostream& err) {
    SoundFontLookup soundFont = SoundFontLocator().locate();
    if (!soundFont.found()) {
        err << soundFont.explanation << "\n";
        return kExitFailure;
    }
    out << soundFont.explanation << "\n";

    std::string error;
    std::unique_ptr<OfflineSynth> synth = OfflineSynth::create(soundFont.path, error);
    if (!synth) {
        err << error << "\n";
        return kExitFailure;
    }
    PcmAudio audio;
    audio.sampleRate = static_cast<int>(synth->sampleRate());
    audio.channels = 2;
    audio.samples = synth->renderMessages(messages, endMs);
    if (!writeWavFile(path, audio)) {
        err << "Could not write " << path << " (does its folder exist, and may it be written?)\n";
        return kExitFailure;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  static_cast<double>(audio.frameCount()) / audio.sampleRate);
    out << "Wrote " << path << ": " << seconds << " s, " << audio.sampleRate
        << " Hz, 16-bit stereo.\n";
    return kExitOk;
}

} // namespace tastoria::cli
