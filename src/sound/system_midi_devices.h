#pragma once

#include "sound/live_audio_settings.h"
#include "sound/midi_backend.h"
#include "sound/sound_font_locator.h"
#include "sound/synth_output_tap.h"

#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The MIDI outputs of this computer, numbered as the device list expects:
//   id -1  the mapper, which plays on the built-in synth;
//   id  0  the built-in synth (FluidSynth with the SoundFont that SoundFontLocator finds, playing
//          through the audio output that audioSettings() choose, see LiveSynth);
//   id  1… every output port of the ALSA sequencer, in the sequencer's order.
// The port list is taken again by each deviceCount() call (MidiOut::listDevices makes one), and
// ports are opened by name, so a list shown a while ago still opens the port it showed.
// Every built-in synth it opens is connected to outputTap(), so the recorder hears whichever
// device plays through the built-in synth.
// Used from one thread at a time (the GUI thread lists and opens).
class SystemMidiDevices : public MidiDeviceSet {
public:
    static constexpr const char* kMapperName = "Tastoria MIDI Mapper";
    static constexpr const char* kBuiltInSynthName = "Tastoria Built-in Synth";

    explicit SystemMidiDevices(SoundFontLocator locator = SoundFontLocator());

    const std::shared_ptr<SynthOutputTap>& outputTap() const { return m_outputTap; }

    // How built-in synths opened from now on play (output, period, buffer). The synth already
    // open keeps its own until it is opened again.
    void setAudioSettings(const LiveAudioSettings& settings) { m_audio = settings; }
    const LiveAudioSettings& audioSettings() const { return m_audio; }

    // The audio output of the built-in synth opened last ("jack", "pulseaudio", "alsa") and the
    // delay of its buffer in milliseconds; empty and 0 when the last open was not the built-in
    // synth or failed.
    const std::string& audioOutputName() const { return m_audioOutputName; }
    double audioOutputLatencyMs() const { return m_audioOutputLatencyMs; }

    int deviceCount() override;
    std::optional<std::string> deviceName(int id) override;
    std::unique_ptr<MidiBackend> openDevice(int id) override;

    // Why the last openDevice() returned nullptr, in words for the user (no SoundFont and how to
    // get one, no audio output, a port that is gone); empty after a successful open. English,
    // for the command line; a window says it in its own words from lastOpenFailure().
    const std::string& lastOpenProblem() const { return m_lastOpenProblem; }

    // The same reason as a kind and what it concerns, so that a window can tell it in the
    // language of its interface.
    enum class OpenFailure {
        None,
        NoSoundFont,  // subject: the soundfonts folder a user may fill
        AudioOutput,  // the synth found no audio output it could play through
        NoSuchDevice, // subject: the device number
        PortGone,     // subject: the port's name
    };
    OpenFailure lastOpenFailure() const { return m_lastOpenFailure; }
    const std::string& lastOpenSubject() const { return m_lastOpenSubject; }

private:
    void listPorts();
    std::unique_ptr<MidiBackend> openBuiltInSynth();
    std::unique_ptr<MidiBackend> openPort(int id);

    SoundFontLocator m_locator;
    std::shared_ptr<SynthOutputTap> m_outputTap = std::make_shared<SynthOutputTap>();
    std::vector<std::string> m_ports; // RtMidi's full names
    bool m_portsListed = false;
    std::string m_lastOpenProblem;
    OpenFailure m_lastOpenFailure = OpenFailure::None;
    std::string m_lastOpenSubject;
    LiveAudioSettings m_audio;
    std::string m_audioOutputName;
    double m_audioOutputLatencyMs = 0;
};

} // namespace tastoria
