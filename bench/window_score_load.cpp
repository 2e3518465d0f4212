// Opening a score file with 1 MB of score text in the main window: ScoreFile::load from the path
// until the score edit box "曲谱编辑框" holds the text, through the window's host and its posted
// change, on the offscreen platform. bench/score_file_load_bench measures the engine's part
// alone. Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "app/app_state.h"
#include "keyboard/default_key_map.h"
#include "library/score_file_format.h"
#include "score/note_code_form.h"
#include "sound/recording_backend.h"
#include "support/score_sample.h"
#include "support/window_program.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "ui/frame/main_program.h"
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

namespace tastoria {
namespace {

constexpr std::size_t kScoreTextSize = std::size_t{1} << 20;

void BM_WindowLoadScoreFileToTheBox(benchmark::State& state) {
    bench::WindowProgram window;
    if (!window.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    MainProgram& program = window.program();

    const std::atomic<bool> quitting{false};
    const std::string text = bench::scoreSample(kScoreTextSize);
    ScoreFileFields fields{
        gbk("作者"),
        text,
        "150",
        "4",
        "3",
        NoteCodeForm(program.state().keyMap.entries(), quitting).encodeScore(text),
        std::string(kDefaultMapText)};
    const std::string path = window.folder() + "/score.vkb";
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
}
BENCHMARK(BM_WindowLoadScoreFileToTheBox)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
