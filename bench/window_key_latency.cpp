// Time from a key event entering the application to its note-on leaving MidiOut: the whole
// main program on the offscreen platform, each press delivered to the main window's QWindow as
// the platform delivers it, through the application event filter and the live keyboard into the
// recording backend, which time-stamps the note-on. The repaint each press causes runs after the
// note-on and is not counted. Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "app/app_state.h"
#include "sound/recording_backend.h"
#include "support/window_program.h"
#include "ui/frame/main_program.h"
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace tastoria {
namespace {

constexpr std::uint32_t kXKeycodeA = 38;
constexpr int kPresses = 10000;

double percentile(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

void sendKey(QWindow* window, bool press) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                    kXKeycodeA, 0, 0, QStringLiteral("a"));
    QCoreApplication::sendEvent(window, &event);
}

void BM_WindowKeyPressToNoteOn(benchmark::State& state) {
    bench::WindowProgram program;
    if (!program.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    QWindow* window = program.program().window().windowHandle();
    MidiRecording* recording = &program.recording();

    std::vector<double> micros;
    micros.reserve(kPresses);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < kPresses; ++i) {
            recording->clear();
            const auto start = std::chrono::steady_clock::now();
            sendKey(window, true);
            const std::vector<RecordedMessage> sent = recording->messages();
            if (sent.empty()) {
                state.SkipWithError("the key press sent nothing");
                return;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(sent.front().time - start).count());
            sendKey(window, false);
            QCoreApplication::processEvents();
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_WindowKeyPressToNoteOn)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
