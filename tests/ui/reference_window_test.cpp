/*
 * Tests the score reference window 曲谱参照 in the running program: how it opens from the 曲谱框 menu,
 * the copy of the score box it shows, playing keys while it is active, its layout when resized,
 * its own font, and its refresh item. SetUp starts the program and keeps the main score box.
 * openReference triggers the menu item, lets events settle and returns the window the program
 * holds, so every test opens it the same way. Text reaches the copy only after settle(), and only
 * while the window is open.
 */
#include "modal_answers.h"
#include "program_fixture.h"
#include "ui/score/reference_window.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::noteOffMessage;
using test::noteOnMessage;
using test::sendMouse;
using test::u;
namespace xkey = test::xkey;

class ReferenceWindowTest : public test::ProgramTest {
protected:
    void SetUp() override {
        start();
        mainBox = named<QPlainTextEdit>("曲谱编辑框");
    }

    // Calling this again after a close returns the same window, shown again, which is why the
    // first test can keep using its earlier reference.
    ReferenceWindow& openReference() {
        menuItem("曲谱框", "K&.曲谱参照")->trigger();
        settle();
        ReferenceWindow* window = program->scoreReference().window();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    QPlainTextEdit* mainBox = nullptr;
};

TEST_F(ReferenceWindowTest, OpensWithTheScoreAndFollowsTheMainBox) {
    setScore(u("qwe\nasd"));
    ReferenceWindow& reference = openReference();
    EXPECT_TRUE(reference.isVisible());
    EXPECT_EQ(reference.windowTitle(), u("曲谱参照 -- 在此窗口也可以直接进行演奏"));
    // The window opens at 600 by 458 whatever the score.
    EXPECT_EQ(reference.size(), QSize(600, 458));
    // The copy's box has the same object name as the main box, so a lookup by name must start from
    // the right window.
    EXPECT_EQ(reference.textBox().objectName(), u("曲谱编辑框"));
    EXPECT_EQ(reference.textBox().toPlainText(), u("qwe\nasd"));

    // Typed into the main box: the copy follows once the change has been handled.
    mainBox->setReadOnly(false);
    // The two inserts are separate edits. Both must reach the copy, and they do so only after
    // settle() has run the queued handling.
    mainBox->moveCursor(QTextCursor::End);
    mainBox->insertPlainText(u("zx"));
    mainBox->insertPlainText(u("c"));
    settle();
    EXPECT_EQ(reference.textBox().toPlainText(), u("qwe\nasdzxc"));

    // Closed, it no longer follows; opened again, it shows the text of that moment.
    reference.close();
    // A change made while the window is closed must not reach the copy. Reopening it then takes
    // the text as it stands at that moment.
    setScore(u("uio"));
    settle();
    EXPECT_EQ(reference.textBox().toPlainText(), u("qwe\nasdzxc"));
    openReference();
    EXPECT_EQ(reference.textBox().toPlainText(), u("uio"));
}

// While the copy is the active window, keys play; a click into the text puts the focus on the
// transparent label, so nothing is typed into the copy.
TEST_F(ReferenceWindowTest, KeysPlayInTheCopyAndLeaveItUnchanged) {
    setScore(u("qwe"));
    ReferenceWindow& reference = openReference();
    // Keyboard input is attached only while one of the program's windows is active, so the test
    // waits for this one first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reference, 1000));
    settle();
    ASSERT_TRUE(program->keyboardInput().isAttached());

    QWidget* viewport = reference.textBox().viewport();
    // A press and release inside the text move the focus to the transparent label, not the box, so
    // the keys sent next cannot type into the copy.
    sendMouse(viewport, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(reference.focusLabel().hasFocus());

    takeSent();
    for (bool press : {true, false}) {
        // The key goes to the window handle with the native code xkey::kA. It plays note 36 at
        // velocity 127, on then off, and the copy's text stays "qwe".
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                        xkey::kA, 0, 0, u("a"));
        QCoreApplication::sendEvent(reference.windowHandle(), &event);
    }
    EXPECT_EQ(takeSent(),
              (std::vector<std::uint32_t>{noteOnMessage(36, 127), noteOffMessage(36, 127)}));
    EXPECT_EQ(reference.textBox().toPlainText(), u("qwe"));

    // Back to the main window the keys still play; away from both they do not.
    activateWindow();
    EXPECT_TRUE(program->keyboardInput().isAttached());
    // Activating any other top-level window detaches the keyboard input. The widget is deleted at
    // the end so it does not outlive the test.
    auto* other = new QWidget;
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other, 1000));
    settle();
    EXPECT_FALSE(program->keyboardInput().isAttached());
    delete other;
}

