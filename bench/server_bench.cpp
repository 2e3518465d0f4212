// Figures of tastoria-server as it runs, a process on 127.0.0.1 serving 10,000 published scores
// with its log going to a file, against nginx serving the same bytes (the list reply and every
// score file) in the same run, both loaded by wrk:
//
//   server_bench [SECONDS]      (default 5: the length of each wrk run)
//
// - the list reply, 8 clients: requests per second, its ratio to nginx's, and p99, the two
//   servers loaded in turns, three rounds each;
// - downloads of random published scores, 8 clients: the same;
// - the list's latency (median, p99 of single requests) while 1,000 slow clients trickle header
//   bytes from 20 loopback addresses, and while 32 clients flood downloads of missing scores;
// - the server's resident memory after each hostile request of the server's tests, after the
//   slow clients, the flood, and once it has answered 200,000 requests;
// - an upload of a 50 KB score, request to stored pending row: median and p99 of 100.
//
// wrk and nginx come from scripts/install-deps.sh (the benches' reference programs). Numbers
// depend on what else runs on the machine: quote them with its load.
#include "library/score_checksum.h"
#include "server/endpoints/score_server.h"
#include "server/raw_connection.h"
#include "server/spawned_process.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "server/upload_request.h"
#include "support/server_library_sample.h"
#include "support/timed_uploads.h"
#include "text/file_bytes.h"
#include "text/private_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <memory>
#include <random>
#include <sys/stat.h>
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
constexpr int kSlowClients = 1000;
constexpr int kSlowAddresses = 20;
constexpr long kRequestsForMemory = 200000;

// Score files of 2 to 8 KB, and one of nearly 1 MB for the range requests.
std::string scoreBytes(int index, std::mt19937& random) {
    std::size_t size = index == 0 ? kScoreFileLimit - 1000 : 2048 + random() % 6144;
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>('0' + random() % 75);
    }
    return bytes;
}

std::string percentEncoded(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char byte : bytes) {
        bool plain = std::isalnum(byte) || byte == '.' || byte == '/' || byte == '_';
        encoded += plain ? std::string(1, static_cast<char>(byte))
                         : std::string{'%', hex[byte >> 4], hex[byte & 15]};
    }
    return encoded;
}

double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

