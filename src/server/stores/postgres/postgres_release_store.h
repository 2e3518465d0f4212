#pragma once

#include "server/stores/postgres/postgres_pool.h"
#include "server/stores/release_store.h"

#include <memory>

// The releases of a community's PostgreSQL database, beside its scores: published once from any
// machine, offered by every server on the database. Times are the database's clock. Publishing
// holds the table against other publishers (readers go on), so of two releases published at
// once from two machines one is the latest and only its archive is kept.
namespace tastoria::server {

class PostgresReleaseStore final : public ReleaseStore {
public:
    // On a pool whose connections prepare() has readied (PostgresStores::open makes one).
    explicit PostgresReleaseStore(std::shared_ptr<PostgresPool> pool);
    // Prepares the store's statements on a new connection of the pool.
    static bool prepare(PostgresConnection& connection);

    std::optional<Release> publish(const Release& release, const std::string& archive) override;
    StoreAnswer<std::optional<Release>> latest() override;
    StoreAnswer<std::optional<std::string>> archive(std::int64_t releaseId) override;
    StoreAnswer<std::optional<std::string>> archivePiece(std::int64_t releaseId, std::size_t offset,
                                                         std::size_t length) override;
    StoreAnswer<std::vector<Release>> releases() override;
    StoreAnswer<bool> restore(const Release& release,
                              const std::optional<std::string>& archive) override;

private:
    // Stores a release in one transaction: with the next time of the database's clock, or when
    // restoring with its own time unless it is stored already (nothing then).
    StoreAnswer<std::optional<Release>>
    store(const Release& release, const std::optional<std::string>& archive, bool restoring);

    std::shared_ptr<PostgresPool> m_pool;
};

} // namespace tastoria::server
