#pragma once

#include "cli/cli_arguments.h"
#include "app/score_trace.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria::cli {

// The command line of a command that plays a score file on virtual time (trace, render): one
// SCORE and the engine options the command accepts, from --step, --velocity, --instrument,
// --keymap, --sustain and --dual.
struct ScoreRunRequest {
    CliArguments arguments;
    std::string scorePath;
    TraceSettings settings;
};

// Parses args with the command's value options and flags (those above that it accepts, and
// its own). nullopt, with error saying what is wrong, for a usage error.
std::optional<ScoreRunRequest>
parseScoreRunRequest(const std::vector<std::string>& args,
                     const std::vector<std::string_view>& valueOptions,
                     const std::vector<std::string_view>& flags, std::string& error);

// Reads the score file (GBK, or UTF-8 converted to GBK) and traces it. On failure says why on err, prefixed with
// "tastoria-cli COMMAND: ", and returns nullopt; the exit status is then kExitFailure.
std::optional<ScoreTrace> traceScoreFile(const ScoreRunRequest& request, std::string_view command,
                                         std::ostream& err);

// Reads an option's value as a whole number in [min, max] into target; leaves target alone when
// the option is absent. False, with error in the form "--step must be a whole number from 0 to
// 600000, not \"x\"", when the value is not such a number.
bool readIntOption(const CliArguments& arguments, std::string_view name, int min, int max,
                   int& target, std::string& error);

// What --help says of the arguments shared by trace and render.
inline constexpr const char* kScoreHelp =
    "  SCORE           a text file of key-name notation, GBK or UTF-8; its whole text is\n"
    "                  played\n";
inline constexpr const char* kStepHelp =
    "  --step MS       step time in milliseconds (the speed box), 0 to 600000, default 150\n";
inline constexpr const char* kVelocityHelp =
    "  --velocity POS  velocity slider position, 1 to 10, default 8 (base velocity 203, sent as\n"
    "                  127); 5 gives 127\n";

} // namespace tastoria::cli
