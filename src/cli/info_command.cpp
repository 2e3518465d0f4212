// tastoria-cli info: what a score file holds, as the program reads it when the file is opened.
#include "cli/command_registry.h"
#include "library/score_file_format.h"
#include "score/note_code_form.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <atomic>
#include <filesystem>
#include <ostream>

namespace tastoria::cli {
namespace {

// GBK text in UTF-8, with line breaks as the terminal expects them.
std::string forTerminal(std::string_view gbkText) {
    // Line breaks become LF while the text is still GBK; CR and LF never occur as the second byte
    // of a GBK character, so the replacement cannot split one.
    return gbkToUtf8(replaceAll(gbkText, "\r\n", "\n"));
}

int runInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Exactly one word is allowed. A word starting with a dash, other than a lone "-", is taken as
    // an option, not a file.
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        err << "tastoria-cli info: give exactly one score file\n";
        return kExitUsage;
    }
    // exists is checked apart from reading so a missing path gets its own message; with an error
    // code it does not throw, and an error counts as not existing.
    std::error_code missing;
    if (!std::filesystem::exists(args[0], missing)) {
        err << "tastoria-cli info: " << args[0] << " does not exist\n";
        return kExitFailure;
    }
    const std::optional<std::string> bytes = readFileBytes(args[0]);
    if (!bytes) {
        err << "tastoria-cli info: cannot read " << args[0]
            << " (is it a file, and may it be read?)\n";
        return kExitFailure;
    }
    const ScoreFileReading reading = readScoreFile(*bytes);
    if (!reading.contents) {
        // A refused file's message goes to standard output, yet the exit status is 1.
        out << gbkToUtf8(scoreFileProblemMessage(reading.problem)) << "\n";
        return kExitFailure;
    }
    const ScoreFileContents& score = *reading.contents;
    std::string text = score.text();
    if (const std::string* encoded = score.encodedScore()) {
        // Never set, so decoding is never cut short.
        const std::atomic<bool> quitting{false};
        // Encoded scores are decoded with the built-in key map alone, since no key-map file is
        // read here.
        text =
            NoteCodeForm(KeyMap(KeyMapFiles{}, quitting).entries(), quitting).decodeScore(*encoded);
    }
    out << "author: " << gbkToUtf8(score.author()) << "\n"
        << "category: " << gbkToUtf8(score.category) << "\n"
        << "speed: " << gbkToUtf8(score.speedText()) << "\n"
        << "transposition: " << score.transpositionPosition() << "\n"
        << "instrument: " << score.instrumentIndex() << "\n"
        << "checksum: " << score.checksum << "\n"
        << "fields: " << score.fields.size() << "\n"
        << "text: " << forTerminal(text) << "\n";
    out.flush();
    // The flush before the check makes a failed write exit with status 1.
    return out ? kExitOk : kExitFailure;
}

const CommandRegistration registration{{
    "info",
    "FILE.vkb",
    "show what a score file holds",
    "Prints one \"key: value\" line each: author, category, speed, transposition (slider\n"
    "position), instrument (list index), checksum, fields (the number of body fields), and last\n"
    "the score text as opening the file puts it into the score box with the built-in key map,\n"
    "possibly over several lines. Missing fields show the values the program uses for them.\n"
    "A file the program refuses gets the program's message and exit status 1. Nothing is\n"
    "written.\n",
    runInfo,
}};

} // namespace
} // namespace tastoria::cli
