#pragma once

#include "server/stores/release_store.h"
#include "server/stores/sqlite/sqlite_statement.h"

#include <memory>
#include <mutex>
#include <string>

// The releases of one data folder, in the score server's SQLite database beside the scores, so a
// backup of the folder holds them too. Each release is one transaction written through to disk.
namespace tastoria::server {

class SqliteReleaseStore final : public ReleaseStore {
public:
    struct Opening {
        std::unique_ptr<SqliteReleaseStore> store; // empty on failure
        std::string error;                         // why, for the operator (UTF-8)
    };
    // Opens the database of a folder that "tastoria-server init" has made, adding the release
    // table when it has none yet.
    static Opening open(const std::string& dataFolder);

    std::optional<Release> publish(const Release& release, const std::string& archive) override;
    StoreAnswer<std::optional<Release>> latest() override;
    StoreAnswer<std::optional<std::string>> archive(std::int64_t releaseId) override;
    StoreAnswer<std::optional<std::string>> archivePiece(std::int64_t releaseId, std::size_t offset,
                                                         std::size_t length) override;
    StoreAnswer<std::vector<Release>> releases() override;
    StoreAnswer<bool> restore(const Release& release,
                              const std::optional<std::string>& archive) override;

private:
    explicit SqliteReleaseStore(SqliteConnection db) : m_db(std::move(db)) {}
    // Inserts a release inside the caller's transaction and drops every archive but the latest
    // release's; the release's id, 0 on failure.
    std::int64_t insert(const Release& release, const std::optional<std::string>& archive);

    SqliteConnection m_db;
    std::mutex m_mutex;
};

} // namespace tastoria::server
