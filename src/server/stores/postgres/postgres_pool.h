#pragma once

#include "server/stores/postgres/postgres_connection.h"
#include "server/stores/store_answer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A small pool of connections to one database, shared by the server's request threads: at most
// `size` connections, made when first needed and kept. A connection the server closed (the
// database was stopped or restarted) is dropped when it comes back or before it is lent again,
// and a new one is made in its place, so the pool recovers by itself once the database is back.
// While the database cannot be reached, a failed connection attempt is not repeated for a short
// while: requests then fail at once instead of each waiting for its own attempt. The moments the
// database is lost and found again are written to standard error, for the operator.
namespace tastoria::server {

class PostgresPool {
public:
    // setup readies a new connection (its prepared statements); a connection it fails is
    // dropped.
    using Setup = std::function<bool(PostgresConnection&)>;

    PostgresPool(std::string url, std::size_t size, Setup setup);
    ~PostgresPool();
    PostgresPool(const PostgresPool&) = delete;
    PostgresPool& operator=(const PostgresPool&) = delete;

    // A connection lent to one thread; it goes back to the pool when the lease ends, unless it
    // failed or was left inside a transaction.
    class Lease {
    public:
        Lease() = default;
        Lease(PostgresPool* pool, std::unique_ptr<PostgresConnection> connection);
        ~Lease();
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        explicit operator bool() const { return m_connection != nullptr; }
        PostgresConnection* operator->() const { return m_connection.get(); }
        PostgresConnection& operator*() const { return *m_connection; }

    private:
        PostgresPool* m_pool = nullptr;
        std::unique_ptr<PostgresConnection> m_connection;
    };

    // A usable connection, or an empty lease when none can be had: the database cannot be
    // reached, or every connection stayed busy for the whole wait.
    Lease acquire();
    // Runs one prepared statement on a connection of the pool: its result, nothing when no
    // connection can be had or the statement failed.
    std::optional<PostgresConnection::Result> run(const char* statement,
                                                  const PostgresConnection::Params& params = {});

    // Takes a connection made elsewhere into the pool (the one that opened the store); false
    // when setup fails it.
    bool adopt(std::unique_ptr<PostgresConnection> connection);
    // Why the last connection attempt failed, on one line.
    std::string lastError();
    // A connection of its own, apart from the pool (for LISTEN); nothing when it cannot be had.
    std::unique_ptr<PostgresConnection> connectApart();

    // For a server that stops: cancels the statements that run now and lends no connection any
    // more, so that no request waits on the database past the stop.
    void stopStatements();

private:
    void giveBack(std::unique_ptr<PostgresConnection> connection);
    static void report(const std::string& text);

    std::string m_url;
    std::size_t m_size;
    Setup m_setup;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<PostgresConnection>> m_idle;
    std::size_t m_count = 0; // idle, lent and being made
    std::chrono::steady_clock::time_point m_retryAt;
    std::string m_lastError;
    bool m_reachable = true;
    bool m_stopped = false;
    std::vector<PostgresConnection*> m_lent; // the connections requests hold now
};

// The answer of a statement that finds at most one row: unavailable when it did not run, nothing
// when it found no row, else what read makes of the result.
template <typename T, typename Read>
StoreAnswer<std::optional<T>> oneRowAnswer(const std::optional<PostgresConnection::Result>& result,
                                           Read read) {
    if (!result) {
        return StoreAnswer<std::optional<T>>::failed();
    }
    if (result->rows() == 0) {
        return {std::nullopt};
    }
    return {read(*result)};
}

} // namespace tastoria::server
