/*
 * Lends connections to one database to many threads, at most m_size of them, each made only when
 * needed and readied by the setup callback. acquire takes an idle connection first, makes a new
 * one while under the cap and outside the retry pause, and otherwise waits on m_returned until one
 * fixed deadline. A Lease records its connection in m_lent so stopStatements can cancel it, and on
 * destruction passes it to giveBack, which keeps it only if idle and usable. All shared state sits
 * under m_mutex, while connecting and checking run with the mutex released.
 */
#include "server/stores/postgres/postgres_pool.h"

#include <cstdio>

namespace tastoria::server {

namespace {

using Clock = std::chrono::steady_clock;

// How long after a failed connection attempt requests fail without a new one.
constexpr auto kRetryPause = std::chrono::milliseconds(500);
// How long a request waits for a busy connection to come back.
constexpr auto kBusyWait = std::chrono::seconds(10);

} // namespace

// A size of 0 becomes 1: otherwise m_count < m_size never holds, and with nothing adopted every
// acquire would wait the full kBusyWait and fail.
PostgresPool::PostgresPool(std::string url, std::size_t size, Setup setup)
    : m_url(std::move(url)), m_size(size == 0 ? 1 : size), m_setup(std::move(setup)) {}

PostgresPool::~PostgresPool() = default;

PostgresPool::Lease::Lease(PostgresPool* pool, std::unique_ptr<PostgresConnection> connection)
    : m_pool(pool), m_connection(std::move(connection)) {
    // Takes m_mutex itself, so acquire releases its own lock before building a Lease; std::mutex
    // is not recursive.
    std::lock_guard lock(m_pool->m_mutex);
    m_pool->m_lent.push_back(m_connection.get());
}

PostgresPool::Lease::~Lease() {
    // A moved-from or default lease holds no connection, so only the last owner gives it back.
    if (m_connection) {
        m_pool->giveBack(std::move(m_connection));
    }
}

PostgresPool::Lease PostgresPool::acquire() {
    std::unique_lock lock(m_mutex);
    // One deadline for the whole call: several wakeups share the ten seconds instead of each
    // starting them again.
    Clock::time_point deadline = Clock::now() + kBusyWait;
    for (;;) {
        if (m_stopped) {
            return Lease();
        }
        if (!m_idle.empty()) {
            std::unique_ptr<PostgresConnection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            // The check runs with the lock released so that a slow check does not hold up other
            // threads.
            lock.unlock();
            if (connection->usable()) {
                return Lease(this, std::move(connection));
            }
            connection.reset();
            lock.lock();
            // The dropped connection frees its slot; the next pass may take another idle one or
            // make a new one.
            --m_count;
            continue;
        }
        if (m_count < m_size) {
            if (Clock::now() < m_retryAt) {
                return Lease();
            }
            // The slot is reserved before unlocking, so callers connecting at the same time cannot
            // together pass the cap.
            ++m_count;
            lock.unlock();
            std::string error;
            std::unique_ptr<PostgresConnection> connection =
                PostgresConnection::connect(m_url, error);
            if (connection && !m_setup(*connection)) {
                error = connection->error();
                connection.reset();
            }
            lock.lock();
            if (connection) {
                if (!m_reachable) {
                    m_reachable = true;
                    report("the database " + shownDatabaseUrl(m_url) + " is reachable again");
                }
                lock.unlock();
                return Lease(this, std::move(connection));
            }
            --m_count;
            m_lastError = error;
            m_retryAt = Clock::now() + kRetryPause;
            if (m_reachable) {
                m_reachable = false;
                report("cannot reach the database " + shownDatabaseUrl(m_url) + ": " + error +
                       "; requests that need it fail until it is back");
            }
            // Wakes waiters held back by the full cap: they now find a free slot but also the
            // pause set above, and fail at once instead of waiting out kBusyWait.
            m_returned.notify_all();
            return Lease();
        }
        // A wakeup that finds nothing loops back to check the stop, the idle list and the cap
        // again.
        if (m_returned.wait_until(lock, deadline) == std::cv_status::timeout) {
            return Lease();
        }
    }
}

std::optional<PostgresConnection::Result>
PostgresPool::run(const char* statement, const PostgresConnection::Params& params) {
    // The lease ends when run returns, after the result is moved out, so the connection reaches
    // giveBack even when the statement failed.
    Lease connection = acquire();
    if (!connection) {
        return std::nullopt;
    }
    PostgresConnection::Result result = connection->run(statement, params);
    if (!result.ok()) {
        return std::nullopt;
    }
    return result;
}

// Setup runs without the lock; the adopted connection joins the idle list and counts in m_count
// like one made by acquire.
bool PostgresPool::adopt(std::unique_ptr<PostgresConnection> connection) {
    if (!m_setup(*connection)) {
        std::lock_guard lock(m_mutex);
        m_lastError = connection->error();
        return false;
    }
    std::lock_guard lock(m_mutex);
    ++m_count;
    m_idle.push_back(std::move(connection));
    return true;
}

std::unique_ptr<PostgresConnection> PostgresPool::connectApart() {
    std::string error;
    // The error text is dropped, setup is not run and the connection is not counted in m_count.
    return PostgresConnection::connect(m_url, error);
}

void PostgresPool::stopStatements() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    // Only lent connections can be running statements; idle ones have nothing to cancel.
    for (PostgresConnection* connection : m_lent) {
        connection->cancel();
    }
    // Waiters woken in acquire see m_stopped and return an empty lease.
    m_returned.notify_all();
}

std::string PostgresPool::lastError() {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void PostgresPool::report(const std::string& text) {
    std::string line = "tastoria-server: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void PostgresPool::giveBack(std::unique_ptr<PostgresConnection> connection) {
    // A connection left in a transaction or failed is dropped: the next one starts clean.
    const bool keep = connection->idle() && connection->usable();
    {
        std::lock_guard lock(m_mutex);
        // No longer cancelled by a stop before it is closed.
        std::erase(m_lent, connection.get());
        // After a stop even a clean connection is closed, because none will be lent again.
        if (keep && !m_stopped) {
            m_idle.push_back(std::move(connection));
        } else {
            --m_count;
        }
        // Either an idle connection appeared or a slot was freed, so one waiter can go on.
        m_returned.notify_one();
    }
}

} // namespace tastoria::server
