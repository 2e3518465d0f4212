#include "app/practice_history.h"
#include "library/library_fixture.h"
#include "library/score_checksum.h"
#include "program_fixture.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"
#include "ui/practice/practice_controls.h"
#include "ui/practice/practice_result_view.h"

#include <QMenu>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <filesystem>

namespace tastoria {
namespace {

using test::u;

constexpr std::uint32_t kQ = 24;
constexpr std::uint32_t kW = 25;
constexpr std::uint32_t kE = 26;
constexpr std::uint32_t kA = 38;

class PracticeWindowTest : public test::ProgramTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("vkb"));
        test::writeFile(dir.file("vkb/song.vkb"), test::completeScoreFileBytes("Lee", "asdf"));
        start();
    }

    KeyGuide guideOf(int vk) {
        return program->window().keyboardPicture()->guide(KeyboardPicture::keyName(vk));
    }
    bool waitForNext(int vk) {
        return QTest::qWaitFor([&] { return guideOf(vk) == KeyGuide::Next; }, 5000);
    }
    std::pair<int, int> selection() {
        const QTextCursor cursor = named<QPlainTextEdit>("曲谱编辑框")->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
};

// A short score in wait mode, from the score box's menu: the keys of the next chord light (the
// one after it fainter), the box marks the step, a wrong key flashes and does not advance, the
// right ones do; the result counts the chord with the wrong key as not clean, and the session is
// kept in the history.
TEST_F(PracticeWindowTest, WaitModeFollowsTheKeysAndShowsTheResult) {
    setScore(u("qwe"));
    PracticeControls& practice = program->practice();
    QAction* item = program->window().findChild<QAction*>(u("练习模式"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(program->window().menus().menu(u("曲谱框"))->actions().contains(item));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F10));
    item->trigger();
    ASSERT_TRUE(practice.panel().isVisible());
    QSignalSpy judged(&practice.listener(), &QtPracticeListener::noteJudged);
    QSignalSpy ended(&practice, &PracticeControls::sessionKept);
    practice.panel().findChild<QPushButton*>(u("开始练习"))->click();
    ASSERT_TRUE(practice.running());
    // The main window has the keyboard again, so the keys play.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->window(), 5000));

    ASSERT_TRUE(waitForNext(81));
    EXPECT_EQ(guideOf(87), KeyGuide::AfterNext);
    EXPECT_EQ(guideOf(69), KeyGuide::None);
    const int qPitch = *program->state().keyMap.findEntry(81)->note;
    EXPECT_EQ(program->window().pianoStrip()->guide(qPitch), KeyGuide::Next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection() == std::pair{0, 1}; }, 5000));

    tap(kA); // wrong: sounds, flashes, does not advance
    ASSERT_TRUE(QTest::qWaitFor([&] { return judged.size() == 1; }, 5000));
    EXPECT_FALSE(judged[0][1].toBool());
    settle();
    EXPECT_EQ(guideOf(81), KeyGuide::Next);

    tap(kQ);
    ASSERT_TRUE(waitForNext(87));
    EXPECT_EQ(guideOf(69), KeyGuide::AfterNext);
    EXPECT_EQ(guideOf(81), KeyGuide::None);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection() == std::pair{1, 2}; }, 5000));
    EXPECT_TRUE(judged[1][1].toBool());

    tap(kW);
    ASSERT_TRUE(waitForNext(69));
    tap(kE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 5000));
    EXPECT_FALSE(practice.running());
    EXPECT_EQ(guideOf(69), KeyGuide::None);
    const QString summary = practice.panel().results().summary();
    EXPECT_TRUE(summary.contains(u("准确率 66.7%"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(u("无错 2")) && summary.contains(u("完成 3")))
        << summary.toStdString();

    std::string error;
    const auto sessions = PracticeHistory(PracticeHistory::defaultPath())
                              .sessions(ScoreChecksum::compute("qwe"), error);
    ASSERT_TRUE(sessions.has_value()) << error;
    ASSERT_EQ(sessions->size(), 1u);
    EXPECT_NEAR(sessions->front().accuracy, 66.7, 0.1);
}

// A run written with 【】 is practised as auto-play plays it: the box takes the text with {} and
// marks the run as one step, whose two keys light together and are both needed to go on.
TEST_F(PracticeWindowTest, BracketsAreRewrittenAndARunIsOneStep) {
    setScore(u("【qw】e"));
    PracticeControls& practice = program->practice();
    practice.openPanel();
    ASSERT_TRUE(practice.start());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->window(), 5000));
    auto* box = named<QPlainTextEdit>("曲谱编辑框");
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->toPlainText() == u("{qw}e"); }, 5000))
        << box->toPlainText().toStdString();
    ASSERT_TRUE(waitForNext(81));
    EXPECT_EQ(guideOf(87), KeyGuide::Next);
    EXPECT_EQ(guideOf(69), KeyGuide::AfterNext);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection() == std::pair{0, 4}; }, 5000));
    tap(kQ);
    settle();
    EXPECT_EQ(guideOf(87), KeyGuide::Next);
    tap(kW);
    ASSERT_TRUE(waitForNext(69));
    practice.stop();
    EXPECT_FALSE(practice.running());
    EXPECT_EQ(guideOf(69), KeyGuide::None);
}

