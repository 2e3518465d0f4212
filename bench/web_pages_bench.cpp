// Figures of the score server's web pages:
//
//   web_pages_bench [SECONDS]      (default 5: the length of each loaded run)
//   web_pages_bench --fill DATA    (makes the data folder DATA with the 10,000 scores and ends,
//                                   for bench/web_page_figures.py)
//
// - the library page and its searches over 10,000 published scores, 8 clients on kept-alive
//   connections, each request timed from its first byte sent to the last byte of its reply:
//   requests per second, median and p99; then the same while 1,000 slow clients trickle header
//   bytes from 20 loopback addresses; then the same pages in-process one at a time, the
//   server's own time without the clients';
// - sign-in: a right password, a wrong one and a name without an account, 30 of each in turn,
//   each from an address of its own (so the limits stay out of the way), timed as the HTTP layer
//   runs the page (median and p90 of each), and one Argon2id check alone.
//
// The server is the program itself (tastoria-server serve on a data folder the bench fills);
// the sign-in runs the same pages in-process. Numbers depend on what else runs on the machine:
// quote them with its load.
#include "server/raw_connection.h"
#include "server/spawned_process.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "server/stores/store_location.h"
#include "server/web/password_hash.h"
#include "server/web/web_home.h"
#include "support/server_library_sample.h"
#include "text/private_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tastoria;
using namespace tastoria::server;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kPublishedScores = 10000;
constexpr int kClients = 8;
constexpr int kSlowClients = 1000;
constexpr int kSlowAddresses = 20;
constexpr int kSignIns = 30;

double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values.empty()
               ? 0.0
               : values[(values.size() * static_cast<std::size_t>(percent) + 99) / 100 - 1];
}

// What a visitor asks the library: the first page, searches as typed, a category, sorted pages.
const std::vector<std::string>& libraryAddresses() {
    static const std::vector<std::string> addresses = {
        "/",
        "/?q=%E5%B0%8F",                 // 小
        "/?q=%E5%B0%8F%E6%98%9F",        // 小星
        "/?q=%E6%9C%88%E5%85%89&page=2", // 月光
        "/?category=%E6%99%AE%E9%80%9A%E5%8D%95%E9%9F%B3&sort=name&page=37",
        "/?sort=author&page=150",
        "/?q=%E6%A2%A6+%E5%A4%A9&sort=name", // 梦 天
        "/?q=nothing-at-all",
    };
    return addresses;
}

struct Run {
    long requests = 0;
    double seconds = 0;
    std::vector<double> times;
};

