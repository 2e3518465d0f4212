/*
 * Starts the score server as a child process and learns which port it listens on. The constructor
 * makes a close-on-exec pipe and forks. The child sends its standard output into the pipe and its
 * standard error to /dev/null, then executes the server program found beside this one. The parent
 * reads the pipe until the address line appears. serving() stays false when the pipe, the fork or
 * the reading fails, and the destructor stops and reaps the child.
 */
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tastoria::bench {

// The tastoria-server beside this program, as a command line for the shell.
inline std::string serverProgram() {
    char self[4096];
    // readlink does not end the path with a null byte, so only length bytes are used. On failure
    // the path is empty, rfind gives npos, npos + 1 wraps to 0, and the result is the bare
    // "tastoria-server".
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + "tastoria-server";
}

// "tastoria-server serve DATA --port 0" as a process of its own on 127.0.0.1, for as long as
// the object lives; its request log goes to /dev/null.
class ServedScores {
public:
    explicit ServedScores(const std::string& dataFolder) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            const std::string program = serverProgram();
            ::execl(program.c_str(), "tastoria-server", "serve", dataFolder.c_str(), "--port", "0",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent's write end must be closed first; otherwise read would never see end of file
        // when the child dies.
        readPort(out[0]);
        ::close(out[0]);
    }
    ~ServedScores() {
        // A failed fork leaves -1 here, so nothing is killed.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ServedScores(const ServedScores&) = delete;
    ServedScores& operator=(const ServedScores&) = delete;

    bool serving() const { return m_port > 0; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    // The server prints its address once it listens; 10 s at most.
    void readPort(int fd) {
        // atoi stops at the first non-digit, so text after the port is ignored.
        const std::string marker = "=http://127.0.0.1:";
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) {
                continue;
            }
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // End of file means the child exited or its exec failed, and the port stays 0.
            if (n <= 0) {
                return;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            const std::size_t at = text.find(marker);
            // Waiting for the newline keeps a number split across reads whole, for example "…1:4"
            // followed later by "8123\n".
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                m_port = std::atoi(text.c_str() + at + marker.size());
                return;
            }
        }
    }

    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace tastoria::bench
