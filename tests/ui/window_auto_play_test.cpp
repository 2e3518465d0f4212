#include "program_fixture.h"
#include "score/player_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/notice_overlay.h"
#include "ui/frame/qt_notifier.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextCursor>
#include <thread>

namespace tastoria {
namespace {

using test::u;
namespace xkey = test::xkey;

bool isNoteOn(std::uint32_t message) {
    return (message & 0xF0u) == 0x90u;
}

class WindowAutoPlayTest : public test::ProgramTest {
protected:
    void SetUp() override {
        start();
        editor = named<QPlainTextEdit>("曲谱编辑框");
        speed = named<QComboBox>("速度");
        playItem = menuItem("曲谱框", "&P.自动演奏");
        quickSwitchItem = menuItem("        快速切换        ", "     停止演奏");
    }

    // Waits until the editor's selection reaches at least end (widget positions).
    bool waitForSelectionEnd(int end) {
        return QTest::qWaitFor([&] { return editor->textCursor().selectionEnd() >= end; }, 5000);
    }

    QPlainTextEdit* editor = nullptr;
    QComboBox* speed = nullptr;
    QAction* playItem = nullptr;
    QAction* quickSwitchItem = nullptr;
};

// Start from the score-box menu: the editor locks and its selection grows from the start as the
// score plays; stop from the same item: captions go back and no note sounds after the stop.
TEST_F(WindowAutoPlayTest, PlaysFromTheScoreBoxMenuAndStopsWithNoNoteAfter) {
    EXPECT_EQ(quickSwitchItem->text(), u("     停止演奏"));
    setScore(u("qwertyuiop\nasdfghjkl\nzxcvbnm qwertyuiop"));
    speed->setEditText(u("30"));
    playItem->trigger();
    settle();
    EXPECT_EQ(playItem->text(), u("&P.停止演奏"));
    EXPECT_EQ(quickSwitchItem->text(), u("     停止演奏"));
    EXPECT_TRUE(editor->isReadOnly());
    ASSERT_TRUE(waitForSelectionEnd(6));
    EXPECT_EQ(editor->textCursor().selectionStart(), 0);
    EXPECT_TRUE(program->player().isPlaying());

    playItem->trigger();
    EXPECT_FALSE(program->player().isPlaying());
    const std::size_t sentAtStop = recording->size();
    QTest::qWait(150);
    settle();
    const std::vector<std::uint32_t> sent = recording->packedMessages();
    EXPECT_EQ(sent.size(), sentAtStop);
    EXPECT_GT(std::count_if(sent.begin(), sent.end(), isNoteOn), 3);
    EXPECT_EQ(playItem->text(), u("&P.自动演奏"));
    EXPECT_EQ(quickSwitchItem->text(), u("     自动演奏"));
}

// Writing a score: the box lies under the library tabs and is locked, because every key typed
// also plays; the quick switch uncovers it and its own menu unlocks it for typing.
TEST_F(WindowAutoPlayTest, TheScoreBoxIsUncoveredAndUnlockedForWriting) {
    auto* library = named<QTabWidget>("选择夹1");
    QMenu* boxMenu = program->window().menus().menu(u("曲谱框"));
    QAction* lock = menuItem("曲谱框", "编辑");
    QAction* clear = menuItem("曲谱框", "清空");
    ASSERT_TRUE(library->isVisible());
    menuItem("        快速切换        ", "     显示曲谱      ")->trigger();
    EXPECT_FALSE(library->isVisible());
    EXPECT_TRUE(editor->isVisible());

    emit boxMenu->aboutToShow();
    EXPECT_EQ(lock->text(), u("编辑"));
    EXPECT_FALSE(clear->isEnabled());
    // Locked, it shows no text cursor and the read-only look; open, it is an ordinary editor.
    const auto looksLocked = [this] {
        return !(editor->textInteractionFlags() & Qt::TextSelectableByKeyboard) &&
               editor->viewport()->backgroundRole() == QPalette::Window;
    };
    EXPECT_TRUE(looksLocked());
    lock->trigger();
    settle();
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->textInteractionFlags(), Qt::TextEditorInteraction);
    EXPECT_EQ(editor->viewport()->backgroundRole(), QPalette::Base);
    editor->setFocus();
    QTest::keyClicks(editor, u("(qw)e"));
    EXPECT_EQ(editor->toPlainText(), u("(qw)e"));
    emit boxMenu->aboutToShow();
    EXPECT_EQ(lock->text(), u("编辑"));
    EXPECT_TRUE(lock->isChecked());
    EXPECT_TRUE(clear->isEnabled());

    lock->trigger();
    settle();
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(looksLocked());
    EXPECT_EQ(lock->text(), u("编辑"));
    EXPECT_FALSE(lock->isChecked());

    menuItem("曲谱框", "&F.曲谱列表")->trigger();
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->currentIndex(), 0);
}

