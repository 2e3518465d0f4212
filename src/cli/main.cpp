// tastoria-cli: the engine without a window. Dispatches to the subcommands that the files of
// this folder register (see command_registry.h).
#include "cli/command_registry.h"

#include <algorithm>
#include <iostream>

using namespace tastoria::cli;

namespace {

// Help words accepted in first position. "help" counts only here; after a command, only "--help"
// and "-h" print that command's help.
bool isHelpWord(std::string_view word) {
    return word == "--help" || word == "-h" || word == "help";
}

void printHelp(std::ostream& out) {
    out << "usage: tastoria-cli COMMAND [ARGUMENTS]\n"
           "       tastoria-cli COMMAND --help\n\n"
           "Tastoria without a window: plays, renders and converts key-name scores and .vkb score\n"
           "files with the same engine as the window, on virtual time, and lists, downloads and\n"
           "uploads the scores of a score server.\n\n"
           "Commands:\n";
    // The column width is the longest registered name, so every summary starts two spaces after
    // it. For example, names "play" and "render" give width 6, and "play" is followed by 6 - 4 + 2
    // = 4 spaces.
    std::size_t width = 0;
    for (const CliCommand* command : CommandRegistry::instance().commands()) {
        width = std::max(width, command->name.size());
    }
    for (const CliCommand* command : CommandRegistry::instance().commands()) {
        out << "  " << command->name << std::string(width - command->name.size() + 2, ' ')
            << command->summary << "\n";
    }
    out << "\nFiles:\n"
           "  Score texts are GBK (UTF-8 is read too); .vkb score files and .vmi key maps are\n"
           "  GBK with CR LF line ends. Output files are named by -o, and download stores its\n"
           "  score in vkb/; nothing else is written. The score server is the setting 曲谱 of\n"
           "  section [服务器] in User.ini unless --server names one.\n"
           "  The data directory holds User.ini, dat/ (key maps), vkb/ (the score library) and\n"
           "  soundfonts/: $TASTORIA_HOME when set, else the program directory of an unpacked\n"
           "  release, else ~/.local/share/Tastoria. The built-in synth's SoundFont is found in\n"
           "  soundfonts/ there, then among the system's General MIDI SoundFonts.\n";
}

} // namespace

int main(int argc, char** argv) {
    // The words after the program name; argv[0] is dropped.
    std::vector<std::string> words(argv + 1, argv + argc);
    // Giving no words at all is a usage error: the help goes to standard error with kExitUsage.
    // Asking for help prints to standard output and succeeds.
    if (words.empty()) {
        printHelp(std::cerr);
        return kExitUsage;
    }
    if (isHelpWord(words[0])) {
        printHelp(std::cout);
        return kExitOk;
    }
    const CliCommand* command = CommandRegistry::instance().find(words[0]);
    if (command == nullptr) {
        std::cerr << "tastoria-cli: unknown command \"" << words[0]
                  << "\"; tastoria-cli --help lists the commands.\n";
        return kExitUsage;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    // Any --help or -h among the command's arguments wins over running it, wherever it stands, so
    // "render x.txt -o y.wav --help" only prints help.
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        std::cout << usageLine(*command) << "\n\n" << command->summary << "\n" << command->details;
        return kExitOk;
    }
    int status = command->run(args, std::cout, std::cerr);
    // A command returns kExitUsage for a bad command line. Its usage line is then added below the
    // message the command has already written to err.
    if (status == kExitUsage) {
        std::cerr << usageLine(*command) << "\n";
    }
    return status;
}
