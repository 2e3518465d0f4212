// tastoria-cli practice: a performance kept as a MIDI file graded against a score, as the
// practice panel grades live playing, and the practice history kept for a score.
#include "app/practice_expectation.h"
#include "app/practice_history.h"
#include "app/score_file_playback.h"
#include "cli/command_registry.h"
#include "cli/score_run_options.h"
#include "cli/score_text_file.h"
#include "library/score_checksum.h"
#include "library/score_file_format.h"
#include "score/midi_file_notes.h"
#include "score/performance_grading.h"
#include "sound/midi_file_reader.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/split.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace tastoria::cli {
namespace {

// Upper bound for --step in milliseconds, which is ten minutes.
constexpr int kLongestStepMs = 600'000;

// A score ready for grading: its text in GBK, and the trace settings to grade it with. A plain
// text file gets default settings.
struct ScoreToPractise {
    std::string text; // GBK
    TraceSettings settings;
};

// The extension is compared case-insensitively, so "Song.VKB" counts as a score file. A path with
// no extension gives an empty string and is read as score text.
bool isScoreFileName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".vkb";
}

// A .vkb as opening it in the window reads it; any other file as score text.
std::optional<ScoreToPractise> readScore(const std::string& path, std::string& error) {
    // The error_code overload keeps is_regular_file from throwing. A missing path, a folder or an
    // unreadable path all give false and the same message.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing)) {
        error = path + " is not a score file that can be read";
        return std::nullopt;
    }
    // Files that are not .vkb are read as score text, with default settings.
    if (!isScoreFileName(path)) {
        std::optional<std::string> text = readScoreText(path);
        if (!text) {
            error = "cannot read the score file " + path;
            return std::nullopt;
        }
        return ScoreToPractise{*text, {}};
    }
    std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        error = "cannot read the score file " + path;
        return std::nullopt;
    }
    // readScoreFile reports a problem code instead of contents. The code's message is GBK and is
    // converted to UTF-8 before it joins the error.
    ScoreFileReading reading = readScoreFile(*bytes);
    if (!reading.contents) {
        error = path + ": " + gbkToUtf8(scoreFileProblemMessage(reading.problem));
        return std::nullopt;
    }
    // scoreFilePlayback gives the text and settings a .vkb opens with, so its own speed,
    // transposition and key map carry into grading.
    ScoreFilePlayback playback = scoreFilePlayback(*reading.contents);
    return ScoreToPractise{playback.text, playback.settings};
}

std::optional<std::vector<PlayedNote>> readPerformance(const std::string& path,
                                                       std::string& error) {
    std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        error = "cannot read the performance " + path;
        return std::nullopt;
    }
    MidiFileReadResult read = readMidiFile(*bytes);
    if (!read.file) {
        error = "the performance " + path + " is not a MIDI file that can be read: " + read.error;
        return std::nullopt;
    }
    std::vector<PlayedNote> played;
    // Only onsets are kept: each becomes a PlayedNote holding its time in milliseconds and its
    // pitch, with no channel.
    for (const MidiNoteOnset& onset : collectMidiNotes(*read.file).onsets) {
        played.push_back({onset.ms, onset.pitch});
    }
    return played;
}

// Accepts only a whole string that from_chars reads as a finite double. For example, "12ms", "
// 12", "inf" and "" all give nullopt.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "--windows 35,80,150": perfect, good and ok, each above 0 and none narrower than the one before.
bool readWindows(const CliArguments& arguments, GradingWindows& windows, std::string& error) {
    // When the option is absent, the windows already in options are kept.
    std::optional<std::string> text = arguments.value("--windows");
    if (!text) {
        return true;
    }
    std::vector<double> values;
    // Any bad piece empties values, so the count test below rejects it too. For example,
    // "35,80,150" gives three values; "80,35,150" stops at 35, which is narrower than 80, and
    // fails; "35,80" fails on its count.
    for (const std::string& piece : splitText(*text, ",")) {
        std::optional<double> value = parseNumber(piece);
        if (!value || *value <= 0 || (!values.empty() && *value < values.back())) {
            values.clear();
            break;
        }
        values.push_back(*value);
    }
    if (values.size() != 3) {
        error = "--windows takes three widths in milliseconds, perfect,good,ok, each at least as "
                "wide as the one before (35,80,150), not \"" +
                *text + "\"";
        return false;
    }
    windows = {values[0], values[1], values[2]};
    return true;
}

