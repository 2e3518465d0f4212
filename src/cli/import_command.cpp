// tastoria-cli import: a standard MIDI file turned into a key-name score that auto-play plays on
// the key map, with a summary of what was placed.
#include "cli/command_registry.h"
#include "cli/key_map_option.h"
#include "cli/score_run_options.h"
#include "score/midi_import.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/split.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace tastoria::cli {
namespace {

// The largest --step, ten minutes in milliseconds.
constexpr int kLongestStepMs = 600'000;

// "--tracks 1,3": 1-based part numbers as listed in the summary.
std::optional<std::vector<int>> parseTracks(const std::string& text, std::string& error) {
    // Each comma-separated piece must be a whole number from 1 to 100000. The numbers are kept
    // 0-based, with duplicates and order as typed, so "3,1" becomes {2, 0}.
    std::vector<int> parts;
    for (const std::string& piece : splitText(text, ",")) {
        std::optional<int> number = parseIntInRange(piece, 1, 100000);
        if (!number) {
            error = "--tracks takes track numbers separated by commas (1,3), not \"" + text + "\"";
            return std::nullopt;
        }
        parts.push_back(*number - 1);
    }
    // Reached only when splitText yields no pieces at all.
    if (parts.empty()) {
        error = "--tracks needs at least one track number";
        return std::nullopt;
    }
    return parts;
}

bool parseTranspose(const CliArguments& arguments, MidiImportOptions& options, std::string& error) {
    std::optional<std::string> text = arguments.value("--transpose");
    // Absent or "auto" leaves options.transposition as it is, so the importer chooses.
    if (!text || *text == "auto") {
        return true;
    }
    std::optional<int> value = parseIntInRange(*text, kLowestTransposition, kHighestTransposition);
    if (!value) {
        error = "--transpose must be auto or a whole number of semitones from " +
                std::to_string(kLowestTransposition) + " to " +
                std::to_string(kHighestTransposition) + ", not \"" + *text + "\"";
        return false;
    }
    options.transposition = *value;
    return true;
}

// Lists every part of the file, marked [x] when its 0-based index is in chosen. Track and channel
// are printed 1-based, so the track numbers are the ones --tracks takes; a part without a program
// shows instrument 0.
void describeParts(const MidiFileNotes& notes, const std::vector<int>& chosen, std::ostream& err) {
    for (std::size_t i = 0; i < notes.parts.size(); ++i) {
        const MidiPart& part = notes.parts[i];
        bool isChosen =
            std::find(chosen.begin(), chosen.end(), static_cast<int>(i)) != chosen.end();
        err << (isChosen ? "  [x] " : "  [ ] ") << "track " << i + 1 << ": "
            << (part.name.empty() ? "(no name)" : gbkToUtf8(part.name)) << ", channel "
            << part.channel + 1
            << (part.isDrums() ? ", drums"
                               : ", instrument " + std::to_string(part.firstProgram.value_or(0)))
            << ", " << part.noteCount << " notes from " << part.lowest << " to " << part.highest
            << "\n";
    }
}

void summarise(const MidiImportResult& result, std::ostream& err) {
    err << "step " << result.grid.stepMs << " ms";
    // The file's grid is mentioned only when it differs from the step by more than a rounding
    // amount.
    if (std::abs(result.grid.gridMs - result.grid.stepMs) > 1e-6) {
        err << " (the file's grid is " << result.grid.gridMs << " ms)";
    }
    err << ", transposition " << result.transposition << ", " << result.octaveWords
        << " octave words"
        << (result.instrument ? ", instrument " + std::to_string(*result.instrument) : "") << "\n"
        << result.counts.placed << " notes placed, " << result.counts.moved
        << " moved by an octave, " << result.counts.leftOut << " left out\n";
}

// The options of the import from the command line; false, with error, for a usage error.
bool parseImportOptions(const CliArguments& arguments, MidiImportOptions& options,
                        std::string& error) {
    // The file count is checked before any option value, so it is the error reported when both are
    // wrong.
    if (arguments.positionals().size() != 1) {
        error = "give exactly one MIDI file";
        return false;
    }
    int step = 0;
    if (!readIntOption(arguments, "--step", 1, kLongestStepMs, step, error) ||
        !parseTranspose(arguments, options, error)) {
        return false;
    }
    // step is copied only when --step was given, so without it options.stepMs keeps its default
    // and the importer picks the grid.
    if (arguments.value("--step")) {
        options.stepMs = step;
    }
    if (std::optional<std::string> tracks = arguments.value("--tracks")) {
        // An invalid list leaves parts empty, with error set by parseTracks; that empty value is
        // the false returned here.
        options.parts = parseTracks(*tracks, error);
        return options.parts.has_value();
    }
    return true;
}

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<CliArguments> arguments = CliArguments::parse(
        args, {"-o", "--step", "--tracks", "--transpose", "--key-map", "--keymap"}, {}, error);
    // Options start at MidiImportOptions' defaults; only the options given change them.
    MidiImportOptions options;
    if (!arguments || !parseImportOptions(*arguments, options, error)) {
        err << "tastoria-cli import: " << error << "\n";
        return kExitUsage;
    }

