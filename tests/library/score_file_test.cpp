/*
 * Tests how score files are read, written and loaded into the main window through FakeScoreWindow,
 * which records what the code under test writes and returns scripted answers. Each test writes
 * enciphered score files with writeScore, then drives ScoreFile::load, build or save and checks
 * four things: the window, the keyboard's performance state, the MIDI messages taken from the
 * fixture, and the files left on disk. The key map, keyboard and temporary folder come from
 * KeyboardFixture, so one score's side file and definition source carry over between loads within
 * a test. The checks show that an older file is completed over two loads, that a side file is
 * written once and then kept, and that a failed or cancelled save leaves the old file.
 */
#include "keyboard/default_key_map.h"
#include "keyboard/keyboard_fixture.h"
#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_file.h"
#include "score/player_fakes.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/split.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::readFile;
using test::writeFile;

// The main window as the score files see it, with scripted answers for its dialogs.
class FakeScoreWindow : public ScoreFileHost {
public:
    // One call to showMessage, with each text converted from GBK to UTF-8 so the tests can compare
    // it with literals.
    struct Message {
        std::string text; // UTF-8
        std::string title;
        MessageIcon icon;
        std::string detail;
    };

    std::string editorText() const override { return text; }
    void setEditorText(std::string newText) override { text = std::move(newText); }
    void lockEditor() override { locked = true; }
    std::string speedText() const override { return speed; }
    void setSpeedText(std::string newText) override { speed = std::move(newText); }
    void setCaption(std::string newCaption) override { caption = gbkToUtf8(newCaption); }
    bool isAutoPlaying() const override { return playing; }
    void stopAutoPlay() override {
        playing = false;
        ++stops;
    }
    void collapseLibrary() override { libraryCollapsed = true; }
    std::optional<std::string> chooseFileToOpen() override { return openChoice; }
    std::optional<std::string> chooseFileToSave() override { return saveChoice; }

    // Records the nickname the save window was opened with, then answers as a user would: the
    // typed nickname in GBK and the category at checkedCategory. confirm runs only when
    // confirmSave is set, so clearing it acts as cancelling the window.
    void runSaveWindow(std::string& nickname, std::string& category,
                       const std::function<void()>& confirm) override {
        nicknamesShown.push_back(gbkToUtf8(nickname));
        nickname = gbk(typedNickname);
        category = ScoreFile::categories()[checkedCategory];
        if (confirmSave) {
            confirm();
        }
    }

    void showMessage(std::string_view messageText, std::string_view title, MessageIcon icon,
                     std::string_view detail) override {
        messages.push_back({gbkToUtf8(messageText), gbkToUtf8(title), icon, gbkToUtf8(detail)});
    }

    // Editor text exactly as set, with no conversion, unlike caption and messages.
    std::string text;
    std::string speed = "150";
    std::string caption;
    bool locked = false;
    bool playing = false;
    // Counts stopAutoPlay calls, so a test can tell whether a load stopped auto-play.
    int stops = 0;
    bool libraryCollapsed = false;
    // An empty optional acts as a cancelled file dialog.
    std::optional<std::string> openChoice;
    std::optional<std::string> saveChoice;
    std::string typedNickname; // UTF-8
    std::size_t checkedCategory = 0;
    bool confirmSave = true;
    std::vector<std::string> nicknamesShown;
    std::vector<Message> messages;
};

// Formats a note as a note code by padding with '#' and keeping the last three characters. For
// example, 64 gives "###64", then "#64", then "@@#64$". Only the last three digits of a longer
// number survive.
std::string code(int note) {
    std::string padded = "###" + std::to_string(note);
    return "@@" + padded.substr(padded.size() - 3) + "$";
}

class ScoreFileTest : public test::KeyboardFixture {
protected:
    // Discards the messages sent while the key map is first applied, so each test's takeSent holds
    // only what its own calls sent.
    void SetUp() override {
        KeyboardFixture::SetUp();
        keyMap.applyAtFirstActivation();
        takeSent();
    }

    std::string sideFile(const std::string& checksum) const {
        return dir.file("dat/" + checksum + ".vmi");
    }