long residentKb(pid_t pid) {
    std::optional<std::string> status = readFileBytes("/proc/" + std::to_string(pid) + "/status");
    std::size_t at = status ? status->find("VmRSS:") : std::string::npos;
    return at == std::string::npos ? -1 : std::atol(status->c_str() + at + 6);
}

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A child process, ended with SIGTERM when the object goes.
class Child {
public:
    // Runs argv with standard output to a pipe (read by readUntil) and standard error to a file.
    Child(std::vector<std::string> argv, const std::string& errorFile) {
        test::SpawnedProcess process = test::spawnProcess(std::move(argv), errorFile);
        m_pid = process.pid;
        m_out = process.output;
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    // Standard output up to the line that contains marker, or all of it when it ends first.
    std::string readUntil(const std::string& marker) {
        std::string text;
        char byte;
        while (text.find(marker) == std::string::npos || text.back() != '\n') {
            if (::read(m_out, &byte, 1) != 1) {
                break;
            }
            text += byte;
        }
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

struct WrkResult {
    double requestsPerSecond = 0;
    double p99Ms = 0;
    long requests = 0;
    bool ok = false;
    double cpuSeconds = 0; // the server's processor time over the run
};

// The processor time (user and system) of a process and its children that run now, such as
// nginx's workers, in seconds: the cost of the requests, far less swayed than their rate by what
// else the machine does.
double cpuSeconds(pid_t pid) {
    auto ofProcess = [](const std::string& statPath, pid_t& parent) {
        std::optional<std::string> stat = readFileBytes(statPath);
        std::size_t close = stat ? stat->rfind(')') : std::string::npos;
        if (close == std::string::npos) {
            return 0.0;
        }
        // After the name: state, parent, ... utime is the 12th field after the state.
        std::vector<std::string> fields;
        std::string field;
        for (char c : stat->substr(close + 2)) {
            if (c == ' ') {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (fields.size() < 13) {
            return 0.0;
        }
        parent = static_cast<pid_t>(std::atol(fields[1].c_str()));
        return static_cast<double>(std::atol(fields[11].c_str()) + std::atol(fields[12].c_str())) /
               static_cast<double>(::sysconf(_SC_CLK_TCK));
    };
    pid_t parent = 0;
    double total = ofProcess("/proc/" + std::to_string(pid) + "/stat", parent);
    if (DIR* processes = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(processes)) {
            if (std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) {
                double own = ofProcess(std::string("/proc/") + entry->d_name + "/stat", parent);
                total += parent == pid ? own : 0;
            }
        }
        ::closedir(processes);
    }
    return total;
}

double wrkTimeMs(const std::string& output, const std::string& label) {
    std::size_t at = output.find(label);
    if (at == std::string::npos) {
        return 0;
    }
    char* end = nullptr;
    double value = std::strtod(output.c_str() + at + label.size(), &end);
    std::string unit(end, std::min<std::size_t>(2, std::strlen(end)));
    return unit.starts_with("us") ? value / 1000 : unit.starts_with("ms") ? value : value * 1000;
}

// Runs wrk on url with clients connections for seconds (with a Lua script when given).
WrkResult runWrk(const std::string& url, int clients, int seconds, const std::string& script = {}) {
    std::string command = "wrk -t2 -c" + std::to_string(clients) + " -d" + std::to_string(seconds) +
                          "s --latency " + (script.empty() ? "" : "-s " + script + " ") + "'" +
                          url + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    WrkResult result;
    std::size_t rate = output.find("Requests/sec:");
    std::size_t count = output.find(" requests in ");
    if (rate == std::string::npos || count == std::string::npos) {
        std::printf("wrk failed: %s\n", output.c_str());
        return result;
    }
    result.requestsPerSecond = std::atof(output.c_str() + rate + 13);
    std::size_t start = output.rfind('\n', count);
    result.requests = std::atol(output.c_str() + start + 1);
    result.p99Ms = wrkTimeMs(output, " 99%");
    result.ok = output.find("Non-2xx") == std::string::npos &&
                output.find("Socket errors") == std::string::npos;
    return result;
}

// Loads our server and nginx in turns, three rounds each, so that what else the machine does
// weighs on both alike: requests per second over all rounds, p99 the median round's.
std::pair<WrkResult, WrkResult> compare(const std::string& ours, pid_t ourPid,
                                        const std::string& reference, pid_t referencePid,
                                        int clients, int seconds, const std::string& script = {}) {
    constexpr int kRounds = 3;
    std::vector<WrkResult> rounds[2];
    auto measured = [&](const std::string& url, pid_t pid) {
        double before = cpuSeconds(pid);
        WrkResult result = runWrk(url, clients, seconds, script);
        result.cpuSeconds = cpuSeconds(pid) - before;
        return result;
    };
    for (int round = 0; round < kRounds; ++round) {
        rounds[0].push_back(measured(ours, ourPid));
        rounds[1].push_back(measured(reference, referencePid));
    }
    std::pair<WrkResult, WrkResult> results;
    for (int side = 0; side < 2; ++side) {
        WrkResult& total = side == 0 ? results.first : results.second;
        total.ok = true;
        std::vector<double> p99s;
        for (const WrkResult& result : rounds[side]) {
            total.requestsPerSecond += result.requestsPerSecond / kRounds;
            total.requests += result.requests;
            total.cpuSeconds += result.cpuSeconds;
            total.ok = total.ok && result.ok;
            p99s.push_back(result.p99Ms);
        }
        std::sort(p99s.begin(), p99s.end());
        total.p99Ms = p99s[kRounds / 2];
    }
    return results;
}

void printComparison(const char* what, const std::pair<WrkResult, WrkResult>& results) {
    const auto& [ours, reference] = results;
    auto perRequestUs = [](const WrkResult& result) {
        return result.requests > 0 ? result.cpuSeconds * 1e6 / static_cast<double>(result.requests)
                                   : 0.0;
    };
    std::printf("%s: %.0f requests/s, p99 %.2f ms, %.0f us of processor a request; nginx %.0f "
                "requests/s, p99 %.2f ms, %.0f us a request; ratio %.2f%s\n",
                what, ours.requestsPerSecond, ours.p99Ms, perRequestUs(ours),
                reference.requestsPerSecond, reference.p99Ms, perRequestUs(reference),
                ours.requestsPerSecond / reference.requestsPerSecond,
                ours.ok && reference.ok ? "" : " (some requests failed)");
}

// Single list requests one after the other on one kept-alive connection, for a time: median
// and p99 in milliseconds.
std::pair<double, double> timedLists(int port, std::chrono::milliseconds length, long& served) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_decompress(false);
    std::vector<double> times;
    for (Clock::time_point end = Clock::now() + length; Clock::now() < end;) {
        Clock::time_point sent = Clock::now();
        auto reply = client.Get(test::kListPath);
        times.push_back(ms(Clock::now() - sent));
        if (!reply || reply->status != 200) {
            times.back() = 1e9; // a failure counts as never answered
        }
        std::this_thread::sleep_for(5ms);
    }
    served += static_cast<long>(times.size());
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[(times.size() * 99 + 99) / 100 - 1]};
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
                "GET " + std::string(test::kListPath) +
                " HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(1000, 'a') + "\r\n\r\n";
            while (!m_stop) {
                for (std::size_t i = 0; i < connections.size() && !m_stop; ++i) {
                    if (!connections[i] || !connections[i]->connected() ||
                        !connections[i]->send(request.substr(sent[i] % request.size(), 1))) {
                        std::string from = "127.0.1." + std::to_string(1 + i % kSlowAddresses);
                        connections[i] = std::make_unique<test::RawConnection>(port, from.c_str());
                        sent[i] = 0;
                        ++m_reconnects;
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
    int connects() const { return m_reconnects; }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_reconnects = 0;
    std::thread m_thread;
};

// Sends one raw request and reads what comes back for a moment; the reply's status.
int hostileRequest(int port, const std::string& request) {
    test::RawConnection connection(port);
    connection.send(request);
    return test::replyStatus(connection.readUntilClosed(3s));
}

bool writeStaticTree(const std::string& root, const std::string& list,
                     const std::vector<NewScore>& scores) {
    std::string folder = root + "/RJ/wolnt/Qp/Vkb";
    if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0 ||
        !writeFileAtomically(root + "/RJ/wolnt/Qp/Vkb_liy.asp", list)) {
        return false;
    }
    for (const NewScore& score : scores) {
        if (!writeFileAtomically(folder + "/" + joinServerFileName(score.fileName), score.bytes)) {
            return false;
        }
    }
    return true;
}

std::string nginxConfig(const std::string& work, int port) {
    return "worker_processes 2;\ndaemon off;\npid " + work + "/nginx.pid;\n" +
           (::geteuid() == 0 ? "user root;\n" : "") +
           "events { worker_connections 4096; }\n"
           "http {\n  access_log " +
           work +
           "/nginx.access;\n  default_type application/octet-stream;\n"
           "  sendfile on;\n  tcp_nodelay on;\n  keepalive_requests 1000000;\n"
           "  client_body_temp_path " +
           work + ";\n  proxy_temp_path " + work + ";\n  fastcgi_temp_path " + work +
           ";\n  uwsgi_temp_path " + work + ";\n  scgi_temp_path " + work +
           ";\n  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    root " + work +
           "/static;\n  }\n}\n";
}

void measureUploads(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    std::optional<bench::TimedUploads> uploads = bench::timeUploads(client, 100);
    if (!uploads) {
        return;
    }
    std::vector<double>& times = uploads->milliseconds;
    std::sort(times.begin(), times.end());
    std::printf("upload of a %zu-byte score, request to stored pending row: median %.2f ms, "
                "p99 %.2f ms (100 uploads)\n",
                uploads->fileBytes, times[50], times[98]);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::signal(SIGPIPE, SIG_IGN);
    PrivateFolder folder;
    const std::string work = folder.path();
    std::vector<NewScore> scores = bench::publishedLibrary(kPublishedScores, scoreBytes);
    {
        SqliteScoreStore::Opening opening = SqliteScoreStore::create(work + "/data");
        if (!opening.store) {
            std::fprintf(stderr, "server_bench: %s\n", opening.error.c_str());
            return 1;
        }
        opening.store->addAll(scores, ScoreState::Published);
    }

    Child server({TASTORIA_SERVER_PROGRAM, "serve", work + "/data", "--port", "0"},
                 work + "/serve.log");
    std::string report = server.readUntil("=http://127.0.0.1:");
    std::size_t at = report.find("=http://127.0.0.1:");
    if (at == std::string::npos) {
        std::fprintf(stderr, "server_bench: the server did not start: %s\n", report.c_str());
        return 1;
    }
    const int port = std::atoi(report.c_str() + at + 18);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    httplib::Client client("127.0.0.1", port);
    client.set_decompress(false);
    auto list = client.Get(test::kListPath);
    if (!list || list->status != 200) {
        std::fprintf(stderr, "server_bench: no list reply\n");
        return 1;
    }
    // The static server's tree; GBK file names are bytes on disk, as nginx opens them.
    ::chmod(work.c_str(), 0755);
    if (!writeStaticTree(work + "/static", list->body, scores)) {
        std::fprintf(stderr, "server_bench: cannot write the static tree\n");
        return 1;
    }
    const int nginxPort = freePort();
    writeFileAtomically(work + "/nginx.conf", nginxConfig(work, nginxPort));
    Child nginx({"nginx", "-p", work, "-e", work + "/nginx.err", "-c", work + "/nginx.conf"},
                work + "/nginx.out");
    for (int wait = 0; wait < 200 && !test::RawConnection(nginxPort).connected(); ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string reference = "http://127.0.0.1:" + std::to_string(nginxPort);
    std::string paths;
    for (std::size_t i = 1; i < scores.size(); ++i) {
        paths +=
            percentEncoded(test::kDownloadFolder + joinServerFileName(scores[i].fileName)) + "\n";
    }
    writeFileAtomically(work + "/paths.txt", paths);
    writeFileAtomically(work + "/random.lua",
                        "local paths = {}\n"
                        "for line in io.lines(\"" +
                            work +
                            "/paths.txt\") do paths[#paths + 1] = line end\n"
                            "math.randomseed(2026)\n"
                            "request = function()\n"
                            "  return wrk.format(\"GET\", paths[math.random(#paths)])\n"
                            "end\n");
    std::printf("%d published scores; list reply %zu bytes; server on port %d, nginx on %d\n",
                kPublishedScores, list->body.size(), port, nginxPort);

    long served = 1;
    auto lists = compare(base + test::kListPath, server.pid(), reference + test::kListPath,
                         nginx.pid(), 8, seconds);
    printComparison("list reply, 8 clients", lists);
    auto downloads =
        compare(base, server.pid(), reference, nginx.pid(), 8, seconds, work + "/random.lua");
    printComparison("random downloads, 8 clients", downloads);
    served += lists.first.requests + downloads.first.requests;
    std::printf("resident memory after these: %ld kB\n", residentKb(server.pid()));

    {
        SlowClients slow(port, kSlowClients);
        std::this_thread::sleep_for(3s); // let them all connect and start trickling
        auto [median, p99] = timedLists(port, std::chrono::seconds(seconds), served);
        std::printf("list while %d slow clients trickle headers: median %.2f ms, p99 %.2f ms "
                    "(%d connections made)\n",
                    kSlowClients, median, p99, slow.connects());
        std::printf("resident memory with the slow clients: %ld kB\n", residentKb(server.pid()));
    }
    {
        std::string missing = base + std::string(test::kDownloadFolder) + "missing.vkb";
        WrkResult flood;
        std::thread flooding([&] { flood = runWrk(missing, 32, seconds + 2); });
        std::this_thread::sleep_for(1s);
        auto [median, p99] = timedLists(port, std::chrono::seconds(seconds), served);
        flooding.join();
        served += flood.requests;
        std::printf("list while 32 clients flood missing downloads (%.0f requests/s): median "
                    "%.2f ms, p99 %.2f ms\n",
                    flood.requestsPerSecond, median, p99);
        std::printf("resident memory after the flood: %ld kB\n", residentKb(server.pid()));
    }

    const std::string largest =
        percentEncoded(test::kDownloadFolder + joinServerFileName(scores[0].fileName));
    std::string ranges = "Range: bytes=0-0";
    for (int i = 1; i < 500; ++i) {
        ranges += "," + std::to_string(i * 1000) + "-" + std::to_string(i * 1000 + 999999);
    }
    std::string manyHeaders = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 1000000; ++i) {
        manyHeaders += "X: 1\r\n";
    }
    const std::string post = std::string("POST ") + test::kUploadPath +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: " + test::kUploadContentType +
                             "\r\n";
    struct Hostile {
        const char* what;
        std::string request;
        int times = 1;
    };
    const Hostile hostile[] = {
        {"4 requests of 500 ranges on a 1 MB score",
         "GET " + largest + " HTTP/1.1\r\nHost: x\r\n" + ranges + "\r\nConnection: close\r\n\r\n",
         4},
        {"1,000,000 headers", manyHeaders},
        {"an 8 KB path", "GET /" + std::string(8192, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"two Content-Length headers",
         post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcde"},
        {"Content-Length with chunked",
         post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"a malformed chunk size", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n"},
        {"a huge declared length", post + "Content-Length: 1000000000000\r\n\r\n"},
        {"a bad request line", "GARBAGE\r\n\r\n"},
    };
    for (const Hostile& attack : hostile) {
        int status = 0;
        for (int i = 0; i < attack.times; ++i) {
            status = hostileRequest(port, attack.request);
            ++served;
        }
        const char* what = attack.what;
        std::printf("resident memory after %s (status %d): %ld kB\n", what, status,
                    residentKb(server.pid()));
    }

    while (served < kRequestsForMemory) {
        WrkResult more = runWrk(base, 8, seconds, work + "/random.lua");
        if (more.requests == 0) {
            break;
        }
        served += more.requests;
    }
    std::printf("resident memory after %ld requests: %ld kB\n", served, residentKb(server.pid()));
    measureUploads(port);
    return 0;
}
