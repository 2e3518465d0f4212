// The releases of the update page and the online counter's visitors, on both kinds of store a
// server can keep them in: a data folder and a database of the test program's own cluster.
#include "postgres/shared_cluster.h"
#include "server/stores/store_location.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tastoria::server::test {
namespace {

constexpr std::int64_t kHour = 60 * 60 * 1000;

Release release(const std::string& version, const std::string& number) {
    Release made;
    made.version = gbk(version);
    made.number = number;
    made.archiveName = "tastoria-" + number + ".zip";
    made.links = {{gbk("论坛"), gbk("曲谱")}, {"http://a/", "https://b/x?y=1"}};
    made.signature = "untrusted comment: signature of " + number + "\nRUT...\n";
    return made;
}

// What a store keeps of a release, but its id.
void expectSameRelease(const Release& stored, const Release& expected) {
    EXPECT_EQ(stored.version, expected.version);
    EXPECT_EQ(stored.number, expected.number);
    EXPECT_EQ(stored.archiveName, expected.archiveName);
    EXPECT_EQ(stored.archiveSize, expected.archiveSize);
    EXPECT_EQ(stored.links, expected.links);
    EXPECT_EQ(stored.publishedMs, expected.publishedMs);
    EXPECT_EQ(stored.signature, expected.signature);
}

std::vector<Visitor> sorted(std::vector<Visitor> visitors) {
    std::sort(visitors.begin(), visitors.end(),
              [](const Visitor& a, const Visitor& b) { return a.id < b.id; });
    return visitors;
}

// true: a database; false: a data folder.
class ReleaseAndCounterStoresTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string where = GetParam() ? freshDatabase() : m_temp.file("data");
        ASSERT_FALSE(where.empty());
        m_opened = StoreLocation(where).create();
        ASSERT_TRUE(m_opened.releases && m_opened.counter) << m_opened.error;
    }

    ReleaseStore& releases() { return *m_opened.releases; }
    CounterStore& counter() { return *m_opened.counter; }

    tastoria::test::TempDir m_temp;
    OpenedStore m_opened;
};

TEST_P(ReleaseAndCounterStoresTest, TheLatestReleaseIsOfferedWithTheOnlyArchiveKept) {
    StoreAnswer<std::optional<Release>> none = releases().latest();
    EXPECT_FALSE(none.value);
    EXPECT_FALSE(none.unavailable);

    const std::string firstArchive("PK\x03\x04\x00\xff first", 12);
    std::optional<Release> first =
        releases().publish(release("4.0.4 正式版", "1000.5"), firstArchive);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->archiveSize, 12);
    std::optional<Release> second = releases().publish(release("4.0.5", "1000.6"), "PK second");
    ASSERT_TRUE(second);
    EXPECT_GT(second->publishedMs, first->publishedMs);
    ASSERT_TRUE(releases().latest().value);
    expectSameRelease(*releases().latest().value, *second);
    EXPECT_EQ(releases().archive(second->id).value, "PK second");
    EXPECT_FALSE(releases().archive(first->id).value);
    // The archive in pieces, as it is served: short at its end, empty past it.
    EXPECT_EQ(releases().archivePiece(second->id, 0, 4).value, "PK s");
    EXPECT_EQ(releases().archivePiece(second->id, 3, 100).value, "second");
    EXPECT_EQ(releases().archivePiece(second->id, 9, 4).value, "");
    EXPECT_FALSE(releases().archivePiece(first->id, 0, 4).value);
    EXPECT_FALSE(releases().archivePiece(second->id + 100, 0, 4).value);

    // Releases of another store keep their times: an older one stays behind the latest, and
    // loses the archive it came with; one stored already is not stored twice.
    Release older = release("4.0.3", "1000.4");
    older.publishedMs = first->publishedMs - kHour;
    older.archiveSize = 5;
    EXPECT_TRUE(releases().restore(older, "PK 43").value);
    EXPECT_FALSE(releases().restore(older, "PK 43").value);
    expectSameRelease(*releases().latest().value, *second);
    StoreAnswer<std::vector<Release>> all = releases().releases();
    ASSERT_EQ(all.value.size(), 3u);
    expectSameRelease(all.value[0], older);
    expectSameRelease(all.value[1], *first);
    EXPECT_FALSE(releases().archive(all.value[0].id).value);

    // A release from a clock ahead of this one's is the latest, and one published after it is
    // later still.
    Release ahead = release("5.0", "1001");
    ahead.publishedMs = second->publishedMs + kHour;
    EXPECT_TRUE(releases().restore(ahead, "PK ahead").value);
    EXPECT_EQ(releases().latest().value->number, "1001");
    EXPECT_EQ(releases().archive(releases().latest().value->id).value, "PK ahead");
    EXPECT_FALSE(releases().archive(second->id).value);
    std::optional<Release> third = releases().publish(release("5.1", "1001.1"), "PK third");
    ASSERT_TRUE(third);
    EXPECT_GT(third->publishedMs, ahead.publishedMs);
    expectSameRelease(*releases().latest().value, *third);
    all = releases().releases();
    ASSERT_EQ(all.value.size(), 5u);
    int archives = 0;
    for (const Release& stored : all.value) {
        archives += releases().archive(stored.id).value ? 1 : 0;
    }
    EXPECT_EQ(archives, 1);
}

TEST_P(ReleaseAndCounterStoresTest, VisitorsAreCountedForgottenAndCopiedWithTheirTimes) {
    const std::int64_t t = 1'700'000'000'000;
    const std::string a(24, 'a'), b(24, 'b'), c(24, 'c');
    EXPECT_TRUE(counter().addVisitor(a, t).value);
    EXPECT_FALSE(counter().addVisitor(a, t).value);
    ASSERT_TRUE(counter().addVisitor(b, t - kHour).value);
    // Seeing a visitor gives the time it was seen before.
    EXPECT_EQ(counter().markSeen(a, t + 1).value, t);
    EXPECT_EQ(counter().countSince(t - 10).value, 1);
    // b, seen an hour ago, is counted again once it is seen again.
    EXPECT_EQ(counter().markSeen(b, t + 2).value, t - kHour);
    EXPECT_EQ(counter().countSince(t - 10).value, 2);
    EXPECT_EQ(counter().countSince(t + 2).value, 1);
    // Unknown ids, also ones no server could have given, are unknown, not a failure.
    for (const std::string& unknown : {c, std::string("\xff\xfe bad id"), std::string()}) {
        StoreAnswer<std::optional<std::int64_t>> seen = counter().markSeen(unknown, t);
        EXPECT_FALSE(seen.value);
        EXPECT_FALSE(seen.unavailable);
    }

    counter().forgetBefore(t + 2);
    EXPECT_EQ(counter().visitors(0).value, (std::vector<Visitor>{{b, t + 2}}));
    // A copy keeps the later time of an id known already.
    ASSERT_TRUE(counter().restoreVisitors({{b, t}, {c, t + 5}, {c, t + 4}}));
    EXPECT_EQ(sorted(counter().visitors(0).value), (std::vector<Visitor>{{b, t + 2}, {c, t + 5}}));
    EXPECT_EQ(counter().visitors(t + 3).value, (std::vector<Visitor>{{c, t + 5}}));
    EXPECT_EQ(counter().markSeen(c, t + 6).value, t + 5);
    EXPECT_EQ(counter().countSince(t).value, 2);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ReleaseAndCounterStoresTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                             return kind.param ? "Database" : "DataFolder";
                         });

} // namespace
} // namespace tastoria::server::test
