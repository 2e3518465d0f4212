#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tastoria {

// One Tastoria per user. The first start holds an exclusive lock on a per-user lock file for
// its whole run and listens on a per-user local socket next to it; a later start finds the lock
// taken, hands its request to the running instance over the socket and exits.
//
// Both files live in a private folder ($XDG_RUNTIME_DIR, else /tmp/tastoria-<uid> made 0700);
// the server also checks the peer's user id, so another user's process cannot hand over a path.
// A socket left behind by a crashed instance is never obeyed: its lock was released with the
// process, so the next start takes the lock and replaces the socket.
class SingleInstance {
public:
    // A request from a later start: the score path bytes to open and play (empty: only bring
    // the running window forward).
    struct Request {
        bool openScore = false;
        std::string path;
    };
    using RequestHandler = std::function<void(const Request&)>;

    // name: the instance name (the main window's base caption); folder: where the lock and
    // socket live (empty: the private runtime folder).
    explicit SingleInstance(const std::string& name, const std::string& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the instance lock; true when this is the first instance (then keep the object alive
    // for the whole run). Waits up to wait for an instance that is shutting down.
    bool tryBecomeFirst(std::chrono::milliseconds wait = std::chrono::milliseconds(25));

    // A start of the program: true when it is the first instance; false when the request went
    // to the running instance (this start then ends). An instance that is ending takes no more
    // requests (stop); a start that meets one waits for it to end (up to 3 s) and is the first
    // then.
    bool becomeFirstOrHandOver(const Request& request);

    // From a later start: sends the request to the running instance and waits (bounded) for its
    // acknowledgement, which it gives before acting on the request. True when acknowledged.
    bool sendHandoff(const Request& request);

    // From the first instance: accepts requests on a background thread. Each request is
    // acknowledged, then passed to handler on that thread (the caller marshals it to its GUI
    // thread). stop() or destruction ends the thread.
    bool serve(RequestHandler handler);
    // No request is taken any more: ends the serving thread and removes the socket, so a later
    // start does not wait for an answer that will not come. The lock is kept until destruction.
    void stop();

    const std::string& socketPath() const { return m_socketPath; }

    // True when the first command-line argument names a score file: it ends in ".vkb" in any
    // letter case.
    static bool isScoreArgument(const std::string& argument);

    // What a later start with these command-line arguments (without the program name) hands
    // over: the first argument's path when it names a score file, else only a request to bring
    // the window forward. A relative path is made absolute from workingDirectory, since the
    // running instance resolves paths from its own.
    static Request requestFor(const std::vector<std::string>& arguments,
                              const std::string& workingDirectory);

private:
    int connectOnce() const;
    static bool exchange(int fd, const Request& request);
    void acceptLoop();
    void handleConnection(int fd);

    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    RequestHandler m_handler;
    std::thread m_thread;
};

} // namespace tastoria
