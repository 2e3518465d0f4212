/*
 * Plays the live synth through FluidSynth's ALSA driver. open only checks that the "default"
 * device can be opened and returns an output with clamped settings. start then builds the
 * FluidSynth settings and the driver, whose thread calls render for every period. render passes
 * each period's left and right buffers to the renderer given to start, so start must come before
 * any sound.
 */
#include "sound/alsa_audio_output.h"

#include "sound/realtime_scheduling.h"
#include "sound/sound_library_log.h"

#include <alsa/asoundlib.h>

namespace tastoria {

std::unique_ptr<AlsaAudioOutput> AlsaAudioOutput::open(const LiveAudioSettings& settings,
                                                       std::string& error) {
    routeSoundLibraryLogs();
    snd_pcm_t* probe = nullptr;
    // Non-blocking, so a device held by another program makes the open fail at once instead of
    // waiting.
    const int result = snd_pcm_open(&probe, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0) {
        error = std::string("ALSA: ") + snd_strerror(result);
        return nullptr;
    }
    // The probe is released so that the FluidSynth driver can open the same device itself in
    // start.
    snd_pcm_close(probe);
    return std::unique_ptr<AlsaAudioOutput>(new AlsaAudioOutput(settings.clamped()));
}

bool AlsaAudioOutput::start(AudioRenderer& renderer, std::string& error) {
    // Set before the driver exists, because the driver's thread may call render as soon as
    // new_fluid_audio_driver2 returns or earlier.
    m_renderer = &renderer;
    m_fluidSettings.reset(new_fluid_settings());
    fluid_settings_t* settings = m_fluidSettings.get();
    fluid_settings_setstr(settings, "audio.driver", "alsa");
    fluid_settings_setnum(settings, "synth.sample-rate", m_settings.sampleRate);
    fluid_settings_setint(settings, "audio.period-size", m_settings.periodSize);
    fluid_settings_setint(settings, "audio.periods", m_settings.periods);
    // The priority is asked for by the first period (see render), so the log says once why
    // it could not be had, whichever output runs.
    fluid_settings_setint(settings, "audio.realtime-prio", 0);
    // Cleared so that any message read after a failure belongs to this attempt.
    clearSoundLibraryError();
    m_driver.reset(new_fluid_audio_driver2(settings, &AlsaAudioOutput::render, this));
    if (!m_driver) {
        const std::string reason = lastSoundLibraryError();
        error = "ALSA: " + (reason.empty() ? std::string("the device did not open") : reason);
        return false;
    }
    return true;
}

int AlsaAudioOutput::render(void* self, int frames, int /*effectCount*/, float* /*effects*/[],
                            int outputCount, float* outputs[]) {
    auto* output = static_cast<AlsaAudioOutput*>(self);
    // Needs both a left and a right buffer; with fewer it reports failure to the driver.
    if (outputCount < 2) {
        return FLUID_FAILED;
    }
    // exchange lets only the first period make the request.
    if (output->m_settings.realtime && !output->m_realtimeAsked.exchange(true)) {
        const RealtimeOutcome realtime = requestRealtimeScheduling();
        if (!realtime.granted) {
            reportNoRealtimeOnce(realtime.detail);
        }
    }
    output->m_renderer->render(frames, outputs[0], outputs[1]);
    return FLUID_OK;
}

} // namespace tastoria
