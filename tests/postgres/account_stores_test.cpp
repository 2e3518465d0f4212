// The moderators' accounts, sessions and sign-in attempts, and the review log, on both kinds of
// store a server can keep them in: a data folder and a database of the test program's own
// cluster.
#include "postgres/shared_cluster.h"
#include "server/stores/store_location.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tastoria::server::test {
namespace {

// Sign-in limits for the test below. windowMs is 600'000. The test shows that, within that window,
// at most 3 attempts are admitted for one first-and-second argument pair and at most 5 for one
// first argument.
constexpr SignInLimits kLimits{600'000, 3, 5};

// true: a database; false: a data folder.
class AccountStoresTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs before each test with a fresh place to store things: a new database of the shared
    // cluster for true, or a data folder under m_temp for false. If the location is empty, or
    // create() yields no account store, SetUp fails and the test body is not run.
    void SetUp() override {
        std::string where = GetParam() ? freshDatabase() : m_temp.file("data");
        ASSERT_FALSE(where.empty());
        m_opened = StoreLocation(where).create();
        ASSERT_TRUE(m_opened.accounts) << m_opened.error;
    }

    // Both dereference what SetUp opened, so they are used only after SetUp has passed.
    AccountStore& accounts() { return *m_opened.accounts; }
    ScoreStore& scores() { return *m_opened.store; }

    tastoria::test::TempDir m_temp;
    // It is declared after m_temp, so it is destroyed before the TempDir.
    OpenedStore m_opened;
};

TEST_P(AccountStoresTest, AccountsAndTheirSessions) {
    // A second addAccount with a name already taken answers Exists and keeps the first hash, as
    // the hash check below shows.
    EXPECT_EQ(accounts().addAccount("小明", "hash-1", 5), AccountChange::Done);
    EXPECT_EQ(accounts().addAccount("小明", "hash-2", 6), AccountChange::Exists);
    EXPECT_EQ(accounts().addAccount("Ann", "hash-3", 7), AccountChange::Done);
    EXPECT_EQ(accounts().passwordHash("小明").value, "hash-1");
    EXPECT_FALSE(accounts().passwordHash("nobody").value);
    // The listing follows the names, not creation times: Ann, created at 7, comes before 小明,
    // created at 5.
    std::vector<Account> listed = accounts().accounts().value;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Ann");
    EXPECT_EQ(listed[1].createdMs, 5);

    ASSERT_TRUE(accounts().startSession("h1", Session{"小明", "csrf", 100}));
    ASSERT_TRUE(accounts().startSession("h2", Session{"Ann", "csrf2", 100}));
    // A session stored with 100 is valid at 99 and gone at 100, so the expiry time itself already
    // lies outside the session.
    EXPECT_EQ(accounts().session("h1", 99).value->csrfToken, "csrf");
    EXPECT_FALSE(accounts().session("h1", 100).value) << "expired";
    EXPECT_FALSE(accounts().session("other", 1).value);
    accounts().endSession("h2");
    EXPECT_FALSE(accounts().session("h2", 1).value);

    // Removing the same name a second time answers Missing, not Done.
    EXPECT_EQ(accounts().removeAccount("小明"), AccountChange::Done);
    EXPECT_EQ(accounts().removeAccount("小明"), AccountChange::Missing);
    EXPECT_FALSE(accounts().session("h1", 1).value) << "its sessions end with it";
}

TEST_P(AccountStoresTest, SignInAttemptsWithinTheWindowAreLimited) {
    // Three attempts for (a, x) at t, t+1 and t+2 fill that pair's quota. The refused fourth
    // attempt is not counted: a's later y and z attempts still bring a to five admitted attempts
    // before w is refused. b is counted apart from a.
    const std::int64_t t = 1'000'000;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(accounts().admitSignIn("a", "x", t + i, kLimits).value.admitted);
    }
    SignInAdmission refused = accounts().admitSignIn("a", "x", t + 10, kLimits).value;
    EXPECT_FALSE(refused.admitted);
    EXPECT_EQ(refused.retryAtMs, t + kLimits.windowMs) << "when the third leaves the window";
    EXPECT_TRUE(accounts().admitSignIn("a", "y", t + 10, kLimits).value.admitted);
    SignInAdmission fifth = accounts().admitSignIn("a", "z", t + 11, kLimits).value;
    EXPECT_TRUE(fifth.admitted);
    EXPECT_FALSE(accounts().admitSignIn("a", "w", t + 12, kLimits).value.admitted) << "five";
    EXPECT_TRUE(accounts().admitSignIn("b", "x", t + 12, kLimits).value.admitted);
    // At t + 600'002 the (a, x) attempts made at t, t+1 and t+2 are at least one window old, so
    // the pair is admitted again.
    EXPECT_TRUE(accounts().admitSignIn("a", "x", t + kLimits.windowMs + 2, kLimits).value.admitted)
        << "the attempts for x have left the window";