// Prints one decimal place, and sign adds "+" before non-negative values. The ms == 0 test prints
// a negative zero as 0. For example, formatMs(12.34, true) gives "+12.3".
std::string formatMs(double ms, bool sign = false) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << (sign && ms >= 0 ? "+" : "") << (ms == 0 ? 0 : ms);
    return out.str();
}

// Returns the chord's bytes of text, from textStart to textEnd, converted to UTF-8. A start at or
// past the end of the text gives "" instead of reaching substr.
std::string stepText(const PracticeScore& score, std::size_t chord, std::string_view text) {
    const ExpectedChord& c = score.chords[chord];
    if (c.textStart >= text.size()) {
        return "";
    }
    return gbkToUtf8(text.substr(c.textStart, c.textEnd - c.textStart));
}

void printRhythm(const PracticeScore& score, std::string_view text, const RhythmResult& result,
                 std::ostream& out) {
    // One line per graded chord, numbered from 1, listing each note's pitch and verdict. A note's
    // signed offset is shown only when it has one.
    for (std::size_t k = 0; k < result.chords.size(); ++k) {
        const GradedChord& chord = result.chords[k];
        out << "chord " << k + 1 << " \"" << stepText(score, k, text) << "\" due "
            << formatMs(chord.dueMs) << " ms:";
        for (const GradedNote& note : chord.notes) {
            out << " " << note.pitch << " " << verdictName(note.verdict);
            if (note.offsetMs) {
                out << " " << formatMs(*note.offsetMs, true);
            }
        }
        out << "\n";
    }
    // In the summary, a negative mean offset is labelled early and a positive one late.
    out << result.notes << " notes: " << result.perfect << " perfect, " << result.good << " good, "
        << result.ok << " ok, " << result.missed << " missed, " << result.wrong << " wrong\n"
        << "accuracy " << formatMs(result.accuracy) << " %, mean timing error "
        << formatMs(result.meanAbsOffsetMs) << " ms, mean offset "
        << formatMs(result.meanOffsetMs, true) << " ms"
        << (result.meanOffsetMs < 0   ? " (early)"
            : result.meanOffsetMs > 0 ? " (late)"
                                      : "")
        << "\n";
}

void printWait(const PracticeScore& score, std::string_view text, const WaitResult& result,
               std::ostream& out) {
    // The loop walks the score's chords, so chordCompleted and chordClean are read with one entry
    // per chord. A chord that was not completed reads "missed" whatever chordClean holds.
    for (std::size_t k = 0; k < score.chords.size(); ++k) {
        out << "chord " << k + 1 << " \"" << stepText(score, k, text) << "\": "
            << (!result.chordCompleted[k] ? "missed"
                : result.chordClean[k]    ? "clean"
                                          : "completed after a wrong note")
            << "\n";
    }
    out << result.chords << " chords: " << result.clean << " clean, " << result.completed
        << " completed, " << result.missedChords << " missed, " << result.wrong << " wrong notes\n"
        << "accuracy " << formatMs(result.accuracy) << " %, tempo "
        << (result.tempoPercent ? formatMs(*result.tempoPercent) + " %" : "unknown") << "\n";
}

void printWeakest(const std::vector<LineResult>& lines, const GradingWindows& windows,
                  std::ostream& out) {
    // Up to three lines from weakestLines, numbered from 1 in the output.
    for (const LineResult& line : weakestLines(lines, 3, windows)) {
        out << "weak line " << line.line + 1 << ": accuracy " << formatMs(line.accuracy) << " %\n";
    }
}

