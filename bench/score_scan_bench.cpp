// Speed of the notation scan: MB of score text per second, on virtual time, through the bare
// scan and through a whole playback (player actions, host and performance calls, timing).

#include "base/notifier.h"
#include "score/live_performance.h"
#include "score/notation_scan.h"
#include "score/player_host.h"
#include "score/player_window_actions.h"
#include "score/score_player.h"
#include "score/virtual_clock.h"
#include "text/gbk.h"

#include <benchmark/benchmark.h>

namespace tastoria {
namespace {

// About 1 MB of score text with everything a score holds: notes, rests, chords, runs, line
// breaks, key words, control words and Chinese text.
const std::string& scoreText() {
    // Built once on first call and shared by all three benchmarks and by ScoreHost, so the cost of
    // building it stays out of every timed loop.
    static const std::string text = [] {
        std::string bar = gbk("调C*5乐 qwer tyu(io)p -- {asdf} 八加(zx)c 左v右b 删 空 Tab \r\n"
                              "歌词：小星星 [];',./ 1234567890 【ghjk】 八减 Enter m\r\n\r\n");
        std::string all;
        // Whole bars are appended until the size reaches 1,000,000 bytes, so the text ends
        // slightly past 1 MB and always on a complete bar, never inside a two-byte character.
        while (all.size() < 1'000'000) {
            all += bar;
        }
        return all;
    }();
    return text;
}

// Every call that carries a number folds it into m_sum, so the calls have an observable result
// that DoNotOptimize can keep alive.
class CountingPerformance : public LivePerformance {
public:
    void soundKey(int key) override { m_sum += key; }
    void releaseHeldNotes() override { ++m_sum; }
    void setNotesSinceRelease() override { m_pending = true; }
    // Only copies the pending flag set by setNotesSinceRelease; nothing is sounded.
    void armReleaseIfPending() override { m_armed = m_pending; }
    void toggleOctaveUp() override { ++m_sum; }
    void toggleOctaveDown() override { ++m_sum; }
    void toggleLeftPedal() override { ++m_sum; }
    void toggleRightPedal() override { ++m_sum; }
    void transposeTo(int position) override { m_sum += position; }
    // Accepts any index below 128 and refuses the rest.
    bool selectInstrument(int index) override { return index < 128; }
    void clearKeyHighlights() override {}
    bool liveDisplay() const override { return false; }
    void setLiveDisplay(bool) override {}

    long sum() const { return m_sum; }

private:
    long m_sum = 0;
    bool m_pending = false;
    bool m_armed = false;
};

class NullActions : public WindowActions {
public:
    // Counts the bytes of each window and interprets none of them, so the bare scan has work to
    // measure without player actions.
    std::optional<std::size_t> interpret(std::string_view window) override {
        m_bytes += window.size();
        return std::nullopt;
    }
    std::size_t m_bytes = 0;
};

class ScoreHost : public PlayerHost {
public:
    // Returns a fresh copy of the shared text on each call.
    std::string editorText() const override { return scoreText(); }
    void setEditorText(std::string) override {}
    EditorSelection editorSelection() const override { return {}; }
    void setEditorSelection(EditorSelection) override {}
    void setEditorReadOnly(bool) override {}
    std::string speedText() const override { return "150"; }
    void setPlayCaption(std::string_view) override {}
    void setQuickSwitchCaption(std::string_view) override {}
};

class SilentNotifier : public Notifier {
public:
    void show(std::string_view, int) override {}
};

void BM_BareScan(benchmark::State& state) {
    const std::string& text = scoreText();
    for (auto _ : state) {
        // A new scan each round, so every round starts at the beginning of the text.
        NotationScan scan(text, ScanOptions::forNoteCodeEncoder());
        NullActions actions;
        while (!scan.atEnd()) {
            scan.step(actions);
        }
        benchmark::DoNotOptimize(actions.m_bytes);
    }
    // Bytes per round are the whole text, so the report reads as score text scanned per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond);

void BM_PlayerScan(benchmark::State& state) {
    const std::string& text = scoreText();
    for (auto _ : state) {
        NotationScan scan(text, ScanOptions::forPlayer());
        // Fresh per round, so the sum never carries over between rounds.
        CountingPerformance performance;
        PlayerWindowActions actions(performance);
        while (!scan.atEnd()) {
            scan.step(actions);
        }
        benchmark::DoNotOptimize(performance.sum());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlayerScan)->Unit(benchmark::kMillisecond);

// A whole playback on virtual time, as the command-line trace runs it.
void BM_PlaybackOnVirtualTime(benchmark::State& state) {
    const std::string& text = scoreText();
    for (auto _ : state) {
        // Clock, host and performance are all made anew each round, so no round inherits time or
        // state from the one before.
        VirtualClock clock;
        ScoreHost host;
        CountingPerformance performance;
        SilentNotifier notifier;
        ScorePlayer player(host, performance, notifier, clock);
        // An empty stop token never asks for a stop, so the playback runs through the whole text.
        player.playScore({});
        benchmark::DoNotOptimize(performance.sum());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlaybackOnVirtualTime)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
