/*
 * Checks where a download is saved: downloadTargetPath combines the URL's file name, the save path
 * and a data folder, and it refuses URLs whose last segment names a folder.
 */
#include "net/download_target.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(DownloadTarget, FollowsTheFourFormsOfTheSavePath) {
    const std::string url = "http://h/Update/pkg.zip";
    struct Case {
        std::string savePath, expected;
    };
    // An empty path or a bare file name goes into the data folder, and a path ending in "/" takes
    // the URL's file name. A relative path that has a folder is kept as given.
    const Case cases[] = {
        {"", "/data/pkg.zip"},
        {"temp.zip", "/data/temp.zip"},
        {"/data/Update/", "/data/Update/pkg.zip"},
        {"/data/Update/temp.zip", "/data/Update/temp.zip"},
        {"Update/temp.zip", "Update/temp.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savePath);
        EXPECT_EQ(downloadTargetPath(url, c.savePath, "/data"), c.expected);
    }
}

TEST(DownloadTarget, TakesAChineseNameFromTheUrlAsUtf8AndRefusesFolderNames) {
    // The GBK bytes in the URL come back as UTF-8 in the saved name.
    EXPECT_EQ(downloadTargetPath("http://h/" + gbk("曲谱.vkb"), "", "/d"), "/d/曲谱.vkb");
    for (const char* url : {"http://h/dir/", "http://h/..", "http://h/."}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(downloadTargetPath(url, "/d/", "/d"), std::nullopt);
    }
}

} // namespace
} // namespace tastoria
