#pragma once

// The built tastoria-server as the tests run it: a serving process on 127.0.0.1 on a port the
// system picks, and the administration commands. Header-only: the test programs glob
// *_test.cpp files.

#include "server/spawned_process.h"
#include "support/test_support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tastoria::server::test {

inline std::string serverProgram() {
    return std::string(TASTORIA_BIN_DIR) + "/tastoria-server";
}

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs tastoria-server with arguments (quoted for the shell by the caller where needed).
inline CommandResult runServerCommand(const std::string& arguments) {
    tastoria::test::TempDir temp;
    std::string command = serverProgram() + " " + arguments + " >" + temp.file("out") + " 2>" +
                          temp.file("err") + " </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            tastoria::test::readFile(temp.file("out")), tastoria::test::readFile(temp.file("err"))};
}

// "tastoria-server serve DATA --port 0" and options, standard error in a file. The process is
// killed when the object goes, if it still runs.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& dataFolder, const std::string& errorFile,
                           const std::vector<std::string>& options = {})
        : m_errorFile(errorFile) {
        std::vector<std::string> argv = {serverProgram(), "serve", dataFolder, "--port", "0"};
        argv.insert(argv.end(), options.begin(), options.end());
        SpawnedProcess process = spawnProcess(argv, errorFile);
        m_pid = process.pid;
        if (process.output < 0) {
            return;
        }
        m_output = readUntilAddress(process.output);
        ::close(process.output);
    }
    ~ServerProcess() {
        if (running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool listening() const { return m_port > 0; }
    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    const std::string& output() const { return m_output; }
    std::string errorText() const { return tastoria::test::readFile(m_errorFile); }

    // The process's resident memory in kB, from /proc; -1 when it cannot be read.
    long residentKb() const {
        std::string status = tastoria::test::readFile("/proc/" + std::to_string(m_pid) + "/status");
        std::size_t at = status.find("VmRSS:");
        return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
    }

    // A client of the server. It asks for no compressed replies, as Tastoria does not.
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", m_port);
        client.set_decompress(false);
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        return client;
    }

    // Sends a signal and waits up to 10 s for the process to end: its exit status, 128 +
    // signal when a signal ended it, -1 when it did not end in time.
    int stop(int signal) {
        if (!running()) {
            return -1;
        }
        ::kill(m_pid, signal);
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    bool running() const { return m_pid > 0; }

    // Reads the server's report up to its setting line, which names the port; 10 s at most.
    std::string readUntilAddress(int fd) {
        const std::string marker = "=http://127.0.0.1:";
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) {
                continue;
            }
            char buffer[512];
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            std::size_t at = text.find(marker);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                m_port = std::atoi(text.c_str() + at + marker.size());
                break;
            }
        }
        return text;
    }

    std::string m_errorFile;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_output;
};

} // namespace tastoria::server::test
