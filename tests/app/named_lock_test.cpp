/*
 * Tests NamedLock. Each name has one holder at a time, different names do not block each other,
 * and a name is free again once its holder is destroyed.
 */
#include "app/named_lock.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <memory>

namespace tastoria {
namespace {

using namespace std::chrono_literals;

TEST(NamedLock, OneHolderPerNameUntilItGoes) {
    test::TempDir dir;
    const std::string name = gbk("Korlavet免费软件研发团队.Tastoria");
    auto first = std::make_unique<NamedLock>(name, dir.path());
    NamedLock second(name, dir.path());
    NamedLock other(name + "2", dir.path());
    EXPECT_TRUE(first->acquire(0ms));
    // A held name makes acquire return false after its wait, leaving the lock not held.
    EXPECT_FALSE(second.acquire(30ms));
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(other.acquire(0ms));
    first.reset();
    EXPECT_TRUE(second.acquire(0ms));
    // The lock's path lies inside the given folder.
    EXPECT_EQ(second.path().rfind(dir.path() + "/", 0), 0u);
}

} // namespace
} // namespace tastoria
