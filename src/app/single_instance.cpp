/*
 * Keeps one running instance per user with an exclusive flock on a lock file and a Unix stream
 * socket beside it. On becomeFirstOrHandOver, the lock holder binds the socket and serves it on a
 * background thread; a later start connects and sends its request instead. On the wire, a request
 * is one kind byte, a four-byte little-endian length and the path bytes, answered by one
 * acknowledgement byte before the handler runs. stop() wakes the accept thread through a pipe,
 * joins it and removes the socket; the lock descriptor is closed only by the destructor.
 */
#include "app/single_instance.h"

#include "app/runtime_folder.h"
#include "text/gbk.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tastoria {
namespace {

constexpr char kOpenScore = 'O';
constexpr char kBringForward = 'R';
constexpr unsigned char kAcknowledged = 2;
// Both sides check this path limit before any path bytes move.
constexpr std::uint32_t kMaxPathBytes = 64 * 1024;
constexpr int kIoTimeoutMs = 3000;

bool makeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero left by memset, so a path exactly its size is
    // refused too.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

void setTimeouts(int fd) {
    // The division keeps whole seconds: 3000 ms becomes 3 s and 0 µs.
    timeval tv{kIoTimeoutMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Moves exactly size bytes through one socket call at a time (send or recv), retrying after
// signals; false when the peer goes away, the time-out passes or the call fails.
template <typename Transfer> bool transferAll(char* p, std::size_t size, Transfer transfer) {
    while (size > 0) {
        ssize_t n = transfer(p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    return transferAll(const_cast<char*>(static_cast<const char*>(data)), size,
                       [fd](char* p, std::size_t n) { return ::send(fd, p, n, MSG_NOSIGNAL); });
}

bool readAll(int fd, void* data, std::size_t size) {
    return transferAll(static_cast<char*>(data), size,
                       [fd](char* p, std::size_t n) { return ::recv(fd, p, n, 0); });
}

bool peerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED reports the connecting process's credentials; only this process's real user id
    // passes.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const std::string& name, const std::string& folder) {
    std::string dir = folder.empty() ? privateRuntimeFolder() : folder;
    std::string base = dir + "/" + runtimeFileBase(name);
    m_lockPath = base + ".lock";
    m_socketPath = base + ".sock";
}

SingleInstance::~SingleInstance() {
    // stop() runs while the lock is still held, so no new start can bind its own socket before
    // this one removes the old socket path.
    stop();
    if (m_lockFd >= 0) {
        ::close(m_lockFd); // releases the lock
    }
}

bool SingleInstance::isScoreArgument(const std::string& argument) {
    // Only the last four characters are lowered, so "SCORE.VKB" and "a.Vkb" both match.
    return argument.size() >= 4 && asciiLower(argument.substr(argument.size() - 4)) == ".vkb";
}

SingleInstance::Request SingleInstance::requestFor(const std::vector<std::string>& arguments,
                                                   const std::string& workingDirectory) {
    if (arguments.empty() || !isScoreArgument(arguments.front())) {
        return {};
    }
    const std::string& path = arguments.front();
    // "song.vkb" from "/home/u" becomes "/home/u/song.vkb", with no doubled slash when the
    // directory already ends in "/".
    if (path.front() == '/' || workingDirectory.empty()) {
        return {true, path};
    }
    return {true, workingDirectory + (workingDirectory.back() == '/' ? "" : "/") + path};
}

bool SingleInstance::tryBecomeFirst(std::chrono::milliseconds wait) {
    if (m_lockFd < 0) {
        // The descriptor is kept across calls, so repeated tries reuse one open file; O_CREAT with
        // 0600 makes the file on the first start.
        m_lockFd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFd < 0) {
            return true; // no place for a lock: run alone rather than not at all
        }
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    // LOCK_NB makes each try return at once. With a wait of 0, the deadline has already passed
    // after the first failure, giving exactly one try.
    while (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Whatever socket is there was left by an instance that no longer holds the lock.
    ::unlink(m_socketPath.c_str());
    sockaddr_un address{};
    if (!makeAddress(m_socketPath, address)) {
        return true;
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // umask 077 makes bind create the socket file without group or other access; the old mask is
    // restored right after.
    mode_t old = ::umask(077);
    bool bound = m_listenFd >= 0 &&
                 ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(m_listenFd, 8) == 0;
    ::umask(old);
    if (!bound && m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    // True even when binding failed: the lock alone makes this the first instance, and serve()
    // later refuses because m_listenFd is −1.
    return true;
}

int SingleInstance::connectOnce() const {
    sockaddr_un address{};
    if (!makeAddress(m_socketPath, address)) {
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool SingleInstance::exchange(int fd, const Request& request) {
    setTimeouts(fd);
    char kind = request.openScore ? kOpenScore : kBringForward;
    // The length goes little-endian whatever the host order: 300 is sent as 2C 01 00 00.
    auto length = static_cast<std::uint32_t>(request.path.size());
    unsigned char lengthBytes[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    // ack starts as 1, so only a byte actually received as 2 counts as acknowledged.
    unsigned char ack = 1;
    bool ok = request.path.size() <= kMaxPathBytes && writeAll(fd, &kind, 1) &&
              writeAll(fd, lengthBytes, 4) &&
              writeAll(fd, request.path.data(), request.path.size()) && readAll(fd, &ack, 1);
    ::close(fd);
    return ok && ack == kAcknowledged;
}

bool SingleInstance::sendHandoff(const Request& request) {
    // The running instance may be between taking its lock and listening: try for a moment.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    int fd = connectOnce();
    while (fd < 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fd = connectOnce();
    }
    return exchange(fd, request);
}

bool SingleInstance::becomeFirstOrHandOver(const Request& request) {
    // A short grace period for an instance that is just ending; a live instance holds the lock
    // for good, so waiting longer would only delay every hand-off.
    if (tryBecomeFirst()) {
        return true;
    }
    // The lock is held: by a running instance, which answers on its socket, or by one that is
    // ending and no longer listens, whose lock comes free in a moment.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        if (int fd = connectOnce(); fd >= 0) {
            exchange(fd, request); // an unacknowledged hand-off is not reported
            return false;
        }
        // A zero wait makes this one lock try between connection attempts.
        if (tryBecomeFirst(std::chrono::milliseconds(0))) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool SingleInstance::serve(RequestHandler handler) {
    if (m_listenFd < 0 || m_thread.joinable() || ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        return false;
    }
    m_handler = std::move(handler);
    // The handler is stored before the thread starts, so acceptLoop never sees it unset.
    m_thread = std::thread([this] { acceptLoop(); });
    return true;
}

void SingleInstance::stop() {
    if (m_thread.joinable()) {
        // One byte on the pipe makes poll return with the wake side set, which ends the loop. join
        // then waits for any connection being handled.
        char wake = 0;
        [[maybe_unused]] ssize_t n = ::write(m_wakePipe[1], &wake, 1);
        m_thread.join();
        ::close(m_wakePipe[0]);
        ::close(m_wakePipe[1]);
        m_wakePipe[0] = m_wakePipe[1] = -1;
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(m_socketPath.c_str()); // ours: only the lock holder binds it
    }
}

void SingleInstance::acceptLoop() {
    while (true) {
        // poll waits with no time-out. The wake pipe is checked first, so stop ends the loop even
        // while a connection is pending.
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            // Connections are handled one at a time on this thread, each bounded by the socket
            // time-outs.
            int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                handleConnection(fd);
            }
        }
    }
}

void SingleInstance::handleConnection(int fd) {
    setTimeouts(fd);
    Request request;
    char kind = 0;
    unsigned char lengthBytes[4] = {};
    // The peer check comes before any read, so another user's connection is closed unread and
    // unanswered.
    bool ok = peerIsThisUser(fd) && readAll(fd, &kind, 1) && readAll(fd, lengthBytes, 4);
    // The top byte is widened before its shift, so the shift cannot reach int's sign bit.
    std::uint32_t length = ok ? lengthBytes[0] | lengthBytes[1] << 8 | lengthBytes[2] << 16 |
                                    static_cast<std::uint32_t>(lengthBytes[3]) << 24
                              : 0;
    // An unknown kind or an oversized length refuses the request before any path memory is
    // reserved.
    ok = ok && (kind == kOpenScore || kind == kBringForward) && length <= kMaxPathBytes;
    if (ok) {
        request.openScore = kind == kOpenScore;
        request.path.resize(length);
        ok = readAll(fd, request.path.data(), length);
    }
    if (ok) {
        // Acknowledge first: the sender waits only for the hand-off, not for the score to load.
        writeAll(fd, &kAcknowledged, 1);
    }
    ::close(fd);
    // The handler runs after the socket is closed, so a slow handler delays later connections but
    // never the sender.
    if (ok && m_handler) {
        m_handler(request);
    }
}

} // namespace tastoria
