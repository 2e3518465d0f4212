// tastoria-cli tone: the user's sound check. Renders one note on the built-in synth, offline,
// to a WAV file, and says which SoundFont made it (or why there is none and how to get one).
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "cli/wav_rendering.h"

namespace tastoria::cli {
namespace {

// The parsed tone command. Anything not given on the command line keeps these defaults, and
// program stays empty without --program, so no program change is sent.
struct ToneRequest {
    int note = 60;
    std::optional<int> program;
    int velocity = 127; // what a key plays with at the program's default velocity setting
    // How long the key is held before the note-off. runTone renders kReleaseTailMs beyond it.
    int ms = 1000;
    std::string outputPath;
};

constexpr const char* kSynopsis = "NOTE [--program P] [--velocity V] [--ms MS] -o FILE.wav";

// Turns the command's words into a ToneRequest. On failure it returns nothing and sets error to a
// message for the user. It requires exactly one positional NOTE and a non-empty -o value.
std::optional<ToneRequest> parseRequest(const std::vector<std::string>& args, std::string& error) {
    std::optional<CliArguments> arguments =
        CliArguments::parse(args, {"--program", "--velocity", "--ms", "-o"}, {}, error);
    if (!arguments) {
        return std::nullopt;
    }
    if (arguments->positionals().size() != 1) {
        error = "give exactly one NOTE";
        return std::nullopt;
    }
    ToneRequest request;
    // Each numeric input with its allowed range and the int its value goes to. One loop checks
    // them all and stops at the first bad one in table order.
    struct Number {
        const char* what;
        std::optional<std::string> text;
        int min;
        int max;
        int* target;
    };
    // --program is parsed into this scratch int because the field is optional. It reaches
    // request.program only when the option was given.
    int programValue = 0;
    Number numbers[] = {
        {"NOTE", arguments->positionals()[0], 0, 127, &request.note},
        {"--program", arguments->value("--program"), 0, 127, &programValue},
        {"--velocity", arguments->value("--velocity"), 1, 127, &request.velocity},
        {"--ms", arguments->value("--ms"), 1, 600000, &request.ms},
    };
    for (const Number& number : numbers) {
        // An absent option leaves its target at its default.
        if (!number.text) {
            continue;
        }
        std::optional<int> value = parseIntInRange(*number.text, number.min, number.max);
        if (!value) {
            // For example --velocity 0 gives: --velocity must be a whole number from 1 to 127, not
            // "0".
            error = std::string(number.what) + " must be a whole number from " +
                    std::to_string(number.min) + " to " + std::to_string(number.max) + ", not \"" +
                    *number.text + "\"";
            return std::nullopt;
        }
        *number.target = *value;
    }
    if (arguments->value("--program")) {
        request.program = programValue;
    }
    std::optional<std::string> output = arguments->value("-o");
    // An empty -o value counts as missing.
    if (!output || output->empty()) {
        error = "say where the WAV file goes with -o FILE.wav";
        return std::nullopt;
    }
    request.outputPath = *output;
    return request;
}

// The messages MidiOut would send for the same actions: bank select and program change when a
// program is given, note on, and the note-off with the note-on's velocity.
std::vector<TimedMessage> toneMessages(const ToneRequest& request) {
    // Status goes in the low byte and the data bytes above it: packed(0x90, 60, 127) is 0x7F3C90.
    auto packed = [](int status, int data1, int data2) {
        return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
    };
    std::vector<TimedMessage> messages;
    if (request.program) {
        // Controller 0 (bank select) is set to 0 and then the program is changed, both at time 0
        // and pushed ahead of the note-on.
        messages.push_back({0.0, packed(0xB0, 0, 0)});
        messages.push_back({0.0, packed(0xC0, *request.program, 0)});
    }
    messages.push_back({0.0, packed(0x90, request.note, request.velocity)});
    // The note-off comes at request.ms, so with the default 1000 the key is held one second.
    messages.push_back(
        {static_cast<double>(request.ms), packed(0x80, request.note, request.velocity)});
    return messages;
}

// Usage errors return kExitUsage before anything is rendered. Otherwise the status is
// renderWavFile's, and the default run lasts 1000 + 1000 = 2000 ms.
int runTone(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<ToneRequest> request = parseRequest(args, error);
    if (!request) {
        err << "tastoria-cli tone: " << error << "\n";
        return kExitUsage;
    }
    return renderWavFile(toneMessages(*request), request->ms + kReleaseTailMs, request->outputPath,
                         out, err);
}

// Registers the command under "tone" with its synopsis, summary, help text and runner.
const CommandRegistration registration{{
    "tone",
    kSynopsis,
    "render one note on the built-in synth to a WAV file (a sound check)",
    "  NOTE           MIDI note number, 0 to 127 (60 is middle C)\n"
    "  --program P    General MIDI program, 0 to 127: the instrument box's item number\n"
    "                 minus one (0 grand piano); without it program 0 plays\n"
    "  --velocity V   1 to 127, default 127\n"
    "  --ms MS        how long the key is held, in milliseconds, default 1000; a second of\n"
    "                 release follows\n"
    "  -o FILE.wav    the output: 44100 Hz, 16-bit stereo\n"
    "The SoundFont comes from $TASTORIA_SOUNDFONT, else the soundfonts/ folder of the data\n"
    "directory, else the system's General MIDI SoundFont.\n",
    runTone,
}};

} // namespace
} // namespace tastoria::cli
