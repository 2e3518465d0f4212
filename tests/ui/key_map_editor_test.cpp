/*
 * Tests the key map editor inside a full program started by ProgramTest. Keys on the
 * KeyboardPicture are double-clicked with synthetic mouse events, and the editor's parts are found
 * by object name. Effects are checked in three places: the in-memory key map through noteOf, the
 * jid section of .vmi files, and the definition file remembered at start. ModalAnswers records
 * every message box and file prompt and answers prompts with queued paths; a prompt with none
 * queued counts as cancelled.
 */
#include "library/score_file_format.h"
#include "modal_answers.h"
#include "program_fixture.h"
#include "ui/keyboard/key_map_editor.h"
#include "ui/keyboard/keyboard_picture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::u;

class KeyMapEditorTest : public test::ProgramTest {
protected:
    void SetUp() override {
        start();
        // remembered is read after start, so it names the definition file in force before any
        // edit, and the tests check that it stays as it was. closesMessageBoxes is cleared so that
        // answers sees the editor's boxes.
        closesMessageBoxes = false;
        remembered = program->state().keyMap.definitionFile();
    }

    KeyMapEditorWindow* editor() { return program->keyMapEditor().window(); }

    // A double-click on the label of the keyboard picture with that design name.
    KeyMapEditorWindow* doubleClick(const char* labelName) {
        KeyboardPicture& picture = *program->window().keyboardPicture();
        const QPoint centre = picture.keyRect(u(labelName)).center();
        // This is the full press, release, double-click, release sequence of a real double click.
        // settle then lets queued work finish before the editor is looked up.
        test::sendMouse(&picture, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        test::sendMouse(&picture, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        test::sendMouse(&picture, QEvent::MouseButtonDblClick, centre, Qt::LeftButton,
                        Qt::LeftButton);
        test::sendMouse(&picture, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        settle();
        return editor();
    }

    template <typename T> T* part(const char* name) {
        T* found = editor()->findChild<T*>(u(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* notes() { return part<QComboBox>("组合框1"); }
    QPlainTextEdit* description() { return part<QPlainTextEdit>("编辑框2"); }
    void click(const char* button) {
        part<QPushButton>(button)->click();
        settle();
    }

    // Gives the note the in-memory map holds for that virtual-key code. The key must have an
    // entry, since findEntry's result is dereferenced.
    std::optional<int> noteOf(int vk) const { return program->state().keyMap.findEntry(vk)->note; }
    std::string jid(const std::string& path, const char* key) {
        return readProfileString(path, "jid", key, "<none>");
    }

    std::string remembered;
    test::ModalAnswers answers;
};

TEST_F(KeyMapEditorTest, DoubleClickOnAKeyOpensTheEditorOnIt) {
    ASSERT_NE(doubleClick("按键87"), nullptr);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->windowTitle(), u("VKB按键MIDI映射修改"));
    EXPECT_EQ(editor()->size(), QSize(295, 157));
    EXPECT_EQ(part<QLabel>("键")->text(), u("W"));
    EXPECT_EQ(editor()->keyTag(), u("87"));
    // Item 0 is the key's current note, 74 for W. It is followed by 75 notes starting at 29.
    ASSERT_EQ(notes()->count(), 1 + 75);
    EXPECT_EQ(notes()->itemText(0), u("74"));
    EXPECT_EQ(notes()->itemText(1), u("29"));
    EXPECT_EQ(notes()->currentIndex(), 0);
    EXPECT_EQ(description()->toPlainText(),
              u(" 这是软件初始默认的按键定义，您可按自己的需要进行相应的修改。"));

    // A double-click while it is open fills it for the new key: Enter's lower half.
    KeyMapEditorWindow* first = editor();
    description()->setPlainText(u("typed"));
    EXPECT_EQ(doubleClick("标签68"), first);
    EXPECT_EQ(part<QLabel>("键")->text(), u("Ent"));
    EXPECT_EQ(editor()->keyTag(), u("13"));
    EXPECT_EQ(notes()->itemText(0), u("88"));
    EXPECT_EQ(notes()->itemText(1), u("29"));
    // The open window is reused and the typed description is kept, while the label, tag and item 0
    // change to Enter's 13 and 88.
    EXPECT_EQ(description()->toPlainText(), u("typed"));

    doubleClick("按键13");
    EXPECT_EQ(notes()->itemText(1), u("88"));
    EXPECT_EQ(notes()->currentIndex(), 1);
}

// The first edit moves from the software's own file, rewritten at every start, to one of the
// user's own; the editor says so once, in its status line, the next time it opens.
TEST_F(KeyMapEditorTest, ConfirmWritesTheFileAppliesItAndCloses) {
    doubleClick("按键87");
    EXPECT_FALSE(part<QLabel>("状态栏")->isVisible());
    notes()->setCurrentIndex(notes()->findText(u("60")));
    description()->setPlainText(u("我的键位"));
    // Confirm closes the editor and writes note 60 and the GBK description into dat/我的定义.vmi. The
    // map then switches to that file and applies it, while the remembered file keeps 74.
    click("确认修改");
    EXPECT_EQ(editor(), nullptr);
    const std::string own = program->state().keyMap.definitionFile();
    EXPECT_EQ(own, dir.file("dat/我的定义.vmi"));
    EXPECT_EQ(jid(own, "87"), "60");
    EXPECT_EQ(readProfileString(own, "admin", "name", ""), gbk("我的键位"));
    EXPECT_EQ(jid(remembered, "87"), "74");
    EXPECT_EQ(noteOf(87), 60);

    // 100 is written, but the remembered map takes only 33 … 99 back.
    doubleClick("按键87");
    // The status line naming the user's own file shows at the next opening only.
    EXPECT_TRUE(part<QLabel>("状态栏")->isVisible());
    EXPECT_TRUE(part<QLabel>("状态栏")->text().contains(u("dat/我的定义.vmi")));
    EXPECT_EQ(notes()->currentText(), u("60"));
    notes()->setEditText(u("100"));
    click("确认修改");
    EXPECT_EQ(jid(own, "87"), "100");
    EXPECT_EQ(noteOf(87), 60);
    doubleClick("按键87");
    EXPECT_FALSE(part<QLabel>("状态栏")->isVisible()) << "said once";
}

// With a score's own map in force the list offers that map's notes, and the change goes into the
// score's side file, which the score, opened again, applies.
TEST_F(KeyMapEditorTest, ConfirmWithAScoresMapChangesTheScoresOwnMap) {
    const std::string score = dir.file("song.vkb");
    // The last field carries the score's own jid section, mapping 81 to 70. Loading with true
    // applies it, and in this map the list offers 56 notes instead of 75.
    const ScoreFileFields fields{gbk("小明"), "unused", "90", "4", "0", "", "[jid]\r\n81=70\r\n"};
    test::writeFile(score, buildScoreFile(fields, gbk("普通单音")).bytes);
    ASSERT_TRUE(program->scoreFile().load(score, true));
    settle();
    ASSERT_EQ(noteOf(81), 70);

    const std::string rememberedBefore = test::readFile(remembered);
    doubleClick("按键81");
    EXPECT_EQ(notes()->currentText(), u("70"));
    EXPECT_EQ(notes()->count(), 1 + 56);
    notes()->setEditText(u("62"));
    click("确认修改");
    // The change lands in the score's side file. The remembered file is unchanged byte for byte,
    // and the map's source still names the score.
    EXPECT_EQ(jid(program->scoreFile().scoreDefinitionFile(), "81"), "62");
    EXPECT_EQ(test::readFile(remembered), rememberedBefore);
    EXPECT_EQ(noteOf(81), 62);
    EXPECT_EQ(program->state().keyMap.definitionSource().scorePath, score);
}

TEST_F(KeyMapEditorTest, CancelEscapeAndHelpChangeNothing) {
    program->window().menus().action(u("V&.功能"), u("&D.按键定义"))->trigger();
    settle();
    ASSERT_NE(editor(), nullptr);
    // Opened from the menu, no key is chosen: the key label is empty and the note list has no
    // items.
    EXPECT_EQ(part<QLabel>("键")->text(), QString());
    EXPECT_EQ(notes()->count(), 0);

    click("？帮助");
    EXPECT_EQ(answers.messages,
              (std::vector{test::AnsweredMessage{
                  u("帮助"), u("双击软件上的,模拟键盘对应按键,即可进行对应的映射定义!   "),
                  QMessageBox::Information, QMessageBox::Ok}}));

    const std::string before = test::readFile(remembered);
    click("取消操作");
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(test::readFile(remembered), before);

    // Escape closes it as it closes the other dialogs, wherever the focus is in it.
    for (const char* focused : {"组合框1", "编辑框2"}) {
        doubleClick("按键87");
        notes()->setEditText(u("60"));
        QWidget* field = part<QWidget>(focused);
        // 60 is typed but never confirmed, so after Escape neither the file nor the map's 74
        // changes.
        QTest::keyClick(field, Qt::Key_Escape);
        settle();
        EXPECT_EQ(editor(), nullptr) << focused;
        EXPECT_EQ(test::readFile(remembered), before) << focused;
        EXPECT_EQ(noteOf(87), 74) << focused;
    }
}

// Loading while a score's map is in force and a score plays: back to the software definition,
// the playback stopped, the file loaded and remembered, its description shown.
TEST_F(KeyMapEditorTest, LoadReturnsToTheSoftwareDefinitionAndStopsThePlayback) {
    const std::string path = dir.file("other.vmi");
    test::writeFile(path, "[jid]\r\n87=30\r\n[admin]\r\nname=other map\r\n");
    // A score definition is set so that the load has something to return from. Speed 30 keeps the
    // playback running while the editor works.
    program->state().keyMap.setScoreDefinition(dir.file("song.vkb"));
    setScore(u("qwertyuiop asdfghjkl zxcvbnm qwertyuiop"));
    named<QComboBox>("速度")->setEditText(u("30"));
    menuItem("曲谱框", "&P.自动演奏")->trigger();
    ASSERT_TRUE(program->player().isPlaying());

    doubleClick("按键87");
    click("加载定义文件"); // cancelled
    EXPECT_TRUE(program->player().isPlaying());
    // The first prompt had no queued path, so it was cancelled and playback went on. This path
    // answers the second prompt, so dialogTitles holds two titles.
    answers.paths = {QString::fromStdString(path)};
    click("加载定义文件");
    EXPECT_EQ(answers.dialogTitles,
              (std::vector<QString>{u("请选择欲加载的定义文件"), u("请选择欲加载的定义文件")}));
    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_EQ(caption("定义"), u("软件定义"));
    EXPECT_EQ(program->state().keyMap.definitionFile(), path);
    EXPECT_EQ(noteOf(87), 30);
    EXPECT_EQ(
        answers.messages,
        (std::vector{test::AnsweredMessage{
            u("提示"), u("加载定义文件完毕,并已成功记录定义文件路径,以便下次启动自动加载！  "),
            QMessageBox::Warning, QMessageBox::Ok}}));
    EXPECT_EQ(description()->toPlainText(), u("other map"));
}

TEST_F(KeyMapEditorTest, SaveStoresTheKeyEvenWhenTheDialogIsCancelled) {
    doubleClick("按键87");
    notes()->setCurrentIndex(notes()->findText(u("61")));
    // No path is queued, so the prompt is cancelled. Even so, the key goes into dat/我的定义.vmi and
    // the map, and no message is shown.
    click("保存定义文件");
    EXPECT_EQ(answers.dialogTitles, std::vector<QString>{u("请填写欲存为的定义文件名")});
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(jid(dir.file("dat/我的定义.vmi"), "87"), "61");
    EXPECT_TRUE(part<QLabel>("状态栏")->text().contains(u("dat/我的定义.vmi")));
    EXPECT_EQ(noteOf(87), 61);

    const std::string saved = dir.file("saved.vmi");
    // The name has no extension, and the file is written as saved.vmi.
    answers.paths = {QString::fromStdString(dir.file("saved"))};
    description()->setPlainText(u("存档"));
    click("保存定义文件");
    EXPECT_EQ(jid(saved, "87"), "61");
    EXPECT_EQ(readProfileString(saved, "admin", "name", ""), gbk("存档"));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, u("保存定义文件完毕！  "));
}

} // namespace
} // namespace tastoria
