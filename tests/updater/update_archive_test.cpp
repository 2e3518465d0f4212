/*
 * Tests for UpdateArchive: safeRelativePath, which maps a name stored in an archive to a path
 * relative to the target folder or rejects it, and unpack, which writes a zip built by
 * test::writeZip into a target folder and returns an UnpackReport. The fixture writes the zip to
 * temp.zip in a temporary folder and unpacks it into "program" beside it. Each test checks the
 * report's fields (complete, unchanged, failure, failedEntry, counts, skipped) against the tree
 * left on disk. The cases cover stored permissions, names and links that would reach outside,
 * rollback after a damaged entry or a blocked path, a running executable, and a missing or broken
 * archive.
 */
#include "support/test_support.h"
#include "text/file_bytes.h"
#include "updater/update_archive.h"
#include "zip_writer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

namespace tastoria {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;
using test::ZipEntry;

// Only the permission bits are returned, so file-type bits never affect a comparison; a failed
// stat gives 0, which matches no mode the tests expect.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Every path below folder, relative to it, in name order.
std::vector<std::string> treeOf(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Relative paths let the expected lists be written without the temporary folder's name.
        // The iterator does not descend into a directory link by default, so a linked folder shows
        // up as a single entry.
        paths.push_back(entry.path().lexically_relative(folder).string());
    }
    // Sorted because the order of directory iteration is unspecified.
    std::sort(paths.begin(), paths.end());
    return paths;
}

class UpdateArchiveTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a helper that returns a
    // value. Every call overwrites the same temp.zip.
    UnpackReport unpack(const std::vector<ZipEntry>& entries) {
        EXPECT_TRUE(test::writeZip(archive, entries));
        return UpdateArchive::unpack(archive, target);
    }

    // dir is declared before archive and target, so it exists when they are initialised. target
    // itself is not created here; the tests that need an old tree make it themselves.
    test::TempDir dir;
    const std::string archive = dir.file("temp.zip");
    const std::string target = dir.file("program");
};

TEST(UpdateArchivePaths, KeepsEveryEntryInsideTheTarget) {
    // Backslashes become slashes, and "." segments, empty segments and a trailing slash are
    // dropped. Any ".." that climbs out is rejected, and so is a name that resolves to the target
    // itself ("a/..", "./", ""). Absolute and drive-letter names are rejected too, while "..x" is
    // an ordinary name.
    struct Case {
        std::string name;
        std::optional<std::string> path;
    } cases[] = {
        {"tastoria", "tastoria"},
        {"resources/skins/aero.she", "resources/skins/aero.she"},
        {"resources\\links.ini", "resources/links.ini"},
        {"./a//b/./c", "a/b/c"},
        {"sub/", "sub"},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"a/..", std::nullopt},
        {"..\\evil", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\evil", std::nullopt},
        {"C:/evil", std::nullopt},
        {"./", std::nullopt},
        {"", std::nullopt},
        {"..x/y", "..x/y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateArchive::safeRelativePath(c.name), c.path) << c.name;
    }
}

TEST_F(UpdateArchiveTest, MakesFolderEntriesAndWritesFilesInside) {
    const UnpackReport report =
        unpack({test::folderEntry("sub/"), {"sub/a.txt", "A", 0644}, {"deep/er/b.txt", "B", {}}});
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.foldersMade, 1u);
    EXPECT_EQ(report.filesWritten, 2u);
    EXPECT_EQ(treeOf(target),
              (std::vector<std::string>{"deep", "deep/er", "deep/er/b.txt", "sub", "sub/a.txt"}));
    EXPECT_EQ(readFile(target + "/sub/a.txt"), "A");
}

TEST_F(UpdateArchiveTest, ReplacesAReadOnlyFileAndLeavesItWritable) {
    fs::create_directories(target);
    writeFile(target + "/notes.txt", "old");
    // The old file is 0400. Because the entry stores no mode, the result takes the old mode with
    // owner write added: 0400 becomes 0600.
    fs::permissions(target + "/notes.txt", fs::perms::owner_read);
    EXPECT_TRUE(unpack({{"notes.txt", "new", {}}}).complete);
    EXPECT_EQ(readFile(target + "/notes.txt"), "new");
    EXPECT_EQ(modeOf(target + "/notes.txt"), 0600u); // the old file's mode, writable
}

