/*
 * Checks writeFileAtomically: replacing a file keeps its permissions, and writing through a
 * symlink keeps the link itself. A new file gets the mode the umask gives, and a failed write
 * creates nothing.
 */
#include "support/test_support.h"
#include "text/file_bytes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tastoria {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

mode_t permissions(const std::string& path) {
    struct stat st {};
    // EXPECT rather than ASSERT, since ASSERT only works in functions returning void.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, so
    // 0100600 becomes 0600.
    return st.st_mode & 07777;
}

TEST(WriteFileAtomically, ReplacesTheFileKeepingItsPermissionsAndLinks) {
    TempDir dir;
    const std::string settings = dir.file("User.ini");
    writeFile(settings, "old");
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    ASSERT_TRUE(writeFileAtomically(settings, "new"));
    EXPECT_EQ(readFile(settings), "new");
    EXPECT_EQ(permissions(settings), 0600u);

    const std::string link = dir.file("linked.ini");
    std::filesystem::create_symlink(settings, link);
    ASSERT_TRUE(writeFileAtomically(link, "through the link"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(settings), "through the link");

    // Nothing is left behind but the two names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(WriteFileAtomically, ANewFileIsAnOrdinaryUserFileAndAFailureChangesNothing) {
    TempDir dir;
    // A fixed umask makes the expected mode 0666 & ~022 = 0644 whatever the runner's umask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeFileAtomically(dir.file("new.vmi"), "[jid]\r\n"));
    ::umask(mask);
    EXPECT_EQ(permissions(dir.file("new.vmi")), 0644u);
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/x.vmi"), "x"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

} // namespace
} // namespace tastoria
