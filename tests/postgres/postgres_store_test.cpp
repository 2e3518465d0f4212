// The PostgreSQL store as the endpoints and the commands use it, on databases of the test
// program's own cluster.
#include "postgres/shared_cluster.h"
#include "server/stores/postgres/postgres_stores.h"
#include "text/gbk.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tastoria::server::test {
namespace {

// Tests the PostgreSQL score store, and the release and counter stores opened with it, each on a
// fresh database of the shared cluster. The fixture runs create before every test, so later opens
// find the tables. The tests check several things: writers are not blocked by another connection's
// open transaction, and version moves only on committed changes. Connections carry statement and
// idle timeouts, and init can run twice and at once and upgrades older schemas. Open errors never
// show the password, and a stopped cluster gives unavailable answers until the same store object
// reconnects. named and sum both repeat one digit 32 times, so named("a", '1') and sum('1') refer
// to the same score.
ServerFileName named(const std::string& name, char sumDigit) {
    return {name, gbk("小明"), gbk("普通单音"), std::string(32, sumDigit)};
}

std::string sum(char digit) {
    return std::string(32, digit);
}

// Each test gets its own database from freshDatabase, so rows never carry over between tests; an
// empty URL means the cluster could not provide one.
class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_url = freshDatabase();
        ASSERT_FALSE(m_url.empty());
        // An empty error string means create succeeded. Without it, open refuses with the "init
        // --store" message the cases below expect.
        ASSERT_EQ(PostgresScoreStore::create(m_url).error, "");
    }

    // EXPECT rather than ASSERT because gtest's ASSERT needs a void function; on failure the error
    // is logged and a null store is returned.
    std::unique_ptr<PostgresScoreStore> open(std::size_t connections = 1) {
        PostgresScoreStore::Opening opening = PostgresScoreStore::open(m_url, connections);
        EXPECT_TRUE(opening.store) << opening.error;
        return std::move(opening.store);
    }

    std::string m_url;
};

// Two stores with one connection each stand in for two servers sharing the database.
TEST_F(PostgresStoreTest, WritersDoNotWaitForOneAnotherAndChangesAreHeardOnlyOnceCommitted) {
    auto observer = open();
    auto writer = open();
    ASSERT_EQ(writer->add(named("a", '1'), "x", ScoreState::Pending), AddResult::Added);
    // A reachable store reports a version of zero or more; -1 means unavailable, as checked after
    // the cluster stops.
    const std::int64_t before = observer->version();
    ASSERT_GE(before, 0);
    // Another server's change, not committed yet.
    std::string error;
    auto other = PostgresConnection::connect(m_url, error);
    ASSERT_TRUE(other) << error;
    // BEGIN with no COMMIT leaves checksum '1' updated and locked. The add below touches checksum
    // '2', a different row, so it must not wait.
    ASSERT_TRUE(other->execute(
        ("BEGIN; UPDATE tastoria.scores SET state = 1 WHERE checksum = '" + sum('1') + "'")
            .c_str()));
    // A write meanwhile does not queue behind it.
    std::atomic<bool> done = false;
    // The add runs on its own thread so the main thread can notice a hang by polling done instead
    // of blocking.
    std::thread adding([&] {
        EXPECT_EQ(writer->add(named("b", '2'), "y", ScoreState::Pending), AddResult::Added);
        done = true;
    });
    // Polls every 5 ms for at most 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(done) << "the upload waited for another server's transaction";
    const std::int64_t added = observer->version();
    EXPECT_NE(added, before);
    // The open change is not heard until it commits.
    EXPECT_EQ(observer->version(), added);
    ASSERT_TRUE(other->execute("COMMIT"));
    // The join comes after COMMIT: a blocked add only finishes once the other transaction ends.
    adding.join();
    EXPECT_NE(observer->version(), added);
}

TEST_F(PostgresStoreTest, EveryConnectionBoundsItsStatementsAndIdleTransactions) {
    std::string error;
    auto connection = PostgresConnection::connect(m_url, error);
    ASSERT_TRUE(connection) << error;
    PostgresConnection::Result settings =
        connection->query("SELECT current_setting('statement_timeout'), "
                          "current_setting('idle_in_transaction_session_timeout')");
    ASSERT_EQ(settings.rows(), 1);
    // current_setting reports the timeouts each connection is given, 30 s per statement and 1 min
    // idle in a transaction.
    EXPECT_EQ(settings.bytes(0, 0), "30s");
    EXPECT_EQ(settings.bytes(0, 1), "1min");
    // A statement past the limit fails rather than holding its request.
    ASSERT_TRUE(connection->execute("SET statement_timeout = '50ms'"));
    PostgresConnection::Result slow = connection->query("SELECT pg_sleep(5)");
    EXPECT_FALSE(slow.ok());
    EXPECT_EQ(slow.errorCode(), "57014"); // query_canceled
}