// Whole seconds since the epoch, with the fraction of a second dropped, formatted in the local
// time zone as year-month-day hour:minute.
std::string localTime(std::int64_t unixMs) {
    std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

// The history is looked up by the checksum of the score's GBK text, so only sessions kept for
// exactly that text are listed; for a .vkb, that is its played text.
int runHistory(const CliArguments& arguments, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<ScoreToPractise> score = readScore(arguments.positionals()[0], error);
    if (!score) {
        err << "tastoria-cli practice: " << error << "\n";
        return kExitFailure;
    }
    // The history is read from its default path. A failure to read it fails the command, while an
    // empty list is not an error.
    std::optional<std::vector<PracticeSessionRecord>> sessions =
        PracticeHistory(PracticeHistory::defaultPath())
            .sessions(ScoreChecksum::compute(score->text), error);
    if (!sessions) {
        err << "tastoria-cli practice: " << error << "\n";
        return kExitFailure;
    }
    if (sessions->empty()) {
        out << "no practice kept for this score\n";
    }
    for (const PracticeSessionRecord& session : *sessions) {
        // "wait  " is padded to the width of "rhythm" so the columns line up.
        out << localTime(session.startedUnixMs) << "  "
            << (session.mode == PracticeMode::Rhythm ? "rhythm" : "wait  ") << "  "
            << session.speedPercent << " %  ";
        // A passage length of zero marks a session over the whole score. Otherwise the byte range
        // is printed; for example, start 120 with length 40 prints "bytes 120-160".
        if (session.passageLength == 0) {
            out << "whole score";
        } else {
            out << "bytes " << session.passageStart << "-"
                << session.passageStart + session.passageLength;
        }
        out << "  " << session.runs << (session.runs == 1 ? " run" : " runs") << "  accuracy "
            << formatMs(session.accuracy) << " %";
        if (session.mode == PracticeMode::Rhythm) {
            out << "  mean timing error " << formatMs(session.meanAbsOffsetMs) << " ms";
        }
        out << "\n";
    }
    out.flush();
    return out ? kExitOk : kExitFailure;
}

int runPractice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<CliArguments> arguments = CliArguments::parse(
        args, {"--played", "--mode", "--speed", "--step", "--start", "--windows", "--key-map"},
        {"--json", "--history"}, error);
    // Both uses, grading and --history, take exactly one SCORE.
    if (arguments && arguments->positionals().size() != 1) {
        error = "give exactly one SCORE";
        arguments.reset();
    }
    if (!arguments) {
        err << "tastoria-cli practice: " << error << "\n";
        return kExitUsage;
    }
    // --history returns at once: any other options given are parsed but not used.
    if (arguments->hasFlag("--history")) {
        return runHistory(*arguments, out, err);
    }
    std::optional<std::string> playedPath = arguments->value("--played");
    const std::string mode = arguments->value("--mode").value_or("rhythm");
    RhythmOptions options;
    int speed = 100;
    int step = 0;
    // The checks run in order and stop at the first error. readIntOption and readWindows set error
    // themselves when they return false; a bad --start leaves startMs empty and sets error here.
    if (!playedPath || playedPath->empty()) {
        error = "--played PERFORMANCE.mid is needed";
    } else if (mode != "rhythm" && mode != "wait") {
        error = "--mode must be rhythm or wait, not \"" + mode + "\"";
    } else if (readIntOption(*arguments, "--speed", 25, 150, speed, error) &&
               readIntOption(*arguments, "--step", 1, kLongestStepMs, step, error) &&
               readWindows(*arguments, options.windows, error)) {
        if (std::optional<std::string> start = arguments->value("--start")) {
            options.startMs = parseNumber(*start);
            if (!options.startMs) {
                error = "--start must be a time in milliseconds, not \"" + *start + "\"";
            }
        }
    }
    // Every option is validated before any file is opened, and each problem found above ends with
    // kExitUsage.
    if (!error.empty()) {
        err << "tastoria-cli practice: " << error << "\n";
        return kExitUsage;
    }
    options.speedPercent = speed;

    // The performance is read only once the score has been read, so error holds the first failure.
    std::optional<ScoreToPractise> score = readScore(arguments->positionals()[0], error);
    std::optional<std::vector<PlayedNote>> played;
    if (score) {
        played = readPerformance(*playedPath, error);
    }
    if (!score || !played) {
        err << "tastoria-cli practice: " << error << "\n";
        return kExitFailure;
    }
    // --step and --key-map override the settings after a .vkb has supplied its own. step stays 0
    // when --step is absent, so the option itself is tested rather than the value.
    if (arguments->value("--step")) {
        score->settings.stepMs = step;
    }
    if (std::optional<std::string> keyMap = arguments->value("--key-map")) {
        score->settings.keyMapFile = *keyMap;
    }
    std::optional<PracticeScore> expected = practiceScore(score->text, score->settings, {}, error);
    if (!expected) {
        err << "tastoria-cli practice: " << error << "\n";
        return kExitFailure;
    }
    // The text that step labels are cut from, with the GBK brackets 【 and 】 replaced by { and }.
    const std::string playedText =
        replaceAll(replaceAll(score->text, gbk("【"), "{"), gbk("】"), "}");
    // Wait mode passes no options to gradeWait: speed, windows and start do not affect it, though
    // its weakest lines are still ranked with the windows.
    if (mode == "rhythm") {
        RhythmResult result = gradeRhythm(*expected, *played, options);
        if (arguments->hasFlag("--json")) {
            out << rhythmResultJson(result) << "\n";
        } else {
            printRhythm(*expected, playedText, result, out);
            printWeakest(result.lines, options.windows, out);
        }
    } else {
        WaitResult result = gradeWait(*expected, *played);
        if (arguments->hasFlag("--json")) {
            out << waitResultJson(result) << "\n";
        } else {
            printWait(*expected, playedText, result, out);
            printWeakest(result.lines, options.windows, out);
        }
    }
    // A write failure found after flushing gives kExitFailure.
    out.flush();
    return out ? kExitOk : kExitFailure;
}

