/*
 * Shared command-line handling for commands that trace a score on virtual time.
 * parseScoreRunRequest fills a ScoreRunRequest's TraceSettings from the engine options, using
 * readIntOption for the numeric ones. traceScoreFile then reads the SCORE text, traces it with
 * those settings and reports any failure on err.
 */
#include "cli/score_run_options.h"

#include "cli/score_text_file.h"

#include <ostream>

namespace tastoria::cli {
namespace {

constexpr int kLongestStepMs = 600'000;
constexpr int kLastInstrument = 127;

} // namespace

bool readIntOption(const CliArguments& arguments, std::string_view name, int min, int max,
                   int& target, std::string& error) {
    std::optional<std::string> text = arguments.value(name);
    // When the option is absent, the function returns true and leaves target as it was, so callers
    // preset their default there.
    if (!text) {
        return true;
    }
    // For example, "--velocity 11" with the range 1 to 10 fails with the message: --velocity must
    // be a whole number from 1 to 10, not "11".
    std::optional<int> value = parseIntInRange(*text, min, max);
    if (!value) {
        error = std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not \"" + *text + "\"";
        return false;
    }
    target = *value;
    return true;
}

std::optional<ScoreRunRequest>
parseScoreRunRequest(const std::vector<std::string>& args,
                     const std::vector<std::string_view>& valueOptions,
                     const std::vector<std::string_view>& flags, std::string& error) {
    std::optional<CliArguments> arguments = CliArguments::parse(args, valueOptions, flags, error);
    if (!arguments) {
        return std::nullopt;
    }
    if (arguments->positionals().size() != 1) {
        error = "give exactly one SCORE file";
        return std::nullopt;
    }
    ScoreRunRequest request{*arguments, arguments->positionals()[0], {}};
    TraceSettings& settings = request.settings;
    int instrument = 0;
    // The checks stop at the first bad option, so error names only that one. The instrument goes
    // into a local first, so settings.instrument is set only when --instrument is given.
    if (!readIntOption(*arguments, "--step", 0, kLongestStepMs, settings.stepMs, error) ||
        !readIntOption(*arguments, "--velocity", 1, 10, settings.velocityPosition, error) ||
        !readIntOption(*arguments, "--instrument", 0, kLastInstrument, instrument, error)) {
        return std::nullopt;
    }
    if (arguments->value("--instrument")) {
        settings.instrument = instrument;
    }
    if (std::optional<std::string> keyMap = arguments->value("--keymap")) {
        // An explicit empty --keymap is an error; it does not mean the built-in map.
        if (keyMap->empty()) {
            error = "--keymap needs a file name";
            return std::nullopt;
        }
        settings.keyMapFile = *keyMap;
    }
    // Each of these flags is on only when it is given.
    settings.autoSustain = arguments->hasFlag("--sustain");
    settings.dualTone = arguments->hasFlag("--dual");
    return request;
}

std::optional<ScoreTrace> traceScoreFile(const ScoreRunRequest& request, std::string_view command,
                                         std::ostream& err) {
    std::optional<std::string> score = readScoreText(request.scorePath);
    if (!score) {
        err << "tastoria-cli " << command << ": cannot read the score file " << request.scorePath
            << "\n";
        return std::nullopt;
    }
    std::string error;
    // The trace error is printed here; the caller gets only nullopt.
    std::optional<ScoreTrace> trace = traceScore(*score, request.settings, error);
    if (!trace) {
        err << "tastoria-cli " << command << ": " << error << "\n";
    }
    return trace;
}

} // namespace tastoria::cli
