#include "server/commands/serve_command.h"

#include "base/paths.h"
#include "server/commands/exit_status.h"
#include "server/commands/server_usage.h"
#include "server/commands/store_arguments.h"
#include "server/endpoints/online_counter_server.h"
#include "server/endpoints/score_server.h"
#include "server/endpoints/update_server.h"
#include "server/http/http_listener.h"
#include "server/stores/system_time.h"
#include "server/web/web_assets.h"
#include "server/web/web_home.h"
#include "sound/sound_font_locator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace tastoria::server {

namespace {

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

bool readPort(const std::string& text, int& port) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

bool readCount(const std::string& text, std::size_t& count) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size();
}

// Seconds, fractions allowed, from a millisecond up to a day.
bool readSeconds(const std::string& text, std::chrono::milliseconds& time) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.001) ||
        seconds > 86400) {
        return false;
    }
    time = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
    return true;
}

// Reads one option of serve and its value; false when it is none or its value is wrong.
bool readServeOption(const std::string& option, const std::string& value, ServeOptions& options) {
    HttpLimits& limits = options.limits;
    if (option == "--port") {
        return readPort(value, options.port);
    }
    if (option == "--bind") {
        options.bindAddress = value;
        return !value.empty();
    }
    if (option == "--max-connections") {
        return readCount(value, limits.maxConnections) && limits.maxConnections > 0;
    }
    if (option == "--max-body-memory") {
        // Megabytes; at least room for the largest body a request may have.
        std::size_t megabytes = 0;
        if (!readCount(value, megabytes) || megabytes < 2 || megabytes > 1024 * 1024) {
            return false;
        }
        limits.bodyMemory = megabytes * 1024 * 1024;
        return true;
    }
    if (option == "--max-per-address") {
        return readCount(value, limits.maxPerAddress);
    }
    if (option == "--trusted-proxy") {
        return limits.trustedProxies.add(value);
    }
    const std::pair<const char*, std::chrono::milliseconds*> times[] = {
        {"--header-timeout", &limits.headerTimeout},
        {"--body-timeout", &limits.bodyTimeout},
        {"--idle-timeout", &limits.idleTimeout},
    };
    for (const auto& [name, time] : times) {
        if (option == name) {
            return readSeconds(value, *time);
        }
    }
    return false;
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
    const TrustedProxies& proxies = options.limits.trustedProxies;
    web::WebHome home(
        *opening.store, *opening.accounts, assets,
        [&proxies](const HttpRequest& request) {
            // HTTPS is the proxy's word, taken only from a proxy the operator trusts.
            return web::ClientOrigin{request.client,
                                     proxies.trusts(request.peer) &&
                                         request.header("X-Forwarded-Proto") == "https"};
        },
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
    // Requests still waiting on the database after the grace are cancelled, so the workers
    // that run them end at once.
    if (opening.stopStatements) {
        opening.stopStatements();
    }
    if (!stoppedBySignal) {
        // Serving ended by itself and left the signal thread waiting: wake it.
        err << "tastoria-server: stopped listening on " << url << "\n";
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return stoppedBySignal ? kExitOk : kExitFailed;
}

int serveCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    ServeOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].starts_with("--") && i + 1 < args.size() &&
            readServeOption(args[i], args[i + 1], options)) {
            ++i;
        } else if (args[i].starts_with("--") && args[i] != "--store") {
            printServerUsage(err);
            return kExitUsage;
        } else {
            rest.push_back(args[i]);
        }
    }
    std::optional<StoreLocation> location = takeStore(rest, false, err);
    if (!location || !rest.empty()) {
        if (location) {
            printServerUsage(err);
        }
        return kExitUsage;
    }
    options.store = *location;
    return serveScores(options, out, err);
}

} // namespace tastoria::server
