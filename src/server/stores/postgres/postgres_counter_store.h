#pragma once

#include "server/stores/counter_store.h"
#include "server/stores/postgres/postgres_pool.h"

#include <memory>

// The online counter's visitors in a community's PostgreSQL database, beside its scores, so a
// visitor id given out by one server is known to all of them and each counts the users of all.
// An id that is not printable ASCII (a cookie no server wrote) names no visitor.
namespace tastoria::server {

class PostgresCounterStore final : public CounterStore {
public:
    // On a pool whose connections prepare() has readied (PostgresStores::open makes one).
    explicit PostgresCounterStore(std::shared_ptr<PostgresPool> pool);
    // Prepares the store's statements on a new connection of the pool.
    static bool prepare(PostgresConnection& connection);

    StoreAnswer<bool> addVisitor(const std::string& id, std::int64_t nowMs) override;
    StoreAnswer<std::optional<std::int64_t>> markSeen(const std::string& id,
                                                      std::int64_t nowMs) override;
    StoreAnswer<std::int64_t> countSince(std::int64_t sinceMs) override;
    void forgetBefore(std::int64_t beforeMs) override;
    StoreAnswer<std::vector<Visitor>> visitors(std::int64_t sinceMs) override;
    bool restoreVisitors(const std::vector<Visitor>& visitors) override;

private:
    std::shared_ptr<PostgresPool> m_pool;
};

} // namespace tastoria::server