// A playback locks the box; unlocking it stops the playback, and the box stays open afterwards.
TEST_F(WindowAutoPlayTest, UnlockingTheBoxStopsThePlayback) {
    setScore(u("qwertyuiop asdfghjkl zxcvbnm"));
    speed->setEditText(u("30"));
    playItem->trigger();
    ASSERT_TRUE(waitForSelectionEnd(3));
    emit program->window().menus().menu(u("曲谱框"))->aboutToShow();
    QAction* lock = menuItem("曲谱框", "编辑");
    ASSERT_FALSE(lock->isChecked()) << "the playback locked the box";

    lock->trigger();
    EXPECT_FALSE(program->player().isPlaying());
    const std::size_t sentAtStop = recording->size();
    QTest::qWait(100);
    settle();
    EXPECT_EQ(recording->size(), sentAtStop);
    EXPECT_EQ(playItem->text(), u("&P.自动演奏"));
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(lock->isChecked());
}

TEST_F(WindowAutoPlayTest, QuickSwitchPlaysTheWholeTextAndEscStops) {
    setScore(u("qwertyuiop asdfghjkl"), 11, 15);
    speed->setEditText(u("30"));
    quickSwitchItem->trigger();
    settle();
    EXPECT_EQ(playItem->text(), u("&P.停止演奏"));
    // The switch first collapses the selection where it stood (at 11); the playback's own
    // selection then grows from the start of the text.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QTextCursor cursor = editor->textCursor();
            return cursor.selectionStart() == 0 && cursor.selectionEnd() >= 3;
        },
        5000))
        << "the whole text plays";

    tap(xkey::kEscape);
    EXPECT_FALSE(program->player().isPlaying());
    settle();
    EXPECT_EQ(playItem->text(), u("&P.自动演奏"));
}

// A selection plays alone, its highlight growing from where it starts; GBK byte offsets of the
// player map onto the widget's characters.
TEST_F(WindowAutoPlayTest, PlaysTheSelectionWithChineseTextBeforeIt) {
    setScore(u("八度加 qwertyuiop"), 4, 14);
    speed->setEditText(u("30"));
    playItem->trigger();
    ASSERT_TRUE(waitForSelectionEnd(7));
    EXPECT_EQ(editor->textCursor().selectionStart(), 4);
    playItem->trigger();
}

// With live display on, each step lights the keys it plays and clears those of the step before;
// the end of the text clears the last ones.
TEST_F(WindowAutoPlayTest, LiveDisplayLightsThePlayedKeysStepByStep) {
    menuItem("S&.程序", "自动演奏实时显示")->trigger();
    setScore(u("as"));
    speed->setEditText(u("500"));
    playItem->trigger();
    const KeyboardPicture& picture = *program->window().keyboardPicture();
    const PianoStripView& strip = *program->window().pianoStrip();
    auto lit = [&](const char* label, int note) {
        return picture.isLit(u(label)) && strip.isLit(note);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return lit("按键65", 36); }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return lit("按键83", 67) && !picture.isLit(u("按键65")); }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !picture.isLit(u("按键83")) && !strip.isLit(67); }, 5000));
}

TEST_F(WindowAutoPlayTest, SpeedBoxShowsTheStepTimeThePlayerReads) {
    const struct {
        const char* typed;
        int caret;
        const char* shown;
        int caretAfter;
    } cases[] = {
        {"abc", 3, "0", 1}, {"0150", 2, "150", 2}, {"90x", 3, "90", 2}, {"150", 1, "150", 1}};
    QLineEdit* edit = speed->lineEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        speed->blockSignals(true); // as if typed: the text and the caret first, then the signal
        edit->setText(u(c.typed));
        edit->setCursorPosition(c.caret);
        speed->blockSignals(false);
        emit speed->editTextChanged(u(c.typed));
        EXPECT_EQ(speed->currentText(), u(c.shown));
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
    }
}

TEST_F(WindowAutoPlayTest, SlowSpeedSwitchesLiveDisplayOffWithANotice) {
    QAction* liveDisplay = menuItem("S&.程序", "自动演奏实时显示");
    liveDisplay->trigger();
    settle();
    EXPECT_TRUE(liveDisplay->isChecked());
    EXPECT_TRUE(program->noticeOverlay().text().startsWith(u("开启此功能")));

    QSignalSpy notices(&program->notifier(), &QtNotifier::shown);
    speed->setEditText(u("50"));
    settle();
    EXPECT_FALSE(liveDisplay->isChecked());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(),
              fromGbk(player_text::slowSpeedNotice()).replace(u("\r\n"), u("\n")));
    EXPECT_EQ(program->noticeOverlay().text(), notices.at(0).at(0).toString());
}

// No tray offscreen: a notice from any thread shows inside the window, then goes.
TEST_F(WindowAutoPlayTest, NoticesWithoutATrayShowInTheWindowAndFade) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    NoticeOverlay& overlay = program->noticeOverlay();
    overlay.setDisplayTime(50);
    std::thread([this] { program->notifier().show(gbk("第一行\r\n第二行"), 0); }).join();
    EXPECT_FALSE(overlay.text().contains(u("第一行"))) << "posted, not shown on the worker";
    settle();
    EXPECT_EQ(overlay.text(), u("第一行\n第二行"));
    EXPECT_EQ(overlay.icon(), 0);
    const QRect area = program->window().clientArea()->rect();
    EXPECT_TRUE(area.contains(overlay.geometry()));
    EXPECT_GT(overlay.geometry().top(), area.height() / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay.isShowing(); }, 3000));
}

} // namespace
} // namespace tastoria
