// Opening a score file with 1 MB of score text in the main window: ScoreFile::load from the path
// until the score edit box "曲谱编辑框" holds the text, through the window's host and its posted
// change, on the offscreen platform. bench/score_file_load_bench measures the engine's part
// alone. Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "app/app_state.h"
#include "keyboard/default_key_map.h"
#include "library/score_file_format.h"
#include "score/note_code_form.h"
#include "sound/recording_backend.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "ui/interface_look.h"
#include "ui/main_program.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <random>

namespace tastoria {
namespace {

constexpr std::size_t kScoreTextSize = std::size_t{1} << 20;

std::string makeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tastoria-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
}

// The same kind of notation as score_file_load_bench: notes, rests, chords, runs, line breaks
// and now and then a control word.
std::string scoreText() {
    const std::string words[] = {gbk("八"), gbk("左"), gbk("右"), gbk(" 3乐"), gbk("调D*")};
    const std::string notes = "qwertyuiopasdfghjklzxcvbnm1234567890";
    std::mt19937 random(7);
    std::string out;
    while (out.size() < kScoreTextSize) {
        const auto pick = random() % 100;
        if (pick < 70) {
            out += notes[random() % notes.size()];
        } else if (pick < 82) {
            out += pick % 2 == 0 ? ' ' : '-';
        } else if (pick < 88) {
            out += "(" + std::string(1, notes[random() % 26]) + notes[random() % 26] + ")";
        } else if (pick < 92) {
            out += "{" + std::string(1, notes[random() % 26]) + notes[random() % 26] + "}";
        } else if (pick < 98) {
            out += "\r\n";
        } else {
            out += words[random() % 5];
        }
    }
    out.resize(kScoreTextSize);
    return out;
}

void BM_WindowLoadScoreFileToTheBox(benchmark::State& state) {
    const std::string folder = makeFolder();
    auto recording = std::make_shared<MidiRecording>();
    ProgramMidiDevices devices;
    devices.devices = std::make_shared<RecordingDeviceSet>(recording, nullptr);
    devices.recording = recording;
    MainProgram program(std::make_unique<AppState>(
        devices, KeyMapFiles{folder + "/User.ini", folder + "/dat/vkb.vmi"},
        std::vector<std::string>{}));
    program.show();
    program.window().activateWindow();
    if (!QTest::qWaitForWindowActive(&program.window())) {
        state.SkipWithError("the main window did not become active");
        return;
    }

    const std::atomic<bool> quitting{false};
    const std::string text = scoreText();
    ScoreFileFields fields{
        gbk("作者"),
        text,
        "150",
        "4",
        "3",
        NoteCodeForm(program.state().keyMap.entries(), quitting).encodeScore(text),
        std::string(kDefaultMapText)};
    const std::string path = folder + "/score.vkb";
    writeFileAtomically(path, buildScoreFile(fields, gbk("普通单音")).bytes);

    auto* box = program.window().findChild<QPlainTextEdit*>(QStringLiteral("曲谱编辑框"));
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!program.scoreFile().load(path, true)) {
            state.SkipWithError("the score did not load");
            break;
        }
        while (box->document()->isEmpty()) {
            QCoreApplication::processEvents();
        }
    }
    program.shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_WindowLoadScoreFileToTheBox)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    tastoria::applyInterfaceLook(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
