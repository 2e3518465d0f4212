/*
 * Checks the practice panel, the practice result view and the practice history window, each built
 * on its own without a main program. Each test finds controls by object name, drives them as a
 * user would, then checks the gathered settings, the emitted signals and the shown text. The panel
 * test also checks which controls are enabled in each mode, and that the start button's role
 * depends on the running state the caller sets.
 */
#include "ui/practice/practice_history_window.h"
#include "ui/practice/practice_panel.h"
#include "ui/practice/practice_result_view.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

// Object names and expected texts are Chinese, so each literal is read as UTF-8 before it is
// compared with a QString.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

class PracticePanelTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any widget in it is built.
    static void SetUpTestSuite() { test::testApplication(); }
};

// The panel gathers the choices as the practice takes them: the ladder only with the loop, the
// speed and the metronome only in rhythm mode.
TEST_F(PracticePanelTest, GathersTheChoices) {
    PracticePanel panel;
    EXPECT_EQ(panel.settings().mode, PracticeMode::Wait);
    auto* mode = panel.findChild<QComboBox*>(u("练习方式"));
    auto* speed = panel.findChild<QSpinBox*>(u("练习速度"));
    auto* ladder = panel.findChild<QCheckBox*>(u("速度阶梯"));
    ASSERT_TRUE(mode && speed && ladder);
    EXPECT_FALSE(speed->isEnabled());
    // Index 1 is rhythm mode, as the later check of settings().mode shows; in wait mode the speed
    // box stays disabled.
    mode->setCurrentIndex(1);
    EXPECT_TRUE(speed->isEnabled());
    EXPECT_EQ(speed->minimum(), 25);
    EXPECT_EQ(speed->maximum(), 150);
    speed->setValue(80);
    panel.findChild<QCheckBox*>(u("节拍器"))->setChecked(true);
    panel.findChild<QSpinBox*>(u("节拍间隔"))->setValue(4);
    ladder->setChecked(true);
    // Checking the box while it is disabled still leaves the ladder off in the settings until the
    // loop is on.
    EXPECT_FALSE(ladder->isEnabled());
    EXPECT_FALSE(panel.settings().ladder.on) << "no ladder without the loop";
    panel.setLoop(true);
    EXPECT_TRUE(ladder->isEnabled());
    const PracticeSettings settings = panel.settings();
    EXPECT_EQ(settings.mode, PracticeMode::Rhythm);
    EXPECT_EQ(settings.speedPercent, 80);
    EXPECT_TRUE(settings.metronome);
    EXPECT_EQ(settings.metronomeEvery, 4);
    EXPECT_TRUE(settings.loop);
    EXPECT_TRUE(settings.ladder.on);

    QSignalSpy started(&panel, &PracticePanel::startRequested);
    QSignalSpy stopped(&panel, &PracticePanel::stopRequested);
    auto* start = panel.findChild<QPushButton*>(u("开始练习"));
    start->click();
    // The panel does not switch itself to running on the first click; only after setRunning(true)
    // does the same button read as stop, so the two clicks give one start request and one stop
    // request.
    panel.setRunning(true);
    EXPECT_EQ(start->text(), u("停止练习"));
    EXPECT_FALSE(mode->isEnabled());
    start->click();
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(stopped.size(), 1);
}

// A rhythm result reads as counts, the mean error and the tendency; each weakest line is a
// button that asks for a loop of that line's bytes.
TEST_F(PracticePanelTest, ResultShowsCountsTendencyAndLoopsTheWeakestLines) {
    PracticeRunResult result;
    result.mode = PracticeMode::Rhythm;
    result.pass = 2;
    result.speedPercent = 60;
    result.accuracy = 75.0;
    result.meanOffsetMs = 23.5;
    result.meanAbsOffsetMs = 31.0;
    RhythmResult rhythm;
    rhythm.perfect = 5;
    rhythm.good = 3;
    rhythm.ok = 1;
    rhythm.missed = 3;
    rhythm.wrong = 2;
    result.rhythm = rhythm;
    for (int line : {3, 0, 1, 2}) {
        LineResult weak;
        weak.line = line;
        weak.textStart = static_cast<std::size_t>(10 * line);
        weak.textEnd = weak.textStart + 8;
        weak.accuracy = 50;
        result.weakestLines.push_back(weak);
    }
    PracticeResultView view;
    view.showResult(result);
    const QString summary = view.summary();
    for (const char* part : {"第 2 遍", "速度 60%", "准确率 75.0%", "完美 5", "良好 3", "尚可 1",
                             "漏弹 3", "错音 2", "平均误差 31.0 毫秒", "偏晚 23.5 毫秒"}) {
        EXPECT_TRUE(summary.contains(u(part))) << part << "\n" << summary.toStdString();
    }
    QSignalSpy loops(&view, &PracticeResultView::loopLineRequested);
    ASSERT_EQ(view.findChildren<QPushButton*>().size(), 3);
    auto* first = view.findChild<QPushButton*>(u("薄弱行1"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().contains(u("第 4 行")));
    first->click();
    ASSERT_EQ(loops.size(), 1);
    EXPECT_EQ(loops[0][0].value<std::size_t>(), 30u);
    EXPECT_EQ(loops[0][1].value<std::size_t>(), 38u);

    // A negative mean offset reads as early (偏早), with its absolute value.
    result.meanOffsetMs = -12.0;
    EXPECT_TRUE(PracticeResultView::describe(result).contains(u("偏早 12.0 毫秒")));
    view.clear();
    EXPECT_TRUE(view.findChildren<QPushButton*>().isEmpty());
}

// "练习记录" lists every session and charts accuracy and timing error by session.
TEST_F(PracticePanelTest, HistoryListsAndChartsTheSessions) {
    PracticeHistoryWindow window(u("欢乐颂"));
    std::vector<PracticeSessionRecord> sessions(2);
    sessions[0].accuracy = 60;
    sessions[0].meanAbsOffsetMs = 70;
    sessions[0].mode = PracticeMode::Rhythm;
    sessions[1].accuracy = 90;
    sessions[1].meanAbsOffsetMs = 30;
    sessions[1].passageStart = 4;
    sessions[1].passageLength = 10;
    window.showSessions(sessions);
    EXPECT_EQ(window.rowCount(), 2);
    // Each point's x is the session's one-based position and its y is that session's value.
    EXPECT_EQ(window.accuracyPoints(), (QList<QPointF>{{1, 60}, {2, 90}}));
    EXPECT_EQ(window.timingPoints(), (QList<QPointF>{{1, 70}, {2, 30}}));
    // An empty list with an error text still shows one row, the message, and charts no points.
    window.showSessions({}, u("无法读取"));
    EXPECT_EQ(window.rowCount(), 1);
    EXPECT_TRUE(window.accuracyPoints().isEmpty());
}

} // namespace
} // namespace tastoria