TEST_F(PostgresStoreTest, InitRunsAgainAndAtOnceAndOpeningNeedsItsTables) {
    // Two servers' init at the same time, on tables made already.
    std::vector<std::string> errors(2);
    std::vector<std::thread> inits;
    for (std::string& error : errors) {
        // errors is sized before the threads start, so each thread writes only its own element and
        // the references stay valid.
        inits.emplace_back([&] { error = PostgresScoreStore::create(m_url).error; });
    }
    for (std::thread& init : inits) {
        init.join();
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"", ""}));
    ASSERT_TRUE(open());

    // A second fresh database on which create never ran, so it has no tables.
    std::string empty = freshDatabase();
    PostgresCluster& cluster = sharedCluster();
    std::string wrongPassword = empty;
    // Swaps the real password in the URL for a wrong one, so the server rejects the login.
    wrongPassword.replace(wrongPassword.find(PostgresCluster::kPassword),
                          std::string(PostgresCluster::kPassword).size(), "wrong-password");
    struct Case {
        const char* what;
        std::string url;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no tables", empty, "init --store"},
        {"nobody listening",
         "postgresql://scores:" + std::string(PostgresCluster::kPassword) + "@127.0.0.1:1/scores_1",
         "cannot reach the database postgresql://scores@127.0.0.1:1/scores_1: "},
        {"wrong password", wrongPassword, "password authentication failed"},
    };
    for (const Case& c : cases) {
        PostgresScoreStore::Opening opening = PostgresScoreStore::open(c.url, 4);
        EXPECT_FALSE(opening.store) << c.what;
        EXPECT_NE(opening.error.find(c.reason), std::string::npos)
            << c.what << ": " << opening.error;
        // Neither the real password nor the wrong one may appear in any error.
        EXPECT_EQ(opening.error.find(PostgresCluster::kPassword), std::string::npos) << c.what;
        EXPECT_EQ(opening.error.find("wrong-password"), std::string::npos) << c.what;
    }
    // The failed logins leave the shared cluster usable for later tests.
    EXPECT_TRUE(cluster.error().empty()) << cluster.error();
}

TEST_F(PostgresStoreTest, InitBringsTheTablesOfTheEarlierVersionUpToThisOne) {
    // A database of the version that kept only the scores.
    ASSERT_EQ(open()->add(named("a", '1'), "bytes a", ScoreState::Published), AddResult::Added);
    std::string error;
    auto connection = PostgresConnection::connect(m_url, error);
    ASSERT_TRUE(connection) << error;
    // Dropping two tables and setting schema_version to 1 recreates a database that kept only
    // scores.
    ASSERT_TRUE(connection->execute("DROP TABLE tastoria.releases, tastoria.visitors; "
                                    "UPDATE tastoria.store_info SET schema_version = 1"));

    // The third argument decides whether open may upgrade. With false an old schema is refused;
    // with true the missing tables are added.
    PostgresStores refused = PostgresStores::open(m_url, 1, false);
    EXPECT_FALSE(refused.scores);
    EXPECT_NE(refused.error.find("run init --store again"), std::string::npos) << refused.error;
    PostgresStores upgraded = PostgresStores::open(m_url, 1, true);
    ASSERT_TRUE(upgraded.scores) << upgraded.error;
    EXPECT_EQ(upgraded.scores->fileNames(ScoreState::Published).value.size(), 1u);
    // publish and addVisitor work, so the releases and visitors tables were created.
    EXPECT_TRUE(upgraded.releases->publish(Release{}, "PK"));
    EXPECT_TRUE(upgraded.counter->addVisitor(std::string(24, 'a'), 1).value);

    // A database of the version that kept no signatures: its releases stay, without one.
    ASSERT_TRUE(connection->execute("ALTER TABLE tastoria.releases DROP COLUMN signature; "
                                    "UPDATE tastoria.store_info SET schema_version = 2"));
    EXPECT_FALSE(PostgresStores::open(m_url, 1, false).releases);
    PostgresStores signing = PostgresStores::open(m_url, 1, true);
    ASSERT_TRUE(signing.releases) << signing.error;
    ASSERT_TRUE(signing.releases->latest().value);
    // The release published above survives the column being added back, with an empty signature.
    EXPECT_EQ(signing.releases->latest().value->signature, "");

    // A later version's tables are left alone.
    // A database whose changes were counted in one row gets the trigger that notifies instead.
    ASSERT_TRUE(connection->execute(
        "DROP TRIGGER scores_notified ON tastoria.scores; "
        "CREATE TRIGGER scores_changed AFTER INSERT OR UPDATE OR DELETE ON tastoria.scores "
        "FOR EACH ROW EXECUTE FUNCTION tastoria.count_change(); "
        "UPDATE tastoria.store_info SET schema_version = 3"));
    EXPECT_FALSE(PostgresStores::open(m_url, 1, false).scores);
    PostgresStores notifying = PostgresStores::open(m_url, 1, true);
    ASSERT_TRUE(notifying.scores) << notifying.error;
    // tgisinternal excludes constraint triggers, so exactly one user trigger should remain after
    // the upgrade.
    PostgresConnection::Result triggers = connection->query(
        "SELECT tgname FROM pg_trigger WHERE tgrelid = 'tastoria.scores'::regclass AND "
        "NOT tgisinternal");
    ASSERT_EQ(triggers.rows(), 1);
    EXPECT_EQ(triggers.bytes(0, 0), "scores_notified");

    // A later version's tables are left alone.
    ASSERT_TRUE(connection->execute("UPDATE tastoria.store_info SET schema_version = 5"));
    // Version 5 is newer than this code knows, so both modes refuse and name another version.
    for (bool create : {false, true}) {
        PostgresStores later = PostgresStores::open(m_url, 1, create);
        EXPECT_FALSE(later.scores);
        EXPECT_NE(later.error.find("another version"), std::string::npos) << later.error;
    }
}

