/*
 * Checks how KeyMap builds its built-in map, saves it into definition files, loads or applies
 * files under their range checks, records the chosen file in the user settings, and switches
 * between software and score definitions. Every test works in its own temporary folder, with a
 * settings file and a default definition file under it, and a shared quitting flag that the map
 * reads. Tests that loop over cases build a fresh KeyMap on the same files for each case, so notes
 * loaded by one case cannot carry into the next.
 */
#include "keyboard/key_map.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace tastoria {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A (65) is the key most tests rebind; its built-in note is 36. F6 (117) is unbound in the
// built-in map.
constexpr int kVkA = 65;
constexpr int kVkF6 = 117;

class KeyMapTest : public ::testing::Test {
protected:
    TempDir dir;
    std::atomic<bool> quitting{false};
    // Only the paths are fixed here; the "dat" folder does not exist until a test creates it or
    // the map writes into it.
    KeyMapFiles files{dir.file("User.ini"), dir.file("dat/vkb.vmi")};
    KeyMap keyMap{files, quitting};

    // Dereferences findEntry unchecked, so only for keys in the map; an empty optional means the
    // key is unbound.
    std::optional<int> noteOf(int vk) const { return keyMap.findEntry(vk)->note; }

    // A definition file with the given "jid" lines and makes it the remembered one.
    std::string rememberedFile(const std::string& jidLines) {
        // Always the same path, so a second call overwrites the first file.
        std::string path = dir.file("remembered.vmi");
        writeFile(path, "[jid]\r\n" + jidLines);
        keyMap.rememberDefinitionFile(path);
        return path;
    }
};

// A tag is "vk.note", with nothing after the dot for an unbound key, as F6's "117." at index 5
// shows.
TEST_F(KeyMapTest, StartsWithTheBuiltInMapInListOrder) {
    std::vector<KeyMapEntry> entries = keyMap.entries();
    ASSERT_EQ(entries.size(), 60u);
    EXPECT_EQ(entries.front().tag(), "112.82");
    EXPECT_EQ(entries[5].tag(), "117.");
    EXPECT_EQ(entries[47].caption, gbk("空格"));
    EXPECT_EQ(entries.back().tag(), "90.79");

    std::set<int> notes;
    std::set<int> unbound;
    for (const KeyMapEntry& entry : entries) {
        if (entry.note) {
            notes.insert(*entry.note);
        } else {
            unbound.insert(entry.vk);
        }
    }
    // 60 entries less 4 unbound keys leaves 56 bound ones, and 56 distinct notes means no two
    // bound keys share a note.
    EXPECT_EQ(notes.size(), 56u);
    EXPECT_EQ(*notes.begin(), 36);
    EXPECT_EQ(*notes.rbegin(), 91);
    EXPECT_EQ(unbound, (std::set<int>{117, 118, 119, 8}));

    // Enter's picture has two labels; the map's entry is the one captioned "Ent".
    EXPECT_EQ(keyMap.findEntry(13)->caption, "Ent");
    EXPECT_EQ(keyMap.findEntry(13)->position, kEnterPosition);
    // Esc (27) has no entry, and index 60 is one past the last of the 60 entries.
    EXPECT_FALSE(keyMap.findEntry(27));
    EXPECT_FALSE(keyMap.entryAt(60));
}

// An empty file and a missing one both end up holding exactly kDefaultMapText, so saving creates
// the file when needed.
TEST_F(KeyMapTest, SavingTheDefaultMapIntoAnEmptyFileGivesTheDefaultMapText) {
    for (bool existing : {true, false}) {
        std::string path = dir.file(existing ? "empty.vmi" : "missing.vmi");
        if (existing) {
            writeFile(path, "");
        }
        DefinitionFileResult saved = keyMap.saveDefinitionFile(path);
        EXPECT_TRUE(saved.ok);
        EXPECT_EQ(saved.message, gbk("保存定义文件完毕！  "));
        EXPECT_EQ(readFile(path), kDefaultMapText);
    }
}

// Saving writes only bound keys: F6's 70 stays, A's 40 becomes its note 36, and the [admin] name
// is kept.
TEST_F(KeyMapTest, SavingKeepsValuesOfUnboundKeysAndTheDescription) {
    std::string path = dir.file("mine.vmi");
    writeFile(path, "[admin]\r\nname=mine\r\n[jid]\r\n117=70\r\n65=40\r\n");
    ASSERT_TRUE(keyMap.saveDefinitionFile(path).ok);
    EXPECT_EQ(readProfileString(path, "admin", "name", ""), "mine");
    EXPECT_EQ(readProfileString(path, "jid", "117", ""), "70"); // F6 unbound: not written
    EXPECT_EQ(readProfileString(path, "jid", "65", ""), "36");  // A overwritten with its note
}

// The missing folders are not created; the failure comes back as ok false with saveFailedMessage.
TEST_F(KeyMapTest, SaveToAnUnwritablePlaceReportsTheFailure) {
    DefinitionFileResult saved = keyMap.saveDefinitionFile(dir.file("no/such/folder/x.vmi"));
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, KeyMap::saveFailedMessage());
}

