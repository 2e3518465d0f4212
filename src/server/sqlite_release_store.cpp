/*
 * Keeps the published releases in a releases table of the folder's database: GBK text as blobs,
 * the banner captions and targets joined by "|", and the archive bytes. publish sets every stored
 * archive to NULL and inserts the new row in one transaction, so after a publish only the new row
 * holds an archive. latest reads the row with the highest id, and archive returns a release's
 * bytes only while that row still holds them. Each method holds m_mutex for the whole of its
 * statements.
 */
#include "server/sqlite_release_store.h"

#include "text/split.h"

#include <chrono>
#include <sqlite3.h>

namespace tastoria::server {
namespace {

// Text is GBK, so every text column is a blob. The banner lists are kept as the update page
// writes them, joined by "|".
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS releases (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    version      BLOB NOT NULL,
    number       BLOB NOT NULL,
    archive_name BLOB NOT NULL,
    archive_size INTEGER NOT NULL,
    captions     BLOB NOT NULL,
    targets      BLOB NOT NULL,
    published_ms INTEGER NOT NULL,
    archive      BLOB
);
)sql";

// The order of these columns is the order in which releaseOf reads them by index, so the two must
// change together.
constexpr const char* kReleaseColumns =
    "id, version, number, archive_name, archive_size, captions, targets, published_ms";

// Rebuilds links from the two "|"-joined columns; the archive column is left out here and read
// only by archive().
Release releaseOf(const SqliteStatement& row) {
    Release release;
    release.id = row.integer(0);
    release.version = row.bytes(1);
    release.number = row.bytes(2);
    release.archiveName = row.bytes(3);
    release.archiveSize = row.integer(4);
    release.links = {splitText(row.bytes(5), "|"), splitText(row.bytes(6), "|")};
    release.publishedMs = row.integer(7);
    return release;
}

// Wall-clock milliseconds since the epoch, used as a release's published_ms.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

SqliteReleaseStore::Opening SqliteReleaseStore::open(const std::string& dataFolder) {
    std::string error;
    SqliteConnection db = openServerTables(dataFolder, true, kSchema, error);
    if (!db) {
        return {nullptr, error};
    }
    return {std::unique_ptr<SqliteReleaseStore>(new SqliteReleaseStore(std::move(db))), {}};
}

// Returns the release as stored, with its new id, its measured size and its time, or nothing when
// any step or the commit fails.
std::optional<Release> SqliteReleaseStore::publish(const Release& release,
                                                   const std::string& archive) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_db.get());
    // Older archives are cleared inside the same transaction as the insert, so only the newest
    // release keeps its bytes.
    if (!transaction.open() || !executeSql(m_db.get(), "UPDATE releases SET archive = NULL")) {
        return std::nullopt;
    }
    SqliteStatement insert(m_db.get(),
                           "INSERT INTO releases (version, number, archive_name, archive_size, "
                           "captions, targets, published_ms, archive) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Release stored = release;
    // The size and time in the given release are overwritten: the size is the archive's byte count
    // and the time comes from the clock.
    stored.archiveSize = static_cast<std::int64_t>(archive.size());
    stored.publishedMs = nowMs();
    const std::string captions = joinText(release.links.captions, "|");
    const std::string targets = joinText(release.links.targets, "|");
    insert.bind(1, stored.version);
    insert.bind(2, stored.number);
    insert.bind(3, stored.archiveName);
    insert.bind(4, stored.archiveSize);
    insert.bind(5, captions);
    insert.bind(6, targets);
    insert.bind(7, stored.publishedMs);
    insert.bind(8, archive);
    if (insert.step() != SQLITE_DONE) {
        return std::nullopt;
    }
    // Read on the same connection before the commit, this is the AUTOINCREMENT id of the row just
    // inserted.
    stored.id = sqlite3_last_insert_rowid(m_db.get());
    if (!transaction.commit()) {
        return std::nullopt;
    }
    return stored;
}

// AUTOINCREMENT ids only grow, so the highest id is the last published release; an empty table or
// a failed step gives nothing.
std::optional<Release> SqliteReleaseStore::latest() {
    std::lock_guard lock(m_mutex);
    const std::string sql =
        std::string("SELECT ") + kReleaseColumns + " FROM releases ORDER BY id DESC LIMIT 1";
    SqliteStatement query(m_db.get(), sql.c_str());
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return releaseOf(query);
}

// A release whose archive a later publish cleared gives nothing, just like an id that does not
// exist.
std::optional<std::string> SqliteReleaseStore::archive(std::int64_t releaseId) {
    std::lock_guard lock(m_mutex);
    SqliteStatement query(m_db.get(),
                          "SELECT archive FROM releases WHERE id = ? AND archive IS NOT NULL");
    query.bind(1, releaseId);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.bytes(0);
}

} // namespace tastoria::server
