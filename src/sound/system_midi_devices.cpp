/*
 * Numbers the built-in synth and the ALSA sequencer ports as device ids, names them and opens
 * them. openDevice first clears every field that describes the last open, then sends ids -1 and 0
 * to openBuiltInSynth and every other id to openPort. Each failing path sets the problem text, the
 * failure kind and the subject together, so the three always speak of the same open. deviceCount
 * refreshes the port list; openPort fills it only when it has never been taken.
 */
#include "sound/system_midi_devices.h"

#include "sound/alsa_port_output.h"
#include "sound/live_synth.h"

namespace tastoria {

SystemMidiDevices::SystemMidiDevices(SoundFontLocator locator) : m_locator(std::move(locator)) {}

void SystemMidiDevices::listPorts() {
    m_ports = AlsaPortOutput::listPorts();
    m_portsListed = true;
}

int SystemMidiDevices::deviceCount() {
    listPorts();
    // The mapper at -1 is not counted: with two ports this gives 3, for ids 0 to 2.
    return 1 + static_cast<int>(m_ports.size());
}

std::optional<std::string> SystemMidiDevices::deviceName(int id) {
    if (id == -1) {
        return kMapperName;
    }
    if (id == 0) {
        return kBuiltInSynthName;
    }
    // Reads the port list as last taken without refreshing it, so an id past that list gives
    // nothing.
    if (id >= 1 && id <= static_cast<int>(m_ports.size())) {
        return AlsaPortOutput::displayName(m_ports[static_cast<std::size_t>(id - 1)]);
    }
    return std::nullopt;
}

std::unique_ptr<MidiBackend> SystemMidiDevices::openDevice(int id) {
    // Cleared before any branch, so a successful port open leaves the audio name empty and the
    // latency 0.
    m_lastOpenProblem.clear();
    m_lastOpenFailure = OpenFailure::None;
    m_lastOpenSubject.clear();
    m_audioOutputName.clear();
    m_audioOutputLatencyMs = 0;
    if (id == -1 || id == 0) {
        return openBuiltInSynth();
    }
    return openPort(id);
}

std::unique_ptr<MidiBackend> SystemMidiDevices::openBuiltInSynth() {
    SoundFontLookup soundFont = m_locator.locate();
    if (!soundFont.found()) {
        m_lastOpenProblem = soundFont.explanation;
        m_lastOpenFailure = OpenFailure::NoSoundFont;
        m_lastOpenSubject = m_locator.soundFontsFolder();
        return nullptr;
    }
    // LiveSynth::open writes its own reason into m_lastOpenProblem, and the shared tap is handed
    // over so the recorder hears this synth.
    std::unique_ptr<LiveSynth> synth =
        LiveSynth::open(soundFont.path, m_lastOpenProblem, m_audio, m_outputTap);
    if (!synth) {
        // The SoundFont was found readable a moment ago: what failed is the way to the speakers.
        m_lastOpenFailure = OpenFailure::AudioOutput;
    }
    if (synth) {
        m_audioOutputName = synth->audioDriver();
        m_audioOutputLatencyMs = synth->outputLatencyMs();
    }
    return synth;
}

std::unique_ptr<MidiBackend> SystemMidiDevices::openPort(int id) {
    // A list already taken, by deviceCount for example, is kept, so the ids match the list the
    // user was shown.
    if (!m_portsListed) {
        listPorts();
    }
    if (id < 1 || id > static_cast<int>(m_ports.size())) {
        m_lastOpenProblem = "There is no MIDI output device number " + std::to_string(id) + ".";
        m_lastOpenFailure = OpenFailure::NoSuchDevice;
        m_lastOpenSubject = std::to_string(id);
        return nullptr;
    }
    // The port is opened by its name, not its position in the sequencer.
    const std::string& name = m_ports[static_cast<std::size_t>(id - 1)];
    std::unique_ptr<MidiBackend> port = AlsaPortOutput::open(name);
    if (!port) {
        m_lastOpenProblem = "The MIDI port " + name + " could not be opened; is it still there?";
        m_lastOpenFailure = OpenFailure::PortGone;
        m_lastOpenSubject = name;
    }
    return port;
}

} // namespace tastoria
