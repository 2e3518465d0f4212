/*
 * Renders timed MIDI messages to a WAV file on the offline synth and reports the outcome on two
 * streams: progress on out, problems on err. renderWavFile first refuses lengths that a 32-bit
 * RIFF size cannot hold. It then locates a SoundFont, creates the synth from it, and streams each
 * rendered block straight into a WavFileStream. The file is finished only when opening and
 * rendering have succeeded. formatSeconds gives the two-decimal lengths used in these messages.
 */
#include "cli/wav_rendering.h"

#include "cli/cli_command.h"
#include "sound/offline_synth.h"
#include "sound/sound_font_locator.h"
#include "sound/wav_writer.h"

#include <cstdio>

namespace tastoria::cli {
namespace {

constexpr double kBytesPerFrame = 4.0;                  // two channels of 16 bits
constexpr double kLongestWavData = 4294967295.0 - 44.0; // a RIFF size is 32 bits

} // namespace

std::string formatSeconds(double seconds) {
    char text[32];
    // %.2f rounds to two decimals, so 11.149 gives "11.15".
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

int renderWavFile(const std::vector<TimedMessage>& messages, double endMs, const std::string& path,
                  std::ostream& out, std::ostream& err) {
    // Checked before rendering: a longer rendering would take minutes only to be refused by the
    // writer.
    if (endMs / 1000.0 * kSynthSampleRate * kBytesPerFrame > kLongestWavData) {
        // At 44100 Hz and 4 bytes per frame, the limit is about 24348 s, the 6 h 45 min named in
        // the message.
        err << "Could not write " << path << ": " << formatSeconds(endMs / 1000.0)
            << " s is too long for a WAV file (at most about 6 h 45 min); write a MIDI file "
               "instead.\n";
        return kExitFailure;
    }
    SoundFontLookup soundFont = SoundFontLocator().locate();
    // Without a SoundFont the explanation goes to err and nothing is created.
    if (!soundFont.found()) {
        err << soundFont.explanation << "\n";
        return kExitFailure;
    }
    out << soundFont.explanation << "\n";

    std::string error;
    std::unique_ptr<OfflineSynth> synth = OfflineSynth::create(soundFont.path, error);
    if (!synth) {
        err << error << "\n";
        return kExitFailure;
    }
    // Rendered block by block straight into the file: memory stays the same for any length.
    WavFileStream file(path, static_cast<int>(synth->sampleRate()), 2);
    // The && short-circuits: nothing is rendered when the file did not open, and finish runs only
    // when rendering returned true. The callback hands append's result back to the synth.
    bool written = file.ok() &&
                   synth->renderMessagesTo(messages, endMs,
                                           [&file](const std::int16_t* samples, std::size_t n) {
                                               return file.append(samples, n);
                                           }) &&
                   file.finish();
    if (!written) {
        err << "Could not write " << path
            << " (does its folder exist, may it be written, and is there room on the disk?)\n";
        return kExitFailure;
    }
    // The length reported is the frames actually written, not endMs.
    out << "Wrote " << path << ": "
        << formatSeconds(static_cast<double>(file.frameCount()) / synth->sampleRate()) << " s, "
        << static_cast<int>(synth->sampleRate()) << " Hz, 16-bit stereo.\n";
    return kExitOk;
}

} // namespace tastoria::cli
