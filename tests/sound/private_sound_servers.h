#pragma once

// Sound servers that a test starts for itself and ends again: a PulseAudio server with one null
// sink (no sound card needed) on a socket in a private folder, and a JACK server on its dummy
// driver under a private name. Each one points this process's clients at itself for its life
// (PULSE_SERVER, JACK_DEFAULT_SERVER), so the program's outputs find it and nothing else. Where
// the server program is missing or does not come up, ready() is false and why() says why: the
// test then skips.
#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <jack/jack.h>
#include <memory>
#include <mutex>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tastoria::test {

// Starts program with arguments and extra environment entries ("NAME=value"); 0 on failure.
inline pid_t spawnServer(const std::vector<std::string>& command,
                         const std::vector<std::string>& extraEnvironment,
                         const std::string& logPath) {
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args(command);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

inline void endServer(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

// Polls done() every 10 ms for at most ten seconds (or until gone() holds); whether it held.
template <typename Done, typename Gone> bool waitUntil(Done&& done, Gone&& gone) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        if (gone()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

template <typename Done> bool waitUntil(Done&& done) {
    return waitUntil(std::forward<Done>(done), [] { return false; });
}

// Waits for a server started by spawnServer to answer; false when it ended first.
template <typename Ready> bool waitForServer(pid_t pid, Ready&& ready) {
    return waitUntil(std::forward<Ready>(ready), [pid] {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == pid;
    });
}

class PrivatePulseServer {
public:
    static constexpr const char* kSink = "tastoria_test";

    PrivatePulseServer() : m_socket(m_folder.file("pulse.sock")) {
        m_pid =
            spawnServer({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "-n", "--log-target=stderr", "-L",
                         std::string("module-null-sink sink_name=") + kSink +
                             " rate=44100 channels=2 format=float32le",
                         "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket},
                        {"HOME=" + m_folder.path(), "XDG_RUNTIME_DIR=" + m_folder.path()},
                        m_folder.file("pulse.log"));
        if (m_pid == 0) {
            m_why = "pulseaudio is not installed";
            return;
        }
        if (!waitForServer(m_pid, [this] { return accepts(); })) {
            m_why = "pulseaudio did not start: " + readFile(m_folder.file("pulse.log"));
            return;
        }
        m_env = std::make_unique<ScopedEnv>("PULSE_SERVER", server());
    }
    ~PrivatePulseServer() {
        m_env.reset();
        endServer(m_pid);
    }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    bool ready() const { return m_env != nullptr; }
    const std::string& why() const { return m_why; }
    std::string server() const { return "unix:" + m_socket; }

private:
    bool accepts() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socket.c_str(), sizeof address.sun_path - 1);
        const bool connected =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    TempDir m_folder;
    std::string m_socket;
    pid_t m_pid = 0;
    std::string m_why;
    std::unique_ptr<ScopedEnv> m_env;
};

class PrivateJackServer {
public:
    PrivateJackServer() : m_name("tastoria-test-" + std::to_string(::getpid())) {
        // A client that the loaded machine keeps waiting is not dropped: the timeout is ten
        // seconds rather than the server's half second.
        m_pid = spawnServer({"jackd", "--no-realtime", "-t", "10000", "-n", m_name, "-d", "dummy",
                             "-r", "44100", "-p", "256"},
                            {}, m_folder.file("jack.log"));
        if (m_pid == 0) {
            m_why = "jackd is not installed";
            return;
        }
        if (!waitForServer(m_pid, [this] { return answers(m_name); })) {
            m_why = "jackd did not start: " + readFile(m_folder.file("jack.log"));
            return;
        }
        m_env = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", m_name);
    }
    ~PrivateJackServer() {
        m_env.reset();
        endServer(m_pid);
    }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    bool ready() const { return m_env != nullptr; }
    const std::string& why() const { return m_why; }

    // Whether a JACK server of that name runs (asked without starting one).
    static bool answers(const std::string& name) {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(
            "tastoria-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
            &status, name.c_str());
        if (client == nullptr) {
            return false;
        }
        jack_client_close(client);
        return true;
    }

    // The ports connected to a port of the server, as "client:port" names.
    std::vector<std::string> connectionsOf(const std::string& port) const {
        std::vector<std::string> names;
        jack_status_t status{};
        jack_client_t* client = jack_client_open(
            "tastoria-test-look", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
            &status, m_name.c_str());
        if (client == nullptr) {
            return names;
        }
        if (const char** connected =
                jack_port_get_all_connections(client, jack_port_by_name(client, port.c_str()))) {
            for (const char** name = connected; *name != nullptr; ++name) {
                names.emplace_back(*name);
            }
            jack_free(connected);
        }
        jack_client_close(client);
        return names;
    }

private:
    TempDir m_folder;
    std::string m_name;
    pid_t m_pid = 0;
    std::string m_why;
    std::unique_ptr<ScopedEnv> m_env;
};

// Records the private PulseAudio server's null sink as it plays, on a thread of its own, in
// 256-frame reads: peaks of both channels per frame, and the raw left channel.
class SinkRecording {
public:
    SinkRecording() {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 44100, 2};
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize = 256 * 2 * sizeof(float);
        int error = 0;
        const std::string source = std::string(PrivatePulseServer::kSink) + ".monitor";
        m_stream = pa_simple_new(nullptr, "tastoria-test", PA_STREAM_RECORD, source.c_str(),
                                 "recording", &format, nullptr, &attributes, &error);
        if (m_stream == nullptr) {
            m_why = pa_strerror(error);
            return;
        }
        m_thread = std::thread([this] {
            std::vector<float> block(2 * 256);
            while (!m_stop.load()) {
                int readError = 0;
                if (pa_simple_read(m_stream, block.data(), block.size() * sizeof(float),
                                   &readError) < 0) {
                    return;
                }
                std::lock_guard lock(m_mutex);
                for (std::size_t i = 0; i < 256; ++i) {
                    m_left.push_back(block[2 * i]);
                    m_peaks.push_back(std::max(std::abs(block[2 * i]), std::abs(block[2 * i + 1])));
                }
            }
        });
    }
    ~SinkRecording() {
        m_stop.store(true);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_stream != nullptr) {
            pa_simple_free(m_stream);
        }
    }
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    bool ready() const { return m_stream != nullptr; }
    const std::string& why() const { return m_why; }

    // Waits (at most ten seconds) until at least frames more than now are recorded.
    bool waitForFrames(std::size_t frames) {
        const std::size_t target = size() + frames;
        return waitUntil([&] { return size() >= target; });
    }
    std::size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_peaks.size();
    }
    std::vector<float> peaks() const {
        std::lock_guard lock(m_mutex);
        return m_peaks;
    }
    std::vector<float> left() const {
        std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    pa_simple* m_stream = nullptr;
    std::string m_why;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<float> m_peaks;
    std::vector<float> m_left;
    std::thread m_thread;
};

} // namespace tastoria::test
