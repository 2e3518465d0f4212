#include "server/serve_command.h"

#include "server/http_listener.h"
#include "server/online_counter_server.h"
#include "server/score_server.h"
#include "server/server_commands.h"
#include "server/update_server.h"
#include "server/web/web_assets.h"
#include "server/web/web_home.h"
#include "base/paths.h"
#include "server/system_time.h"
#include "sound/sound_font_locator.h"

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <ostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace tastoria::server {

namespace {

// Every connection is a file descriptor: the soft limit is raised to the hard one, and the
// connection cap kept below it, so that accepting never runs out of them.
HttpLimits withinDescriptorLimit(HttpLimits limits) {
    constexpr rlim_t kReserved = 64; // the database, the log, the lock, accepting
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0) {
        return limits;
    }
    if (descriptors.rlim_cur < descriptors.rlim_max) {
        descriptors.rlim_cur = descriptors.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
        ::getrlimit(RLIMIT_NOFILE, &descriptors);
    }
    if (descriptors.rlim_cur != RLIM_INFINITY && descriptors.rlim_cur > kReserved) {
        limits.maxConnections =
            std::min<std::size_t>(limits.maxConnections, descriptors.rlim_cur - kReserved);
    }
    return limits;
}

// The SoundFont the web pages' player sounds with: the program's own choice without a data
// folder ($TASTORIA_SOUNDFONT, else the system's General MIDI one), as an .sf2 file, which the
// in-page synth reads.
std::string webSoundFont() {
    const char* variable = std::getenv("TASTORIA_SOUNDFONT");
    const std::string chosen =
        variable != nullptr && std::string_view(variable).ends_with(".sf2") ? variable : "";
    std::vector<std::string> candidates;
    for (const std::string& file : SoundFontLocator::systemSoundFonts()) {
        if (file.ends_with(".sf2")) {
            candidates.push_back(file);
        }
    }
    return SoundFontLocator(chosen, "", candidates).locate().path;
}

} // namespace

int serveScores(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    OpenedStore opening = options.store.openToServe(options.limits.workers);
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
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

    EndpointRoutes routes;
    ScoreServer scores(*opening.store);
    scores.install(routes);
    UpdateServer updates(*opening.releases);
    updates.install(routes);
    OnlineCounterServer counter(*opening.counter);
    counter.install(routes);
    const web::WebAssets assets(resourcesDirectory() + "/web", webSoundFont());
    web::WebHome home(
        *opening.store, *opening.accounts, assets,
        [](const HttpRequest& request) { return web::ClientOrigin{request.peer, false}; },
        systemMs);
    home.install(routes);
    HttpListener http(routes, withinDescriptorLimit(options.limits));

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
    out << "Serving the scores of " << options.store.shown() << " at " << url << "\n"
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