    // Writes a score file as another program may have made it: the body fields as given.
    std::string writeScore(const std::string& name, const std::vector<std::string>& fields,
                           const std::string& category = "") {
        std::string body;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            body += (i > 0 ? "m&#&m" : "") + fields[i];
        }
        std::string payload = body + "||" + ScoreChecksum::compute(body);
        if (!category.empty()) {
            payload += "||" + gbk(category);
        }
        const std::string path = dir.file(name);
        writeFile(path, ScoreCipher::encipher(payload, ScoreCipher::kScorePassword));
        return path;
    }

    // Eight fields: header, GBK author, a text field that loading replaces, speed 90,
    // transposition position 6, instrument 5, notes 64 and 74 in brackets, and the given key-map
    // text.
    std::string writeCompleteScore(const std::string& name, const std::string& keyMapText) {
        return writeScore(name, {"MPwolnt|4.0 Deluxe 3", gbk("小明"), "unused", "90", "6", "5",
                                 "(" + code(64) + code(74) + ")", keyMapText});
    }

    // A failed read is recorded as a test failure, but empty contents are returned so the calling
    // test can go on.
    static ScoreFileContents contentsOf(const std::string& path) {
        ScoreFileReading reading = readScoreFile(readFile(path));
        EXPECT_TRUE(reading.contents) << path;
        return reading.contents.value_or(ScoreFileContents{{"", "", ""}, "", ""});
    }

    FakeScoreWindow window;
    test::RecordingNotifier notifier;
    const std::string baseCaption = "Tastoria 4.0 Deluxe 3";
    // Declared after window and notifier, so both exist before scoreFile is built from them;
    // keyMap, keyboard, quitting and dir belong to the base fixture, which is constructed first.
    ScoreFile scoreFile{{window, keyMap, keyboard, notifier, quitting}, baseCaption};
};

TEST_F(ScoreFileTest, OpeningPutsTheScoreIntoTheWindow) {
    const std::string path = writeCompleteScore("小星星.vkb", "[jid]\r\n81=70\r\n");
    const std::string before = readFile(path);
    // Taken before loading because the side file is named after this checksum.
    const std::string checksum = contentsOf(path).checksum;

    ASSERT_TRUE(scoreFile.load(path, true));

    // The note-code form replaces the text field, decoded with the map in force.
    EXPECT_EQ(window.text, "(QW)");
    EXPECT_EQ(window.speed, "90");
    EXPECT_EQ(keyboard.performanceState().transpositionPosition, 6);
    EXPECT_EQ(keyboard.performanceState().transposition, 2);
    EXPECT_EQ(keyboard.performanceState().instrument, 5);
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{0xB0, 0x05C0})); // program change to 5

    // The score's own map: kept in its side file and in force, shown by the 定义 label.
    EXPECT_EQ(readFile(sideFile(checksum)), "[jid]\r\n81=70\r\n");
    EXPECT_EQ(scoreFile.scoreDefinitionFile(), sideFile(checksum));
    EXPECT_EQ(keyMap.findEntry('Q')->note, 70);
    EXPECT_EQ(keyMap.definitionSource().scorePath, path);
    EXPECT_EQ(gbkToUtf8(keyMap.definitionSource().caption), "曲谱定义模式 - 按Esc使用软件定义");

    ASSERT_EQ(notifier.all().size(), 1u);
    EXPECT_EQ(gbkToUtf8(notifier.all()[0].first), "本曲谱由 小明 编辑制作");
    EXPECT_EQ(notifier.all()[0].second, 1);
    EXPECT_EQ(window.caption, "Tastoria 4.0 Deluxe 3 - [ 小星星 ]");
    EXPECT_TRUE(window.locked);
    // Byte comparison with the file before loading: loading a file that already holds all eight
    // fields leaves it as it was.
    EXPECT_EQ(readFile(path), before); // a complete file is not rewritten
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(ScoreFileTest, ADamagedFileGetsItsMessageAndChangesNothing) {
    const std::string good = writeCompleteScore("good.vkb", "[jid]\r\n81=70\r\n");
    // Lowercasing every byte of the deciphered payload keeps it decipherable but changes its
    // content, which sends it to the second message rather than the first.
    std::string lowerCase = ScoreCipher::decipher(readFile(good), ScoreCipher::kScorePassword);
    for (char& c : lowerCase) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    writeFile(dir.file("lower.vkb"), ScoreCipher::encipher(lowerCase, ScoreCipher::kScorePassword));
    writeFile(dir.file("empty.vkb"), "");
    writeScore("short.vkb", {"MPwolnt|4.0 Deluxe 3", "author"});

    struct Case {
        std::string name;
        std::string message;
    } cases[] = {
        {"missing.vkb", "此文件不是Tastoria曲谱文件!  "},
        {"empty.vkb", "此文件不是Tastoria曲谱文件!  "},
        {"lower.vkb", "所选文件数据不完整!   "},
        {"short.vkb", "所选文件数据不完整!   "},
    };
    for (const Case& c : cases) {
        // A new window for each case, so exactly one message is expected and the unchanged text,
        // speed, caption and lock belong to this case alone.
        window = FakeScoreWindow{};
        window.text = "mine";
        window.speed = "123";
        EXPECT_FALSE(scoreFile.load(dir.file(c.name), true)) << c.name;
        ASSERT_EQ(window.messages.size(), 1u) << c.name;
        EXPECT_EQ(window.messages[0].text, c.message) << c.name;
        EXPECT_EQ(window.messages[0].title, "错误");
        EXPECT_EQ(window.messages[0].icon, ScoreFileHost::MessageIcon::Warning);
        EXPECT_EQ(window.text, "mine");
        EXPECT_EQ(window.speed, "123");
        EXPECT_EQ(window.caption, "");
        EXPECT_FALSE(window.locked);
    }
    EXPECT_TRUE(takeSent().empty());
    EXPECT_TRUE(notifier.all().empty());
    EXPECT_FALSE(keyMap.definitionSource().isScoreDefinition());
    EXPECT_EQ(scoreFile.scoreDefinitionFile(), "");
    // Counts the entries in dat after all four failed loads.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("dat")),
                            std::filesystem::directory_iterator()),
              1); // vkb.vmi alone: no side file
}

