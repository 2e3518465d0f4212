/*
 * Keeps releases in tastoria.releases through statements prepared on each pooled connection by
 * prepare. Reads go through PostgresPool::run and oneRowAnswer. Publishing and restoring share
 * store(), which works in one transaction under an EXCLUSIVE table lock: it inserts the row, then
 * clears the archive of every release but the newest. publish takes its time from the database,
 * while restore keeps the given time and skips a release already stored with the same time,
 * version, number and archive name. Captions and targets are stored joined with "|" and split back
 * when read.
 */
#include "server/stores/postgres/postgres_release_store.h"

#include "text/split.h"

namespace tastoria::server {

namespace {

using Type = PostgresConnection::Type;
using Params = PostgresConnection::Params;

// The column order is the one releaseAt reads by index, 0 to 8.
const std::string kReleaseColumns =
    "id, version, number, archive_name, archive_size, captions, targets, published_ms, signature";
// Ties on time fall back to id, so exactly one row is the newest.
const std::string kNewestFirst = " ORDER BY published_ms DESC, id DESC";
// The archive column comes last, so it is the last parameter of both inserts.
const std::string kInsert = "INSERT INTO tastoria.releases (version, number, archive_name, "
                            "archive_size, captions, targets, signature, published_ms, archive) ";

// Built on the first call; a function-local static is initialized once even when threads race.
// Each entry gives the name run() is called with, the SQL and one type per parameter.
const std::vector<PostgresStatement>& preparedStatements() {
    // release_publish yields one row even on an empty table, because max without GROUP BY returns
    // one row, and coalesce turns its NULL into 0; with a newest time of 1000 and a database time
    // of 900 the row gets 1001. release_archive_piece takes a 1-based offset, since SQL substring
    // counts from 1.
    static const std::vector<PostgresStatement> statements = {
        {"release_latest",
         "SELECT " + kReleaseColumns + " FROM tastoria.releases" + kNewestFirst + " LIMIT 1",
         {}},
        {"release_all",
         "SELECT " + kReleaseColumns + " FROM tastoria.releases ORDER BY published_ms, id",
         {}},
        {"release_archive",
         "SELECT archive FROM tastoria.releases WHERE id = $1 AND archive IS NOT NULL",
         {Type::Integer}},
        // Only the piece is read: the archive is stored uncompressed (see the schema), so the
        // database reads the slice's pages alone.
        {"release_archive_piece",
         "SELECT substring(archive FROM $2::integer FOR $3::integer) FROM tastoria.releases "
         "WHERE id = $1 AND archive IS NOT NULL",
         {Type::Integer, Type::Integer, Type::Integer}},
        {"release_find",
         "SELECT 1 FROM tastoria.releases WHERE published_ms = $1 AND version = $2 AND "
         "number = $3 AND archive_name = $4",
         {Type::Integer, Type::Bytes, Type::Bytes, Type::Bytes}},
        // After every stored release, even when the database's clock went back.
        {"release_publish",
         kInsert + "SELECT $1, $2, $3, $4, $5, $6, $7, greatest(" + kDatabaseNowMs +
             ", coalesce(max(published_ms) + 1, 0)), $8 FROM tastoria.releases "
             "RETURNING id, published_ms",
         {Type::Bytes, Type::Bytes, Type::Bytes, Type::Integer, Type::Bytes, Type::Bytes,
          Type::Bytes, Type::Bytes}},
        {"release_restore",
         kInsert + "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id, published_ms",
         {Type::Bytes, Type::Bytes, Type::Bytes, Type::Integer, Type::Bytes, Type::Bytes,
          Type::Bytes, Type::Integer, Type::Bytes}},
        {"release_keep_latest_archive",
         "UPDATE tastoria.releases SET archive = NULL WHERE archive IS NOT NULL AND id <> "
         "(SELECT id FROM tastoria.releases" +
             kNewestFirst + " LIMIT 1)",
         {}},
    };
    return statements;
}

// A row read with kReleaseColumns.
Release releaseAt(const PostgresConnection::Result& result, int row) {
    Release release;
    release.id = result.integer(row, 0);
    release.version = result.bytes(row, 1);
    release.number = result.bytes(row, 2);
    release.archiveName = result.bytes(row, 3);
    release.archiveSize = result.integer(row, 4);
    // Captions and targets are stored joined with "|", as store writes them, and split back here.
    release.links = {splitText(result.bytes(row, 5), "|"), splitText(result.bytes(row, 6), "|")};
    release.publishedMs = result.integer(row, 7);
    release.signature = result.bytes(row, 8);
    return release;
}

} // namespace

PostgresReleaseStore::PostgresReleaseStore(std::shared_ptr<PostgresPool> pool)
    : m_pool(std::move(pool)) {}

bool PostgresReleaseStore::prepare(PostgresConnection& connection) {
    return prepareStatements(connection, preparedStatements());
}

StoreAnswer<std::optional<Release>>
PostgresReleaseStore::store(const Release& release, const std::optional<std::string>& archive,
                            bool restoring) {
    using Answer = StoreAnswer<std::optional<Release>>;
    PostgresPool::Lease connection = m_pool->acquire();
    if (!connection) {
        return Answer::failed();
    }
    PostgresTransaction transaction(*connection);
    // EXCLUSIVE mode blocks other writers but lets plain SELECTs go on, so a second publisher
    // waits and then sees the first one's row in max(published_ms) and as the newest.
    if (!transaction.open() ||
        !connection->execute("LOCK TABLE tastoria.releases IN EXCLUSIVE MODE")) {
        return Answer::failed();
    }
    // Checked under the table lock, so two restores of the same release cannot both miss it and
    // insert twice.
    if (restoring) {
        Params key;
        key.integer(release.publishedMs)
            .bytes(release.version)
            .bytes(release.number)
            .bytes(release.archiveName);
        PostgresConnection::Result found = connection->run("release_find", key);
        if (!found.ok()) {
            return Answer::failed();
        }
        if (found.rows() > 0) {
            // A release that is already stored gives nothing, not an unavailable answer.
            return {std::nullopt};
        }
    }
    const std::string captions = joinText(release.links.captions, "|");
    const std::string targets = joinText(release.links.targets, "|");
    Params params;
    params.bytes(release.version)
        .bytes(release.number)
        .bytes(release.archiveName)
        .integer(release.archiveSize)
        .bytes(captions)
        .bytes(targets)
        .bytes(release.signature);
    // The order must match the chosen statement: publish binds the archive as $8, while restore
    // binds the time as $8 and the archive as $9.
    if (restoring) {
        params.integer(release.publishedMs);
    }
    if (archive) {
        params.bytes(*archive);
    } else {
        // A release without an archive stores NULL, so release_archive finds nothing for it.
        params.null();
    }
    PostgresConnection::Result inserted =
        connection->run(restoring ? "release_restore" : "release_publish", params);
    // The trim runs after the insert in the same transaction: restoring a release older than the
    // newest one stored drops the restored archive at once.
    if (inserted.rows() != 1 || !connection->run("release_keep_latest_archive", Params()).ok() ||
        !transaction.commit()) {
        return Answer::failed();
    }
    Release stored = release;
    // Id and time come from RETURNING; for publish the time is the database's, not the caller's.
    stored.id = inserted.integer(0, 0);
    stored.publishedMs = inserted.integer(0, 1);
    return {stored};
}

std::optional<Release> PostgresReleaseStore::publish(const Release& release,
                                                     const std::string& archive) {
    Release sized = release;
    // The archive size is the real byte count, whatever the caller set. Taking .value drops the
    // unavailable flag, so a failure reads as no release.
    sized.archiveSize = static_cast<std::int64_t>(archive.size());
    return store(sized, archive, false).value;
}

StoreAnswer<std::optional<Release>> PostgresReleaseStore::latest() {
    return oneRowAnswer<Release>(m_pool->run("release_latest"),
                                 [](const auto& result) { return releaseAt(result, 0); });
}

StoreAnswer<std::optional<std::string>> PostgresReleaseStore::archive(std::int64_t releaseId) {
    Params params;
    params.integer(releaseId);
    // Only the newest release keeps an archive, so asking for an older one gives nothing.
    return oneRowAnswer<std::string>(m_pool->run("release_archive", params),
                                     [](const auto& result) { return result.bytes(0, 0); });
}

StoreAnswer<std::optional<std::string>>
PostgresReleaseStore::archivePiece(std::int64_t releaseId, std::size_t offset, std::size_t length) {
    Params params;
    // Turns the zero-based offset into SQL's 1-based one: offset 0 with length 100 reads bytes 1
    // to 100. An offset past the end gives an empty piece, not nothing.
    params.integer(releaseId)
        .integer(static_cast<std::int64_t>(offset) + 1)
        .integer(static_cast<std::int64_t>(length));
    return oneRowAnswer<std::string>(m_pool->run("release_archive_piece", params),
                                     [](const auto& result) { return result.bytes(0, 0); });
}

StoreAnswer<std::vector<Release>> PostgresReleaseStore::releases() {
    // Oldest first, by time and then by id.
    std::optional<PostgresConnection::Result> result = m_pool->run("release_all");
    if (!result) {
        return StoreAnswer<std::vector<Release>>::failed();
    }
    StoreAnswer<std::vector<Release>> found;
    for (int row = 0; row < result->rows(); ++row) {
        found.value.push_back(releaseAt(*result, row));
    }
    return found;
}

StoreAnswer<bool> PostgresReleaseStore::restore(const Release& release,
                                                const std::optional<std::string>& archive) {
    StoreAnswer<std::optional<Release>> stored = store(release, archive, true);
    // True only when a row was inserted; an already stored release gives false, and the
    // unavailable flag passes through from store's answer.
    return {stored.value.has_value(), stored.unavailable};
}

} // namespace tastoria::server
