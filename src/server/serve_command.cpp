#include "server/serve_command.h"

#include "server/http_listener.h"
#include "server/online_counter_server.h"
#include "server/score_server.h"
#include "server/server_commands.h"
#include "server/sqlite_counter_store.h"
#include "server/sqlite_release_store.h"
#include "server/sqlite_score_store.h"
#include "server/update_server.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <pthread.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tastoria::server {

namespace {

// The lock that keeps a second server off the same data folder: an flock on a file of the
// folder, held for the life of the process and dropped by the system however it ends.
class FolderLock {
public:
    explicit FolderLock(const std::string& dataFolder)
        : m_fd(::open((dataFolder + "/serve.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        m_error = m_fd < 0 ? errno : (m_held ? 0 : errno);
    }
    ~FolderLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_held; }
    bool takenByAnother() const { return m_error == EWOULDBLOCK; }
    int error() const { return m_error; }

private:
    int m_fd;
    bool m_held = false;
    int m_error = 0;
};

} // namespace

int serveDataFolder(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    SqliteScoreStore::Opening opening = SqliteScoreStore::open(options.dataFolder);
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
        return kExitFailed;
    }
    FolderLock lock(options.dataFolder);
    if (!lock.held()) {
        if (lock.takenByAnother()) {
            err << "tastoria-server: another tastoria-server already serves " << options.dataFolder
                << "; stop it first\n";
        } else {
            err << "tastoria-server: cannot lock " << options.dataFolder << ": "
                << std::strerror(lock.error()) << "\n";
        }
        return kExitFailed;
    }

    // The signals are blocked before any thread starts, so every thread inherits the mask and
    // only the stopper below takes them: a stop is then an ordinary call, not one inside a
    // signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    SqliteReleaseStore::Opening releaseStore = SqliteReleaseStore::open(options.dataFolder);
    SqliteCounterStore::Opening counterStore = SqliteCounterStore::open(options.dataFolder);
    if (!releaseStore.store || !counterStore.store) {
        err << "tastoria-server: " << releaseStore.error << counterStore.error << "\n";
        return kExitFailed;
    }

    EndpointRoutes routes;
    ScoreServer scores(*opening.store);
    scores.install(routes);
    UpdateServer updates(*releaseStore.store);
    updates.install(routes);
    OnlineCounterServer counter(*counterStore.store);
    counter.install(routes);
    HttpListener http(routes);

    int port = http.bind(options.bindAddress, options.port);
    if (port <= 0) {
        err << "tastoria-server: cannot listen on " << options.bindAddress << " port "
            << options.port << "\n";
        return kExitFailed;
    }

    std::thread stopper([&http, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        http.stop();
    });

    // On every address of the machine, the players reach it by one of them.
    bool everyAddress = options.bindAddress == "0.0.0.0" || options.bindAddress == "::";
    std::string host = everyAddress ? "HOST" : options.bindAddress;
    if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";
    }
    std::string url = "http://" + host + ":" + std::to_string(port);
    out << "Serving the scores of " << options.dataFolder << " at " << url << "\n"
        << "Point Tastoria at it in User.ini, section [服务器]"
        << (everyAddress ? ", with HOST the name or address of this machine" : "") << ":\n"
        << "曲谱=" << url << "\n"
        << "升级=" << url << "\n"
        << "在线=" << url << "\n"
        << std::flush;

    bool stoppedBySignal = http.run();
    if (!stoppedBySignal) {
        // Serving ended by itself and left the signal thread waiting: wake it.
        err << "tastoria-server: stopped listening on " << url << "\n";
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return stoppedBySignal ? kExitOk : kExitFailed;
}

} // namespace tastoria::server
