// tastoria-cli trace: what auto-play sends to the MIDI device for a score, message by message,
// on virtual time, so a score's timing and notes can be read, compared and tested without
// waiting for it to play.
#include "cli/command_registry.h"
#include "cli/score_run_options.h"

#include <ostream>

namespace tastoria::cli {
namespace {

// The output is written in pieces of about this size: a long score sends millions of messages.
constexpr std::size_t kOutputChunk = 1 << 16;

int runTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<ScoreRunRequest> request = parseScoreRunRequest(
        args, {"--step", "--velocity", "--keymap"}, {"--sustain", "--dual"}, error);
    if (!request) {
        err << "tastoria-cli trace: " << error << "\n";
        return kExitUsage;
    }
    std::optional<ScoreTrace> trace = traceScoreFile(*request, "trace", err);
    if (!trace) {
        return kExitFailure;
    }
    std::string text;
    text.reserve(kOutputChunk + 64);
    for (const TimedMessage& message : trace->messages) {
        appendTraceLine(text, message);
        if (text.size() >= kOutputChunk) {
            out << text;
            text.clear();
        }
    }
    out << text;
    out.flush();
    if (!out) {
        err << "tastoria-cli trace: the output could not be written\n";
        return kExitFailure;
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "trace",
    "[--step MS] [--sustain] [--dual] [--velocity POS] [--keymap FILE.vmi] SCORE",
    "print the MIDI messages that auto-play of a score sends, on virtual time",
    std::string(kScoreHelp) + kStepHelp + kVelocityHelp +
        "  --sustain       auto sustain on\n"
        "  --dual          dual tone on (each note also an octave higher, velocity 10 lower)\n"
        "  --keymap FILE   a key-map definition file (.vmi) applied over the built-in map\n"
        "Each message is one line: milliseconds since the start, a space, the packed short\n"
        "message as 8 hexadecimal digits (status in the low byte): \"150 007F2490\". The run ends\n"
        "with the ten seconds in which the last notes ring, and their release. Transposition 0,\n"
        "instrument 0 (no program change), live display off. Nothing of the user's settings or\n"
        "key maps is read or written.\n",
    runTrace,
}};

} // namespace
} // namespace tastoria::cli
