// The main window while the score library fills with 10,000 local scores: from "&L.刷新列表"
// (LibraryControls::refresh) until the list "曲谱列表框" shows every row, a 10 ms timer ticks on
// the window's event loop, and the longest gap between two ticks is the figure (goal: under
// 50 ms; the rows come in posted batches, so the loop is never held up for long). Also the time
// until the last row is drawn. Offscreen platform (set here when unset), warm cache.
#include "support/score_folder_sample.h"
#include "support/window_program.h"
#include "ui/library/library_list_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace tastoria {
namespace {

constexpr int kScores = 10000;

void BM_WindowFillsTheLibrary(benchmark::State& state) {
    bench::WindowProgram window;
    if (!window.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    if (!bench::fillScoreFolder(window.folder() + "/vkb", kScores)) {
        state.SkipWithError("cannot write the score folder");
        return;
    }
    LibraryControls& library = window.program().library();
    QTreeWidget& list = library.view().list();
    library.refresh(); // warms the cache
    library.library().waitForListing();
    while (list.topLevelItemCount() < kScores) {
        QCoreApplication::processEvents(); // draws what it reported
    }

    double longestGapMs = 0;
    double fillMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        const QMetaObject::Connection drawn =
            QObject::connect(&library.view(), &LibraryListView::rowsDrawn, [&](int rows) {
                if (rows == kScores) {
                    loop.quit();
                }
            });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        clock.start();
        ticks.start();
        library.refresh();
        loop.exec();
        const qint64 filled = clock.nsecsElapsed();
        ticks.stop();
        QObject::disconnect(drawn);
        // The ticks until the list was full, and the one after it.
        longest = std::max(longest, clock.nsecsElapsed() - lastTick);
        longestGapMs = std::max(longestGapMs, static_cast<double>(longest) / 1e6);
        fillMs = static_cast<double>(filled) / 1e6;
        state.SetIterationTime(static_cast<double>(filled) / 1e9);
        if (list.topLevelItemCount() != kScores) {
            state.SkipWithError("the list did not fill");
            return;
        }
    }
    state.counters["longest_tick_gap_ms"] = longestGapMs;
    state.counters["fill_ms"] = fillMs;
}
BENCHMARK(BM_WindowFillsTheLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