// A file of six fields becomes complete in two loads: the first writes it with an empty map
// (no side file exists yet under the checksum it was loaded with) and puts the default map into
// the side file of the new checksum; the second embeds that map.
TEST_F(ScoreFileTest, AnOlderFileIsCompletedInTwoLoads) {
    const std::string path =
        writeScore("old.vkb", {"MPwolnt|4.0 Deluxe 3", "", "qw", "120", "5", "3"});

    ASSERT_TRUE(scoreFile.load(path, true));
    EXPECT_EQ(window.text, "qw");
    EXPECT_EQ(window.speed, "120");
    const ScoreFileContents first = contentsOf(path);
    EXPECT_EQ(first.fields.size(), 7u);
    // The text "qw" encoded with the default map gives notes 64 and 74, written as the seventh
    // field.
    EXPECT_EQ(*first.encodedScore(), code(64) + code(74));
    EXPECT_EQ(first.speedText(), "120");
    EXPECT_EQ(first.transpositionPosition(), 5);
    EXPECT_EQ(first.instrumentIndex(), 3);
    // The file was written without a category, and the first load adds this one.
    EXPECT_EQ(gbkToUtf8(first.category), "无");
    EXPECT_EQ(scoreFile.scoreDefinitionFile(), sideFile(first.checksum));
    EXPECT_EQ(readFile(sideFile(first.checksum)), kDefaultMapText);
    EXPECT_TRUE(notifier.all().empty()); // no author

    ASSERT_TRUE(scoreFile.load(path, true));
    // On the second load the seventh field exists, so the window shows its decoded form rather
    // than the stored text.
    EXPECT_EQ(window.text, "QW");
    const ScoreFileContents second = contentsOf(path);
    ASSERT_TRUE(second.isComplete());
    EXPECT_EQ(*second.keyMapText(), kDefaultMapText);

    // A third load must leave the now complete file byte for byte as it was.
    const std::string complete = readFile(path);
    ASSERT_TRUE(scoreFile.load(path, true));
    EXPECT_EQ(readFile(path), complete);
    EXPECT_EQ(scoreFile.scoreDefinitionFile(), sideFile(second.checksum));
}

TEST_F(ScoreFileTest, TheSideFileIsWrittenOnceAndKept) {
    const std::string path = writeCompleteScore("song.vkb", "[jid]\r\n81=70\r\n");
    ASSERT_TRUE(scoreFile.load(path, true));
    const std::string side = scoreFile.scoreDefinitionFile();
    ASSERT_EQ(readFile(side), "[jid]\r\n81=70\r\n");

    // Overwrites the side file between loads; the next load must neither replace it with the map
    // embedded in the score nor ignore it.
    writeFile(side, "[jid]\r\n81=50\r\n"); // as the key-map editor would
    ASSERT_TRUE(scoreFile.load(path, true));
    EXPECT_EQ(readFile(side), "[jid]\r\n81=50\r\n");
    EXPECT_EQ(keyMap.findEntry('Q')->note, 50);
}