    const std::string& path = arguments->positionals()[0];
    // --key-map wins over --keymap when both are given; with neither, the empty path means the
    // built-in map.
    std::string keyMapFile =
        arguments->value("--key-map").value_or(arguments->value("--keymap").value_or(""));
    std::optional<std::vector<KeyMapEntry>> keyMap = keyMapWithFile(keyMapFile, error);
    if (!keyMap) {
        err << "tastoria-cli import: " << error << "\n";
        return kExitFailure;
    }
    MidiFileReadResult read = readMidiFileAt(path);
    // Unreadable is a file that could not be read at all; any other problem leaves file empty and
    // is reported as not importable.
    if (read.problem == MidiFileProblem::Unreadable) {
        err << "tastoria-cli import: cannot read " << path << ": " << read.error << "\n";
        return kExitFailure;
    }
    if (!read.file) {
        err << "tastoria-cli import: " << path << " cannot be imported: " << read.error << "\n";
        return kExitFailure;
    }
    MidiFileNotes notes = collectMidiNotes(*read.file);
    MidiImportResult result = importMidiNotes(notes, options, *keyMap);
    // When the import failed there are no chosen parts, so the parts asked for, or defaultParts
    // without --tracks, are marked instead.
    describeParts(
        notes, result.ok() ? result.chosenParts : options.parts.value_or(defaultParts(notes)), err);
    if (!result.ok()) {
        err << "tastoria-cli import: " << path << " gives no score: " << result.detail << "\n";
        return kExitFailure;
    }

    // With -o the score is written as it is, in GBK, through writeFileAtomically; without it, it
    // goes to standard output in UTF-8 followed by CR LF.
    if (std::optional<std::string> output = arguments->value("-o")) {
        if (!writeFileAtomically(*output, result.scoreText)) {
            err << "tastoria-cli import: could not write " << *output << "\n";
            return kExitFailure;
        }
    } else {
        out << gbkToUtf8(result.scoreText) << "\r\n";
        out.flush();
    }
    // The summary follows the score and goes to standard error, so standard output carries only
    // the score.
    summarise(result, err);
    return kExitOk;
}

const CommandRegistration registration{{
    "import",
    "FILE.mid [-o SCORE.txt] [--step MS] [--tracks 1,3] [--transpose auto|N] [--key-map FILE.vmi]",
    "turn a standard MIDI file into a key-name score",
    "  FILE.mid        a standard MIDI file, format 0 or 1, of at most 16 MB\n"
    "  -o SCORE.txt    where the score goes, in GBK; without it, to standard output in UTF-8\n"
    "  --step MS       the step in milliseconds, 1 to 600000; without it, the grid that best\n"
    "                  explains the note onsets (the speed box is to be set to it)\n"
    "  --tracks 1,3    the tracks to take, numbered as the summary lists them; without it,\n"
    "                  every track but the drum channel\n"
    "  --transpose N   the transposition word, -3 to 8 semitones; auto (the default) chooses\n"
    "                  the one that puts the most notes on keys\n"
    "  --key-map FILE  a key-map definition file (.vmi) applied over the built-in map\n"
    "The tracks, the step, the transposition and how many notes were placed, moved by an octave\n"
    "or left out are printed on standard error. Simultaneous notes become chords \"(...)\",\n"
    "empty steps rests \"-\".\n",
    runImport,
}};

} // namespace
} // namespace tastoria::cli
