#include "modal_answers.h"
#include "program_fixture.h"
#include "ui/frame/qt_notifier.h"

#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::u;
namespace xkey = test::xkey;

class ScoreBoxEditingTest : public test::ProgramTest {
protected:
    void SetUp() override {
        start();
        closesMessageBoxes = false;
        box = named<QPlainTextEdit>("曲谱编辑框");
        menuItem("        快速切换        ", "     显示曲谱      ")->trigger();
    }

    void command(const char* item) {
        menuItem("曲谱框", item)->trigger();
        settle();
    }

    // As the box menu does each time it opens.
    void openBoxMenu() { emit program->window().menus().menu(u("曲谱框"))->aboutToShow(); }

    void unlock() {
        openBoxMenu();
        command("编辑");
        ASSERT_FALSE(box->isReadOnly());
        openBoxMenu();
    }

    void putCaret(int position, int anchor = -1) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }

    QPlainTextEdit* box = nullptr;
    test::ModalAnswers answers;
    const test::AnsweredMessage emptyingQuestion{
        u("提示"), u("本次操作将清除曲谱框中的内容，请确认是否继续！   "), QMessageBox::Warning,
        QMessageBox::Ok | QMessageBox::Cancel};
};

// No keystroke is made up for the three commands: the box's own operations run on it, nothing
// sounds, no Ctrl steps the transposition or moves a pedal, and the next real Ctrl still counts.
TEST_F(ScoreBoxEditingTest, UndoCopyAndPasteActOnTheBoxAndLeaveThePerformanceAlone) {
    setScore(u("qwe"));
    unlock();
    putCaret(3);
    box->insertPlainText(u("rty"));
    named<QComboBox>("速度")->setFocus();
    takeSent();

    command("撤销");
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->toPlainText(), u("qwe"));

    putCaret(2, 0);
    command("复制");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("qw"));
    putCaret(3);
    command("粘贴");
    EXPECT_EQ(box->toPlainText(), u("qweqw"));

    EXPECT_TRUE(takeSent().empty());
    EXPECT_EQ(named<QSlider>("移调")->value(), 4);
    EXPECT_EQ(caption("踏板"), u("无操作"));
    tap(xkey::kRightCtrl);
    settle();
    EXPECT_EQ(named<QSlider>("移调")->value(), 5);
}

TEST_F(ScoreBoxEditingTest, ALockedBoxTakesNoPasteOrUndo) {
    QGuiApplication::clipboard()->setText(u("zz"));
    setScore(u("abc"));
    box->setReadOnly(true);
    command("粘贴");
    command("撤销");
    EXPECT_EQ(box->toPlainText(), u("abc"));
}

TEST_F(ScoreBoxEditingTest, SelectAllSelectsTheWholeTextWhereverTheCaretIs) {
    setScore(u("qwer\ntyu"), 6, 6);
    command("全选");
    EXPECT_EQ(box->textCursor().selectionStart(), 0);
    EXPECT_EQ(box->textCursor().selectionEnd(), 8);
}

TEST_F(ScoreBoxEditingTest, ClearAsksFirstAndCanBeUndone) {
    setScore(u("qwe"));
    unlock();
    answers.buttons = {QMessageBox::Cancel};
    command("清空");
    EXPECT_EQ(answers.messages, std::vector{emptyingQuestion});
    EXPECT_EQ(box->toPlainText(), u("qwe"));

    answers.buttons = {QMessageBox::Ok};
    command("清空");
    EXPECT_EQ(box->toPlainText(), QString());
    command("撤销");
    EXPECT_EQ(box->toPlainText(), u("qwe"));
}

TEST_F(ScoreBoxEditingTest, NewScoreCancelledStillUnlocksTheBox) {
    setScore(u("qwe"));
    command("新建曲谱");
    EXPECT_EQ(answers.messages, std::vector{emptyingQuestion});
    EXPECT_EQ(box->toPlainText(), u("qwe"));
    EXPECT_FALSE(box->isReadOnly());
    // The item shows the box open, so choosing it next locks it, as its check mark says.
    QAction* edit = menuItem("曲谱框", "编辑");
    emit program->window().menus().menu(u("曲谱框"))->aboutToShow();
    EXPECT_TRUE(edit->isChecked());
    edit->trigger();
    settle();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_FALSE(edit->isChecked());
}

// Both questions answered yes: the box is emptied, the key map returns to the software
// definition with its notice, and a running playback stops as the box opens.
TEST_F(ScoreBoxEditingTest, NewScoreEmptiesTheBoxAndOffersTheSoftwareDefinition) {
    QSignalSpy notices(&program->notifier(), &QtNotifier::shown);
    program->state().keyMap.setScoreDefinition(dir.file("song.vkb"));
    setScore(u("qwertyuiop asdfghjkl zxcvbnm qwertyuiop"));
    named<QComboBox>("速度")->setEditText(u("30"));
    command("&P.自动演奏");
    ASSERT_TRUE(program->player().isPlaying());
    const QString base = program->window().windowTitle();
    program->window().setWindowTitle(base + u(" - [ song ]")); // as a loaded score leaves it

    answers.buttons = {QMessageBox::Ok, QMessageBox::Yes};
    command("新建曲谱");
    EXPECT_EQ(program->window().windowTitle(), base) << "no old score's name";
    EXPECT_EQ(answers.messages,
              (std::vector{emptyingQuestion,
                           test::AnsweredMessage{
                               u("询问"), u("是否需要软件自动进行按键定义初始化操作？     "),
                               QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}}));

    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_EQ(box->toPlainText(), QString());
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(caption("定义"), u("软件定义"));
    EXPECT_FALSE(program->state().keyMap.definitionSource().isScoreDefinition());
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back().at(0).toString(), u("按键定义信息已完成初始化刷新操作！"));

    // Answered no: the score's map stays.
    program->state().keyMap.setScoreDefinition(dir.file("song.vkb"));
    answers.buttons = {QMessageBox::Ok, QMessageBox::No};
    command("新建曲谱");
    EXPECT_TRUE(program->state().keyMap.definitionSource().isScoreDefinition());
}

// An empty clipboard (a fresh desktop session, or its owner gone) has nothing to paste: the box
// stays as it was, by the menu and by Ctrl+V alike.
TEST_F(ScoreBoxEditingTest, PastingAnEmptyClipboardLeavesTheBoxAsItWas) {
    unlock();
    box->setPlainText(u("qwe"));
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    command("粘贴");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), u("qwe"));
}

TEST_F(ScoreBoxEditingTest, FontDialogStartsFromTheBoxAndAppliesFontAndColour) {
    const QFont before = box->font();
    answers.font.reset();
    command("T&.字体设置");
    EXPECT_EQ(answers.fontShown.family(), before.family());
    EXPECT_EQ(answers.fontShown.pointSize(), before.pointSize());
    EXPECT_EQ(box->font(), before);

    QFont chosen = before;
    chosen.setPointSize(20);
    chosen.setStrikeOut(true);
    chosen.setUnderline(true);
    answers.font = {chosen, QColor(200, 0, 0)};
    command("T&.字体设置");
    EXPECT_EQ(box->font().pointSize(), 20);
    EXPECT_TRUE(box->font().strikeOut());
    EXPECT_TRUE(box->font().underline());
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(200, 0, 0));

    answers.font.reset();
    command("T&.字体设置");
    EXPECT_TRUE(answers.fontShown.strikeOut());
    EXPECT_EQ(answers.colourShown, QColor(200, 0, 0));
}

} // namespace
} // namespace tastoria
