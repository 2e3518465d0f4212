// The reference window with 1 MB of score text, against the main window's own score box:
//   BM_FillTheMainBox       the score text into the score edit box "曲谱编辑框" through the
//                           window's host and its posted change, as opening a score does;
//   BM_OpenTheReference     "K&.曲谱参照" with that text in the main box: the window shown
//                           with its copy of the text.
// Each is measured until the event loop has nothing left to do (the box or window drawn).
// The goal: opening the reference within 1.2 times the filling of the main box. Run with
// QT_QPA_PLATFORM=offscreen (set here when unset).
#include "support/score_sample.h"
#include "support/window_program.h"
#include "ui/score/qt_player_host.h"
#include "ui/score/reference_window.h"

#include <QAction>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace tastoria {
namespace {

constexpr std::size_t kScoreTextSize = std::size_t{1} << 20;

QPlainTextEdit& mainBox(MainProgram& program) {
    return *program.window().findChild<QPlainTextEdit*>(QStringLiteral("曲谱编辑框"));
}

void BM_FillTheMainBox(benchmark::State& state) {
    bench::WindowProgram window;
    if (!window.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    MainProgram& program = window.program();
    const std::string text = bench::scoreSample(kScoreTextSize);
    QPlainTextEdit& box = mainBox(program);
    box.show();
    box.raise();
    for (auto _ : state) {
        state.PauseTiming();
        box.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        program.playerHost().setEditorText(text);
        while (box.document()->isEmpty()) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillTheMainBox)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_OpenTheReference(benchmark::State& state) {
    bench::WindowProgram window;
    if (!window.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    MainProgram& program = window.program();
    program.playerHost().setEditorText(bench::scoreSample(kScoreTextSize));
    while (mainBox(program).document()->isEmpty()) {
        QCoreApplication::processEvents();
    }
    QAction* opener =
        program.window().menus().action(QStringLiteral("曲谱框"), QStringLiteral("K&.曲谱参照"));
    for (auto _ : state) {
        state.PauseTiming();
        if (ReferenceWindow* reference = program.scoreReference().window()) {
            reference->close();
            reference->setScoreText({});
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
        opener->trigger();
        QCoreApplication::processEvents();
    }
    const ReferenceWindow* reference = program.scoreReference().window();
    if (reference == nullptr || reference->textBox().document()->characterCount() !=
                                    mainBox(program).document()->characterCount()) {
        state.SkipWithError("the reference window did not show the score");
    }
}
BENCHMARK(BM_OpenTheReference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
