#include "server/sqlite_score_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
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

TEST_F(SqliteScoreStoreTest, OpensOnlyAFolderThatWasMadeForIt) {
    EXPECT_FALSE(SqliteScoreStore::open(m_temp.file("none")).store);
    tastoria::test::writeFile(m_temp.file("scores.db"), "not a database");
    SqliteScoreStore::Opening opening = SqliteScoreStore::open(m_temp.path());
    EXPECT_FALSE(opening.store);
    EXPECT_FALSE(opening.error.empty());
}

} // namespace
} // namespace tastoria::server
