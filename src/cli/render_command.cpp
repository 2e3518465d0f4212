// tastoria-cli render: a score as auto-play would play it, rendered to a WAV file on the
// built-in synth or written as a standard MIDI file, without waiting for it to play.
#include "cli/command_registry.h"
#include "cli/score_run_options.h"
#include "cli/wav_rendering.h"
#include "sound/midi_file_writer.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace tastoria::cli {
namespace {

enum class OutputKind { Wav, Midi };

// The path is taken by value so a lower-cased copy can be tested, making "Out.WAV" a WAV. A suffix
// must be strictly shorter than the path, so a bare ".wav" names no kind and is refused.
std::optional<OutputKind> outputKind(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto endsWith = [&path](std::string_view suffix) {
        return path.size() > suffix.size() && path.ends_with(suffix);
    };
    if (endsWith(".wav")) {
        return OutputKind::Wav;
    }
    if (endsWith(".mid") || endsWith(".midi")) {
        return OutputKind::Midi;
    }
    return std::nullopt;
}

int writeMidi(const ScoreTrace& trace, const std::string& path, std::ostream& out,
              std::ostream& err) {
    // The file gets the trace's messages and its end time, one tick per millisecond. A false
    // result means the file could not be written.
    if (!writeMidiFile(path, trace.messages, trace.endMs)) {
        err << "Could not write " << path << " (does its folder exist, and may it be written?)\n";
        return kExitFailure;
    }
    // Counts the messages that pass isFileChannelMessage; the rest are reported as left out. For
    // example, 500 messages with 3 failing the test print "497 messages" and "3 messages ... left
    // out".
    auto written =
        std::count_if(trace.messages.begin(), trace.messages.end(),
                      [](const TimedMessage& m) { return isFileChannelMessage(m.packed); });
    out << "Wrote " << path << ": " << written << " messages, "
        << formatSeconds(trace.endMs / 1000.0) << " s, one track, one tick a millisecond.\n";
    if (auto left = static_cast<std::ptrdiff_t>(trace.messages.size()) - written; left > 0) {
        out << left
            << " messages with a byte outside the MIDI range (a note above 127) were "
               "left out.\n";
    }
    return kExitOk;
}

int runRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<ScoreRunRequest> request =
        parseScoreRunRequest(args, {"-o", "--step", "--instrument", "--velocity"}, {}, error);
    if (!request) {
        err << "tastoria-cli render: " << error << "\n";
        return kExitUsage;
    }
    std::optional<std::string> output = request->arguments.value("-o");
    // An -o whose extension is neither .wav, .mid nor .midi is a usage error, caught before the
    // score is read or traced.
    std::optional<OutputKind> kind = output ? outputKind(*output) : std::nullopt;
    if (!output) {
        err << "tastoria-cli render: say where the output goes with -o OUT.wav or -o OUT.mid\n";
        return kExitUsage;
    }
    if (!kind) {
        err << "tastoria-cli render: cannot write " << *output
            << ": render writes a WAV file (.wav) or a standard MIDI file (.mid, .midi)\n";
        return kExitUsage;
    }
    // traceScoreFile has already written its error to err, so only the status is returned here.
    std::optional<ScoreTrace> trace = traceScoreFile(*request, "render", err);
    if (!trace) {
        return kExitFailure;
    }
    if (*kind == OutputKind::Midi) {
        return writeMidi(*trace, *output, out, err);
    }
    // The WAV runs kReleaseTailMs past the trace's end so that the last notes can ring out.
    return renderWavFile(trace->messages, trace->endMs + kReleaseTailMs, *output, out, err);
}

const CommandRegistration registration{{
    "render",
    "SCORE -o OUT.wav|OUT.mid [--step MS] [--instrument N] [--velocity POS]",
    "render auto-play of a score to a WAV file or a standard MIDI file",
    std::string(kScoreHelp) +
        "  -o OUT.wav      rendered on the built-in synth: 44100 Hz, 16-bit stereo, with\n"
        "                  the ten seconds in which the last notes ring and a second more\n"
        "  -o OUT.mid      a standard MIDI file: one track, one tick a millisecond\n" +
        kStepHelp +
        "  --instrument N  the instrument list's entry N, 0 to 127 (0 grand piano), selected\n"
        "                  before playing; without it no program change is sent\n" +
        kVelocityHelp +
        "The messages are those that tastoria-cli trace prints for the same score.\n"
        "The SoundFont comes from $TASTORIA_SOUNDFONT, else the soundfonts/ folder of the data\n"
        "directory, else the system's General MIDI SoundFont.\n",
    runRender,
}};

} // namespace
} // namespace tastoria::cli
