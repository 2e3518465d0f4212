// Importing a MIDI file of 10,000 notes into a key-name score: reading the file, the tempo map,
// choosing the step, placing the notes on keys and writing the text.
#include "score/midi_import.h"

#include <benchmark/benchmark.h>
#include <string>

namespace tastoria {
namespace {

void appendVariableLength(std::string& out, std::uint32_t value) {
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) {
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    }
    out += bytes;
}

void appendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
}

// A format 1 file: a conductor track with a tempo change every 64 bars, and a track of eighth
// notes where every fourth eighth also strikes a three-note chord: 10,000 note-ons in all,
// with their note-offs, in running status.
std::string tenThousandNotes() {
    const int kTicksPerQuarter = 480;
    const int kEighth = kTicksPerQuarter / 2;
    std::string conductor;
    for (int bar = 0; bar < 400; bar += 64) {
        appendVariableLength(conductor, bar == 0 ? 0 : 64 * 4 * kTicksPerQuarter);
        conductor += "\xFF\x51\x03";
        appendBigEndian(conductor, bar % 128 == 0 ? 500000 : 600000, 3);
    }
    conductor += std::string("\x00\xFF\x2F\x00", 4);

    std::string notes;
    notes.push_back('\0');
    notes += std::string("\xC0\x00", 2); // piano
    static const int melody[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 72, 71, 69, 67, 65, 64, 62};
    static const int chords[][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}};
    int written = 0;
    bool statusWritten = false;
    for (int i = 0; written < 10000; ++i) {
        std::vector<int> struck{melody[i % 16]};
        if (i % 4 == 0 && written + 4 <= 10000) {
            struck.insert(struck.end(), chords[i / 4 % 4], chords[i / 4 % 4] + 3);
        }
        for (std::size_t k = 0; k < struck.size(); ++k) {
            appendVariableLength(notes, 0);
            if (!statusWritten) {
                notes.push_back(static_cast<char>(0x90));
                statusWritten = true;
            }
            notes.push_back(static_cast<char>(struck[k]));
            notes.push_back(80);
        }
        written += static_cast<int>(struck.size());
        for (std::size_t k = 0; k < struck.size(); ++k) {
            appendVariableLength(notes, k == 0 ? kEighth : 0);
            notes.push_back(static_cast<char>(struck[k]));
            notes.push_back(0); // a note-on at velocity 0 ends the note
        }
    }
    notes += std::string("\x00\xFF\x2F\x00", 4);

    std::string file = "MThd";
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 1, 2);
    appendBigEndian(file, 2, 2);
    appendBigEndian(file, kTicksPerQuarter, 2);
    for (const std::string* track : {&conductor, &notes}) {
        file += "MTrk";
        appendBigEndian(file, static_cast<std::uint32_t>(track->size()), 4);
        file += *track;
    }
    return file;
}

void BM_ImportTenThousandNotes(benchmark::State& state) {
    const std::string file = tenThousandNotes();
    const std::vector<KeyMapEntry> keyMap = KeyMap::builtInEntries();
    MidiImportResult result;
    for (auto _ : state) {
        result = importMidiFile(file, {}, keyMap);
        benchmark::DoNotOptimize(result.scoreText.data());
    }
    if (!result.ok() || result.counts.placed != 10000) {
        state.SkipWithError(("the import did not place the 10,000 notes: " + result.detail +
                             " placed " + std::to_string(result.counts.placed))
                                .c_str());
        return;
    }
    state.counters["notes"] = result.counts.placed;
    state.counters["step_ms"] = result.grid.stepMs;
    state.counters["score_bytes"] = static_cast<double>(result.scoreText.size());
}
BENCHMARK(BM_ImportTenThousandNotes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

BENCHMARK_MAIN();
