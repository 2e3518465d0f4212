#pragma once

#include "server/stores/postgres/postgres_pool.h"
#include "server/stores/score_store.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The score store of a community's PostgreSQL database, shared by any number of score servers on
// any number of machines: they act as one server. Everything lives in the schema "tastoria":
// the scores with their name parts, state, times and bytes keyed by checksum (so one score
// uploaded through two servers at once is stored once). Every transaction that changes scores,
// by whichever server or command, notifies the channel kChangesChannel when it commits; each
// store listens on a connection of its own and counts what it hears as its version(). No row is
// written for it, so writers on many servers never wait for one another, and a change is heard
// only once it is committed. Times are the database's clock, so every server orders the lists
// alike.
//
// A change is acknowledged only once its transaction has committed. Requests share a pool of
// connections; while the database cannot be reached every operation answers "unavailable", and
// the pool connects again by itself when it is back.
namespace tastoria::server {

class PostgresScoreStore final : public ScoreStore {
public:
    static constexpr const char* kChangesChannel = "tastoria_scores";

    struct Opening {
        std::unique_ptr<PostgresScoreStore> store; // empty on failure
        std::string error;                         // why, for the operator (no password)
    };
    // The score store of PostgresStores::open, without the others.
    static Opening create(const std::string& url);
    static Opening open(const std::string& url, std::size_t connections = 1);

    // On a pool whose connections prepare() has readied.
    explicit PostgresScoreStore(std::shared_ptr<PostgresPool> pool);
    // Prepares the store's statements on a new connection of the pool.
    static bool prepare(PostgresConnection& connection);

    AddResult add(const ServerFileName& fileName, const std::string& bytes,
                  ScoreState state) override;
    std::vector<AddResult> addAll(const std::vector<NewScore>& scores, ScoreState state) override;
    StoreAnswer<std::vector<std::string>> fileNames(ScoreState state) override;
    StoreAnswer<std::vector<StoredScore>> scores(ScoreState state) override;
    StoreAnswer<std::optional<std::string>> publishedBytes(const std::string& fileName) override;
    StoreAnswer<std::optional<StoredScore>> approve(const std::string& checksum) override;
    StoreAnswer<std::optional<StoredScore>> reject(const std::string& checksum) override;
    StoreAnswer<std::optional<StoredScore>> remove(const std::string& checksum) override;
    StoreAnswer<std::optional<ScoreRecord>> score(const std::string& checksum) override;
    StoreAnswer<std::optional<StoredScore>> review(const std::string& checksum, ReviewAction action,
                                                   const std::string& moderator) override;
    StoreAnswer<std::vector<ReviewRecord>> reviewLog(std::size_t limit) override;
    std::int64_t version() override;
    StoreAnswer<RecordPage> records(std::int64_t from, std::size_t limit) override;
    StoreAnswer<std::size_t> restore(const std::vector<ScoreRecord>& records) override;

private:
    // approve, reject and remove: one statement that changes the score and gives it back.
    StoreAnswer<std::optional<StoredScore>> changeScore(const char* statement,
                                                        const std::string& checksum);
    // One round trip on the listening connection (made when there is none): how many changes it
    // heard, -1 when the database cannot be reached.
    std::int64_t listenRoundTrip();
    // Inserts on one connection inside the caller's transaction; Failed on any error.
    static AddResult insert(PostgresConnection& connection, const NewScore& score,
                            ScoreState state);

    std::shared_ptr<PostgresPool> m_pool;
    // The listening connection is used by one request at a time: the others asking meanwhile
    // wait for the next round trip, which answers all of them at once.
    std::mutex m_listenMutex; // guards what follows
    std::condition_variable m_heard;
    std::unique_ptr<PostgresConnection> m_listener;
    std::int64_t m_version = 0;     // -1 after a failed round trip
    std::uint64_t m_asked = 0;      // requests that asked for the version so far
    std::uint64_t m_answered = 0;   // of them, those a finished round trip answers
    bool m_asking = false;          // a round trip runs
    std::int64_t m_lastVersion = 0; // what the notifications heard add up to
    // Touched only by the round trip that runs: the listening connection was made anew.
    std::int64_t m_missed = 0;
};

} // namespace tastoria::server
