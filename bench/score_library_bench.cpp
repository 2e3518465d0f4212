// Listing the local score library: ScoreLibrary::refresh on a folder of 1,000 and of 10,000
// score files of about 10 KB each (warm cache, the files read before), from the start until the
// finishing step has told the count; the finishing pause runs on virtual time. The goals are
// 1,000 scores in under 150 ms and 10,000 in under 1.5 s, so the cost grows linearly.
// Wall-clock time: the listing runs on its own worker.
#include "library/score_library.h"
#include "score/virtual_clock.h"
#include "support/counting_list.h"
#include "support/score_folder_sample.h"
#include "text/private_folder.h"

#include <benchmark/benchmark.h>

namespace tastoria {
namespace {

class SilentNotifier : public Notifier {
public:
    void show(std::string_view, int) override {}
};

void BM_ListLocalScores(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    PrivateFolder folder;
    if (!bench::fillScoreFolder(folder.file("vkb"), count)) {
        state.SkipWithError("cannot write the score folder");
        return;
    }
    bench::CountingList list;
    SilentNotifier notifier;
    VirtualClock clock;
    const std::atomic<bool> quitting{false};
    ScoreLibrary library({list, notifier, clock, quitting}, folder.file("vkb"));
    library.refresh(); // warms the cache
    library.waitForListing();
    for (auto _ : state) {
        library.refresh();
        library.waitForListing();
    }
    if (list.rows != count) {
        state.SkipWithError("not every score was listed");
    }
    state.counters["scores"] = static_cast<double>(count);
}
BENCHMARK(BM_ListLocalScores)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tastoria

BENCHMARK_MAIN();
