// tastoria-cli build: a score file from a text, as the program's save command writes it.
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "cli/key_map_option.h"
#include "cli/score_run_options.h"
#include "cli/score_text_file.h"
#include "library/score_text_building.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <ostream>

namespace tastoria::cli {
namespace {

// The upper bound for --speed: 600000 ms is ten minutes per step.
constexpr int kLongestStepMs = 600'000;

// Failures after the arguments were accepted exit with kExitFailure, while argument errors exit
// with kExitUsage.
int fail(std::ostream& err, const std::string& why) {
    err << "tastoria-cli build: " << why << "\n";
    return kExitFailure;
}

int runBuild(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string error;
    std::optional<CliArguments> arguments =
        CliArguments::parse(args,
                            {"--text", "--author", "--category", "--speed", "--transpose",
                             "--instrument", "--keymap", "-o"},
                            {}, error);
    ScoreBuildSettings settings;
    // When parse returns nothing, error already holds its reason and none of the checks below run,
    // so usable stays false.
    bool usable = arguments.has_value();
    // The checks run in order and only the first problem is reported.
    if (usable && !arguments->positionals().empty()) {
        error = "unexpected argument " + arguments->positionals()[0];
        usable = false;
    } else if (usable && (!arguments->value("--text") || !arguments->value("-o"))) {
        error = "give the score text with --text FILE and the score file with -o OUT.vkb";
        usable = false;
    } else if (usable) {
        // The && chain stops at the first option that fails. The ranges are: speed 0 to 600000,
        // transposition 1 to 12, instrument 0 to 127.
        usable = readIntOption(*arguments, "--speed", 0, kLongestStepMs, settings.speed, error) &&
                 readIntOption(*arguments, "--transpose", 1, 12, settings.transposition, error) &&
                 readIntOption(*arguments, "--instrument", 0, 127, settings.instrument, error);
    }
    if (!usable) {
        err << "tastoria-cli build: " << error << "\n";
        return kExitUsage;
    }

    // --text and -o were both checked to be present above, so these dereferences always find a
    // value.
    const std::string textPath = *arguments->value("--text");
    const std::optional<std::string> text = readScoreText(textPath);
    if (!text) {
        return fail(err, "cannot read the score text " + textPath);
    }
    if (const std::optional<std::string> keyMapPath = arguments->value("--keymap")) {
        // The map must be one the program can apply; its text is stored up to a zero byte, as
        // the program reads a side file.
        if (!keyMapWithFile(*keyMapPath, error)) {
            return fail(err, error);
        }
        // If the file cannot be read again after the check, the map text is left empty.
        settings.keyMapText = readFileBytes(*keyMapPath).value_or(std::string());
        // find returns npos when there is no zero byte, and min then keeps the whole text.
        // "ab\0cd" is cut to "ab".
        settings.keyMapText.resize(
            std::min(settings.keyMapText.size(), settings.keyMapText.find('\0')));
    }

    // The author and category arrive as UTF-8 command-line text and are converted to GBK, the
    // encoding the score file stores.
    const BuiltScoreFile built = buildScoreFromText(
        *text, utf8ToGbk(arguments->value("--author").value_or(std::string())),
        utf8ToGbk(arguments->value("--category").value_or(std::string())), settings);
    // readsBack false means a reader could not recover the same fields from the bytes, so the file
    // is not written at all.
    if (!built.readsBack) {
        return fail(err, "the text, author, category or key map holds \"||\", \"m&#&m\", a zero "
                         "byte or half a GBK character where no reader could find it again; "
                         "nothing was written");
    }
    const std::string outPath = *arguments->value("-o");
    // The write is atomic, so a failed write leaves an existing OUT file as it was.
    if (!writeFileAtomically(outPath, built.bytes)) {
        return fail(err, "could not write " + outPath +
                             " (does its folder exist, and may it be "
                             "written?)");
    }
    return kExitOk;
}

// The registration holds the command name, the usage synopsis, a one-line summary, the option help
// and the handler runBuild.
const CommandRegistration registration{{
    "build",
    "--text FILE [--author A] [--category C] [--speed S] [--transpose POS] [--instrument I] "
    "[--keymap FILE.vmi] -o OUT.vkb",
    "make a score file from a score text, as the program's save command does",
    "  --text FILE       the score text (GBK, or UTF-8 which is converted to GBK) as the\n"
    "                    score box would hold it (line breaks CR LF), stored as it stands\n"
    "                    and in note-code form\n"
    "  --author A        the author's nickname, shown when the score is opened (default none)\n"
    "  --category C      the difficulty category: 普通单音, 普通和弦, 复杂和弦 or 高难欣赏\n"
    "                    (default none, which readers take as 无)\n"
    "  --speed S         step time in milliseconds, 0 to 600000, default 150\n"
    "  --transpose POS   transposition slider position, 1 to 12, default 4 (no transposition)\n"
    "  --instrument I    instrument list index, 0 to 127, default 0\n"
    "  --keymap FILE     the key-map definition file stored as the score's own map (default the\n"
    "                    built-in map)\n"
    "  -o OUT.vkb        the score file to write; an existing file is replaced only once the new\n"
    "                    one is complete\n"
    "Nothing of the user's settings or key maps is read or written.\n",
    runBuild,
}};

} // namespace
} // namespace tastoria::cli
