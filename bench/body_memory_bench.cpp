// The memory tastoria-server holds while many clients upload large bodies slowly: CONNECTIONS
// connections (from 127.0.0.1 to 127.0.0.250, so the per-address cap does not refuse them) each
// declare a 1 MB upload and send it in 16 KB pieces over about SECONDS seconds. Prints the
// server's resident memory, its peak, and how many uploads were refused with 503 at once, for the
// default body budget (64 MB) or the one given.
//
//   body_memory_bench [CONNECTIONS] [SECONDS] [BUDGET_MB]      (defaults: 1000, 10, 64)
#include "server/spawned_process.h"
#include "server/upload_request.h"
#include "text/file_bytes.h"
#include "text/private_folder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tastoria;

namespace {

// Each upload declares 1 MB and sends it in 16 KB pieces, which makes 64 rounds of sending.
constexpr std::size_t kBody = 1024 * 1024;
constexpr std::size_t kPiece = 16 * 1024;

// Finds the field name in /proc/<pid>/status and parses the number after it, skipping spaces and
// stopping at " kB". Gives -1 when the file cannot be read or the field is absent.
long statusKb(pid_t pid, const char* field) {
    std::optional<std::string> status = readFileBytes("/proc/" + std::to_string(pid) + "/status");
    std::size_t at = status ? status->find(field) : std::string::npos;
    return at == std::string::npos ? -1 : std::atol(status->c_str() + at + std::strlen(field));
}

// The server binary is looked for beside this one. If readlink fails, the folder is empty and the
// path becomes "/tastoria-server".
std::string programFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

int connectFrom(int index, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7f000001 + static_cast<std::uint32_t>(index % 250));
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has answered 503 on the connection (looked at without waiting).
bool refused(int fd) {
    // MSG_PEEK leaves the reply unread. MSG_DONTWAIT makes an empty socket return -1, which counts
    // as not refused.
    char head[13] = {};
    ssize_t n = ::recv(fd, head, 12, MSG_PEEK | MSG_DONTWAIT);
    return n == 12 && std::string_view(head, 12) == "HTTP/1.1 503";
}

} // namespace

int main(int argc, char** argv) {
    const int connections = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int budgetMb = argc > 3 ? std::atoi(argv[3]) : 64;
    // Each connection holds a descriptor, so the soft limit is raised to the hard limit; a soft
    // limit of 1024 would not cover 1000 sockets plus the server pipe.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    PrivateFolder folder;
    const std::string server = programFolder() + "/tastoria-server";
    const std::string data = folder.file("data");
    if (std::system((server + " init " + data + " >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "body_memory_bench: init failed\n");
        return 1;
    }
    // The cap is set above the connection count so that it is never the reason for a refusal. Port
    // 0 lets the server choose a port, which is then parsed from its output.
    server::test::SpawnedProcess process = server::test::spawnProcess(
        {server, "serve", data, "--port", "0", "--max-connections",
         std::to_string(connections + 24), "--max-body-memory", std::to_string(budgetMb)},
        "/dev/null");
    std::string out;
    char byte;
    // Reads the output a byte at a time until the marker appears or the pipe ends.
    while (out.find("曲谱=") == std::string::npos && ::read(process.output, &byte, 1) == 1) {
        out += byte;
    }
    const std::size_t at = out.find("127.0.0.1:");
    if (process.pid <= 0 || at == std::string::npos) {
        std::fprintf(stderr, "body_memory_bench: the server did not start\n");
        return 1;
    }
    const int port = std::atoi(out.c_str() + at + 10);
    const long before = statusKb(process.pid, "VmRSS:");

    std::vector<int> fds;
    const std::string head = std::string("POST ") + server::test::kUploadPath +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                             "multipart/form-data; boundary=x\r\nContent-Length: " +
                             std::to_string(kBody) + "\r\n\r\n";
    // Connections that fail are skipped, so fds.size() can be smaller than connections.
    for (int i = 0; i < connections; ++i) {
        int fd = connectFrom(i, port);
        if (fd >= 0) {
            ::send(fd, head.data(), head.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            fds.push_back(fd);
        }
    }
    // The refusals come at once, on the header alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int refusals = 0;
    for (int fd : fds) {
        refusals += refused(fd) ? 1 : 0;
    }
    const std::string piece(kPiece, 'x');
    const int rounds = static_cast<int>(kBody / kPiece);
    // The pause is integer milliseconds: the defaults give 10 * 1000 / 64 = 156 ms per round.
    const auto pause = std::chrono::milliseconds(seconds * 1000 / rounds);
    long most = statusKb(process.pid, "VmRSS:");
    for (int round = 0; round < rounds; ++round) {
        for (int fd : fds) {
            ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        // Sampled once per round, so peaks between rounds are missed here.
        most = std::max(most, statusKb(process.pid, "VmRSS:"));
        std::this_thread::sleep_for(pause);
    }
    const long during = statusKb(process.pid, "VmRSS:");
    // VmHWM is the kernel's high-water mark of resident memory, so it also catches peaks between
    // samples.
    const long peak = statusKb(process.pid, "VmHWM:");
    for (int fd : fds) {
        ::close(fd);
    }
    ::kill(process.pid, SIGTERM);
    ::waitpid(process.pid, nullptr, 0);
    ::close(process.output);

    std::printf("%zu connections each sending a 1 MB body in %d s, body budget %d MB:\n",
                fds.size(), seconds, budgetMb);
    std::printf("  resident memory: %ld kB before, %ld kB at the end, %ld kB the most sampled, "
                "%ld kB peak (VmHWM); limit budget + 64 MB = %d kB\n",
                before, during, most, peak, (budgetMb + 64) * 1024);
    std::printf("  refused at once with 503: %d of %zu\n", refusals, fds.size());
    // The exit status is 0 only when the peak stays within budget + 64 MB; with the default 64 MB
    // budget that is 131072 kB.
    return peak <= (budgetMb + 64) * 1024 ? 0 : 1;
}
