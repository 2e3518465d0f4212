#include "net/update_page.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

std::string pageWithNumber(const std::string& number) {
    return "[Update]\r\ndna=4.0.4\r\n" + (number.empty() ? "" : "dna1=" + number + "\r\n") +
           "rd2=http://h/u.zip\r\n";
}

TEST(UpdatePage, ComparesItsNumberWithTheProgramsOwn) {
    struct Case {
        std::string number;
        bool newer;
    } cases[] = {
        {"1000.4.16", false},
        {"1000.4", false},
        {"1000.5", true},
        {"1000.4.17", false}, // reads as 1000.4
        {"", false},          // no "dna1" reads as 0
        {"1000.40000005", false},
        {"1000.4000002", true},
        {gbk("１０００．５"), true},
    };
    for (const Case& c : cases) {
        const UpdatePage page = UpdatePage::read(pageWithNumber(c.number));
        EXPECT_FALSE(page.failed());
        EXPECT_EQ(page.isNewerThan("1000.4.16"), c.newer) << c.number;
    }
    EXPECT_EQ(ownVersionText(), "1000.4.16");
}

TEST(UpdatePage, ReadsTheVersionTheArchiveAndTheBanner) {
    const UpdatePage page = UpdatePage::read(
        gbk("[Update]\r\ndna=4.0.4 正式版\r\ndna1=1000.5\r\nrd2=/RJ/wolnt/Update/a.zip\r\n"
            "[gg]\r\nname=论坛|曲谱|帮助\r\nid=http://a/|http://b/|http://c/\r\n"));
    EXPECT_EQ(page.version, gbk("4.0.4 正式版"));
    EXPECT_DOUBLE_EQ(page.offeredNumber(), 1000.5);
    EXPECT_EQ(page.archiveUrlFrom("http://127.0.0.1:8480/RJ/wolnt/Update.htm"),
              "http://127.0.0.1:8480/RJ/wolnt/Update/a.zip");
    EXPECT_EQ(page.bannerLinks(), (BannerLinks{{gbk("论坛"), gbk("曲谱"), gbk("帮助")},
                                               {"http://a/", "http://b/", "http://c/"}}));
}

TEST(UpdatePage, FailsWithoutAVersionAndNamesNoBannerWithoutCaptions) {
    for (const std::string page : {"", "<html>502 Bad Gateway</html>",
                                   "[Update]\r\ndna1=1000.5\r\n", "[gg]\r\nname=a\r\n"}) {
        EXPECT_TRUE(UpdatePage::read(page).failed()) << page;
    }
    const UpdatePage noBanner = UpdatePage::read("[Update]\r\ndna=4\r\n[gg]\r\nid=http://a/\r\n");
    EXPECT_FALSE(noBanner.hasBannerLinks());
    EXPECT_EQ(noBanner.bannerLinks(), BannerLinks{});
}

// The archive comes only from the page's own server or over https: a page read through a
// man in the middle cannot send the download elsewhere in the clear.
TEST(UpdatePage, ResolvesTheArchiveAgainstThePagesAddress) {
    const std::string pageUrl = "http://scores.example:8480/RJ/wolnt/Update.htm";
    struct Case {
        std::string rd2;
        std::optional<std::string> url;
    } cases[] = {
        {"/RJ/wolnt/Update/a.zip", "http://scores.example:8480/RJ/wolnt/Update/a.zip"},
        {"Update/a.zip", "http://scores.example:8480/RJ/wolnt/Update/a.zip"},
        {"http://scores.example:8480/a.zip", "http://scores.example:8480/a.zip"},
        {"HTTP://Scores.Example:8480/a.zip", "HTTP://Scores.Example:8480/a.zip"},
        {"https://mirror.example/a.zip", "https://mirror.example/a.zip"},
        {"//scores.example:8480/a.zip", "http://scores.example:8480/a.zip"},
        {"http://scores.example/a.zip", std::nullopt}, // another port
        {"http://mirror.example/a.zip", std::nullopt},
        {"//mirror.example/a.zip", std::nullopt},
        {"http://scores.example:8480@mirror.example/a.zip", std::nullopt},
        {"http://scores.example:8480x/a.zip", std::nullopt},
        {"http:scores.example:8480/a.zip", std::nullopt},
        {"ftp://scores.example:8480/a.zip", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"/a b.zip", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        UpdatePage page;
        page.archiveUrl = c.rd2;
        EXPECT_EQ(page.archiveUrlFrom(pageUrl), c.url) << c.rd2;
    }
    UpdatePage page;
    page.archiveUrl = "https://mirror.example/a.zip";
    EXPECT_EQ(page.archiveUrlFrom("https://scores.example/RJ/wolnt/Update.htm"),
              "https://mirror.example/a.zip");
    page.archiveUrl = "http://scores.example/a.zip";
    EXPECT_EQ(page.archiveUrlFrom("https://scores.example/RJ/wolnt/Update.htm"), std::nullopt);
    page.archiveUrl = "http://[::1]:8480/a.zip";
    EXPECT_EQ(page.archiveUrlFrom("http://[::1]:8480/RJ/wolnt/Update.htm"), page.archiveUrl);
    EXPECT_EQ(page.archiveUrlFrom("http://[::2]:8480/RJ/wolnt/Update.htm"), std::nullopt);
}

} // namespace
} // namespace tastoria
