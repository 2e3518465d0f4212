/*
 * Tests the server file names. It joins name, author, category and checksum with 12z10 and a .vkb
 * ending, splits a list reply into records, and reads a record back into its four parts, including
 * which records are skipped.
 */
#include "library/server_file_name.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

const std::string kSum = "900150983CD24FB0D6963F7D28E17F72";

TEST(ServerFileName, JoinsTheFourPartsAndReadsThemBack) {
    ServerFileName parts{gbk("小星星"), gbk("小明"), gbk("普通单音"), kSum};
    std::string joined = joinServerFileName(parts);
    EXPECT_EQ(joined, gbk("小星星") + "12z10" + gbk("小明") + "12z10" + gbk("普通单音") + "12z10" +
                          kSum + ".vkb");
    EXPECT_EQ(readListRecord(joined), parts);
    EXPECT_EQ(makeListReply({joined, "b"}), joined + " <br>b <br>");
}

TEST(ServerFileName, ListRepliesAreReadByTheClientsRules) {
    struct Case {
        std::string reply;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        {"a12z10b12z10c12z10d.vkb", {}},
        {"", {}},
        {"a <br>", {"", "a"}},
        {"a <br>b <br>tail", {"", "a", "b", "tail"}},
        {"a###$###b <br>", {"", "a", "b"}},
        {" <br> <br>", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listReplyRecords(c.reply), c.records) << c.reply;
    }
}

TEST(ServerFileName, RecordsWithoutExtensionOrFourPartsAreSkipped) {
    EXPECT_FALSE(readListRecord("a12z10b12z10c12z10d"));
    EXPECT_FALSE(readListRecord("a12z10b12z10c.vkb"));
    // Capital letters mark a record but are not removed; parts after the fourth are ignored.
    EXPECT_EQ(readListRecord("a12z10b12z10c12z10D.VKB"), (ServerFileName{"a", "b", "c", "D.VKB"}));
    // Each lower-case ".vkb" is removed, so "a.vkbx" reads as ax, and the fifth part e.vkb is
    // dropped.
    EXPECT_EQ(readListRecord("a.vkbx12z10b12z10c12z10d12z10e.vkb"),
              (ServerFileName{"ax", "b", "c", "d"}));
    // A lead byte takes the "1" after it into its character, so no separator starts there.
    const std::string lead = "\x81";
    EXPECT_EQ(readListRecord(lead + "12z10b12z10c12z10d12z10e.vkb"),
              (ServerFileName{lead + "12z10b", "c", "d", "e"}));
}

} // namespace
} // namespace tastoria
