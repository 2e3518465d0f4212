// Time from the mouse release on a slider of "界面参数调整" to the main window repainted in the
// new look: the whole main program with the default skin on the offscreen platform; each release
// applies its slider's group to the skin engine (colours: palette and style sheet of every
// widget; glass; menu opacity), then the posted work runs and the main window repaints at once.
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "support/window_program.h"
#include "ui/skin/interface_settings_window.h"
#include "ui/skin/skin_controls.h"

#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace tastoria {
namespace {

constexpr int kReleases = 200;

double percentile(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

void releaseOn(QSlider* slider) {
    const QPointF centre(slider->rect().center());
    QMouseEvent release(QEvent::MouseButtonRelease, centre, slider->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &release);
}

void BM_WindowSkinSliderReleaseToRepainted(benchmark::State& state) {
    bench::WindowProgram program;
    if (!program.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    MainProgram& main = program.program();
    SkinControls& skin = main.skin();
    if (!skin.engine().skin()) {
        state.SkipWithError("the default skin did not attach (resources/skins missing?)");
        return;
    }
    InterfaceSettingsWindow window(
        SkinSettings(main.state().userIni), skin.engine(), [] {},
        [](QWidget*) { return std::nullopt; });
    window.show();
    QCoreApplication::processEvents();
    QSlider* slider = window.slider(static_cast<SkinValue>(state.range(0)));

    std::vector<double> millis;
    millis.reserve(kReleases);
    for (auto _ : state) {
        millis.clear();
        for (int i = 0; i < kReleases; ++i) {
            slider->setValue(i % 2 == 0 ? slider->maximum() / 2 : slider->maximum() / 3);
            QCoreApplication::processEvents();
            const auto start = std::chrono::steady_clock::now();
            releaseOn(slider);
            QCoreApplication::processEvents();
            main.window().repaint();
            millis.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p90_ms"] = percentile(millis, 0.9);
    state.counters["max_ms"] = millis.back();
}
BENCHMARK(BM_WindowSkinSliderReleaseToRepainted)
    ->ArgName("slider")
    ->Arg(static_cast<int>(SkinValue::Hue))
    ->Arg(static_cast<int>(SkinValue::GlassTransparency))
    ->Arg(static_cast<int>(SkinValue::MenuOpacity))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
