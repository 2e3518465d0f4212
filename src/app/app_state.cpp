/*
 * Builds the main program's shared state. The constructor wires the shared objects in member
 * order, forProgram supplies the environment's MIDI devices and the data directory's key-map
 * files, and lastOpenProblem passes on the system device set's reason for a failed open.
 */
#include "app/app_state.h"

#include "app/platform_name.h"
#include "base/paths.h"
#include "sound/alsa_midi_inputs.h"

namespace tastoria {

// The list follows the members' declaration order, which is the order they are built in. userIni
// copies keyMapFiles.userIni before keyMapFiles is moved into keyMap, and outsideKeyboard
// dereferences midiInputs only after midiInputs is made.
AppState::AppState(ProgramMidiDevices devices, KeyMapFiles keyMapFiles,
                   std::vector<std::string> arguments)
    : userIni(keyMapFiles.userIni), commandLine(std::move(arguments)),
      programFolder(programDirectory()), platform(platformName()),
      useWindowTrayIcon(usesWindowTrayIcon(platform)), midiDevices(std::move(devices)),
      midi(midiDevices.devices), keyMap(std::move(keyMapFiles), quitting),
      keyboard(midi, keyMap, quitting), midiInputs(std::make_unique<AlsaMidiInputs>()),
      outsideKeyboard(keyboard, *midiInputs), performance(keyboard) {}

std::unique_ptr<AppState> AppState::forProgram(std::vector<std::string> arguments) {
    return std::make_unique<AppState>(makeProgramMidiDevices(), KeyMapFiles::inDataDirectory(),
                                      std::move(arguments));
}

std::string AppState::lastOpenProblem() const {
    // Under TASTORIA_MIDI=record the system set only lends its names and is never opened.
    if (midiDevices.system == nullptr || midiDevices.recording != nullptr) {
        // With no system set, or a recording set that never opens the system one, there is no
        // reason to report.
        return {};
    }
    return midiDevices.system->lastOpenProblem();
}

} // namespace tastoria