TEST_F(PostgresStoreTest, AStoppedDatabaseIsUnavailableNotEmptyAndTheStoreReconnects) {
    PostgresCluster& cluster = sharedCluster();
    PostgresStores stores = PostgresStores::open(m_url, 4, false);
    ASSERT_TRUE(stores.scores) << stores.error;
    PostgresScoreStore* store = stores.scores.get();
    ASSERT_EQ(store->add(named("a", '1'), "bytes a", ScoreState::Published), AddResult::Added);
    // The joined file name is the key publishedBytes looks up.
    const std::string name = joinServerFileName(named("a", '1'));
    ASSERT_EQ(store->fileNames(ScoreState::Published).value.size(), 1u);
    std::optional<Release> release = stores.releases->publish(Release{}, "PK");
    ASSERT_TRUE(release);
    const std::string visitor(24, 'v');
    ASSERT_TRUE(stores.counter->addVisitor(visitor, 1).value);

    ASSERT_TRUE(cluster.stop());
    EXPECT_TRUE(store->fileNames(ScoreState::Published).unavailable);
    EXPECT_TRUE(store->scores(ScoreState::Pending).unavailable);
    EXPECT_TRUE(store->publishedBytes(name).unavailable);
    EXPECT_TRUE(store->approve(sum('1')).unavailable);
    EXPECT_TRUE(store->remove(sum('1')).unavailable);
    EXPECT_TRUE(store->records(0, 10).unavailable);
    EXPECT_TRUE(store->restore({}).unavailable);
    // Writes report Failed or false rather than unavailable; version reports -1.
    EXPECT_EQ(store->add(named("b", '2'), "x", ScoreState::Pending), AddResult::Failed);
    EXPECT_EQ(store->version(), -1);
    // The releases and the visitors share the scores' connections, and their fate.
    EXPECT_TRUE(stores.releases->latest().unavailable);
    EXPECT_TRUE(stores.releases->archive(release->id).unavailable);
    EXPECT_TRUE(stores.releases->releases().unavailable);
    EXPECT_TRUE(stores.releases->restore(Release{}, std::nullopt).unavailable);
    EXPECT_FALSE(stores.releases->publish(Release{}, "PK"));
    EXPECT_TRUE(stores.counter->addVisitor(std::string(24, 'w'), 2).unavailable);
    EXPECT_TRUE(stores.counter->markSeen(visitor, 2).unavailable);
    EXPECT_TRUE(stores.counter->countSince(0).unavailable);
    EXPECT_TRUE(stores.counter->visitors(0).unavailable);
    EXPECT_FALSE(stores.counter->restoreVisitors({{visitor, 3}}));

    ASSERT_TRUE(cluster.start());
    // The same store object, without a restart: it connects again within a second or two.
    StoreAnswer<std::optional<std::string>> bytes =
        StoreAnswer<std::optional<std::string>>::failed();
    // Up to 100 tries 50 ms apart, about 5 s, for the same object to reconnect.
    for (int wait = 0; wait < 100 && bytes.unavailable; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bytes = store->publishedBytes(name);
    }
    EXPECT_EQ(bytes.value, "bytes a");
    EXPECT_EQ(store->add(named("b", '2'), "x", ScoreState::Pending), AddResult::Added);
    // Pending holds one score: b's add succeeds only now, because its earlier add failed.
    EXPECT_EQ(store->fileNames(ScoreState::Pending).value.size(), 1u);
    EXPECT_EQ(stores.releases->archive(release->id).value, "PK");
    EXPECT_TRUE(stores.counter->markSeen(visitor, 4).value);
    // Only visitor v is counted. w's add failed while the cluster was stopped, and v's markSeen at
    // 4 counts it since 0.
    EXPECT_EQ(stores.counter->countSince(0).value, 1);
}

} // namespace
} // namespace tastoria::server::test
