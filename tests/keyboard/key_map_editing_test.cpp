#include "keyboard/key_map_editing.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::TempDir;
using test::writeFile;

constexpr int kVkW = 87;
constexpr int kVkA = 65;
constexpr int kVkF6 = 117;

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> list;
    for (int n = from; n <= to; ++n) {
        list.push_back(std::to_string(n));
    }
    return list;
}

std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class KeyMapEditingTest : public ::testing::Test {
protected:
    KeyMapEditingTest() {
        keyMap.rememberDefinitionFile(remembered);
        writeFile(remembered, "[jid]\r\n");
    }

    std::optional<int> noteOf(int vk) const { return keyMap.findEntry(vk)->note; }
    std::string valueIn(const std::string& path, const char* section, const std::string& key) {
        return readProfileString(path, section, key, "<none>");
    }

    TempDir dir;
    std::atomic<bool> quitting{false};
    KeyMap keyMap{{dir.file("User.ini"), dir.file("dat/vkb.vmi")}, quitting};
    std::string remembered = dir.file("mine.vmi");
    std::string sideFile;
    std::vector<std::string> reloaded;
    int stops = 0;
    KeyMapEditing editing{{keyMap, quitting, [this] { return sideFile; },
                           [this](const std::string& path) { reloaded.push_back(path); },
                           [this] {
                               ++stops;
                           }}};
};

TEST_F(KeyMapEditingTest, ChoiceOfAKeyPutsItsNoteFirstThenTheRangeWithoutIt) {
    KeyChoice w = editing.chooseKey(EditedLabel::keyLabel(kVkW));
    EXPECT_EQ(w.caption, "W");
    EXPECT_EQ(w.keyTag, "87");
    EXPECT_EQ(w.notes, joined({"74"}, joined(numbers(29, 73), numbers(75, 104))));
    EXPECT_EQ(w.selected, 0u);

    // An unbound key: nothing selected, the whole range offered.
    KeyChoice f6 = editing.chooseKey(EditedLabel::keyLabel(kVkF6));
    EXPECT_EQ(f6.caption, "F6");
    EXPECT_EQ(f6.notes, numbers(29, 104));
    EXPECT_FALSE(f6.selected);
}

TEST_F(KeyMapEditingTest, EitherHalfOfEnterEditsTheEnterEntry) {
    const std::vector<std::string> rest = joined(numbers(29, 87), numbers(89, 104));
    KeyChoice lower = editing.chooseKey(EditedLabel::lowerEnterLabel());
    EXPECT_EQ(lower.caption, "Ent");
    EXPECT_EQ(lower.keyTag, "13");
    EXPECT_EQ(lower.notes, joined({"88"}, rest));
    EXPECT_EQ(lower.selected, 0u);

    // Enter's own label is taken twice: its note stands twice and the second copy is selected.
    KeyChoice upper = editing.chooseKey(EditedLabel::keyLabel(kVkEnter));
    EXPECT_EQ(upper.keyTag, "13");
    EXPECT_EQ(upper.notes, joined({"88", "88"}, rest));
    EXPECT_EQ(upper.selected, 1u);
}

TEST_F(KeyMapEditingTest, WithAScoresMapTheChoiceOffersTheMapsNotesInListOrder) {
    keyMap.setScoreDefinition(dir.file("song.vkb"));
    KeyChoice w = editing.chooseKey(EditedLabel::keyLabel(kVkW));
    std::vector<std::string> expected = {"74"};
    for (const KeyMapEntry& entry : keyMap.entries()) {
        if (entry.note) {
            expected.push_back(std::to_string(*entry.note));
        }
    }
    ASSERT_EQ(expected.size(), 57u);
    EXPECT_EQ(w.notes, expected);
    EXPECT_EQ(w.selected, 0u);
}