TEST_F(ScoreFileTest, OpeningFromTheMenuAsksForTheFileAndStopsAutoPlay) {
    const std::string path = writeCompleteScore("song.vkb", "");
    window.playing = true;
    // An empty path asks for a file. openChoice is still empty, so the dialog is cancelled, yet
    // auto-play was stopped first.
    EXPECT_FALSE(scoreFile.load("", false)); // dialog cancelled
    EXPECT_EQ(window.stops, 1);
    EXPECT_FALSE(window.libraryCollapsed);
    EXPECT_TRUE(window.messages.empty());

    window.openChoice = path;
    EXPECT_TRUE(scoreFile.load("", false));
    EXPECT_TRUE(window.libraryCollapsed);
    EXPECT_EQ(window.text, "(QW)");

    window.playing = true;
    EXPECT_TRUE(scoreFile.load(path, false)); // the caller keeps auto-play running
    EXPECT_TRUE(window.playing);
    EXPECT_TRUE(scoreFile.load(path, true));
    EXPECT_FALSE(window.playing);
    // Only two stops: the second menu load found auto-play already off, and the load with false
    // left it running.
    EXPECT_EQ(window.stops, 2);
}

// The cut is counted in characters, not bytes, so "小星星.vkb" keeps three characters, and a name
// shorter than four characters leaves nothing.
TEST_F(ScoreFileTest, TheCaptionShowsTheFileNameWithoutItsLastFourCharacters) {
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"小星星.vkb", "小星星"},
        {"Song.VKB", "Song"},
        {"nocturne", "noct"}, // no extension: four characters go all the same
        {"小星星", ""},
    };
    for (const Case& c : cases) {
        const std::string path = writeCompleteScore(c.name, "");
        ASSERT_TRUE(scoreFile.load(path, true)) << c.name;
        EXPECT_EQ(window.caption, "Tastoria 4.0 Deluxe 3 - [ " + c.shown + " ]");
    }
}

TEST_F(ScoreFileTest, AnInstrumentBeyondTheListKeepsTheFirst) {
    // Selection 9 beforehand shows that the result comes from the fallback, not from the previous
    // instrument.
    keyboard.setInstrumentSelection(9);
    const std::string path = writeScore(
        "far.vkb", {"MPwolnt|4.0 Deluxe 3", "", "q", "150", "4", "300", code(64), "[jid]\r\n"});
    ASSERT_TRUE(scoreFile.load(path, true));
    EXPECT_EQ(keyboard.performanceState().instrument, 0);
    // The program change carries instrument 0.
    EXPECT_EQ(takeSent(), (std::vector<std::uint32_t>{0xB0, 0x00C0}));
}

// Building encodes with the default definition file's map, whatever map is played, and makes it
// the remembered definition file.
TEST_F(ScoreFileTest, BuildingEncodesWithTheDefaultMap) {
    writeFile(dir.file("mine.vmi"), "[jid]\r\n81=50\r\n");
    ASSERT_TRUE(keyMap.loadDefinitionFile(dir.file("mine.vmi")).ok);
    window.text = "q";
    // The window's speed 150 and the keyboard's position 4 end up in the fields below, alongside
    // "q" encoded as note 64 with the default map, not as 50 from mine.vmi.
    const BuiltScoreFile built = scoreFile.build(gbk("作者"), gbk("普通单音"));
    EXPECT_EQ(scoreFile.lastChecksum(), built.checksum);
    EXPECT_EQ(keyMap.definitionFile(), dir.file("dat/vkb.vmi"));
    EXPECT_EQ(keyMap.findEntry('Q')->note, 64);

    const ScoreFileReading reading = readScoreFile(built.bytes);
    ASSERT_TRUE(reading.contents);
    // Seven fields and no key-map field: build embeds no map.
    EXPECT_EQ(reading.contents->fields,
              (std::vector<std::string>{"MPwolnt|4.0 Deluxe 3", gbk("作者"), "q", "150", "4", "0",
                                        code(64)}));
    EXPECT_EQ(reading.contents->category, gbk("普通单音"));
}

