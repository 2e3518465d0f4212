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

TEST_F(SqliteScoreStoreTest, OneChecksumIsOneScoreInEitherState) {
    auto store = openStore();
    EXPECT_EQ(store->add(named("a", '1'), "bytes a", ScoreState::Pending), AddResult::Added);
    EXPECT_EQ(store->add(named("other name", '1'), "x", ScoreState::Pending), AddResult::Duplicate);
    EXPECT_EQ(store->add(named("a", '1'), "x", ScoreState::Published), AddResult::Duplicate);
    EXPECT_EQ(store->addAll({{named("b", '2'), "bytes b"}, {named("c", '1'), "x"}},
                            ScoreState::Published),
              (std::vector<AddResult>{AddResult::Added, AddResult::Duplicate}));
    EXPECT_EQ(store->fileNames(ScoreState::Pending).value,
              std::vector<std::string>{joinServerFileName(named("a", '1'))});
    EXPECT_EQ(store->fileNames(ScoreState::Published).value,
              std::vector<std::string>{joinServerFileName(named("b", '2'))});
    // Only published scores are handed out, and only under their exact name.
    EXPECT_EQ(store->publishedBytes(joinServerFileName(named("b", '2'))).value, "bytes b");
    EXPECT_FALSE(store->publishedBytes(joinServerFileName(named("a", '1'))).value);
    EXPECT_FALSE(store->publishedBytes(joinServerFileName(named("B", '2'))).value);
}

TEST_F(SqliteScoreStoreTest, ReviewMovesPendingScoresAndListsStayNewestFirst) {
    auto store = openStore();
    for (char digit : {'1', '2', '3'}) {
        ASSERT_EQ(store->add(named(std::string(1, digit), digit), "x", ScoreState::Pending),
                  AddResult::Added);
    }
    EXPECT_EQ(store->fileNames(ScoreState::Pending).value,
              (std::vector<std::string>{joinServerFileName(named("3", '3')),
                                        joinServerFileName(named("2", '2')),
                                        joinServerFileName(named("1", '1'))}));
    ASSERT_TRUE(store->approve(std::string(32, '1')).value);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(store->approve(std::string(32, '3')).value);
    EXPECT_FALSE(store->approve(std::string(32, '3')).value); // published already
    EXPECT_FALSE(store->reject(std::string(32, '3')).value);  // only pending ones are rejected
    EXPECT_EQ(store->reject(std::string(32, '2')).value->fileName, named("2", '2'));
    EXPECT_FALSE(store->approve(std::string(32, '2')).value);
    // Published by the time of approval: 3 after 1.
    EXPECT_EQ(store->fileNames(ScoreState::Published).value,
              (std::vector<std::string>{joinServerFileName(named("3", '3')),
                                        joinServerFileName(named("1", '1'))}));
    EXPECT_TRUE(store->remove(std::string(32, '3')).value);
    EXPECT_FALSE(store->remove(std::string(32, '3')).value);
    EXPECT_EQ(store->scores(ScoreState::Published).value.size(), 1u);
    EXPECT_TRUE(store->scores(ScoreState::Pending).value.empty());
}

TEST_F(SqliteScoreStoreTest, ChangesByAnotherConnectionChangeTheVersionAndLast) {
    auto server = openStore();
    std::int64_t before = server->version();
    {
        // An administration command of another process, on the same folder.
        auto admin = SqliteScoreStore::open(m_temp.file("data"));
        ASSERT_TRUE(admin.store) << admin.error;
        ASSERT_EQ(admin.store->add(named("a", '1'), "x", ScoreState::Published), AddResult::Added);
    }
    std::int64_t after = server->version();
    EXPECT_NE(after, before);
    EXPECT_EQ(server->version(), after);
    server.reset();
    EXPECT_EQ(openStore()->fileNames(ScoreState::Published).value.size(), 1u);
}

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
