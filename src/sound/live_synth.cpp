#include "sound/live_synth.h"

#include "sound/short_message_shape.h"
#include "sound/sound_library_log.h"

namespace tastoria {
namespace {

// The audio driver's callback: the driver hands zeroed buffers and sends them on afterwards.
int renderForDriver(void* data, int frames, int /*effectCount*/, float* /*effects*/[],
                    int outputCount, float* outputs[]) {
    if (outputCount < 2) {
        return FLUID_FAILED;
    }
    static_cast<LiveSynth*>(data)->renderBlock(frames, outputs[0], outputs[1]);
    return FLUID_OK;
}

} // namespace

std::vector<std::string> LiveSynth::audioDriverOrder() {
    return {"pulseaudio", "alsa"};
}

LiveSynth::LiveSynth(FluidSettingsPtr settings, FluidSynthPtr synth,
                     std::shared_ptr<SynthOutputTap> tap, double sampleRate)
    : m_settings(std::move(settings)), m_synth(std::move(synth)), m_tap(std::move(tap)) {
    if (m_tap) {
        m_tap->connectSource(sampleRate);
    }
}

LiveSynth::~LiveSynth() {
    m_driver.reset(); // the audio thread stops before the tap hears that the synth is gone
    if (m_tap) {
        m_tap->disconnectSource();
    }
}

std::unique_ptr<LiveSynth> LiveSynth::create(const std::string& soundFontPath, std::string& error,
                                             const LiveAudioSettings& audio,
                                             std::shared_ptr<SynthOutputTap> tap) {
    FluidSettingsPtr settings = makeSynthSettings(audio.sampleRate);
    if (settings) {
        fluid_settings_setint(settings.get(), "audio.periods", audio.periods);
        fluid_settings_setint(settings.get(), "audio.period-size", audio.periodSize);
    }
    FluidSynthPtr synth = makeSynthWithSoundFont(settings.get(), soundFontPath, error);
    if (!synth) {
        return nullptr;
    }
    return std::unique_ptr<LiveSynth>(
        new LiveSynth(std::move(settings), std::move(synth), std::move(tap), audio.sampleRate));
}

std::unique_ptr<LiveSynth> LiveSynth::open(const std::string& soundFontPath, std::string& error,
                                           const LiveAudioSettings& audio,
                                           std::shared_ptr<SynthOutputTap> tap) {
    std::unique_ptr<LiveSynth> synth = create(soundFontPath, error, audio, std::move(tap));
    if (!synth || !synth->startAudio(error)) {
        return nullptr;
    }
    return synth;
}

std::unique_ptr<LiveSynth> LiveSynth::openWithoutAudioOutput(const std::string& soundFontPath,
                                                             std::string& error,
                                                             std::shared_ptr<SynthOutputTap> tap) {
    return create(soundFontPath, error, {}, std::move(tap));
}

bool LiveSynth::startAudio(std::string& error) {
    std::string reasons;
    for (const std::string& name : audioDriverOrder()) {
        fluid_settings_setstr(m_settings.get(), "audio.driver", name.c_str());
        clearSoundLibraryError();
        m_driver.reset(new_fluid_audio_driver2(m_settings.get(), renderForDriver, this));
        if (m_driver) {
            m_driverName = name;
            return true;
        }
        std::string reason = lastSoundLibraryError();
        reasons += "\n  " + name + ": " + (reason.empty() ? "failed" : reason);
    }
    error = "No audio output could be opened (no sound card or sound server?):" + reasons;
    return false;
}

bool LiveSynth::sendShortMessage(std::uint32_t packed) {
    return isWellFormedShortMessage(packed) && m_queue.push(packed);
}

void LiveSynth::renderBlock(int frames, float* left, float* right) {
    m_queue.drain([this](std::uint32_t packed) { playShortMessage(m_synth.get(), packed); });
    float* outputs[2] = {left, right};
    // The effects go into the same two buffers, so reverb and chorus are heard.
    fluid_synth_process(m_synth.get(), frames, 2, outputs, 2, outputs);
    if (m_tap) {
        m_tap->capture(frames, left, right);
    }
}

} // namespace tastoria