TEST_F(ScoreFileTest, SavingThenOpeningGivesBackTheState) {
    // Mixes brackets, CRLF, a space and an upper-case letter. Only letters become note codes, and
    // 'T' gives a different code from 't'.
    window.text = "(qw)\r\ner T";
    window.speed = "90";
    keyboard.setTranspositionPosition(7);
    keyboard.setInstrumentSelection(12);
    window.saveChoice = dir.file("saved.vkb");
    window.typedNickname = "小明";
    // Index into ScoreFile::categories(); the test expects the third entry.
    window.checkedCategory = 2;

    scoreFile.save();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, "曲谱存档完毕!   ");
    EXPECT_EQ(window.messages[0].title, "提示");
    EXPECT_EQ(window.messages[0].icon, ScoreFileHost::MessageIcon::None);
    EXPECT_EQ(gbkToUtf8(scoreFile.authorNickname()), "小明");
    EXPECT_EQ(gbkToUtf8(scoreFile.saveCategory()), "复杂和弦");
    const ScoreFileContents saved = contentsOf(dir.file("saved.vkb"));
    // Only seven fields: no score was loaded before this save, and no key-map field is written.
    EXPECT_EQ(saved.fields,
              (std::vector<std::string>{
                  "MPwolnt|4.0 Deluxe 3", gbk("小明"), "(qw)\r\ner T", "90", "7", "12",
                  "(" + code(64) + code(74) + ")\r\n" + code(43) + code(65) + " " + code(69)}));
    EXPECT_EQ(gbkToUtf8(saved.category), "复杂和弦");

    window.text.clear();
    window.speed = "150";
    keyboard.setTranspositionPosition(4);
    keyboard.setInstrumentSelection(0);
    ASSERT_TRUE(scoreFile.load(dir.file("saved.vkb"), true));
    // The decoded text comes back with its letters in upper case; the other characters stay as
    // they were.
    EXPECT_EQ(window.text, "(QW)\r\nER T");
    EXPECT_EQ(window.speed, "90");
    EXPECT_EQ(keyboard.performanceState().transpositionPosition, 7);
    EXPECT_EQ(keyboard.performanceState().instrument, 12);
    EXPECT_EQ(gbkToUtf8(notifier.all().back().first), "本曲谱由 小明 编辑制作");

    // The nickname is offered again by the next save window.
    window.confirmSave = false;
    scoreFile.save();
    EXPECT_EQ(window.nicknamesShown.back(), "小明");
}

// After a score is loaded its side file, edited meanwhile, is what the next save embeds, also
// after Esc has returned to the software definition.
TEST_F(ScoreFileTest, ASaveEmbedsTheLoadedScoresSideFile) {
    ASSERT_TRUE(scoreFile.load(writeCompleteScore("song.vkb", "[jid]\r\n81=70\r\n"), true));
    writeFile(scoreFile.scoreDefinitionFile(), "[jid]\r\n81=55\r\n");
    window.saveChoice = dir.file("copy.vkb");
    scoreFile.save();
    EXPECT_EQ(*contentsOf(dir.file("copy.vkb")).keyMapText(), "[jid]\r\n81=55\r\n");
    // Saving loads the side file's map again, so Q now sounds 55.
    EXPECT_EQ(keyMap.findEntry('Q')->note, 55); // the score's map is loaded again

    // Back on the software definition Q sounds 64, yet the next save still embeds the loaded
    // score's side file.
    keyMap.returnToSoftwareDefinition();
    window.saveChoice = dir.file("copy2.vkb");
    scoreFile.save();
    EXPECT_EQ(*contentsOf(dir.file("copy2.vkb")).keyMapText(), "[jid]\r\n81=55\r\n");
    EXPECT_EQ(keyMap.findEntry('Q')->note, 64);
}

TEST_F(ScoreFileTest, AFailedSaveLeavesTheOldFile) {
    const std::string path = dir.file("kept.vkb");
    writeFile(path, "old bytes");
    window.saveChoice = path;
    window.text = "q||w"; // the payload's separator: no reader could read the file
    scoreFile.save();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, "曲谱存档失败!   ");
    EXPECT_EQ(window.messages[0].title, "提示");
    // The failure message carries a detail text, unlike the success message.
    EXPECT_FALSE(window.messages[0].detail.empty());
    EXPECT_EQ(readFile(path), "old bytes");

    window.text = "qw";
    window.saveChoice = dir.file("no such folder/new.vkb");
    scoreFile.save();
    EXPECT_EQ(window.messages.back().text, "曲谱存档失败!   ");

    window.saveChoice = path;
    window.confirmSave = false; // "取消"
    scoreFile.save();
    EXPECT_EQ(readFile(path), "old bytes");
    // Still two messages: a cancelled save window shows no message.
    EXPECT_EQ(window.messages.size(), 2u);

    window.saveChoice.reset(); // the save dialog cancelled: no save window
    scoreFile.save();
    // Three save windows from four saves: with no file chosen, the fourth opened none.
    EXPECT_EQ(window.nicknamesShown.size(), 3u);
}

} // namespace
} // namespace tastoria
