#include "support/test_support.h"
#include "text/gbk.h"
#include "text/path_text.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::TempDir;
using test::writeFile;

TEST(PathText, KeepsGbkPathsAsGbkAndOthersAsTheyStand) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string text; // what the setting holds
    } cases[] = {
        {dir.file("dat/vkb.vmi"), dir.file("dat/vkb.vmi")},
        {dir.file("曲谱/键位.vmi"), gbk(dir.file("曲谱/键位.vmi"))},
        {dir.file("josé/ü.vmi"), gbk(dir.file("josé/ü.vmi"))}, // both in GBK
        {dir.file("søren/a.vmi"), dir.file("søren/a.vmi")},    // ø is not
        {dir.file("muñoz/한.vmi"), dir.file("muñoz/한.vmi")},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        writeFile(c.path, "[jid]\r\n");
        EXPECT_EQ(pathToSettingText(c.path), c.text) << c.path;
        EXPECT_EQ(pathFromSettingText(c.text), c.path) << c.path;
    }
    // A GBK text naming no file reads as GBK all the same.
    EXPECT_EQ(pathFromSettingText(gbk("/没有/键位.vmi")), "/没有/键位.vmi");
}

} // namespace
} // namespace tastoria
