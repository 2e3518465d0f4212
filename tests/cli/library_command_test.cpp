/*
 * Points TASTORIA_HOME at a temporary directory, fills its vkb folder with two score files and one
 * text file, and checks what `library` prints. Output is one tab-separated row per score and then
 * a count line, under search and both sort orders. A bad sort word or a stray argument gives exit
 * code 2, and the command creates no User.ini or dat entry.
 */
#include "cli/cli_run.h"
#include "library/library_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::runCli;

TEST(LibraryCommand, PrintsTheRowsInListOrderThenTheCount) {
    test::TempDir home;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
    std::filesystem::create_directories(home.file("vkb"));
    test::writeFile(home.file("vkb/月光.vkb"), test::scoreFileBytes("小明", "qwe", "普通和弦"));
    test::writeFile(home.file("vkb/b.VKB"), test::scoreFileBytes("Lee", "asd", ""));
    // The .txt file is not listed while b.VKB is, whatever the case of its extension, so the count
    // is 2.
    test::writeFile(home.file("vkb/notes.txt"), test::scoreFileBytes("Lee", "asd"));

    const test::CliResult all = runCli("library");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const std::vector<std::string> lines = all.lines();
    ASSERT_EQ(lines.size(), 3u);
    // Each row's first 32 characters are skipped here; the rest is name, author, 本地 and category,
    // with an empty category printed as 无.
    EXPECT_EQ(lines[0].substr(32), "\tb\tLee\t本地\t无");
    EXPECT_EQ(lines[1].substr(32), "\t月光\t小明\t本地\t普通和弦");
    EXPECT_EQ(lines[2], "曲谱库中共有 2 个曲谱");

    const test::CliResult found = runCli("library --search 明");
    EXPECT_EQ(found.lines(),
              (std::vector<std::string>{lines[1], "曲谱库中共有 1 个符合查找条件的曲谱"}));

    // Ascending and descending by checksum: the two orders are each other's reverse.
    const std::vector<std::string> up = runCli("library --sort asc").lines();
    const std::vector<std::string> down = runCli("library --sort desc").lines();
    ASSERT_EQ(up.size(), 3u);
    EXPECT_LT(up[0], up[1]);
    EXPECT_EQ(down[0], up[1]);
    EXPECT_EQ(down[1], up[0]);

    EXPECT_EQ(runCli("library --sort sideways").exitCode, 2);
    EXPECT_EQ(runCli("library extra").exitCode, 2);
    // Nothing is written into the data directory.
    EXPECT_FALSE(std::filesystem::exists(home.file("User.ini")));
    EXPECT_FALSE(std::filesystem::exists(home.file("dat")));
}

} // namespace
} // namespace tastoria
