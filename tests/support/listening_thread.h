#pragma once

#include <chrono>
#include <thread>

namespace tastoria::test {

// Runs a bound cpp-httplib server's accept loop on a thread and returns once it runs. The
// server's stop() does nothing before the loop has begun, so a test that ends quickly on a busy
// machine would otherwise stop a server that then listens for ever, and wait on its thread for
// ever. bound: what bind_to_any_port returned (a port, or -1 when nothing was bound).
template <typename Server> std::thread listeningThread(Server& server, int bound) {
    std::thread thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bound > 0 && !server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

} // namespace tastoria::test
