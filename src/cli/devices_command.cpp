// tastoria-cli devices: the MIDI output list as the device combo box shows it.
#include "cli/command_registry.h"
#include "sound/midi_out.h"
#include "sound/program_midi_devices.h"
#include "text/gbk.h"

namespace tastoria::cli {
namespace {

// Any argument is a usage error. Each output is printed on its own line: its 0-based position in
// the listDevices list, a space, and the name converted from GBK to UTF-8.
int runDevices(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "tastoria-cli devices takes no arguments\n";
        return kExitUsage;
    }
    MidiOut midi(makeProgramMidiDevices().devices);
    std::vector<std::string> names;
    midi.listDevices(names);
    for (std::size_t position = 0; position < names.size(); ++position) {
        out << position << " " << gbkToUtf8(names[position]) << "\n";
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "devices",
    "",
    "list the MIDI output devices, position first (0 is the mapper)",
    "Position 0 is the mapper and 1 the built-in synth (both play on the built-in synth);\n"
    "every ALSA sequencer output port follows.\n",
    runDevices,
}};

} // namespace
} // namespace tastoria::cli
