/*
 * Tests HandoffRegistry. It keeps one handler per message name, comparing names without regard to
 * case, together with the last data received under each name. receive stores the data and calls
 * that name's handler, which here reads the data and clears it.
 */
#include "app/handoff_registry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tastoria {
namespace {

TEST(HandoffRegistry, RefusesEmptyAndRepeatedNames) {
    HandoffRegistry registry;
    auto nothing = [] {
    };
    EXPECT_FALSE(registry.registerMessage("", nothing));
    // An empty handler is refused just like an empty name.
    EXPECT_FALSE(registry.registerMessage("Tastoria 4.0 Deluxe 3", {}));
    EXPECT_TRUE(registry.registerMessage("Tastoria 4.0 Deluxe 3", nothing));
    // A name differing only in case counts as the same message, so it is refused.
    EXPECT_FALSE(registry.registerMessage("TASTORIA 4.0 deluxe 3", nothing)) << "one message";
    EXPECT_TRUE(registry.registerMessage("Other", nothing));
}

// Each hand-off replaces the data, the handler sees it, empties it, and sees it only once.
TEST(HandoffRegistry, EachHandOffIsSeenOnceByItsHandler) {
    HandoffRegistry registry;
    const std::string name = "Tastoria 4.0 Deluxe 3";
    std::vector<std::string> opened;
    ASSERT_TRUE(registry.registerMessage(name, [&] {
        opened.push_back(registry.receivedData(name));
        registry.clearData(name);
    }));

    EXPECT_TRUE(registry.receive(name, "/a b/first.vkb"));
    // Received under a differently cased name, yet the same handler sees it.
    EXPECT_TRUE(registry.receive("tastoria 4.0 DELUXE 3", "/second.VKB"));
    EXPECT_EQ(opened, (std::vector<std::string>{"/a b/first.vkb", "/second.VKB"}));
    EXPECT_EQ(registry.receivedData(name), "");

    // An unknown name gives false and calls no handler.
    EXPECT_FALSE(registry.receive("Unknown", "/third.vkb"));
    EXPECT_EQ(opened.size(), 2u);
}

} // namespace
} // namespace tastoria
