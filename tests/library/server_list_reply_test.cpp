/*
 * Checks how a server list reply is cut into records and how one record is read into a
 * ServerFileName, through table-driven cases run under SCOPED_TRACE so that a failure names its
 * input. The cases fix the separators: records end at " <br>" (with the blank), and within a
 * record the parts are divided by "12z10".
 */
#include "library/server_file_name.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(ServerListReply, CutsTheReplyIntoRecords) {
    using Records = std::vector<std::string>;
    struct Case {
        std::string reply;
        Records records;
    };
    // In each case that has a separator the first record is empty, and a trailing separator adds
    // no record. "###$###" also divides records, while "<br>" without the blank before it does
    // not. A reply with no separator yields no records at all.
    const Case cases[] = {
        {"", {}},
        {"a12z10b12z10c12z10D.vkb", {}},
        {"a <br>b <br>", {"", "a", "b"}},
        {"a <br>b", {"", "a", "b"}},
        {"a###$###b <br>c <br>", {"", "a", "b", "c"}},
        {" <br> <br>x <br>", {"", "", "", "x"}},
        {"a<br>b <br>", {"", "a<br>b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(listReplyRecords(c.reply), c.records);
    }
}

TEST(ServerListReply, ReadsTheFourPartsOfAServerFileName) {
    const std::string name = gbk("月光曲");
    const std::string author = gbk("小明");
    const std::string category = gbk("初级");
    struct Case {
        std::string record;
        std::optional<std::vector<std::string>> parts;
    };
    // The cases show that an upper-case ".VKB" stays in the checksum and a ".vkb" is cut from the
    // name. Parts after the fourth are dropped. A record with only three parts, or with no ".vkb"
    // ending, is refused.
    const Case cases[] = {
        {name + "12z10" + author + "12z10" + category + "12z10ABC.vkb",
         std::vector<std::string>{name, author, category, "ABC"}},
        {"n12z10a12z1012z10C.VKB", std::vector<std::string>{"n", "a", "", "C.VKB"}},
        {"n.vkb12z10a12z10c12z10C12z10extra.vkb", std::vector<std::string>{"n", "a", "c", "C"}},
        {"n12z10a12z10c12z10C", std::nullopt},
        {"n12z10a12z10C.vkb", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        std::optional<ServerFileName> parsed = readListRecord(c.record);
        ASSERT_EQ(parsed.has_value(), c.parts.has_value());
        if (parsed) {
            EXPECT_EQ((std::vector<std::string>{parsed->name, parsed->author, parsed->category,
                                                parsed->checksum}),
                      *c.parts);
            // The round trip back to the exact record text is checked only for the first case,
            // whose checksum is ABC.
            if (c.parts->at(3) == "ABC") {
                EXPECT_EQ(joinServerFileName(*parsed), c.record);
            }
        }
    }
}

} // namespace
} // namespace tastoria
