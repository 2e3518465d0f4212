#pragma once

// A TCP connection to the server on 127.0.0.1 made by hand, for the requests and the behaviour
// no HTTP client shows: trickled headers, silence, hostile framing. Header-only: the test
// programs glob *_test.cpp files.

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace tastoria::server::test {

class RawConnection {
public:
    // Connects from a loopback address of our choice (the whole of 127.0.0.0/8 is this machine),
    // so that a test can play many client addresses.
    explicit RawConnection(int port, const char* from = "127.0.0.1") {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }

    // False once the server has closed the connection.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // What the server sends until it closes the connection, or until timeout.
    std::string readUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::string received;
        readFor(timeout, &received);
        return received;
    }

    // What the server sends until it has sent `end` (a reply's blank line, say), closes the
    // connection, or timeout passes.
    std::string readUntil(std::string_view end,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (received.find(end) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char byte;
            if (::recv(m_fd, &byte, 1, 0) != 1) {
                break;
            }
            received += byte;
        }
        return received;
    }

    // Whether the server closes the connection within timeout; what it sends is dropped.
    bool closedWithin(std::chrono::milliseconds timeout) { return readFor(timeout, nullptr); }

    // Whether the server has closed the connection by now, without waiting.
    bool closedNow() {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, 0) <= 0) {
            return false;
        }
        char byte;
        return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

private:
    bool readFor(std::chrono::milliseconds timeout, std::string* received) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[16384];
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return true;
            }
            if (received) {
                received->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }

    int m_fd = -1;
};

// The status of a reply read off a connection; 0 when it has none.
inline int replyStatus(const std::string& reply) {
    return reply.starts_with("HTTP/1.") && reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
}

} // namespace tastoria::server::test
