// HttpClient::fetchPage of a 1 MB body over loopback against the curl command on the same server
// in the same run. The goal is a fetchPage time within 1.2 times the curl command's; the ratio
// is printed as the counter fetchPage/curl of the curl benchmarks. One curl command per fetch
// includes starting the process, as a user of the command line pays it; so a second figure
// spreads one start over kFetchesPerCommand fetches, each on a new connection as fetchPage's.
#include "net/http_client.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kBodySize = 1 << 20;
constexpr int kFetchesPerCommand = 20;

// A loopback server that answers every GET of /body with the same 1 MB.
class BodyServer {
public:
    BodyServer() : m_body(kBodySize, 'b') {
        m_server.Get("/body", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_body, "application/octet-stream");
        });
        // Bound and listening here: requests made before the accept loop runs wait in the queue.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing before the accept loop has begun: wait for it, or the bench's end
        // would wait on the thread for ever.
        while (m_port > 0 && !m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~BodyServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/body"; }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

BodyServer& server() {
    static BodyServer shared;
    return shared;
}

double g_fetchSeconds = 0;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void fetchPage1MB(benchmark::State& state) {
    tastoria::HttpClient client;
    const std::string url = server().url();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string body = client.fetchPage(url);
        seconds += secondsSince(start);
        if (body.size() != kBodySize) {
            state.SkipWithError("fetchPage did not return the whole body");
            return;
        }
        benchmark::DoNotOptimize(body);
    }
    g_fetchSeconds = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBodySize));
}

// Runs the curl command for fetches times the url, each on a new connection.
bool runCurl(const std::string& url, int fetches) {
    std::vector<std::string> words = {"curl", "-sSf", "-H", "Connection: close"};
    for (int i = 0; i < fetches; ++i) {
        words.insert(words.end(), {"-o", "/dev/null", url});
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// state.range(0): fetches per curl command. Times are per fetch.
void curlCommand1MB(benchmark::State& state) {
    const std::string url = server().url();
    const int fetches = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runCurl(url, fetches)) {
            state.SkipWithError("the curl command failed");
            return;
        }
        seconds += secondsSince(start);
    }
    const double curlSeconds = seconds / static_cast<double>(state.iterations() * fetches);
    state.SetBytesProcessed(state.iterations() * fetches * static_cast<std::int64_t>(kBodySize));
    state.counters["ms_per_fetch"] = curlSeconds * 1000;
    if (g_fetchSeconds > 0) {
        state.counters["fetchPage/curl"] = g_fetchSeconds / curlSeconds;
    }
}

} // namespace

BENCHMARK(fetchPage1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(curlCommand1MB)
    ->Arg(1)
    ->Arg(kFetchesPerCommand)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