// Values parse like atoi: leading digits count, a leading space is skipped, text gives 0, and 0
// leaves the built-in 36 in place instead of unbinding A. F6 stays unbound after every load.
TEST_F(KeyMapTest, ValuesReadAsAtoiAndZeroNeverUnbinds) {
    struct Case {
        std::string value;
        std::optional<int> note; // A's note after loading
    } cases[] = {
        {"45abc", 45}, {" 45", 45}, {"abc", 36}, {"", 36}, {"0", 36}, {"30", 30}, {"100", 100},
    };
    for (const Case& c : cases) {
        KeyMap fresh{files, quitting};
        std::string path = dir.file("values.vmi");
        writeFile(path, "[jid]\r\n65=" + c.value + "\r\n");
        DefinitionFileResult loaded = fresh.loadDefinitionFile(path);
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(fresh.findEntry(kVkA)->note, c.note) << c.value;
        EXPECT_FALSE(fresh.findEntry(kVkF6)->note) << c.value;
    }
}

// Reapplying the remembered file keeps a value only if it is within 33..99, otherwise the note
// stays 36; loading keeps any nonzero value. For 32: reapply leaves 36, load sets 32.
TEST_F(KeyMapTest, ReapplyTakesOnly33To99WhileLoadTakesAnyNote) {
    struct Case {
        int value;
        int afterReapply;
    } cases[] = {{30, 36}, {32, 36}, {33, 33}, {99, 99}, {100, 36}, {0, 36}};
    for (const Case& c : cases) {
        KeyMap fresh{files, quitting};
        std::string path = dir.file("range.vmi");
        writeFile(path, "[jid]\r\n65=" + std::to_string(c.value) + "\r\n");
        fresh.rememberDefinitionFile(path);
        fresh.reapplyRemembered();
        EXPECT_EQ(fresh.findEntry(kVkA)->note, c.afterReapply) << c.value;
        fresh.loadDefinitionFile(path);
        EXPECT_EQ(fresh.findEntry(kVkA)->note, c.value == 0 ? 36 : c.value) << c.value;
    }
}

// A missing file still loads with ok, is recorded under 初始化/vmi in the settings, and leaves the
// entries as they were.
TEST_F(KeyMapTest, LoadRemembersTheFileEvenWhenItIsMissing) {
    std::string path = dir.file("absent.vmi");
    std::vector<KeyMapEntry> before = keyMap.entries();
    DefinitionFileResult loaded = keyMap.loadDefinitionFile(path);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.message,
              gbk("加载定义文件完毕,并已成功记录定义文件路径,以便下次启动自动加载！  "));
    EXPECT_EQ(keyMap.definitionFile(), path);
    EXPECT_EQ(readProfileString(files.userIni, gbk("初始化"), "vmi", ""), path);
    EXPECT_EQ(keyMap.entries()[36].note, before[36].note);
}

// Each bad value, including one past int range, stops the load before any change: 112=40, which
// comes before A in the file, leaves 112 at 82, and the file is not remembered. apply refuses the
// same file.
TEST_F(KeyMapTest, LoadRefusesNotesTheDeviceCannotPlayBeforeChangingAnything) {
    for (const char* bad : {"128", "-1", "99999999999"}) {
        KeyMap fresh{files, quitting};
        std::string path = dir.file("bad.vmi");
        writeFile(path, std::string("[jid]\r\n112=40\r\n65=") + bad + "\r\n");
        DefinitionFileResult loaded = fresh.loadDefinitionFile(path);
        EXPECT_FALSE(loaded.ok) << bad;
        EXPECT_EQ(loaded.message, gbk("检测到定义文件存在超范围定义,加载定义已被终止！   "));
        EXPECT_EQ(fresh.findEntry(112)->note, 82) << bad; // the key before A is untouched too
        EXPECT_NE(fresh.definitionFile(), path);
        EXPECT_FALSE(fresh.applyDefinitionFile(path).ok);
        EXPECT_EQ(fresh.findEntry(kVkA)->note, 36);
    }
}

// Apply reloads the remembered file first (F6=70, A=50), then the score's file: its default text
// puts A back to 36 but names no unbound key, so F6 keeps 70. The remembered path is unchanged.
TEST_F(KeyMapTest, ApplyReappliesTheRememberedFileThenTheScoreMapWithoutRememberingIt) {
    rememberedFile("117=70\r\n65=50\r\n");
    std::string score = dir.file("score.vmi");
    writeFile(score, std::string(kDefaultMapText));

    DefinitionFileResult applied = keyMap.applyDefinitionFile(score);
    EXPECT_TRUE(applied.ok);
    EXPECT_EQ(applied.message, "ok");
    EXPECT_EQ(noteOf(kVkA), 36);  // the score's map wins over the remembered 50
    EXPECT_EQ(noteOf(kVkF6), 70); // the default map leaves F6 as the remembered file set it
    EXPECT_FALSE(noteOf(118));
    EXPECT_EQ(keyMap.definitionFile(), dir.file("remembered.vmi"));
}