// The score's transposition words move the controls as auto-play would, so the key the score
// names lights and plays the note to play.
TEST_F(PracticeWindowTest, TheScoresTranspositionWordsMoveTheControls) {
    setScore(u("调D*q"));
    PracticeControls& practice = program->practice();
    QSignalSpy judged(&practice.listener(), &QtPracticeListener::noteJudged);
    practice.openPanel();
    ASSERT_TRUE(practice.start());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->window(), 5000));
    ASSERT_TRUE(waitForNext(81));
    EXPECT_NE(program->state().keyboard.performanceState().transposition, 0);
    tap(kQ);
    ASSERT_TRUE(QTest::qWaitFor([&] { return judged.size() == 1; }, 5000));
    EXPECT_TRUE(judged[0][1].toBool());
    practice.stop();
}

// Rhythm mode counts in with four clicks on the percussion channel, whatever the keys do, and
// shows the speed in force; a stop ends it at once and no click follows.
TEST_F(PracticeWindowTest, RhythmModeCountsInOnThePercussionChannel) {
    setScore(u("qwe"));
    PracticeControls& practice = program->practice();
    practice.openPanel();
    practice.panel().findChild<QComboBox*>(u("练习方式"))->setCurrentIndex(1);
    practice.panel().findChild<QSpinBox*>(u("练习速度"))->setValue(50);
    takeSent();
    ASSERT_TRUE(practice.start());
    EXPECT_EQ(practice.panel().findChild<QLabel*>(u("当前速度"))->text(), u("50 %"));
    auto clicks = [this] {
        const std::vector<std::uint32_t> sent = recording->packedMessages();
        return std::count_if(sent.begin(), sent.end(), [](std::uint32_t sentMessage) {
            return (sentMessage & 0xFFu) == 0x99u && (sentMessage >> 16 & 0x7Fu) > 0;
        });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks() >= 4; }, 10000));
    practice.stop();
    const auto afterStop = clicks();
    QTest::qWait(100);
    EXPECT_EQ(clicks(), afterStop);
}

// A row of the library is one click from practice: "练习本曲" loads its score into the box and
// opens the panel; the favourites' menu has the same item.
TEST_F(PracticeWindowTest, ALibraryRowIsOneClickFromPractice) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNotices->size() >= 2; }, 5000));
    settle();
    auto* list = named<QTreeWidget>("曲谱列表框");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    auto findItem = [this](const char* menu) -> QAction* {
        for (QAction* action : program->window().menus().menu(u(menu))->actions()) {
            if (action->objectName() == u("练习本曲")) {
                return action;
            }
        }
        return nullptr;
    };
    ASSERT_NE(findItem("收藏曲谱"), nullptr);
    QAction* practise = findItem("曲谱库列表");
    ASSERT_NE(practise, nullptr);
    practise->trigger();
    settle();
    EXPECT_TRUE(program->practice().panel().isVisible());
    auto* box = named<QPlainTextEdit>("曲谱编辑框");
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->toPlainText().compare(u("asdf"), Qt::CaseInsensitive) == 0; }, 5000))
        << box->toPlainText().toStdString();
    EXPECT_FALSE(program->player().isPlaying());
}

} // namespace
} // namespace tastoria
