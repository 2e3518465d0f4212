/*
 * Opens the PostgreSQL stores of a score server. It first makes one connection on its own,
 * optionally runs the schema script, and accepts the database only if its store_info row holds
 * exactly kSchemaVersion. That checked connection then becomes the first connection of a pool, and
 * the pool readies each new connection with the prepare function of all four stores. The four
 * stores are built on that one pool, so a request uses one connection whichever store it needs.
 * Any failure returns an object that holds only the reason, worded with the shown form of the url.
 */
#include "server/stores/postgres/postgres_stores.h"

namespace tastoria::server {

namespace {

// 1: the scores; 2: also the releases and the online counter's visitors; 3: also the releases'
// signatures, the moderators' accounts, sessions and sign-in attempts, and the review log; 4: a
// change of the scores is notified on commit instead of counted in one row.
constexpr int kSchemaVersion = 4;

// Several servers may run init at once: the advisory lock makes them take turns, and every
// step is a no-op when done before. Text is GBK, so every name is bytea.
constexpr const char* kSchema = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(7461737);
CREATE SCHEMA IF NOT EXISTS tastoria;
CREATE TABLE IF NOT EXISTS tastoria.scores (
    checksum     text PRIMARY KEY,
    name         bytea NOT NULL,
    author       bytea NOT NULL,
    category     bytea NOT NULL,
    file_name    bytea NOT NULL,
    state        smallint NOT NULL CHECK (state IN (0, 1)),
    uploaded_ms  bigint NOT NULL,
    published_ms bigint,
    seq          bigint GENERATED ALWAYS AS IDENTITY UNIQUE,
    bytes        bytea NOT NULL
);
-- Score files compressed with lz4, where the server has it, take about as little room as with
-- the default and are written several times faster.
DO $$ BEGIN
    EXECUTE 'ALTER TABLE tastoria.scores ALTER COLUMN bytes SET COMPRESSION lz4';
EXCEPTION WHEN OTHERS THEN NULL;
END $$;
CREATE INDEX IF NOT EXISTS scores_by_file_name ON tastoria.scores (file_name);
CREATE INDEX IF NOT EXISTS scores_by_state ON tastoria.scores (state, published_ms, uploaded_ms);
CREATE TABLE IF NOT EXISTS tastoria.changes (
    id      integer PRIMARY KEY CHECK (id = 1),
    version bigint NOT NULL
);
INSERT INTO tastoria.changes VALUES (1, 0) ON CONFLICT DO NOTHING;
-- Every change of a score notifies the servers, once its transaction commits (the
-- notifications of one transaction are sent as one; a statement that changes nothing sends
-- none). No row is written, so writers do not wait for one another.
CREATE OR REPLACE FUNCTION tastoria.count_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('tastoria_scores', '');
    RETURN NULL;
END $$;
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'scores_notified'
                   AND tgrelid = 'tastoria.scores'::regclass) THEN
        DROP TRIGGER IF EXISTS scores_changed ON tastoria.scores;
        CREATE TRIGGER scores_notified AFTER INSERT OR UPDATE OR DELETE ON tastoria.scores
            FOR EACH ROW EXECUTE FUNCTION tastoria.count_change();
    END IF;
END $$;
-- The releases of the update page; only the latest keeps its archive. The banner lists are kept
-- as the update page writes them, joined by "|". An archive is a ZIP file, which does not
-- compress: it is stored as it is.
CREATE TABLE IF NOT EXISTS tastoria.releases (
    id           bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    version      bytea NOT NULL,
    number       bytea NOT NULL,
    archive_name bytea NOT NULL,
    archive_size bigint NOT NULL,
    captions     bytea NOT NULL,
    targets      bytea NOT NULL,
    published_ms bigint NOT NULL,
    archive      bytea
);
ALTER TABLE tastoria.releases ALTER COLUMN archive SET STORAGE EXTERNAL;
-- The archive's minisign signature, served beside it.
ALTER TABLE tastoria.releases ADD COLUMN IF NOT EXISTS signature bytea NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS releases_by_time ON tastoria.releases (published_ms, id);
-- The online counter's visitors and when each was last seen.
CREATE TABLE IF NOT EXISTS tastoria.visitors (
    id           text PRIMARY KEY,
    last_seen_ms bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS visitors_by_time ON tastoria.visitors (last_seen_ms);
-- The moderators of the web pages. Their names are UTF-8 text, unlike the scores' GBK names.
CREATE TABLE IF NOT EXISTS tastoria.accounts (
    name          text PRIMARY KEY,
    password_hash text NOT NULL,
    created_ms    bigint NOT NULL
);
CREATE TABLE IF NOT EXISTS tastoria.sessions (
    id_hash    text PRIMARY KEY,
    name       text NOT NULL REFERENCES tastoria.accounts (name) ON DELETE CASCADE,
    csrf_token text NOT NULL,
    expires_ms bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON tastoria.sessions (expires_ms);
CREATE TABLE IF NOT EXISTS tastoria.sign_in_attempts (
    id      bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    address text NOT NULL,
    name    text NOT NULL,
    at_ms   bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS sign_in_attempts_by_address ON tastoria.sign_in_attempts (address, at_ms);
-- What moderators did, with the names as they were: a removed score leaves nothing else behind.
CREATE TABLE IF NOT EXISTS tastoria.review_log (
    id        bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    at_ms     bigint NOT NULL,
    moderator text NOT NULL,
    action    smallint NOT NULL,
    checksum  text NOT NULL,
    name      bytea NOT NULL,
    author    bytea NOT NULL,
    category  bytea NOT NULL
);
CREATE TABLE IF NOT EXISTS tastoria.store_info (
    id             integer PRIMARY KEY CHECK (id = 1),
    schema_version integer NOT NULL
);
INSERT INTO tastoria.store_info VALUES (1, 4) ON CONFLICT (id) DO UPDATE
    SET schema_version = 4 WHERE tastoria.store_info.schema_version < 4;
COMMIT;
)sql";

} // namespace

// Every check runs on a single connection before any pool exists. A database that cannot be
// reached, or that holds the wrong tables, therefore fails with one reason and no pool is made.
PostgresStores PostgresStores::open(const std::string& url, std::size_t connections, bool create) {
    // Only error is set on the result, so the four store pointers stay empty and stopStatements
    // has no target.
    auto failed = [](std::string why) {
        PostgresStores stores;
        stores.error = std::move(why);
        return stores;
    };
    // The messages use this shown form and never url itself, so the password stays out of them.
    std::string shown = shownDatabaseUrl(url);
    std::string why;
    std::unique_ptr<PostgresConnection> connection = PostgresConnection::connect(url, why);
    if (!connection) {
        return failed("cannot reach the database " + shown + ": " + why);
    }
    // The script runs in one transaction behind an advisory lock, and each step checks before it
    // acts, so running it again or from several servers at once still leaves one schema. It writes
    // schema_version 4 only over a lower value, so the 4s in it must change together with
    // kSchemaVersion.
    if (create && !connection->execute(kSchema)) {
        return failed("cannot set up the tables in " + shown + ": " + connection->error());
    }
    // The version is read even right after the script runs, so a database that is already at a
    // newer version still fails below.
    PostgresConnection::Result info =
        connection->query("SELECT schema_version FROM tastoria.store_info WHERE id = 1");
    if (!info.ok()) {
        std::string code = info.errorCode();
        if (code == "42P01" || code == "3F000") { // no such table, no such schema
            return failed(shown + " holds no score server tables (make them with init --store "
                                  "first)");
        }
        return failed("cannot read " + shown + ": " + connection->error());
    }
    // A missing row counts as version 0. Traced through the checks: 0 and 5 fail as another
    // version, 3 fails as an earlier version with a hint to run init again, and only 4 passes.
    const std::int64_t version = info.rows() == 1 ? info.integer(0, 0) : 0;
    if (version > 0 && version < kSchemaVersion) {
        return failed(shown + " holds the score server tables of an earlier version (run init "
                              "--store again to bring them up to this one)");
    }
    if (version != kSchemaVersion) {
        return failed(shown + " holds score server tables of another version");
    }
    // Each connection the pool makes is readied by all four prepare functions, and the chain stops
    // at the first one that fails. Any store can then run its prepared statements on whichever
    // connection a request gets.
    auto pool = std::make_shared<PostgresPool>(url, connections, [](PostgresConnection& made) {
        return PostgresScoreStore::prepare(made) && PostgresReleaseStore::prepare(made) &&
               PostgresCounterStore::prepare(made) && PostgresAccountStore::prepare(made);
    });
    // The checked connection becomes one of the pool's own, so no second connection is made for
    // it. Readying it can fail, and that failure is reported with the pool's last error.
    if (!pool->adopt(std::move(connection))) {
        return failed("cannot use the tables in " + shown + ": " + pool->lastError());
    }
    PostgresStores stores;
    // All four stores get the same pool, which lives as long as any of them or stopStatements
    // does.
    stores.scores = std::make_unique<PostgresScoreStore>(pool);
    stores.releases = std::make_unique<PostgresReleaseStore>(pool);
    stores.counter = std::make_unique<PostgresCounterStore>(pool);
    stores.accounts = std::make_unique<PostgresAccountStore>(pool);
    // The lambda keeps its own share of the pool, so it can still stop statements after the stores
    // are gone.
    stores.stopStatements = [pool] {
        pool->stopStatements();
    };
    return stores;
}

} // namespace tastoria::server
