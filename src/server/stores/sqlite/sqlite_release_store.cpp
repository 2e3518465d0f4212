/*
 * Keeps published releases in one table, with text in blobs and each banner list joined by "|".
 * Opening adds the signature column to older tables. publish and restore both go through the
 * private insert inside a transaction under the mutex, and that insert also clears the archive of
 * every release but the newest, so after each insert only the newest release can still hold an
 * archive. latest, archive and archivePiece serve the download side, and releases lists them all
 * oldest first.
 */
#include "server/stores/sqlite/sqlite_release_store.h"

#include "server/stores/system_time.h"
#include "text/split.h"

#include <algorithm>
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
    archive      BLOB,
    signature    BLOB NOT NULL DEFAULT x''
);
)sql";

// The order here is the one releaseOf reads by index, 0 to 8.
constexpr const char* kReleaseColumns =
    "id, version, number, archive_name, archive_size, captions, targets, published_ms, signature";
// Releases with the same publish time are ordered by id, so the later insert counts as newer.
constexpr const char* kNewestFirst = " ORDER BY published_ms DESC, id DESC";

Release releaseOf(const SqliteStatement& row) {
    Release release;
    release.id = row.integer(0);
    release.version = row.bytes(1);
    release.number = row.bytes(2);
    release.archiveName = row.bytes(3);
    release.archiveSize = row.integer(4);
    // Captions and targets come back as two separate lists, each split on the same "|" that insert
    // joins them with.
    release.links = {splitText(row.bytes(5), "|"), splitText(row.bytes(6), "|")};
    release.publishedMs = row.integer(7);
    release.signature = row.bytes(8);
    return release;
}

bool hasSignatureColumn(sqlite3* db) {
    SqliteStatement column(db,
                           "SELECT 1 FROM pragma_table_info('releases') WHERE name = 'signature'");
    return column.step() == SQLITE_ROW;
}

// A release table made before signatures were kept gets their column (once, also when another
// process adds it at the same time).
bool addSignatureColumn(sqlite3* db) {
    // If another process adds the column between the first check and the ALTER, the ALTER fails,
    // and the second check then finds the column and still answers true.
    return hasSignatureColumn(db) ||
           executeSql(db, "ALTER TABLE releases ADD COLUMN signature BLOB NOT NULL DEFAULT x''") ||
           hasSignatureColumn(db);
}

} // namespace

SqliteReleaseStore::Opening SqliteReleaseStore::open(const std::string& dataFolder) {
    std::string error;
    SqliteConnection db = openServerTables(dataFolder, true, kSchema, error);
    if (!db) {
        return {nullptr, error};
    }
    if (!addSignatureColumn(db.get())) {
        return {nullptr, "cannot add the signatures to the releases of " + dataFolder + ": " +
                             sqlite3_errmsg(db.get())};
    }
    return {std::unique_ptr<SqliteReleaseStore>(new SqliteReleaseStore(std::move(db))), {}};
}

// This takes no lock and opens no transaction; publish and restore hold the mutex and an open
// transaction around it.
std::int64_t SqliteReleaseStore::insert(const Release& release,
                                        const std::optional<std::string>& archive) {
    SqliteStatement insert(m_db.get(),
                           "INSERT INTO releases (version, number, archive_name, archive_size, "
                           "captions, targets, published_ms, archive, signature) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string captions = joinText(release.links.captions, "|");
    const std::string targets = joinText(release.links.targets, "|");
    insert.bind(1, release.version);
    insert.bind(2, release.number);
    insert.bind(3, release.archiveName);
    insert.bind(4, release.archiveSize);
    insert.bind(5, captions);
    insert.bind(6, targets);
    insert.bind(7, release.publishedMs);
    // Without an archive, parameter 8 stays unbound, and SQLite stores an unbound parameter as
    // NULL.
    if (archive) {
        insert.bind(8, *archive);
    }
    insert.bind(9, release.signature);
    if (insert.step() != SQLITE_DONE) {
        return 0;
    }
    // The new row's id is read before the UPDATE below runs another statement; AUTOINCREMENT ids
    // start at 1, so 0 can mark failure.
    const std::int64_t id = sqlite3_last_insert_rowid(m_db.get());
    // The newest release is picked by the same order as latest. If a restored release is older
    // than one already stored, its own archive is cleared at once.
    const std::string drop =
        std::string("UPDATE releases SET archive = NULL WHERE archive IS NOT NULL AND id <> "
                    "(SELECT id FROM releases") +
        kNewestFirst + " LIMIT 1)";
    return executeSql(m_db.get(), drop.c_str()) ? id : 0;
}

std::optional<Release> SqliteReleaseStore::publish(const Release& release,
                                                   const std::string& archive) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_db.get());
    if (!transaction.open()) {
        return std::nullopt;
    }
    // max over an empty table still yields one row holding NULL, which is why an empty table
    // reaches isNull below rather than SQLITE_DONE.
    SqliteStatement last(m_db.get(), "SELECT max(published_ms) FROM releases");
    if (last.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    Release stored = release;
    stored.archiveSize = static_cast<std::int64_t>(archive.size());
    const std::int64_t now = systemMs();
    // The new time is always later than every stored one: with a stored maximum of 5000 and a
    // clock reading 4990, the release gets 5001, so newest-first order follows the order of
    // publishing.
    stored.publishedMs = last.isNull(0) ? now : std::max(now, last.integer(0) + 1);
    stored.id = insert(stored, archive);
    // The stored release is returned only if both the insert and the commit succeed; otherwise the
    // answer is nullopt.
    if (stored.id == 0 || !transaction.commit()) {
        return std::nullopt;
    }
    return stored;
}

