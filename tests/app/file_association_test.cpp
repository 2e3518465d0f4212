/*
 * Tests FileAssociation on a freedesktop-style tree in a temporary folder, made of a data folder,
 * one system folder and a config folder. isRegistered gives -1 for a type no glob names, 0 when
 * the type's program no longer exists, and 1 when a program exists. registerType writes the
 * desktop entry, the user's default in mimeapps.list and the type's icon. setUpAtStart registers
 * only when no living program owns the type, and it marks the score library folder each time.
 */
#include "app/file_association.h"
#include "support/test_support.h"
#include "text/file_bytes.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

namespace fs = std::filesystem;

class FileAssociationTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Data folder, a list with one system folder, and config folder, all inside the temporary
    // folder.
    FileAssociation::Folders folders{
        dir.path() + "/data", {dir.path() + "/system"}, dir.path() + "/config"};
    // Declared after dir and folders, which are therefore initialised first, so the association
    // gets the finished paths.
    FileAssociation association{folders};

    // Another program's type for *.vkb in the system's compiled glob list, opened by its own
    // desktop entry.
    void installOtherProgram(const std::string& exec) {
        fs::create_directories(dir.path() + "/system/mime");
        fs::create_directories(dir.path() + "/system/applications");
        test::writeFile(dir.path() + "/system/mime/globs2",
                        "# comment\n50:text/plain:*.txt\n50:application/x-other:*.VKB\n");
        test::writeFile(dir.path() + "/system/applications/other.desktop",
                        "[Desktop Entry]\nExec=" + exec + "\nMimeType=application/x-other;\n");
    }
    // Writes a small script file and returns its path; these tests count a program as existing
    // when such a file is there.
    std::string program(const std::string& name) {
        std::string path = dir.file(name);
        test::writeFile(path, "#!/bin/sh\n");
        return path;
    }
};

TEST(ProgramOfExecLine, QuotedOrUpToTheFirstBlank) {
    // A quoted program keeps its inner blank; an unquoted one ends at the first blank or at the
    // end of the line.
    EXPECT_EQ(programOfExecLine("\"/opt/my app/tastoria\" %f"), "/opt/my app/tastoria");
    EXPECT_EQ(programOfExecLine("/usr/bin/other %f"), "/usr/bin/other");
    EXPECT_EQ(programOfExecLine("/usr/bin/other"), "/usr/bin/other");
}

TEST_F(FileAssociationTest, UnknownTypeIsMinusOneThenRegisteredIsOne) {
    // -1 because no glob in the tree names vkb yet.
    EXPECT_EQ(association.isRegistered("vkb"), -1);
    std::string exe = program("tastoria");
    ASSERT_TRUE(
        association.registerType(exe, "vkb", dir.file("qx.png"), "Tastoria(VKB)曲谱文件", ""));
    EXPECT_EQ(association.isRegistered("vkb"), 1);
    std::string entry = test::readFile(dir.path() + "/data/applications/tastoria.desktop");
    // The written Exec line quotes the program and hands over the file as %f.
    EXPECT_NE(entry.find("Exec=\"" + exe + "\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-vkb;\n"), std::string::npos);
    EXPECT_NE(test::readFile(dir.path() + "/config/mimeapps.list")
                  .find("[Default Applications]\napplication/x-vkb=tastoria.desktop\n"),
              std::string::npos);
}

TEST_F(FileAssociationTest, AnotherProgramThatExistsCountsAsRegistered) {
    installOtherProgram("\"" + program("other app") + "\" %f");
    EXPECT_EQ(association.isRegistered("vkb"), 1);
}

TEST_F(FileAssociationTest, ProgramWithoutQuotesIsTheTextBeforeTheBlank) {
    installOtherProgram(program("other") + " %f");
    EXPECT_EQ(association.isRegistered("vkb"), 1);
}

TEST_F(FileAssociationTest, DeletedProgramIsZeroAndRegistrationTakesOver) {
    std::string other = program("other");
    installOtherProgram(other + " %f");
    fs::remove(other);
    // 0 because the glob still names a type, but its desktop entry's program is gone.
    EXPECT_EQ(association.isRegistered("vkb"), 0);
    ASSERT_TRUE(association.registerType(program("tastoria"), "vkb", "", "x", ""));
    EXPECT_EQ(association.isRegistered("vkb"), 1); // the user's default now names Tastoria
}

TEST_F(FileAssociationTest, RegistrationKeepsOtherDefaults) {
    fs::create_directories(dir.path() + "/config");
    test::writeFile(dir.path() + "/config/mimeapps.list",
                    "[Added Associations]\ntext/plain=ed.desktop\n[Default Applications]\n"
                    "application/x-vkb=old.desktop\nimage/png=viewer.desktop\n");
    ASSERT_TRUE(association.registerType(program("tastoria"), "vkb", "", "x", ""));
    // Only the vkb default is replaced; the other section and the other default keep their bytes
    // and order.
    EXPECT_EQ(test::readFile(dir.path() + "/config/mimeapps.list"),
              "[Added Associations]\ntext/plain=ed.desktop\n[Default Applications]\n"
              "application/x-vkb=tastoria.desktop\nimage/png=viewer.desktop\n");
}

TEST_F(FileAssociationTest, SquarePngBecomesTheTypesIcon) {
    const std::string icon = TASTORIA_BIN_DIR "/resources/icons/tastoria.png";
    // The icon is copied unchanged into the 256x256 mimetypes folder, under a name built from the
    // MIME type.
    ASSERT_TRUE(association.registerType(program("tastoria"), "vkb", icon, "x", ""));
    EXPECT_EQ(
        test::readFile(dir.path() + "/data/icons/hicolor/256x256/mimetypes/application-x-vkb.png"),
        test::readFile(icon));
}

// Start-up registers only when the type has no living program, and marks the score folder
// every time.
TEST_F(FileAssociationTest, StartUpLeavesAnotherLivingProgramAlone) {
    std::string other = program("other");
    installOtherProgram(other + " %f");
    association.setUpAtStart(dir.file("qx.png"), dir.file("vkb"), "Tastoria本地曲谱库");
    // With another living program owning the type, no desktop entry is written, yet the library
    // folder still gets its .directory file.
    EXPECT_FALSE(fs::exists(dir.path() + "/data/applications/tastoria.desktop"));
    EXPECT_TRUE(fs::exists(dir.file("vkb/.directory")));

    fs::remove(other);
    association.setUpAtStart(dir.file("qx.png"), dir.file("vkb"), "Tastoria本地曲谱库");
    EXPECT_EQ(association.isRegistered("vkb"), 1);
    std::string entry = test::readFile(dir.path() + "/data/applications/tastoria.desktop");
    EXPECT_NE(entry.find("Comment=Tastoria(VKB)曲谱文件\n"), std::string::npos);
    // Start-up registers the running executable's own path, as /proc/self/exe gives it.
    EXPECT_NE(entry.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\" %f\n"),
              std::string::npos);
}

TEST_F(FileAssociationTest, LibraryFolderGetsIconAndTip) {
    ASSERT_TRUE(
        FileAssociation::markLibraryFolder(dir.file("vkb"), "/p/ico/qx.png", "Tastoria本地曲谱库"));
    // The folder's .directory is a desktop entry holding exactly the given icon path and comment.
    EXPECT_EQ(test::readFile(dir.file("vkb/.directory")),
              "[Desktop Entry]\nIcon=/p/ico/qx.png\nComment=Tastoria本地曲谱库\n");
}

} // namespace
} // namespace tastoria