// With nothing remembered the default description comes back, beginning with a space; once a file
// is remembered, its [admin] name is read and its keys applied (A=50).
TEST_F(KeyMapTest, DescribeAppliesTheRememberedFileAndReadsItsName) {
    EXPECT_EQ(keyMap.describeRemembered(), KeyMap::defaultDescription());
    EXPECT_EQ(KeyMap::defaultDescription().front(), ' ');

    std::string path = rememberedFile("65=50\r\n");
    writeProfileString(path, "admin", "name", gbk("我的键位"));
    EXPECT_EQ(keyMap.describeRemembered(), gbk("我的键位"));
    EXPECT_EQ(noteOf(kVkA), 50);
}

// With no file in the settings, the default file is used: bound keys are rewritten (A back to 36)
// while F6's 70 and the name survive, then the file is applied and its name returned.
TEST_F(KeyMapTest, FirstActivationRewritesTheBoundKeysOfTheDefaultFileAndAppliesIt) {
    // A previous run left edits in the default file: A's is overwritten, F6's survives.
    std::filesystem::create_directories(dir.file("dat"));
    writeFile(files.defaultDefinitionFile, "[admin]\r\nname=kept\r\n[jid]\r\n65=50\r\n117=70\r\n");

    EXPECT_EQ(keyMap.applyAtFirstActivation(), "kept");
    EXPECT_EQ(keyMap.definitionFile(), files.defaultDefinitionFile);
    EXPECT_EQ(readProfileString(files.defaultDefinitionFile, "jid", "65", ""), "36");
    EXPECT_EQ(noteOf(kVkA), 36);
    EXPECT_EQ(noteOf(kVkF6), 70);
}

// The file named in the settings wins, yet the default file is still written with the default map
// text.
TEST_F(KeyMapTest, FirstActivationUsesTheRememberedFileFromTheSettings) {
    std::string path = dir.file("chosen.vmi");
    writeFile(path, "[jid]\r\n65=50\r\n");
    writeProfileString(files.userIni, gbk("初始化"), "vmi", path);
    keyMap.applyAtFirstActivation();
    EXPECT_EQ(keyMap.definitionFile(), path);
    EXPECT_EQ(noteOf(kVkA), 50);
    EXPECT_EQ(readFile(files.defaultDefinitionFile), kDefaultMapText);
}

// A data directory whose path GBK cannot hold: the remembered file is still found, at the first
// start and after another file was loaded, so Esc can re-apply it.
TEST(KeyMapPaths, RememberedFilesInFoldersGbkCannotName) {
    TempDir dir;
    std::atomic<bool> quitting{false};
    // The folder name holds a character outside GBK, so the stored path cannot be a GBK string of
    // it.
    const std::string home = dir.file("søren");
    KeyMapFiles files{home + "/User.ini", home + "/dat/vkb.vmi"};
    std::filesystem::create_directories(home + "/dat");
    writeFile(files.defaultDefinitionFile, "[jid]\r\n117=70\r\n");
    {
        KeyMap keyMap{files, quitting};
        keyMap.applyAtFirstActivation();
        EXPECT_EQ(keyMap.definitionFile(), files.defaultDefinitionFile);
        EXPECT_EQ(keyMap.findEntry(kVkF6)->note, 70);

        const std::string mine = home + "/mine.vmi";
        writeFile(mine, "[jid]\r\n65=50\r\n");
        ASSERT_TRUE(keyMap.loadDefinitionFile(mine).ok);
    }
    // A fresh KeyMap on the same files stands for a restart; it finds the loaded file through the
    // settings.
    KeyMap restarted{files, quitting};
    restarted.applyAtFirstActivation();
    EXPECT_EQ(restarted.definitionFile(), home + "/mine.vmi");
    EXPECT_EQ(restarted.findEntry(kVkA)->note, 50);
}

// Score mode shows a caption pointing at Esc; returning clears scorePath and reapplies the
// remembered file, so A goes back to 50.
TEST_F(KeyMapTest, ReturnToSoftwareDefinitionClearsTheScoreSourceAndReapplies) {
    rememberedFile("65=50\r\n");
    keyMap.setScoreDefinition("/scores/a.vkb");
    EXPECT_TRUE(keyMap.definitionSource().isScoreDefinition());
    EXPECT_EQ(keyMap.definitionSource().caption, gbk("曲谱定义模式 - 按Esc使用软件定义"));

    keyMap.returnToSoftwareDefinition();
    EXPECT_EQ(keyMap.definitionSource().caption, gbk("软件定义"));
    EXPECT_EQ(keyMap.definitionSource().scorePath, "");
    EXPECT_EQ(noteOf(kVkA), 50);
}

// Once quitting, reapply changes nothing and load fails, so A keeps 36.
TEST_F(KeyMapTest, NothingChangesOnceQuitting) {
    std::string path = rememberedFile("65=50\r\n");
    quitting = true;
    keyMap.reapplyRemembered();
    EXPECT_FALSE(keyMap.loadDefinitionFile(path).ok);
    EXPECT_EQ(noteOf(kVkA), 36);
}

} // namespace
} // namespace tastoria
