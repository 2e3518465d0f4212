#include "sound/live_synth.h"

#include "sound/sound_library_log.h"

namespace tastoria {

std::vector<std::string> LiveSynth::audioDriverOrder() {
    return {"pulseaudio", "alsa"};
}

std::unique_ptr<LiveSynth> LiveSynth::open(const std::string& soundFontPath, std::string& error,
                                           const LiveAudioSettings& audio) {
    FluidSettingsPtr settings = makeSynthSettings(audio.sampleRate);
    if (settings) {
        fluid_settings_setint(settings.get(), "audio.periods", audio.periods);
        fluid_settings_setint(settings.get(), "audio.period-size", audio.periodSize);
    }
    FluidSynthPtr synth = makeSynthWithSoundFont(settings.get(), soundFontPath, error);
    if (!synth) {
        return nullptr;
    }
    std::string reasons;
    for (const std::string& name : audioDriverOrder()) {
        fluid_settings_setstr(settings.get(), "audio.driver", name.c_str());
        clearSoundLibraryError();
        FluidAudioDriverPtr driver(new_fluid_audio_driver(settings.get(), synth.get()));
        if (driver) {
            return std::unique_ptr<LiveSynth>(
                new LiveSynth(std::move(settings), std::move(synth), std::move(driver), name));
        }
        std::string reason = lastSoundLibraryError();
        reasons += "\n  " + name + ": " + (reason.empty() ? "failed" : reason);
    }
    error = "No audio output could be opened (no sound card or sound server?):" + reasons;
    return nullptr;
}

LiveSynth::LiveSynth(FluidSettingsPtr settings, FluidSynthPtr synth, FluidAudioDriverPtr driver,
                     std::string driverName)
    : m_settings(std::move(settings)), m_synth(std::move(synth)), m_driver(std::move(driver)),
      m_driverName(std::move(driverName)) {}

bool LiveSynth::sendShortMessage(std::uint32_t packed) {
    return playShortMessage(m_synth.get(), packed);
}

} // namespace tastoria
