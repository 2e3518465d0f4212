#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <httplib.h>
#include <thread>
#include <vector>

namespace tastoria::bench {

using Clock = std::chrono::steady_clock;

// A client of a server on 127.0.0.1 that keeps its connection, sends its requests at once as
// Tastoria's client (libcurl) does, and leaves the replies as they come.
inline httplib::Client loopbackClient(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_decompress(false);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    return client;
}

inline double elapsedMs(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// "what: median 0.40 ms, p99 1.20 ms (2000 requests)" for the times of single requests.
inline void printTimes(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::size_t p99 = (times.size() * 99 + 99) / 100 - 1;
    std::printf("%s: median %.2f ms, p99 %.2f ms (%zu requests)\n", what, times[times.size() / 2],
                times[p99], times.size());
}

// What concurrent clients measured: the time of every request and how many failed.
struct ClientsRun {
    std::vector<double> times;
    int failed = 0;
    double seconds = 0;

    double requestsPerSecond() const { return static_cast<double>(times.size()) / seconds; }
};

// Runs clients threads at once, each with a loopbackClient of its own making requestsEach
// requests: request(client, clientIndex, requestIndex) makes one and says whether it succeeded.
inline ClientsRun runClients(int port, int clients, int requestsEach,
                             const std::function<bool(httplib::Client&, int, int)>& request) {
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::vector<int> failures(static_cast<std::size_t>(clients), 0);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client = loopbackClient(port);
            for (int i = 0; i < requestsEach; ++i) {
                const Clock::time_point sent = Clock::now();
                const bool ok = request(client, c, i);
                times[static_cast<std::size_t>(c)].push_back(elapsedMs(Clock::now() - sent));
                failures[static_cast<std::size_t>(c)] += ok ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ClientsRun run;
    run.seconds = elapsedMs(Clock::now() - start) / 1000;
    for (int c = 0; c < clients; ++c) {
        run.times.insert(run.times.end(), times[static_cast<std::size_t>(c)].begin(),
                         times[static_cast<std::size_t>(c)].end());
        run.failed += failures[static_cast<std::size_t>(c)];
    }
    return run;
}

} // namespace tastoria::bench
