/*
 * Drives runUserCommand in-process against a store created in a temporary folder, feeding typed
 * input through a string stream and collecting the exit status and both output streams. The
 * fixture creates the store once, and each run reopens it by location, so accounts added by one
 * run are seen by the next within a test. The tests check that add, list and remove work together,
 * that the store keeps an argon2id hash rather than the password, and that bad names, bad
 * passwords and duplicates are refused with a non-zero status and a message on the error stream.
 */
#include "server/commands/user_command.h"
#include "server/web/password_hash.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tastoria::server {
namespace {

// What one run of the command left behind: its exit status and everything it wrote to each stream.
struct Ran {
    int status;
    std::string out;
    std::string err;
};

class UserCommandTest : public ::testing::Test {
protected:
    // The store has to exist before any run, because every run opens the same data folder by its
    // location.
    UserCommandTest() { StoreLocation(m_temp.file("data")).create(); }

    // typed stands in for keyboard input, one password per line; with terminal set, the cases
    // below must type the password twice.
    Ran run(const std::string& action, const std::string& name, const std::string& typed = "",
            bool terminal = false) {
        std::istringstream in(typed);
        std::ostringstream out;
        std::ostringstream err;
        const int status = runUserCommand(action, StoreLocation(m_temp.file("data")), name, in,
                                          terminal, out, err);
        return {status, out.str(), err.str()};
    }

    tastoria::test::TempDir m_temp;
};

TEST_F(UserCommandTest, AddListAndRemoveAccounts) {
    // From a non-terminal one line is enough; from a terminal both lines must match.
    EXPECT_EQ(run("add", "小明", "long enough\n").status, 0);
    EXPECT_EQ(run("add", "Ann", "typed twice\ntyped twice\n", true).status, 0);
    Ran listed = run("list", "");
    EXPECT_EQ(listed.status, 0);
    // Ann's line comes first, at position 0, and each name is followed by two spaces; 小明 starts a
    // later line.
    EXPECT_EQ(listed.out.find("Ann  "), 0u);
    EXPECT_NE(listed.out.find("\n小明  "), std::string::npos);

    // Reads the stored hash straight from the store, not through the command.
    std::optional<std::string> hash =
        StoreLocation(m_temp.file("data")).open().accounts->passwordHash("小明").value;
    ASSERT_TRUE(hash);
    EXPECT_TRUE(hash->starts_with("$argon2id$")) << "only the hash is kept";
    EXPECT_TRUE(web::PasswordHash::matches(*hash, "long enough"));

    EXPECT_EQ(run("remove", "小明").status, 0);
    EXPECT_EQ(run("list", "").out.find("小明"), std::string::npos);
}

TEST_F(UserCommandTest, RefusesWhatWouldMakeABadAccount) {
    // Each case is a name, the typed input, the terminal flag and a phrase the error must contain;
    // the 65-byte name is one byte over the 64-byte limit.
    const std::vector<std::tuple<std::string, std::string, bool, std::string>> cases = {
        {"short", "short\n", false, "at least 8 characters"},
        {"differs", "first one\nsecond one\n", true, "the two passwords differ"},
        {"nothing", "", false, "no password was given"},
        {" blank", "long enough\n", false, "neither starts nor ends with a blank"},
        {std::string("a\tb"), "long enough\n", false, "no control characters"},
        {std::string(65, 'a'), "long enough\n", false, "1 to 64 bytes"},
    };
    for (const auto& [name, typed, terminal, says] : cases) {
        Ran ran = run("add", name, typed, terminal);
        EXPECT_NE(ran.status, 0) << name;
        EXPECT_NE(ran.err.find(says), std::string::npos) << name << ": " << ran.err;
    }
    // None of the refused cases may have left an account behind.
    EXPECT_EQ(run("list", "").out, "") << "nothing was added";
    EXPECT_EQ(run("add", "x", "long enough\n").status, 0);
    EXPECT_NE(run("add", "x", "long enough\n").err.find("there is an account x already"),
              std::string::npos);
    EXPECT_NE(run("remove", "y").err.find("no account y"), std::string::npos);
}

} // namespace
} // namespace tastoria::server