TEST_F(KeyMapEditingTest, ConfirmWritesTheRememberedFileAndAppliesOnlyTheRememberedRange) {
    struct Case {
        const char* note;
        int expectedAfterConfirm;
    };
    for (const Case& c : {Case{"60", 60}, Case{"30", 36}, Case{"100", 36}}) {
        SCOPED_TRACE(c.note);
        writeFile(remembered, "[jid]\r\n");
        editing.confirm("65", c.note, gbk("我的定义"));
        EXPECT_EQ(valueIn(remembered, "jid", "65"), c.note);
        EXPECT_EQ(valueIn(remembered, "admin", "name"), gbk("我的定义"));
        EXPECT_EQ(noteOf(kVkA), c.expectedAfterConfirm);
        if (c.expectedAfterConfirm == 60) {
            // Back to the built-in note for the next case.
            writeFile(remembered, "[jid]\r\n65=36\r\n");
            keyMap.reapplyRemembered();
        }
    }
    // Loading the file with "加载定义文件" applies what the remembered range left out.
    EXPECT_EQ(editing.loadFile(remembered), KeyMap::loadedMessage());
    EXPECT_EQ(noteOf(kVkA), 100);
    EXPECT_TRUE(reloaded.empty());
}

TEST_F(KeyMapEditingTest, ConfirmWithAScoresMapWritesItsSideFileAndOpensTheScoreAgain) {
    sideFile = dir.file("side.vmi");
    writeFile(sideFile, "[jid]\r\n65=50\r\n");
    keyMap.setScoreDefinition(dir.file("song.vkb"));
    editing.confirm("65", "62", "x");
    EXPECT_EQ(valueIn(sideFile, "jid", "65"), "62");
    EXPECT_EQ(valueIn(remembered, "jid", "65"), "<none>");
    EXPECT_EQ(reloaded, std::vector<std::string>{dir.file("song.vkb")});
}

TEST_F(KeyMapEditingTest, WithNoKeyChosenOnlyTheDescriptionIsWritten) {
    editing.confirm("", "50", gbk("第一行\r\n第二行\n三"));
    EXPECT_EQ(test::readFile(remembered),
              "[jid]\r\n[admin]\r\nname=" + gbk("第一行 第二行 三") + "\r\n");
    EXPECT_EQ(editing.description(), gbk("第一行 第二行 三"));
}

TEST_F(KeyMapEditingTest, LoadReturnsToTheSoftwareDefinitionAndStopsAutoPlay) {
    keyMap.setScoreDefinition(dir.file("song.vkb"));
    const std::string other = dir.file("other.vmi");
    writeFile(other, "[jid]\r\n65=70\r\n[admin]\r\nname=other\r\n");
    EXPECT_EQ(editing.loadFile(other), KeyMap::loadedMessage());
    EXPECT_FALSE(keyMap.definitionSource().isScoreDefinition());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(keyMap.definitionFile(), other);
    EXPECT_EQ(readProfileString(dir.file("User.ini"), gbk("初始化"), "vmi", ""), other);
    EXPECT_EQ(noteOf(kVkA), 70);
    EXPECT_EQ(editing.description(), "other");

    // A refused file is not remembered.
    const std::string refused = dir.file("refused.vmi");
    writeFile(refused, "[jid]\r\n65=300\r\n");
    EXPECT_EQ(editing.loadFile(refused), KeyMap::refusedMessage());
    EXPECT_EQ(keyMap.definitionFile(), other);
    EXPECT_EQ(noteOf(kVkA), 70);
}

TEST_F(KeyMapEditingTest, SaveStoresTheCurrentKeyFirstThenTheDescriptionAndTheMap) {
    // The key is stored and applied before the dialog, so a cancelled dialog keeps it.
    editing.storeCurrentKey("65", "61");
    EXPECT_EQ(valueIn(remembered, "jid", "65"), "61");
    EXPECT_EQ(noteOf(kVkA), 61);

    const std::string saved = dir.file("saved.vmi");
    EXPECT_EQ(editing.saveFile(saved, gbk("说明")), KeyMap::savedMessage());
    EXPECT_EQ(valueIn(saved, "admin", "name"), gbk("说明"));
    EXPECT_EQ(valueIn(saved, "jid", "65"), "61");
    EXPECT_EQ(valueIn(saved, "jid", "87"), "74");
    EXPECT_EQ(valueIn(saved, "jid", std::to_string(kVkF6)), "<none>");
}

// Reading the description for the editor leaves a score's own map in force alone; with the
// software definition it applies the remembered file again.
TEST_F(KeyMapEditingTest, TheDescriptionLeavesAScoresMapAlone) {
    writeFile(remembered, "[jid]\r\n65=50\r\n[admin]\r\nname=mine\r\n");
    keyMap.setScoreDefinition(dir.file("song.vkb"));
    EXPECT_EQ(editing.description(), "mine");
    EXPECT_EQ(noteOf(kVkA), 36);
    keyMap.setSoftwareDefinition();
    EXPECT_EQ(editing.description(), "mine");
    EXPECT_EQ(noteOf(kVkA), 50);
}