StoreAnswer<std::optional<Release>> SqliteReleaseStore::latest() {
    std::lock_guard lock(m_mutex);
    const std::string sql =
        std::string("SELECT ") + kReleaseColumns + " FROM releases" + kNewestFirst + " LIMIT 1";
    SqliteStatement query(m_db.get(), sql.c_str());
    switch (query.step()) {
    case SQLITE_ROW:
        return {releaseOf(query)};
    case SQLITE_DONE:
        return {std::nullopt};
    default:
        return StoreAnswer<std::optional<Release>>::failed();
    }
}

StoreAnswer<std::optional<std::string>> SqliteReleaseStore::archive(std::int64_t releaseId) {
    std::lock_guard lock(m_mutex);
    SqliteStatement query(m_db.get(),
                          "SELECT archive FROM releases WHERE id = ? AND archive IS NOT NULL");
    query.bind(1, releaseId);
    switch (query.step()) {
    case SQLITE_ROW:
        // The query skips rows whose archive was cleared, so an older release answers nullopt like
        // a missing id.
        return {query.bytes(0)};
    case SQLITE_DONE:
        return {std::nullopt};
    default:
        return StoreAnswer<std::optional<std::string>>::failed();
    }
}

StoreAnswer<std::optional<std::string>>
SqliteReleaseStore::archivePiece(std::int64_t releaseId, std::size_t offset, std::size_t length) {
    using Answer = StoreAnswer<std::optional<std::string>>;
    std::lock_guard lock(m_mutex);
    // The blob is read in place, only the piece asked for.
    sqlite3_blob* blob = nullptr;
    // The last argument 0 opens the blob for reading only.
    const int opened =
        sqlite3_blob_open(m_db.get(), "main", "releases", "archive", releaseId, 0, &blob);
    if (opened != SQLITE_OK) {
        // On failure blob may still be null, and sqlite3_blob_close accepts a null handle without
        // harm.
        sqlite3_blob_close(blob);
        // No such row, or a row whose archive was dropped (NULL): no archive.
        return opened == SQLITE_ERROR ? Answer{std::nullopt} : Answer::failed();
    }
    const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    std::string piece;
    // The piece is clamped to the blob's end: a 10-byte archive read at offset 4 with length 100
    // gives 6 bytes. An offset at or past the end gives an empty string, not nullopt.
    if (offset < size) {
        piece.resize(std::min(length, size - offset));
        if (sqlite3_blob_read(blob, piece.data(), static_cast<int>(piece.size()),
                              static_cast<int>(offset)) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            return Answer::failed();
        }
    }
    sqlite3_blob_close(blob);
    return {std::move(piece)};
}

StoreAnswer<std::vector<Release>> SqliteReleaseStore::releases() {
    std::lock_guard lock(m_mutex);
    // This orders oldest first, the reverse of latest's order.
    const std::string sql =
        std::string("SELECT ") + kReleaseColumns + " FROM releases ORDER BY published_ms, id";
    SqliteStatement query(m_db.get(), sql.c_str());
    StoreAnswer<std::vector<Release>> found;
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) {
        found.value.push_back(releaseOf(query));
    }
    return step == SQLITE_DONE ? found : StoreAnswer<std::vector<Release>>::failed();
}

StoreAnswer<bool> SqliteReleaseStore::restore(const Release& release,
                                              const std::optional<std::string>& archive) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_db.get());
    if (!transaction.open()) {
        return StoreAnswer<bool>::failed();
    }
    // A release counts as already stored when its publish time, version, number and archive name
    // all match. Its id is not compared, and insert never writes it, so a restored release gets a
    // new id.
    SqliteStatement stored(m_db.get(),
                           "SELECT 1 FROM releases WHERE published_ms = ? AND version = ? AND "
                           "number = ? AND archive_name = ?");
    stored.bind(1, release.publishedMs);
    stored.bind(2, release.version);
    stored.bind(3, release.number);
    stored.bind(4, release.archiveName);
    const int found = stored.step();
    if (found == SQLITE_ROW) {
        // A match answers false and changes nothing.
        return {false};
    }
    // Unlike publish, restore keeps the release's own publish time and archive size.
    if (found != SQLITE_DONE || insert(release, archive) == 0 || !transaction.commit()) {
        return StoreAnswer<bool>::failed();
    }
    return {true};
}

} // namespace tastoria::server
