// Opening a score file with 1 MB of score text: ScoreFile::load from the path until the score
// box holds the text (here a host that keeps it), with everything the load does on the way:
// reading the file, deciphering, the checks and the checksum, the split, decoding the note-code
// form, the key map from the side file and the program change. The goal is under 50 ms. The
// parts are measured alone as well, on the same file, to show where the time goes. A load uses
// a second thread (the cipher's reading ahead, the checksum beside the decoding), so the figures
// are wall-clock time.
#include "base/notifier.h"
#include "keyboard/default_key_map.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "library/score_cipher.h"
#include "library/score_file.h"
#include "library/score_file_format.h"
#include "score/note_code_form.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"
#include "support/score_sample.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/private_folder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace tastoria {
namespace {

constexpr std::size_t kScoreTextSize = std::size_t{1} << 20;

class SilentNotifier : public Notifier {
public:
    void show(std::string_view, int) override {}
};

// The window: the box keeps its text; dialogs never open.
class BenchWindow : public ScoreFileHost {
public:
    std::string editorText() const override { return text; }
    void setEditorText(std::string newText) override { text = std::move(newText); }
    void lockEditor() override {}
    std::string speedText() const override { return "150"; }
    void setSpeedText(std::string) override {}
    void setCaption(std::string) override {}
    bool isAutoPlaying() const override { return false; }
    void stopAutoPlay() override {}
    void collapseLibrary() override {}
    std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
    std::optional<std::string> chooseFileToSave() override { return std::nullopt; }
    void runSaveWindow(std::string&, std::string&, const std::function<void()>&) override {}
    void showMessage(std::string_view, std::string_view, MessageIcon, std::string_view) override {}

    std::string text;
};

// The engine of the program around one score file of 1 MB of score text, made once.
class BenchProgram {
public:
    BenchProgram() {
        m_midi.open(0);
        m_keyMap.applyAtFirstActivation();
        // A complete file, as a save of a loaded score writes it: it is not rewritten on load.
        const std::string text = bench::scoreSample(kScoreTextSize);
        ScoreFileFields fields{gbk("作者"),
                               text,
                               "150",
                               "4",
                               "3",
                               NoteCodeForm(entries, m_quitting).encodeScore(text),
                               std::string(kDefaultMapText)};
        path = m_folder.file("score.vkb");
        writeFileAtomically(path, buildScoreFile(fields, gbk("普通单音")).bytes);
    }

private:
    PrivateFolder m_folder;
    std::atomic<bool> m_quitting{false};
    MidiOut m_midi{
        std::make_shared<RecordingDeviceSet>(std::make_shared<MidiRecording>(), nullptr)};
    KeyMap m_keyMap{KeyMapFiles{m_folder.file("User.ini"), m_folder.file("dat/vkb.vmi")},
                    m_quitting};
    LiveKeyboard m_keyboard{m_midi, m_keyMap, m_quitting};

public:
    const std::vector<KeyMapEntry> entries = m_keyMap.entries();

private:
    SilentNotifier m_notifier;
    const std::string m_caption = "Tastoria 4.0 Deluxe 3";

public:
    BenchWindow window;
    ScoreFile scoreFile{{window, m_keyMap, m_keyboard, m_notifier, m_quitting}, m_caption};
    std::string path;
};

BenchProgram& program() {
    static BenchProgram made;
    return made;
}

void BM_LoadScoreFileToTheBox(benchmark::State& state) {
    BenchProgram& bench = program();
    const auto fileSize = std::filesystem::file_size(bench.path);
    for (auto _ : state) {
        bench.window.text.clear();
        if (!bench.scoreFile.load(bench.path, true) || bench.window.text.empty()) {
            state.SkipWithError("the score did not load");
            break;
        }
    }
    state.counters["score_text_MB"] = static_cast<double>(kScoreTextSize) / 1e6;
    state.counters["file_MB"] = static_cast<double>(fileSize) / 1e6;
}

void BM_ReadFileBytes(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(readFileBytes(program().path));
    }
}

void BM_DecipherAndCheck(benchmark::State& state) {
    const std::string bytes = *readFileBytes(program().path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readScoreFile(bytes));
    }
}

void BM_DecodeNoteCodes(benchmark::State& state) {
    const ScoreFileReading reading = readScoreFile(*readFileBytes(program().path));
    const std::atomic<bool> quitting{false};
    const std::string& codes = *reading.contents->encodedScore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NoteCodeForm(program().entries, quitting).decodeScore(codes));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()));
}

BENCHMARK(BM_LoadScoreFileToTheBox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherAndCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeNoteCodes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

BENCHMARK_MAIN();
