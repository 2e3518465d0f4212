/*
 * Picks and opens the audio output: audioOutputOrder turns the setting into a list of kinds, and
 * openAudioOutput tries them in that order. It returns the first that opens and otherwise gathers
 * every failure's reason into one message.
 */
#include "sound/audio_output_choice.h"

#include "sound/alsa_audio_output.h"
#include "sound/jack_audio_output.h"
#include "sound/pulse_audio_output.h"

namespace tastoria {

std::vector<AudioOutputKind> audioOutputOrder(AudioOutputKind setting) {
    if (setting == AudioOutputKind::automatic) {
        return {AudioOutputKind::jack, AudioOutputKind::pulseAudio, AudioOutputKind::alsa};
    }
    return {setting};
}

std::unique_ptr<AudioOutput> openAudioOutput(const LiveAudioSettings& settings,
                                             std::string& error) {
    std::string reasons;
    for (AudioOutputKind kind : audioOutputOrder(settings.output)) {
        std::string reason;
        std::unique_ptr<AudioOutput> output;
        switch (kind) {
        case AudioOutputKind::jack:
            output = JackAudioOutput::open(reason);
            break;
        case AudioOutputKind::pulseAudio:
            output = PulseAudioOutput::open(settings, reason);
            break;
        case AudioOutputKind::alsa:
        // audioOutputOrder expands automatic into three kinds, so the loop never hands it here; it
        // is treated as ALSA.
        case AudioOutputKind::automatic:
            output = AlsaAudioOutput::open(settings, reason);
            break;
        }
        if (output) {
            return output;
        }
        // Each failed kind adds its reason on a new indented line under the heading built after
        // the loop.
        reasons += "\n  " + reason;
    }
    error = "No audio output could be opened (no sound card or sound server?):" + reasons;
    return nullptr;
}

} // namespace tastoria