TEST_F(ReferenceWindowTest, TheTextBoxKeepsItsMarginsAsTheWindowIsResized) {
    ReferenceWindow& reference = openReference();
    // The margins are taken from the outer frame. For a frame 600 wide the box is 582 wide and the
    // label 555, and for every size both are 38 shorter than the frame.
    for (QSize size : {QSize(600, 458), QSize(820, 640), QSize(300, 200)}) {
        reference.resize(size);
        settle();
        const QSize outer = reference.frameGeometry().size();
        EXPECT_EQ(reference.textBox().width(), outer.width() - 18) << size.width();
        EXPECT_EQ(reference.textBox().height(), outer.height() - 38) << size.width();
        EXPECT_EQ(reference.focusLabel().width(), outer.width() - 45) << size.width();
        EXPECT_EQ(reference.focusLabel().height(), outer.height() - 38) << size.width();
    }
}

TEST_F(ReferenceWindowTest, FontsOfTheCopyAndTheMainBoxAreIndependent) {
    closesMessageBoxes = false;
    test::ModalAnswers answers;
    ReferenceWindow& reference = openReference();
    const QFont mainFont = mainBox->font();
    const QFont copyFont = reference.textBox().font();

    QFont chosen = copyFont;
    chosen.setPointSize(24);
    answers.font = {chosen, QColor(0, 0, 160)};
    // In the copy's menu, item 0 is 字体设置 and item 1 is 刷新显示. The copy's font and colour change,
    // and the main box keeps its own.
    QAction* fontItem = reference.fontMenu().actions().at(0);
    EXPECT_EQ(fontItem->text(), u("字体设置"));
    fontItem->trigger();
    settle();
    EXPECT_EQ(reference.textBox().font().pointSize(), 24);
    EXPECT_EQ(reference.textBox().palette().color(QPalette::Text), QColor(0, 0, 160));
    EXPECT_EQ(mainBox->font(), mainFont);

    chosen.setPointSize(7);
    answers.font = {chosen, QColor(0, 120, 0)};
    // The main box's command changes only the main box. The copy stays at 24 pt in blue.
    menuItem("曲谱框", "T&.字体设置")->trigger();
    settle();
    EXPECT_EQ(mainBox->font().pointSize(), 7);
    EXPECT_EQ(reference.textBox().font().pointSize(), 24);
    EXPECT_EQ(reference.textBox().palette().color(QPalette::Text), QColor(0, 0, 160));
}

TEST_F(ReferenceWindowTest, RefreshTakesTheMainTextAgain) {
    ReferenceWindow& reference = openReference();
    reference.setScoreText(u("stale"));
    setScore(u("fresh"));
    // The stale text is set after setScore, so the copy differs from the main text whether or not
    // setScore already reached it. Only the refresh item can bring back "fresh".
    reference.setScoreText(u("stale"));
    QAction* refresh = reference.fontMenu().actions().at(1);
    EXPECT_EQ(refresh->text(), u("刷新显示"));
    refresh->trigger();
    EXPECT_EQ(reference.textBox().toPlainText(), u("fresh"));
}

} // namespace
} // namespace tastoria
