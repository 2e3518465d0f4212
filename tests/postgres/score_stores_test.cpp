// The score store as the endpoints and the commands use it, written once and run on both kinds
// of store a server can keep its scores in: a data folder (SQLite) and a database of the test
// program's own cluster (PostgreSQL).
#include "postgres/shared_cluster.h"
#include "server/stores/store_location.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tastoria::server::test {
namespace {

ServerFileName named(const std::string& name, char sumDigit) {
    return {name, gbk("小明"), gbk("普通单音"), std::string(32, sumDigit)};
}

std::string sum(char digit) {
    return std::string(32, digit);
}

std::string joined(const std::string& name, char sumDigit) {
    return joinServerFileName(named(name, sumDigit));
}

// true: a database; false: a data folder.
class ScoreStoresTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_where = GetParam() ? freshDatabase() : m_temp.file("data");
        ASSERT_FALSE(m_where.empty());
        m_opened = StoreLocation(m_where).create();
        ASSERT_TRUE(m_opened.store) << m_opened.error;
    }

    ScoreStore& store() { return *m_opened.store; }

    tastoria::test::TempDir m_temp;
    std::string m_where;
    OpenedStore m_opened;
};

TEST_P(ScoreStoresTest, OneChecksumIsOneScoreInEitherState) {
    // GBK names and file bytes that are no text at all are kept byte for byte.
    const std::string fileBytes("\x00\xff\x81\x40 score", 10);
    EXPECT_EQ(store().add(named(gbk("小星星"), '1'), fileBytes, ScoreState::Pending),
              AddResult::Added);
    EXPECT_EQ(store().add(named("other name", '1'), "x", ScoreState::Pending),
              AddResult::Duplicate);
    EXPECT_EQ(store().add(named("a", '1'), "x", ScoreState::Published), AddResult::Duplicate);
    EXPECT_EQ(store().addAll({{named("b", '2'), "bytes b"}, {named("c", '1'), "x"}},
                             ScoreState::Published),
              (std::vector<AddResult>{AddResult::Added, AddResult::Duplicate}));
    EXPECT_EQ(store().fileNames(ScoreState::Pending).value,
              std::vector<std::string>{joined(gbk("小星星"), '1')});
    EXPECT_EQ(store().fileNames(ScoreState::Published).value,
              std::vector<std::string>{joined("b", '2')});
    StoreAnswer<std::vector<StoredScore>> pending = store().scores(ScoreState::Pending);
    ASSERT_EQ(pending.value.size(), 1u);
    EXPECT_EQ(pending.value[0].fileName, named(gbk("小星星"), '1'));
    // Upload times are the store's clock, which is this machine's here.
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    EXPECT_NEAR(static_cast<double>(pending.value[0].uploadedMs), static_cast<double>(now), 60e3);

    // Only published scores are handed out, and only under their exact name; an unknown name
    // is nothing, not a failure.
    EXPECT_EQ(store().publishedBytes(joined("b", '2')).value, "bytes b");
    for (const std::string& unknown : {joined(gbk("小星星"), '1'), joined("B", '2')}) {
        StoreAnswer<std::optional<std::string>> bytes = store().publishedBytes(unknown);
        EXPECT_FALSE(bytes.value) << unknown;
        EXPECT_FALSE(bytes.unavailable) << unknown;
    }
    ASSERT_TRUE(store().approve(sum('1')).value);
    EXPECT_EQ(store().publishedBytes(joined(gbk("小星星"), '1')).value, fileBytes);
}

TEST_P(ScoreStoresTest, ReviewMovesPendingScoresAndListsStayNewestFirst) {
    for (char digit : {'1', '2', '3'}) {
        ASSERT_EQ(store().add(named(std::string(1, digit), digit), "x", ScoreState::Pending),
                  AddResult::Added);
        // Upload times a millisecond apart at least, so the order is theirs.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(store().fileNames(ScoreState::Pending).value,
              (std::vector<std::string>{joined("3", '3'), joined("2", '2'), joined("1", '1')}));
    // Each change gives the score it acted on, nothing when there was none.
    EXPECT_EQ(store().approve(sum('1')).value->fileName, named("1", '1'));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(store().approve(sum('3')).value);
    EXPECT_FALSE(store().approve(sum('3')).value); // published already
    EXPECT_FALSE(store().reject(sum('3')).value);  // only pending ones are rejected
    EXPECT_EQ(store().reject(sum('2')).value->fileName, named("2", '2'));
    EXPECT_FALSE(store().approve(sum('2')).value);
    // A checksum no client could send names nothing, and is no failure.
    StoreAnswer<std::optional<StoredScore>> typed = store().approve("no such\xff sum");
    EXPECT_FALSE(typed.value);
    EXPECT_FALSE(typed.unavailable);
    // Published by the time of approval: 3 before 1.
    EXPECT_EQ(store().fileNames(ScoreState::Published).value,
              (std::vector<std::string>{joined("3", '3'), joined("1", '1')}));
    EXPECT_EQ(store().remove(sum('3')).value->fileName, named("3", '3'));
    EXPECT_FALSE(store().remove(sum('3')).value);
    EXPECT_EQ(store().scores(ScoreState::Published).value.size(), 1u);
    EXPECT_TRUE(store().scores(ScoreState::Pending).value.empty());
}

TEST_P(ScoreStoresTest, AChangeThroughAnotherConnectionChangesTheVersion) {
    const std::int64_t start = store().version();
    ASSERT_GE(start, 0);
    // Another server, or an administration command of another process, on the same store.
    OpenedStore other = StoreLocation(m_where).open();
    ASSERT_TRUE(other.store) << other.error;
    ASSERT_EQ(other.store->add(named("a", '1'), "x", ScoreState::Pending), AddResult::Added);
    const std::int64_t added = store().version();
    EXPECT_NE(added, start);
    EXPECT_EQ(store().version(), added);
    // What changes nothing keeps the version, and so every server's kept lists.
    EXPECT_EQ(other.store->add(named("a", '1'), "x", ScoreState::Pending), AddResult::Duplicate);
    EXPECT_FALSE(other.store->approve(sum('9')).value);
    EXPECT_EQ(store().version(), added);
    ASSERT_TRUE(other.store->approve(sum('1')).value);
    EXPECT_NE(store().version(), added);
    // The change lasts beyond the connection that made it.
    other = {};
    m_opened = {};
    OpenedStore again = StoreLocation(m_where).open();
    ASSERT_TRUE(again.store) << again.error;
    EXPECT_EQ(again.store->fileNames(ScoreState::Published).value.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ScoreStoresTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                             return kind.param ? "Database" : "DataFolder";
                         });

} // namespace
} // namespace tastoria::server::test
