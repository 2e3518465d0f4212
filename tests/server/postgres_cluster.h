#pragma once

// A PostgreSQL server of the tests' and benches' own: a cluster made by initdb in a temporary
// folder, listening on a free port of 127.0.0.1 only, stopped and removed when the object goes,
// and by a watchdog process when the program that made it dies without that.
// PostgreSQL refuses to run as root, so under root (as in CI) the cluster belongs to the
// unprivileged "postgres" user that Debian's package makes. Connections use a password
// (scram-sha-256), as in production. Header-only: the test programs glob *_test.cpp files.

#include "server/stores/postgres/postgres_connection.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tastoria::server::test {

class PostgresCluster {
public:
    static constexpr const char* kAdmin = "tastoria_admin";
    static constexpr const char* kUser = "scores";
    static constexpr const char* kPassword = "pw-never-logged-7Q";

    // fsync off keeps the tests quick; benches measure with the default, durable settings.
    explicit PostgresCluster(bool durable = false) : m_durable(durable) {
        m_binaries = binaries();
        if (m_binaries.empty()) {
            m_error = "no PostgreSQL server programs (install the package postgresql)";
            return;
        }
        char folder[] = "/tmp/tastoria-pg-XXXXXX";
        if (!::mkdtemp(folder)) {
            m_error = "cannot make a temporary folder";
            return;
        }
        m_folder = folder;
        if (::geteuid() == 0) {
            passwd* owner = ::getpwnam("postgres");
            if (!owner || ::chown(m_folder.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                m_error = "running as root, and there is no user postgres to own the cluster";
                return;
            }
            m_runAs = "runuser -u postgres -- ";
        }
        startWatchdog();
        std::ofstream(m_folder + "/password") << kPassword << "\n";
        if (!run("initdb -D " + m_folder + "/data -U " + kAdmin + " --pwfile=" + m_folder +
                 "/password -A scram-sha-256 -E UTF8 --no-sync"
                 " --no-instructions")) {
            m_error = "initdb failed: " + log();
            return;
        }
        for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) {
            m_port = freePort();
            if (!start()) {
                m_port = 0;
            }
        }
        if (m_port == 0) {
            m_error = "the server did not start: " + log();
            return;
        }
        std::string error;
        auto admin = PostgresConnection::connect(url("postgres", kAdmin), error);
        if (!admin || !admin->execute((std::string("CREATE ROLE ") + kUser + " LOGIN PASSWORD '" +
                                       kPassword + "'")
                                          .c_str())) {
            m_error = "cannot make the role: " + (admin ? admin->error() : error);
        }
    }

    // The watchdog stops the server and removes the folder once this end of its pipe closes.
    ~PostgresCluster() {
        if (m_watchdog > 0) {
            ::close(m_watchdogPipe);
            ::waitpid(m_watchdog, nullptr, 0);
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Empty when the cluster runs, else why not.
    const std::string& error() const { return m_error; }
    int port() const { return m_port; }
    // The process id of the database server, whose children serve the connections; 0 when it
    // does not run.
    int serverPid() const {
        std::ifstream file(m_folder + "/data/postmaster.pid");
        int pid = 0;
        file >> pid;
        return pid;
    }

    // The URL of a database, with the password in it as an operator may write it.
    std::string url(const std::string& database, const std::string& user = kUser) const {
        return "postgresql://" + user + ":" + kPassword + "@127.0.0.1:" + std::to_string(m_port) +
               "/" + database;
    }

    // Makes an empty database owned by the store's user; its URL, or empty on failure.
    std::string createDatabase(const std::string& name) {
        std::string error;
        auto admin = PostgresConnection::connect(url("postgres", kAdmin), error);
        if (!admin || !admin->execute(("CREATE DATABASE " + name + " OWNER " + kUser).c_str())) {
            m_error = "cannot make database " + name + ": " + (admin ? admin->error() : error);
            return {};
        }
        return url(name);
    }

    // Stops the server the way an operator does (pg_ctl stop: connections are ended), and
    // starts it again on the same port.
    bool stop() { return run("pg_ctl -D " + m_folder + "/data -m fast -w stop"); }
    bool start() {
        std::string settings = "-p " + std::to_string(m_port) +
                               " -c listen_addresses=127.0.0.1 -k " + m_folder +
                               (m_durable ? "" : " -c fsync=off");
        return run("pg_ctl -D " + m_folder + "/data -l " + m_folder + "/log -w -t 60 -o '" +
                   settings + "' start");
    }

private:
    // A shell that waits for the end of its standard input, the pipe from this process, which
    // ends when the object goes or the process dies however it dies; then it stops the server
    // and removes the folder. Its own session, so a signal to this process group spares it.
    void startWatchdog() {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            return;
        }
        std::string script = "cat >/dev/null; cd / && " + m_runAs + m_binaries + "/pg_ctl -D " +
                             m_folder + "/data -m immediate -w stop" + " >/dev/null 2>&1; rm -rf " +
                             m_folder;
        m_watchdog = ::fork();
        if (m_watchdog == 0) {
            ::setsid();
            ::dup2(pipe[0], STDIN_FILENO);
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[0]);
        m_watchdogPipe = pipe[1];
    }

    // The folder of the newest PostgreSQL server programs installed.
    static std::string binaries() {
        std::string newest;
        int newestVersion = 0;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            int version = std::atoi(entry.path().filename().c_str());
            if (version > newestVersion &&
                std::filesystem::exists(entry.path() / "bin" / "initdb", error)) {
                newestVersion = version;
                newest = (entry.path() / "bin").string();
            }
        }
        return newest;
    }

    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
    }

    // Runs a server program as the cluster's owner, from the cluster's folder (which the owner
    // may enter, unlike root's home), its output into the folder's command log.
    bool run(const std::string& command) const {
        std::string line = "cd " + m_folder + " && " + m_runAs + m_binaries + "/" + command +
                           " >>" + m_folder + "/commands.log 2>&1 </dev/null";
        return std::system(line.c_str()) == 0;
    }

    std::string log() const {
        std::ifstream commands(m_folder + "/commands.log");
        std::ifstream server(m_folder + "/log");
        std::string text((std::istreambuf_iterator<char>(commands)),
                         std::istreambuf_iterator<char>());
        text.append(std::istreambuf_iterator<char>(server), std::istreambuf_iterator<char>());
        return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
    }

    bool m_durable;
    std::string m_binaries;
    std::string m_folder;
    std::string m_runAs;
    std::string m_error;
    int m_port = 0;
    pid_t m_watchdog = -1;
    int m_watchdogPipe = -1;
};

} // namespace tastoria::server::test