TEST_F(UpdateArchiveTest, AppliesTheStoredPermissions) {
    // Stored modes carry the regular-file type bits (0100000); only the permission bits are used.
    // A read-only 0444 comes out as 0644, and an entry with no stored mode also gets 0644.
    EXPECT_TRUE(unpack({{"tastoria", "#!/bin/sh\n", 0100755},
                        {"private.txt", "p", 0100600},
                        {"readonly.txt", "r", 0100444},
                        {"plain.txt", "d", {}}})
                    .complete);
    EXPECT_EQ(modeOf(target + "/tastoria"), 0755u);
    EXPECT_EQ(modeOf(target + "/private.txt"), 0600u);
    EXPECT_EQ(modeOf(target + "/readonly.txt"), 0644u);
    EXPECT_EQ(modeOf(target + "/plain.txt"), 0644u);
}

TEST_F(UpdateArchiveTest, SkipsEntriesThatWouldReachOutsideAndLinks) {
    const std::string outside = dir.file("outside.txt");
    // skipped keeps each rejected name as it was stored, in archive order. The link entry is
    // skipped rather than made, so "link/outside.txt" is then written under a real folder named
    // link. A name under ".tastoria-update-x" is skipped as well.
    const UnpackReport report = unpack({{"../outside.txt", "x", {}},
                                        {"a/../../outside.txt", "x", {}},
                                        {outside, "x", {}},
                                        test::linkEntry("link", dir.path()),
                                        {"link/outside.txt", "x", {}},
                                        {".tastoria-update-x/a", "x", {}},
                                        {"good.txt", "g", {}}});
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.skipped, (std::vector<std::string>{"../outside.txt", "a/../../outside.txt",
                                                        outside, "link", ".tastoria-update-x/a"}));
    EXPECT_FALSE(fileExists(outside));
    EXPECT_FALSE(fs::is_symlink(target + "/link"));
    EXPECT_EQ(treeOf(target), (std::vector<std::string>{"good.txt", "link", "link/outside.txt"}));
}

TEST_F(UpdateArchiveTest, ADamagedEntryChangesNothing) {
    fs::create_directories(target);
    writeFile(target + "/b.txt", "old");
    ASSERT_TRUE(test::writeZip(
        archive,
        {{"a.txt", "first", {}}, {"b.txt", "DAMAGED-ENTRY", {}, true}, {"c.txt", "third", {}}}));
    // The entry's text must appear as-is in the archive bytes, or find returns npos and replace
    // throws.
    std::string bytes = readFile(archive);
    bytes.replace(bytes.find("DAMAGED-ENTRY"), 1, "X"); // its checksum no longer matches
    writeFile(archive, bytes);
    const UnpackReport report = UpdateArchive::unpack(archive, target);
    EXPECT_FALSE(report.complete);
    EXPECT_TRUE(report.unchanged);
    EXPECT_EQ(report.failure, UnpackFailure::DamagedArchive);
    EXPECT_EQ(report.failedEntry, "b.txt");
    // a.txt comes before the damaged entry and is valid, but it is not present afterwards either:
    // nothing is written when any entry fails.
    EXPECT_EQ(treeOf(target), std::vector<std::string>{"b.txt"}); // no staging folder left
    EXPECT_EQ(readFile(target + "/b.txt"), "old");
}

