// The score library's listing with a score server, as the window runs it: 1,000 local scores of
// about 10 KB each, then the list reply of 10,000 published scores from tastoria-server (its own
// process, over loopback), from the listing's start to its finishing step (the count notice; the
// pause after it is not waited for). The same listing without a server is printed beside it.
//
//   server_library_bench [RUNS]      (default 7; median and slowest of RUNS, after one warm run)
#include "library/score_library.h"
#include "score/virtual_clock.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "support/counting_list.h"
#include "support/score_folder_sample.h"
#include "support/served_scores.h"
#include "support/server_library_sample.h"
#include "text/private_folder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

using namespace tastoria;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kLocalScores = 1000;
constexpr int kServerScores = 10000;

// The finishing step's notice: when it came.
class NoticeClock : public Notifier {
public:
    void show(std::string_view, int) override {
        std::lock_guard lock(m_mutex);
        m_shown = Clock::now();
        m_changed.notify_all();
    }
    Clock::time_point waitForNotice() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_shown.has_value(); });
        const Clock::time_point shown = *m_shown;
        m_shown.reset();
        return shown;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Clock::time_point> m_shown;
};

struct Figures {
    double medianMs = 0;
    double slowestMs = 0;
    std::size_t rows = 0;
};

Figures measure(const std::string& folder, const std::string& address, int runs) {
    bench::CountingList list;
    NoticeClock notices;
    VirtualClock clock;
    const std::atomic<bool> quitting{false};
    HttpClient http;
    ScoreLibrary library({list,
                          notices,
                          clock,
                          quitting,
                          {&http, [address] { return address; }, HttpClient::kStallLimit}},
                         folder);
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        const Clock::time_point start = Clock::now();
        library.refresh();
        const Clock::time_point finished = notices.waitForNotice();
        library.waitForListing();
        if (run > 0) { // the first run warms the caches
            times.push_back(std::chrono::duration<double, std::milli>(finished - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), list.rows};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    PrivateFolder folder;
    if (!bench::fillScoreFolder(folder.file("vkb"), kLocalScores)) {
        std::fprintf(stderr, "server_library_bench: cannot write the score folder\n");
        return 1;
    }
    {
        server::SqliteScoreStore::Opening opening =
            server::SqliteScoreStore::create(folder.file("server"));
        if (!opening.store) {
            std::fprintf(stderr, "server_library_bench: %s\n", opening.error.c_str());
            return 1;
        }
        opening.store->addAll(bench::publishedLibrary(kServerScores),
                              server::ScoreState::Published);
    }
    bench::ServedScores served(folder.file("server"));
    if (!served.serving()) {
        std::fprintf(stderr, "server_library_bench: tastoria-server did not start\n");
        return 1;
    }
    const Figures local = measure(folder.file("vkb"), {}, runs);
    const Figures both = measure(folder.file("vkb"), served.address(), runs);
    std::printf("listing_%zu_local_ms median %.1f slowest %.1f (%zu rows)\n", kLocalScores,
                local.medianMs, local.slowestMs, local.rows);
    std::printf("listing_%zu_local_%d_server_ms median %.1f slowest %.1f (%zu rows)\n",
                kLocalScores, kServerScores, both.medianMs, both.slowestMs, both.rows);
    return both.rows == kLocalScores + kServerScores ? 0 : 1;
}
