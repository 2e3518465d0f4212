// tastoria-cli instruments: the instrument list as the instrument combo box shows it, or the
// percussion list.
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "sound/midi_out.h"
#include "sound/program_midi_devices.h"
#include "text/gbk.h"

namespace tastoria::cli {
namespace {

// --percussion is the only option; any positional word or other option is a usage error.
int runInstruments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<CliArguments> arguments = CliArguments::parse(args, {}, {"--percussion"}, error);
    if (!arguments || !arguments->positionals().empty()) {
        err << "tastoria-cli instruments: " << (arguments ? "unexpected argument" : error) << "\n";
        return kExitUsage;
    }
    bool percussion = arguments->hasFlag("--percussion");
    MidiOut midi(makeProgramMidiDevices().devices);
    std::vector<InstrumentEntry> entries;
    // The second argument chooses the list: 1 gives the percussion entries, nullopt the
    // instruments.
    midi.listInstruments(entries, percussion ? std::optional<int>(1) : std::nullopt);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InstrumentEntry& entry = entries[i];
        // Percussion lines show each entry's own number and both names; instrument lines are
        // numbered by their position from 1, as "1.name".
        if (percussion) {
            out << entry.number << " " << gbkToUtf8(entry.displayName) << " "
                << gbkToUtf8(entry.englishName) << "\n";
        } else {
            out << i + 1 << "." << gbkToUtf8(entry.displayName) << "\n";
        }
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "instruments",
    "[--percussion]",
    "list the 128 instruments as the instrument box shows them",
    "  --percussion  list the 47 percussion keys instead: number, name, English name\n",
    runInstruments,
}};

} // namespace
} // namespace tastoria::cli