    // After a success is recorded and older attempts are dropped, only y, z and the late x remain
    // admitted for a within the window, so a new (a, z) attempt stays under both limits.
    accounts().signInSucceeded(fifth.attemptId);
    accounts().forgetBefore(t, t + kLimits.windowMs + 1);
    EXPECT_TRUE(accounts().admitSignIn("a", "z", t + kLimits.windowMs + 3, kLimits).value.admitted);
}

TEST_P(AccountStoresTest, ReviewsAreLoggedAndTwoAtOnceApproveOnce) {
    const ServerFileName name{gbk("月光"), gbk("小明"), gbk("普通单音"), std::string(32, 'A')};
    ASSERT_EQ(scores().add(name, "bytes", ScoreState::Pending), AddResult::Added);
    EXPECT_EQ(scores().score(name.checksum).value->state, ScoreState::Pending);
    // Four threads approve the same pending score at the same moment. Exactly one review returns a
    // value; the other three get none.
    std::atomic<int> approved{0};
    std::vector<std::thread> moderators;
    for (int i = 0; i < 4; ++i) {
        moderators.emplace_back([&, i] {
            approved +=
                scores()
                    .review(name.checksum, ReviewAction::Approve, "moderator " + std::to_string(i))
                    .value.has_value();
        });
    }
    for (std::thread& moderator : moderators) {
        moderator.join();
    }
    EXPECT_EQ(approved, 1);
    std::optional<ScoreRecord> published = scores().score(name.checksum).value;
    ASSERT_TRUE(published);
    EXPECT_EQ(published->state, ScoreState::Published);
    EXPECT_TRUE(published->publishedMs);
    EXPECT_EQ(published->bytes, "bytes");
    EXPECT_EQ(scores().scores(ScoreState::Published).value.at(0).publishedMs,
              published->publishedMs);

    // The failed reject is not logged: the log below holds only the approve and the remove, newest
    // first.
    EXPECT_FALSE(scores().review(name.checksum, ReviewAction::Reject, "m").value)
        << "only a pending score is rejected";
    ASSERT_TRUE(scores().review(name.checksum, ReviewAction::Remove, "清理员").value);
    EXPECT_FALSE(scores().score(name.checksum).value);
    std::vector<ReviewRecord> log = scores().reviewLog(10).value;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].action, ReviewAction::Remove);
    EXPECT_EQ(log[0].moderator, "清理员");
    EXPECT_EQ(log[0].fileName, name) << "the names outlive the score";
    EXPECT_EQ(log[1].action, ReviewAction::Approve);
    // reviewLog(1) caps the result at a single entry.
    EXPECT_EQ(scores().reviewLog(1).value.size(), 1u);
}

// Names the two instances DataFolder (false) and Database (true).
INSTANTIATE_TEST_SUITE_P(BothKinds, AccountStoresTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                             return kind.param ? "Database" : "DataFolder";
                         });

} // namespace
} // namespace tastoria::server::test