// A move that fails after others have succeeded puts every old file back and removes the
// folders it made.
TEST_F(UpdateArchiveTest, AFailedMoveIsRolledBack) {
    // A folder holding a user's file sits where the entry c.txt must go as a file, which gives
    // PathBlocked.
    fs::create_directories(target + "/c.txt");
    writeFile(target + "/c.txt/mine", "mine");
    writeFile(target + "/a.txt", "old");
    fs::permissions(target + "/a.txt", fs::perms::owner_read);
    const UnpackReport report = unpack({{"a.txt", "new", 0100644},
                                        {"made/deep/b.txt", "new", {}},
                                        test::folderEntry("other/"),
                                        {"c.txt", "a file where a folder is", {}},
                                        {"d.txt", "never reached", {}}});
    EXPECT_FALSE(report.complete);
    EXPECT_TRUE(report.unchanged);
    EXPECT_EQ(report.failure, UnpackFailure::PathBlocked);
    EXPECT_EQ(report.failedEntry, "c.txt");
    EXPECT_EQ(treeOf(target), (std::vector<std::string>{"a.txt", "c.txt", "c.txt/mine"}));
    EXPECT_EQ(readFile(target + "/a.txt"), "old");
    // The exact old mode 0400 comes back, not the 0644 that the entry stored, and made/deep and
    // other are removed again.
    EXPECT_EQ(modeOf(target + "/a.txt"), 0400u);
}

// A link inside the program folder, the user's own or left by anything, is never written
// through: not where a folder of an entry's path must be (the update fails and is undone), not
// where a file goes (the link itself is replaced).
TEST_F(UpdateArchiveTest, NeverFollowsALinkInsideTheProgramFolder) {
    const std::string outside = dir.file("outside");
    fs::create_directories(outside);
    writeFile(outside + "/x.ini", "theirs");
    writeFile(outside + "/links.ini", "theirs");
    fs::create_directories(target);
    fs::create_directory_symlink(outside, target + "/resources");
    fs::create_symlink(outside + "/links.ini", target + "/links.ini");

    // links.ini comes first and is processed; resources/x.ini then meets the directory link, so
    // the whole unpack is undone and the links.ini link is restored.
    UnpackReport report = unpack({{"links.ini", "ours", {}}, {"resources/x.ini", "ours", {}}});
    EXPECT_FALSE(report.complete);
    EXPECT_TRUE(report.unchanged);
    EXPECT_EQ(report.failure, UnpackFailure::LinkInTheWay);
    EXPECT_EQ(report.failedEntry, "resources/x.ini");
    EXPECT_EQ(readFile(outside + "/x.ini"), "theirs");
    EXPECT_EQ(readFile(outside + "/links.ini"), "theirs");
    EXPECT_TRUE(fs::is_symlink(target + "/links.ini")); // put back as it was

    report = unpack({{"links.ini", "ours", {}}});
    EXPECT_TRUE(report.complete);
    EXPECT_FALSE(fs::is_symlink(target + "/links.ini"));
    EXPECT_EQ(readFile(target + "/links.ini"), "ours");
    EXPECT_EQ(readFile(outside + "/links.ini"), "theirs");
    // resources has no children in the tree because the iterator does not follow the link.
    EXPECT_EQ(treeOf(target), (std::vector<std::string>{"links.ini", "resources"}));
}

TEST_F(UpdateArchiveTest, ReplacesARunningProgram) {
    fs::create_directories(target);
    const std::string program = target + "/sleeper";
    // A copy of /bin/sleep runs from inside the target while the unpack happens. Linux refuses to
    // open a running executable for writing (ETXTBSY), so this passes only if unpack does not
    // write into that file in place.
    fs::copy_file("/bin/sleep", program);
    pid_t pid = 0;
    char name[] = "sleeper";
    char seconds[] = "5";
    char* argv[] = {name, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const UnpackReport report = unpack({{"sleeper", "#!/bin/sh\necho new\n", 0100755}});
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(readFile(program), "#!/bin/sh\necho new\n");
}

TEST_F(UpdateArchiveTest, AMissingOrBrokenArchiveUnpacksNothing) {
    // With no archive, the target folder is not even created.
    UnpackReport report = UpdateArchive::unpack(archive, target);
    EXPECT_FALSE(report.archiveFound);
    EXPECT_FALSE(fs::exists(target));
    writeFile(archive, "not a zip archive");
    report = UpdateArchive::unpack(archive, target);
    EXPECT_TRUE(report.archiveFound);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.failure, UnpackFailure::DamagedArchive);
    EXPECT_EQ(report.filesWritten, 0u);
}

} // namespace
} // namespace tastoria
