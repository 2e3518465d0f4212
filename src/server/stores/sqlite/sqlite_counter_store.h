#pragma once

#include "server/stores/counter_store.h"
#include "server/stores/sqlite/sqlite_statement.h"

#include <memory>
#include <mutex>
#include <string>

// The online counter's visitors of one data folder, in the score server's SQLite database beside
// the scores. The visitors change with every count query, so their changes are not synced to disk
// one by one: a power cut may forget the last moments of who was online, never the scores.
namespace tastoria::server {

class SqliteCounterStore final : public CounterStore {
public:
    struct Opening {
        std::unique_ptr<SqliteCounterStore> store; // empty on failure
        std::string error;                         // why, for the operator (UTF-8)
    };
    // Opens the database of a folder that "tastoria-server init" has made, adding the visitor
    // table when it has none yet.
    static Opening open(const std::string& dataFolder);

    StoreAnswer<bool> addVisitor(const std::string& id, std::int64_t nowMs) override;
    StoreAnswer<std::optional<std::int64_t>> markSeen(const std::string& id,
                                                      std::int64_t nowMs) override;
    StoreAnswer<std::int64_t> countSince(std::int64_t sinceMs) override;
    void forgetBefore(std::int64_t beforeMs) override;
    StoreAnswer<std::vector<Visitor>> visitors(std::int64_t sinceMs) override;
    bool restoreVisitors(const std::vector<Visitor>& visitors) override;

private:
    explicit SqliteCounterStore(SqliteConnection db) : m_db(std::move(db)) {}

    SqliteConnection m_db;
    std::mutex m_mutex;
};

} // namespace tastoria::server
