#include "server/stores/sqlite/sqlite_score_store.h"
#include "support/test_support.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace tastoria::server {
namespace {

ServerFileName named(const std::string& name, char sumDigit) {
    return {name, "author", "cat", std::string(32, sumDigit)};
}

class SqliteScoreStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteScoreStore> openStore() {
        SqliteScoreStore::Opening opening = SqliteScoreStore::create(m_temp.file("data"));
        EXPECT_TRUE(opening.store) << opening.error;
        return std::move(opening.store);
    }

    tastoria::test::TempDir m_temp;
};

// What SQLite's planner does with a statement on the store's database, one line a step.
std::string queryPlan(const std::string& databasePath, std::string_view sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // With statistics, as an operator's ANALYZE would leave them.
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    std::string explain = "EXPLAIN QUERY PLAN " + std::string(sql);
    sqlite3_stmt* statement = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db, explain.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
            plan += "\n";
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return plan;
}

TEST_F(SqliteScoreStoreTest, ADownloadIsLookedUpOnTheFileNameIndex) {
    auto store = openStore();
    std::vector<NewScore> scores;
    for (char digit = '0'; digit <= '9'; ++digit) {
        scores.push_back({named(std::string(1, digit), digit), "bytes"});
    }
    ASSERT_EQ(store->addAll(scores, ScoreState::Published).size(), scores.size());
    std::string plan = queryPlan(SqliteScoreStore::databasePath(m_temp.file("data")),
                                 SqliteScoreStore::publishedBytesQuery());
    EXPECT_NE(plan.find("USING INDEX scores_by_file_name (file_name=?)"), std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
    EXPECT_EQ(store->publishedBytes(joinServerFileName(named("7", '7'))).value, "bytes");
}

TEST_F(SqliteScoreStoreTest, ReadersOnManyThreadsReadBesideAnOpenWrite) {
    auto store = openStore();
    ASSERT_EQ(store->add(named("a", '1'), "bytes a", ScoreState::Published), AddResult::Added);
    // An administration command holds a write transaction open meanwhile.
    sqlite3* admin = nullptr;
    sqlite3_open_v2(SqliteScoreStore::databasePath(m_temp.file("data")).c_str(), &admin,
                    SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(admin, "BEGIN IMMEDIATE; DELETE FROM scores", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                wrong +=
                    store->publishedBytes(joinServerFileName(named("a", '1'))).value != "bytes a";
                wrong += store->fileNames(ScoreState::Published).value.size() != 1;
                wrong += store->publishedBytes("missing").value != std::nullopt;
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong, 0);
    sqlite3_exec(admin, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(admin);
}

TEST_F(SqliteScoreStoreTest, OpensOnlyAFolderThatWasMadeForIt) {
    EXPECT_FALSE(SqliteScoreStore::open(m_temp.file("none")).store);
    tastoria::test::writeFile(m_temp.file("scores.db"), "not a database");
    SqliteScoreStore::Opening opening = SqliteScoreStore::open(m_temp.path());
    EXPECT_FALSE(opening.store);
    EXPECT_FALSE(opening.error.empty());
}

} // namespace
} // namespace tastoria::server
