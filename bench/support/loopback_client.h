#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <httplib.h>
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

} // namespace tastoria::bench
