#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A small HTTP server on 127.0.0.1 (a free port) for the client's tests. It records every
// request byte for byte and answers each with the bytes the test scripts, one connection per
// request; a scripted nothing keeps the connection open without answering, and a server made
// to hold its connections keeps each open after its reply until the client closes it. Connections
// are served one after the other, and every wait is bounded.
namespace tastoria::test {

class RecordingServer {
public:
    // The reply to a request (given its raw bytes); nothing means never answer.
    using Script = std::function<std::optional<std::string>(const std::string& request)>;

    explicit RecordingServer(Script script = okReply("ok"), bool holdConnections = false)
        : m_script(std::move(script)), m_hold(holdConnections) {
        // Not blocking: a connection that is gone again between the poll and the accept must
        // not leave the server waiting in accept for one that never comes (and its destructor
        // waiting on it).
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~RecordingServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    std::vector<std::string> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A complete reply with a Content-Length, and any extra header lines (each ending in CR LF).
    static std::string reply(const std::string& body, const std::string& headers = {},
                             const std::string& status = "200 OK") {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

    static Script okReply(const std::string& body) {
        return [body](const std::string&) {
            return reply(body);
        };
    }

private:
    static constexpr int kPollMs = 50;

    void serve() {
        while (!m_stop) {
            pollfd listener{m_listener, POLLIN, 0};
            if (::poll(&listener, 1, kPollMs) <= 0) {
                continue;
            }
            int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                answer(client);
                ::close(client);
            }
        }
    }

    void answer(int client) {
        std::string request = readRequest(client);
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        std::optional<std::string> reply = m_script(request);
        if (!reply) {
            holdUntilClosed(client);
            return;
        }
        for (std::size_t sent = 0; sent < reply->size() && !m_stop;) {
            pollfd out{client, POLLOUT, 0};
            if (::poll(&out, 1, kPollMs) <= 0) {
                continue;
            }
            ssize_t n = ::send(client, reply->data() + sent, reply->size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
        if (m_hold) {
            holdUntilClosed(client);
        }
    }

    // The header block and as many body bytes as its Content-Length announces.
    std::string readRequest(int client) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_stop && std::chrono::steady_clock::now() < deadline) {
            std::size_t end = bytes.find("\r\n\r\n");
            if (end != std::string::npos && bytes.size() >= end + 4 + bodyLength(bytes, end)) {
                break;
            }
            pollfd in{client, POLLIN, 0};
            if (::poll(&in, 1, kPollMs) <= 0) {
                continue;
            }
            char buffer[65536];
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    static std::size_t bodyLength(const std::string& bytes, std::size_t headerEnd) {
        std::string head = bytes.substr(0, headerEnd);
        for (char& c : head) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::size_t at = head.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
    }

    void holdUntilClosed(int client) {
        while (!m_stop) {
            pollfd in{client, POLLIN, 0};
            char buffer[256];
            if (::poll(&in, 1, kPollMs) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
                return;
            }
        }
    }

    Script m_script;
    bool m_hold = false;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace tastoria::test