Run loadLibrary(int port, std::chrono::seconds length) {
    std::vector<std::vector<double>> times(kClients);
    std::atomic<long> failed{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            const auto& addresses = libraryAddresses();
            for (std::size_t i = static_cast<std::size_t>(c); Clock::now() - start < length; ++i) {
                const Clock::time_point sent = Clock::now();
                httplib::Result reply = client.Get(addresses[i % addresses.size()]);
                if (!reply || reply->status != 200) {
                    ++failed;
                    continue;
                }
                times[static_cast<std::size_t>(c)].push_back(ms(Clock::now() - sent));
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& some : times) {
        run.times.insert(run.times.end(), some.begin(), some.end());
    }
    run.requests = static_cast<long>(run.times.size());
    if (failed > 0) {
        std::printf("  (%ld requests failed)\n", failed.load());
    }
    return run;
}

void printRun(const char* what, const Run& run) {
    std::printf("%s: %.0f requests/s, median %.2f ms, p99 %.2f ms (%ld requests)\n", what,
                static_cast<double>(run.requests) / run.seconds, percentile(run.times, 50),
                percentile(run.times, 99), run.requests);
}

// Slow clients: each sends one header byte a second from its own loopback address group; one
// that the server cut off connects again. Runs until stopped.
class SlowClients {
public:
    SlowClients(int port, int count) {
        m_thread = std::thread([this, port, count] {
            std::vector<std::unique_ptr<test::RawConnection>> connections(
                static_cast<std::size_t>(count));
            std::vector<std::size_t> sent(connections.size(), 0);
            const std::string request =
                "GET /?q=slow HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(1000, 'a') +
                "\r\n\r\n";
            while (!m_stop) {
                for (std::size_t i = 0; i < connections.size() && !m_stop; ++i) {
                    if (!connections[i] || !connections[i]->connected() ||
                        !connections[i]->send(request.substr(sent[i] % request.size(), 1))) {
                        std::string from = "127.0.1." + std::to_string(1 + i % kSlowAddresses);
                        connections[i] = std::make_unique<test::RawConnection>(port, from.c_str());
                        sent[i] = 0;
                    }
                    ++sent[i];
                }
                for (int wait = 0; wait < 100 && !m_stop; ++wait) {
                    std::this_thread::sleep_for(10ms);
                }
            }
        });
    }
    ~SlowClients() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// A data folder with the published library (names and categories as a club's; the bytes are a
// stand-in that the library page never reads).
void fill(const std::string& data) {
    SqliteScoreStore::Opening opening = SqliteScoreStore::create(data);
    if (!opening.store) {
        std::fprintf(stderr, "cannot make the store: %s\n", opening.error.c_str());
        std::exit(1);
    }
    opening.store->addAll(bench::publishedLibrary(kPublishedScores), ScoreState::Published);
    opening.store.reset();
    StoreLocation(data).create();
}

void libraryFigures(const std::string& work, std::chrono::seconds length) {
    const std::string data = work + "/data";
    fill(data);
    test::SpawnedProcess server = test::spawnProcess(
        {TASTORIA_SERVER_PROGRAM, "serve", data, "--port", "0", "--max-per-address", "0"},
        work + "/server.log");
    std::string first;
    char byte;
    while (first.find('\n') == std::string::npos && ::read(server.output, &byte, 1) == 1) {
        first += byte;
    }
    std::smatch port;
    if (!std::regex_search(first, port, std::regex("127\\.0\\.0\\.1:(\\d+)"))) {
        std::fprintf(stderr, "the server did not start: %s\n", first.c_str());
        std::exit(1);
    }
    const int serverPort = std::stoi(port[1]);
    httplib::Client probe("127.0.0.1", serverPort);
    httplib::Result page = probe.Get("/");
    std::printf("%d published scores; the library's first page is %zu bytes\n", kPublishedScores,
                page ? page->body.size() : 0);

    loadLibrary(serverPort, 1s); // the index is built, the connections warm
    printRun("library page and searches, 8 clients", loadLibrary(serverPort, length));
    {
        SlowClients slow(serverPort, kSlowClients);
        std::this_thread::sleep_for(3s); // let them all connect and start trickling
        printRun("the same while 1,000 slow clients trickle headers",
                 loadLibrary(serverPort, length));
    }
    ::kill(server.pid, SIGTERM);
    ::waitpid(server.pid, nullptr, 0);
    ::close(server.output);

    // The same pages in-process, one at a time: the server's own time, without the clients'.
    OpenedStore opened = StoreLocation(data).open();
    web::WebAssets assets(work + "/no-assets", "");
    web::WebHome home(
        *opened.store, *opened.accounts, assets,
        [](const HttpRequest&) {
            return web::ClientOrigin{"127.0.0.1", false};
        },
        [] { return std::int64_t{0}; });
    EndpointRoutes routes;
    home.install(routes);
    std::vector<double> times;
    for (int round = 0; round < 100; ++round) {
        for (const std::string& address : libraryAddresses()) {
            HttpRequest request;
            request.method = "GET";
            request.path = "/";
            request.query = address.size() > 2 ? address.substr(2) : "";
            const Clock::time_point start = Clock::now();
            routes.dispatch(request);
            times.push_back(ms(Clock::now() - start));
        }
    }
    std::printf("library page and searches in-process, one at a time: median %.2f ms, p99 %.2f "
                "ms (%zu)\n",
                percentile(times, 50), percentile(times, 99), times.size());
}

void signInFigures(const std::string& work) {
    OpenedStore opened = StoreLocation(work + "/accounts").create();
    web::WebAssets assets(work + "/no-assets", "");
    std::string address;
    web::WebHome home(
        *opened.store, *opened.accounts, assets,
        [&](const HttpRequest&) {
            return web::ClientOrigin{address, false};
        },
        [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        });
    EndpointRoutes routes;
    home.install(routes);
    const std::string password = "the moderator's password";
    opened.accounts->addAccount("moderator", *web::PasswordHash::make(password), 0);

    HttpRequest form;
    form.method = "GET";
    form.path = "/signin";
    HttpReply page = routes.dispatch(form);
    std::string cookie;
    for (const auto& [name, value] : page.headers) {
        if (name == "Set-Cookie") {
            cookie = value.substr(0, value.find(';'));
        }
    }
    const std::string token = cookie.substr(cookie.find('=') + 1);

    struct Kind {
        const char* what;
        std::string name;
        std::string password;
        int expected;
        std::vector<double> times;
    };
    std::vector<Kind> kinds = {{"right password", "moderator", password, 303, {}},
                               {"wrong password", "moderator", "not the password", 403, {}},
                               {"no such account", "nobody", "not the password", 403, {}}};
    for (int i = 0; i < kSignIns; ++i) {
        for (Kind& kind : kinds) {
            address = "10.0." + std::to_string(i) + "." + std::to_string(&kind - kinds.data());
            HttpRequest request;
            request.method = "POST";
            request.path = "/signin";
            request.multipart = true;
            request.headers.emplace_back("Cookie", cookie);
            request.formParts = {
                {"csrf", "", token}, {"name", "", kind.name}, {"password", "", kind.password}};
            const Clock::time_point start = Clock::now();
            HttpReply reply = routes.dispatch(request);
            kind.times.push_back(ms(Clock::now() - start));
            if (reply.status != kind.expected) {
                std::printf("  (%s answered %d)\n", kind.what, reply.status);
            }
        }
    }
    for (const Kind& kind : kinds) {
        std::printf("sign-in, %s: median %.1f ms, p90 %.1f ms (%d)\n", kind.what,
                    percentile(kind.times, 50), percentile(kind.times, 90), kSignIns);
    }
    const std::optional<std::string> hash = web::PasswordHash::make(password);
    std::vector<double> checks;
    for (int i = 0; i < 10; ++i) {
        const Clock::time_point start = Clock::now();
        web::PasswordHash::matches(*hash, password);
        checks.push_back(ms(Clock::now() - start));
    }
    std::printf("one Argon2id check (%llu passes, %zu MiB): median %.1f ms\n",
                web::PasswordHash::kOperations, web::PasswordHash::kMemoryBytes >> 20,
                percentile(checks, 50));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--fill") {
        fill(argv[2]);
        return 0;
    }
    const auto length = std::chrono::seconds(argc > 1 ? std::atoi(argv[1]) : 5);
    std::signal(SIGPIPE, SIG_IGN);
    PrivateFolder work;
    if (!work.made()) {
        std::fprintf(stderr, "cannot make a work folder\n");
        return 1;
    }
    libraryFigures(work.path(), length);
    signInFigures(work.path());
    return 0;
}
