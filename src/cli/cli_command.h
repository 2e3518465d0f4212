#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tastoria::cli {

// Exit statuses of tastoria-cli.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // the command could not do its work (no SoundFont, a write failed)
constexpr int kExitUsage = 2;   // the command line was wrong

// One subcommand of tastoria-cli. Each lives in its own source file and registers itself with
// a static CommandRegistration, so adding a command never touches main.cpp.
struct CliCommand {
    std::string name;     // the word after tastoria-cli: "devices"
    std::string synopsis; // its arguments for the usage line: "NOTE [--ms MS] -o FILE.wav"
    std::string summary;  // one line for --help
    std::string details;  // further lines for "tastoria-cli COMMAND --help" (options), or empty
    // Runs the command on the words after its name; output is UTF-8. Returns the exit status;
    // on kExitUsage it has said what was wrong, and main adds the usage line.
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>
        run;
};

} // namespace tastoria::cli
