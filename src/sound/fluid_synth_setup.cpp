/*
 * Builds and drives FluidSynth for the built-in synth. makeSynthSettings prepares settings at a
 * rate with the program's gain, and makeSynthWithSoundFont creates a synth on those settings and
 * loads one SoundFont. playShortMessage turns a packed short message into the matching FluidSynth
 * call. The first two route the libraries' logs before doing anything.
 */
#include "sound/fluid_synth_setup.h"

#include "sound/midi_backend.h"
#include "sound/short_message_shape.h"
#include "sound/sound_library_log.h"

namespace tastoria {

FluidSettingsPtr makeSynthSettings(double sampleRate) {
    routeSoundLibraryLogs();
    FluidSettingsPtr settings(new_fluid_settings());
    // When FluidSynth cannot create settings, the null pointer is returned as it is;
    // makeSynthWithSoundFont reports that case to the user.
    if (settings) {
        fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
        fluid_settings_setnum(settings.get(), "synth.gain", kSynthGain);
        fluid_settings_setint(settings.get(), "synth.threadsafe-api", 1);
    }
    return settings;
}

FluidSynthPtr makeSynthWithSoundFont(fluid_settings_t* settings, const std::string& soundFontPath,
                                     std::string& error) {
    routeSoundLibraryLogs();
    if (settings == nullptr) {
        error = "FluidSynth could not create its settings.";
        return nullptr;
    }
    FluidSynthPtr synth(new_fluid_synth(settings));
    if (!synth) {
        error = "FluidSynth could not create a synthesizer.";
        return nullptr;
    }
    // Clearing first makes sure the reason read after a failed load comes from this load, not an
    // earlier message.
    clearSoundLibraryError();
    if (fluid_synth_sfload(synth.get(), soundFontPath.c_str(), 1) == FLUID_FAILED) {
        std::string reason = lastSoundLibraryError();
        error = "FluidSynth could not load the SoundFont " + soundFontPath +
                (reason.empty() ? std::string(".") : ": " + reason);
        return nullptr;
    }
    return synth;
}

bool playShortMessage(fluid_synth_t* synth, std::uint32_t packed) {
    if (synth == nullptr || !isWellFormedShortMessage(packed)) {
        return false;
    }
    ShortMessage m = unpackShortMessage(packed);
    int channel = m.status & 0x0F;
    int result = FLUID_OK;
    switch (m.status & 0xF0) {
    case 0x80:
        // A note-off for a note that is not sounding is normal on a keyboard (auto sustain,
        // released twice): FluidSynth reports it as a failure, the device accepts it.
        fluid_synth_noteoff(synth, channel, m.data1);
        break;
    case 0x90:
        result = fluid_synth_noteon(synth, channel, m.data1, m.data2);
        if (m.data2 == 0) {
            result = FLUID_OK; // note on with velocity 0 is a note-off, see above
        }
        break;
    case 0xA0:
        result = fluid_synth_key_pressure(synth, channel, m.data1, m.data2);
        break;
    case 0xB0:
        result = fluid_synth_cc(synth, channel, m.data1, m.data2);
        break;
    case 0xC0:
        result = fluid_synth_program_change(synth, channel, m.data1);
        break;
    case 0xD0:
        result = fluid_synth_channel_pressure(synth, channel, m.data1);
        break;
    case 0xE0:
        // Pitch bend joins two 7-bit data bytes, low first: data1 0x00 and data2 0x40 give 0x2000
        // = 8192, the centre.
        result = fluid_synth_pitch_bend(synth, channel, m.data1 | (m.data2 << 7));
        break;
    default:
        // Other system statuses leave result at FLUID_OK, so they count as accepted.
        if (m.status == 0xFF) {
            result = fluid_synth_system_reset(synth);
        }
        break;
    }
    return result == FLUID_OK;
}

} // namespace tastoria
