// tastoria-cli encode and decode: score text to the note-code form that score files store, and
// back, as filters from standard input to standard output.
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "cli/key_map_option.h"
#include "score/note_code_form.h"
#include "text/line_breaks.h"

#include <atomic>
#include <iostream>
#include <iterator>

namespace tastoria::cli {
namespace {

enum class Direction { Encode, Decode };

int runConversion(Direction direction, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
    // Used only as the prefix of error messages.
    const char* name = direction == Direction::Encode ? "encode" : "decode";
    std::string error;
    std::optional<CliArguments> arguments = CliArguments::parse(args, {"--keymap"}, {}, error);
    // Any positional argument is refused because the text is read from standard input only.
    // Resetting arguments sends this case down the same usage-error path as a parse failure.
    if (arguments && !arguments->positionals().empty()) {
        error = "the text comes on standard input, not as " + arguments->positionals()[0];
        arguments.reset();
    }
    if (!arguments) {
        err << "tastoria-cli " << name << ": " << error << "\n";
        return kExitUsage;
    }
    // An absent --keymap passes an empty name to keyMapWithFile. A key map that cannot be built is
    // a failure (kExitFailure), not a usage error.
    std::optional<std::vector<KeyMapEntry>> keyMap =
        keyMapWithFile(arguments->value("--keymap").value_or(std::string()), error);
    if (!keyMap) {
        err << "tastoria-cli " << name << ": " << error << "\n";
        return kExitFailure;
    }
    // All of standard input is read into one string before any conversion starts; the bytes are
    // passed on without decoding.
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    // The converter takes a quit flag, and nothing in this function ever sets it.
    const std::atomic<bool> quitting{false};
    const NoteCodeForm form(*keyMap, quitting);
    // Only encoding normalises line breaks with withScoreLineBreaks first; decode takes its input
    // exactly as it stands.
    out << (direction == Direction::Encode ? form.encodeScore(withScoreLineBreaks(input))
                                           : form.decodeScore(input));
    out.flush();
    // A failed write may only show once the buffered output is flushed, so the stream state is
    // tested after the flush.
    if (!out) {
        err << "tastoria-cli " << name << ": the output could not be written\n";
        return kExitFailure;
    }
    return kExitOk;
}

// Help text shared by encode and decode, appended after each one's own description.
const char* const kKeyMapHelp =
    "  --keymap FILE   a key-map definition file (.vmi) applied over the built-in map\n"
    "Input and output are GBK text; line breaks are CR LF.\n";

// A namespace-scope object, so it is built before main runs. Encode and decode both call
// runConversion and differ only in the Direction passed.
const CommandRegistration encodeRegistration{{
    "encode",
    "[--keymap FILE.vmi] < SCORE > CODES",
    "turn score text into the note-code form of score files",
    std::string("Every key name becomes the note its key plays (\"@@#64$\"); line breaks, "
                "brackets,\nrests and control words are kept. Line breaks of the input are "
                "read as the score box\nholds them (a lone LF is a line break).\n") +
        kKeyMapHelp,
    [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
        return runConversion(Direction::Encode, args, out, err);
    },
}};

const CommandRegistration decodeRegistration{{
    "decode",
    "[--keymap FILE.vmi] < CODES > SCORE",
    "turn the note-code form of score files back into score text",
    std::string("Every note code becomes the first key, in key-map order, that plays its note; "
                "notes\nthat no key plays are left out.\n") +
        kKeyMapHelp,
    [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
        return runConversion(Direction::Decode, args, out, err);
    },
}};

} // namespace
} // namespace tastoria::cli
