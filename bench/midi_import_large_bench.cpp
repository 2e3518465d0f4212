// Importing the largest MIDI file the program takes (16 MB): a dense piece of twelve parts, each
// striking a two-note chord every eighth note for hours. Prints the time of each stage (reading
// the file's events, collecting its notes through the tempo map, making the score) and the peak
// memory of the whole import, measured in a child process that does nothing else.
//   midi_import_large_bench [FOLDER]   (the file is written there; default: the temp folder)
#include "score/midi_import.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tastoria {
namespace {

void appendVariableLength(std::string& out, std::uint32_t value) {
    char bytes[5];
    int count = 0;
    bytes[count++] = static_cast<char>(value & 0x7F);
    while ((value >>= 7) != 0) {
        bytes[count++] = static_cast<char>(0x80 | (value & 0x7F));
    }
    while (count > 0) {
        out.push_back(bytes[--count]);
    }
}

void appendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
}

constexpr int kParts = 14;
constexpr int kTicksPerQuarter = 480;
constexpr int kEighth = kTicksPerQuarter / 2;

// A format 1 file of steps eighth notes at 120 beats a minute: a conductor track, then kParts
// tracks (channels 0 … 14 without the drums' 9), each a two-note chord a step, in running status.
std::string densePiece(int steps) {
    std::string file = "MThd";
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 1, 2);
    appendBigEndian(file, kParts + 1, 2);
    appendBigEndian(file, kTicksPerQuarter, 2);
    std::string conductor;
    conductor += std::string("\x00\xFF\x51\x03", 4);
    appendBigEndian(conductor, 500000, 3);
    conductor += std::string("\x00\xFF\x2F\x00", 4);
    file += "MTrk";
    appendBigEndian(file, static_cast<std::uint32_t>(conductor.size()), 4);
    file += conductor;
    for (int part = 0; part < kParts; ++part) {
        const int channel = part < 9 ? part : part + 1;
        std::string track;
        track.push_back('\0');
        track.push_back(static_cast<char>(0xC0 | channel));
        track.push_back(static_cast<char>(part * 8));
        int rest = 0;
        for (int step = 0; step < steps; ++step) {
            const int low = 48 + (step * 7 + part * 3) % 24;
            const int high = low + 4 + part % 4;
            appendVariableLength(track, static_cast<std::uint32_t>(rest));
            if (step == 0) {
                track.push_back(static_cast<char>(0x90 | channel));
            }
            track.push_back(static_cast<char>(low));
            track.push_back(90);
            track.push_back('\0');
            track.push_back(static_cast<char>(high));
            track.push_back(90);
            appendVariableLength(track, kEighth - 40);
            track.push_back(static_cast<char>(low));
            track.push_back('\0');
            track.push_back('\0');
            track.push_back(static_cast<char>(high));
            track.push_back('\0');
            rest = 40;
        }
        track += std::string("\x00\xFF\x2F\x00", 4);
        file += "MTrk";
        appendBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
        file += track;
    }
    return file;
}

// The most steps that keep the file within the limit.
std::string largestDensePiece() {
    const std::string one = densePiece(1000);
    const std::string two = densePiece(2000);
    const double perStep = static_cast<double>(two.size() - one.size()) / 1000.0;
    int steps = static_cast<int>((kLargestMidiFileBytes - one.size()) / perStep) + 1000;
    std::string file = densePiece(steps);
    while (file.size() > kLargestMidiFileBytes) {
        steps -= 10;
        file = densePiece(steps);
    }
    return file;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

// The whole import as the window runs it, in this process; prints its figures.
int importOnce(const std::string& path, bool print) {
    const std::vector<KeyMapEntry> keyMap = KeyMap::builtInEntries();
    const long baselineKb = statusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    MidiFileReadResult read = readMidiFileAt(path);
    const double readMs = msSince(start);
    if (!read.file) {
        std::fprintf(stderr, "the file was refused: %s\n", read.error.c_str());
        return 1;
    }
    std::size_t events = 0;
    for (const auto& track : read.file->tracks) {
        events += track.size();
    }
    const auto collecting = std::chrono::steady_clock::now();
    const MidiFileNotes notes = collectMidiNotes(*read.file);
    read.file.reset();
    const double collectMs = msSince(collecting);
    const auto importing = std::chrono::steady_clock::now();
    const MidiImportResult result = importMidiNotes(notes, {}, keyMap);
    const double importMs = msSince(importing);
    const double totalMs = msSince(start);
    if (!result.ok()) {
        std::fprintf(stderr, "no score: %s\n", result.detail.c_str());
        return 1;
    }
    if (print) {
        std::printf("midi_import_16mb_events            %zu\n", events);
        std::printf("midi_import_16mb_notes             %zu\n", notes.onsets.size());
        std::printf("midi_import_16mb_placed            %d (moved %d, left out %d)\n",
                    result.counts.placed, result.counts.moved, result.counts.leftOut);
        std::printf("midi_import_16mb_step_ms           %d\n", result.grid.stepMs);
        std::printf("midi_import_16mb_score_bytes       %zu\n", result.scoreText.size());
        std::printf("midi_import_16mb_read_ms           %.0f\n", readMs);
        std::printf("midi_import_16mb_collect_ms        %.0f\n", collectMs);
        std::printf("midi_import_16mb_convert_ms        %.0f\n", importMs);
        std::printf("midi_import_16mb_total_ms          %.0f\n", totalMs);
        std::printf("midi_import_16mb_peak_rss_mb       %.1f (%.1f above the %.1f at the start)\n",
                    statusKb("VmHWM") / 1024.0, (statusKb("VmHWM") - baselineKb) / 1024.0,
                    baselineKb / 1024.0);
    }
    return 0;
}

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    using namespace tastoria;
    const std::string folder =
        argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string path = folder + "/tastoria-large-" + std::to_string(::getpid()) + ".mid";
    {
        const std::string file = largestDensePiece();
        std::ofstream(path, std::ios::binary) << file;
        std::printf("midi_import_16mb_file_bytes        %zu (limit %llu)\n", file.size(),
                    static_cast<unsigned long long>(kLargestMidiFileBytes));
    }
    std::fflush(stdout);
    // Each run in a fresh child: its peak memory is the import's alone. The first warms the
    // page cache; the figures are those of the second.
    int code = 0;
    for (int run = 0; run < 2 && code == 0; ++run) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int result = importOnce(path, run == 1);
            std::fflush(stdout);
            std::_Exit(result);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    std::remove(path.c_str());
    return code;
}