const CommandRegistration registration{{
    "practice",
    "SCORE --played PERFORMANCE.mid [--mode rhythm|wait] [--speed PERCENT] [--step MS] "
    "[--start MS] [--windows 35,80,150] [--key-map FILE.vmi] [--json]  |  --history SCORE",
    "grade a performance kept as a MIDI file against a score; or list the practice kept for it",
    "  SCORE           a score: a .vkb score file (read as the window opens it: its text, speed,\n"
    "                  transposition and key map) or a text file of key-name notation\n"
    "  --played FILE   the performance: every note-on of every channel, graded by pitch\n"
    "  --mode M        rhythm (default): every note graded by how early or late it came, each\n"
    "                  chord due the score's interval after the last chord played; wait: the\n"
    "                  chords in order, however long each takes\n"
    "  --speed P       the practice speed, 25 to 150 per cent of the score's step (default 100)\n"
    "  --step MS       the score's step time in milliseconds (a .vkb's own speed, else 150)\n"
    "  --start MS      when the first chord is due (default: the first played note of it)\n"
    "  --windows P,G,O the perfect, good and ok windows in milliseconds (default 35,80,150)\n"
    "  --key-map FILE  a key-map definition file (.vmi) applied over the built-in map (a\n"
    "                  .vkb's own map still goes over it, as when the window opens it)\n"
    "  --json          one JSON object instead of a line per chord and a summary\n"
    "  --history       print the practice sessions kept for SCORE in the data directory\n",
    runPractice,
}};

} // namespace
} // namespace tastoria::cli