// The default definition file is rewritten at every start, so an edit made while it is the
// remembered file goes into a file of the user's own, which the next start applies.
class OwnDefinitionFileTest : public ::testing::Test {
protected:
    // A start of the program: the key map as its first activation sets it up.
    struct Start {
        Start(const KeyMapFiles& files, const std::atomic<bool>& quitting)
            : keyMap(files, quitting),
              editing({keyMap, quitting, [] { return std::string(); },
                       [](const std::string&) {}, [] {}}) {
            keyMap.applyAtFirstActivation();
        }
        KeyMap keyMap;
        KeyMapEditing editing;
    };

    std::string valueIn(const std::string& path, const std::string& key) {
        return readProfileString(path, "jid", key, "<none>");
    }

    TempDir dir;
    std::atomic<bool> quitting{false};
    const KeyMapFiles files{dir.file("User.ini"), dir.file("dat/vkb.vmi")};
};

TEST_F(OwnDefinitionFileTest, AnEditSurvivesARestartAndTheDefaultFileStaysTheSoftwares) {
    const std::string own = dir.file("dat/我的定义.vmi");
    {
        Start first(files, quitting);
        writeProfileString(files.defaultDefinitionFile, "admin", "name", gbk("软件的"));
        first.editing.confirm("87", "80", gbk("我的键"));
        EXPECT_EQ(first.keyMap.definitionFile(), own);
        EXPECT_EQ(first.keyMap.findEntry(kVkW)->note, 80);
        // The map in force came along: A keeps its note in the new file.
        EXPECT_EQ(valueIn(own, "65"), "36");
        const std::string note = first.editing.takeOwnFileNote();
        EXPECT_NE(note.find(gbk("dat/我的定义.vmi")), std::string::npos);
        EXPECT_EQ(first.editing.takeOwnFileNote(), "") << "said once";

        first.editing.confirm("65", "40", gbk("我的键"));
        EXPECT_EQ(valueIn(own, "65"), "40");
        EXPECT_EQ(first.editing.takeOwnFileNote(), "") << "the own file is used from now on";
    }
    Start second(files, quitting);
    EXPECT_EQ(second.keyMap.definitionFile(), own);
    EXPECT_EQ(second.keyMap.findEntry(kVkW)->note, 80);
    EXPECT_EQ(second.keyMap.findEntry(kVkA)->note, 40);
    EXPECT_EQ(second.editing.description(), gbk("我的键"));
    // The software's own map is rewritten at every start and never takes the edits.
    EXPECT_EQ(valueIn(files.defaultDefinitionFile, "87"), "74");
    EXPECT_EQ(valueIn(files.defaultDefinitionFile, "65"), "36");
}

// "保存定义文件" stores the key first: it also goes to the user's own file, and a file of that
// name kept from before (the user went back to the default file) is not overwritten.
TEST_F(OwnDefinitionFileTest, StoringAKeyTakesAFreeNameBesideAnEarlierOwnFile) {
    Start first(files, quitting);
    writeFile(dir.file("dat/我的定义.vmi"), "[jid]\r\n87=90\r\n");
    first.editing.storeCurrentKey("87", "81");
    EXPECT_EQ(first.keyMap.definitionFile(), dir.file("dat/我的定义2.vmi"));
    EXPECT_EQ(valueIn(dir.file("dat/我的定义2.vmi"), "87"), "81");
    EXPECT_EQ(valueIn(dir.file("dat/我的定义.vmi"), "87"), "90");
    EXPECT_EQ(first.keyMap.findEntry(kVkW)->note, 81);
    EXPECT_EQ(readProfileString(files.userIni, gbk("初始化"), "vmi", ""),
              gbk(dir.file("dat/我的定义2.vmi")));
}

TEST_F(KeyMapEditingTest, QuittingStopsTheChoiceEarly) {
    quitting = true;
    KeyChoice w = editing.chooseKey(EditedLabel::keyLabel(kVkW));
    EXPECT_TRUE(w.notes.empty());
}

} // namespace
} // namespace tastoria
