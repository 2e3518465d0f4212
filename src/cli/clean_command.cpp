// tastoria-cli clean: the plain text of a copied or saved forum page, without the forum's hidden
// interference characters, as the cleanup window converts the clipboard.
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "score/page_cleanup.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/line_breaks.h"
#include "text/page_encoding.h"

#include <iostream>
#include <iterator>

namespace tastoria::cli {
namespace {

// One check box of the cleanup window as an option, which turns the box the other way from its
// default; "屏蔽字体属性" (no box of its own in the options) sets the six font boxes.
struct CleanFlag {
    // The option word; flagNames hands it to the parser and runClean asks hasFlag for it.
    std::string_view name;
    std::string_view caption; // UTF-8
    std::string_view meaning;
    // The CleanupOptions member the option sets; nullptr only in the --no-font-attributes row,
    // which apply turns into setDropFontAttributes instead.
    bool CleanupOptions::*box;
};

// runClean applies the given flags in the order of these rows, not of the command line, and
// flagHelp prints them in this order too.
const CleanFlag kFlags[] = {
    {"--no-images", "屏蔽图片", "no [img] lines", &CleanupOptions::dropImages},
    {"--no-links", "屏蔽超链接", "links lose their [url=...] codes", &CleanupOptions::dropLinks},
    {"--no-objects", "屏蔽对象", "no [wmv], [swf], [rm] lines of media objects",
     &CleanupOptions::dropObjects},
    {"--no-text", "屏蔽文字", "only the codes of links, images and objects stay",
     &CleanupOptions::dropText},
    {"--no-font-attributes", "屏蔽字体属性", "the six options below at once", nullptr},
    {"--keep-interference", "屏蔽干扰码 off", "keep hidden and zero-size text",
     &CleanupOptions::dropInterference},
    {"--no-colors", "屏蔽字颜色", "no [color=...]", &CleanupOptions::dropColors},
    {"--no-sizes", "屏蔽字体尺寸", "no [size=...]", &CleanupOptions::dropSizes},
    {"--no-faces", "屏蔽字体类型", "no [font=...]", &CleanupOptions::dropFaces},
    {"--no-bold", "屏蔽粗体", "no [b]", &CleanupOptions::dropBold},
    {"--no-italic", "屏蔽斜体", "no [i]", &CleanupOptions::dropItalic},
    {"--no-underline", "屏蔽下划线", "no [u]", &CleanupOptions::dropUnderline},
};

void apply(const CleanFlag& flag, CleanupOptions& options) {
    if (flag.box == nullptr) {
        options.setDropFontAttributes(true);
    } else {
        // Set to the opposite of a default-constructed CleanupOptions, not flipped, so applying it
        // after setDropFontAttributes or more than once gives the same result.
        options.*flag.box = !(CleanupOptions{}.*flag.box);
    }
}

// Not a check box, so it is kept out of kFlags and added separately to the parser's flag list and
// to the help.
constexpr std::string_view kUtf8Flag = "--utf8";

std::vector<std::string_view> flagNames() {
    std::vector<std::string_view> names{kUtf8Flag};
    for (const CleanFlag& flag : kFlags) {
        names.push_back(flag.name);
    }
    return names;
}

std::string flagHelp() {
    std::string help = "Options, by the check boxes of the cleanup window (\"曲谱去乱码\"):\n";
    for (const CleanFlag& flag : kFlags) {
        std::string line = "  " + std::string(flag.name);
        // Pads each name to 24 columns so the captions line up; a longer name would be cut there.
        line.resize(24, ' ');
        help += line + std::string(flag.caption) + ": " + std::string(flag.meaning) + "\n";
    }
    help += "  --utf8                print UTF-8 with LF line breaks instead of score text\n";
    return help;
}

// Without a page argument all of standard input is read, up to end of file, as raw bytes; with
// one, the file's bytes, or nullopt when readFileBytes fails.
std::optional<std::string> readPage(const std::vector<std::string>& positionals) {
    if (positionals.empty()) {
        return std::string{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    }
    return readFileBytes(positionals[0]);
}

int runClean(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<CliArguments> arguments = CliArguments::parse(args, {}, flagNames(), error);
    // The parser takes any number of positionals, so the one-page limit is checked here and routed
    // to the same usage error by clearing arguments.
    if (arguments && arguments->positionals().size() > 1) {
        error = "give at most one page";
        arguments.reset();
    }
    if (!arguments) {
        err << "tastoria-cli clean: " << error << "\n";
        return kExitUsage;
    }
    CleanupOptions options;
    for (const CleanFlag& flag : kFlags) {
        if (arguments->hasFlag(flag.name)) {
            apply(flag, options);
        }
    }
    const std::optional<std::string> page = readPage(arguments->positionals());
    if (!page) {
        // Reading standard input always yields a string, so this is reached only with a file
        // argument and positionals()[0] exists.
        err << "tastoria-cli clean: cannot read " << arguments->positionals()[0] << "\n";
        return kExitFailure;
    }
    const std::string text = cleanPage(pageAsUtf8(*page), options);
    // Without --utf8 the text is converted to GBK and given the score line breaks, the form score
    // files use.
    out << (arguments->hasFlag(kUtf8Flag) ? text : withScoreLineBreaks(utf8ToGbk(text)));
    out.flush();
    // The flush comes first, so a failed write shows in the stream state before the exit status is
    // chosen.
    if (!out) {
        err << "tastoria-cli clean: the output could not be written\n";
        return kExitFailure;
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "clean",
    "[OPTIONS] [PAGE.html] > SCORE",
    "the plain text of a forum page, without its hidden interference characters",
    "Reads HTML (a saved page or a copied selection; its character set found as a browser\n"
    "finds it: UTF-8, GBK and others) from the file or standard input and prints the text the\n"
    "page shows: hidden and zero-size interference removed, links, fonts, bold, italic,\n"
    "underline, images and media objects as the forum's bracket codes, runs of line breaks\n"
    "joined. The output is score text (GBK, CR LF line breaks) unless --utf8 is given.\n" +
        flagHelp(),
    runClean,
}};

} // namespace
} // namespace tastoria::cli
