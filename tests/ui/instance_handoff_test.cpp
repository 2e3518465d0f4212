#include "app/app_state.h"
#include "sound/recording_backend.h"
#include "support/test_support.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/shell/instance_handoff.h"
#include "ui_test_support.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {
namespace {

// The running instance is this test's window with its hand-off; the later starts are the real
// program, started as a file manager would start it.
class InstanceHandoffTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    void SetUp() override {
        ProgramMidiDevices devices;
        devices.devices = std::make_shared<RecordingDeviceSet>(recording, nullptr);
        devices.recording = recording;
        state = std::make_unique<AppState>(
            devices, KeyMapFiles{dir.file("User.ini"), dir.file("dat/vkb.vmi")},
            std::vector<std::string>{});
        state->baseCaption = toGbk(MainWindow::baseCaptionText());
        window = std::make_unique<MainWindow>();
        handoff =
            std::make_unique<InstanceHandoff>(*state, *window, [this](const std::string& path) {
                opened.push_back(path);
                dataSeenByOpener = state->handoffs.receivedData(state->baseCaption);
            });
        auto instance = std::make_unique<SingleInstance>(state->baseCaption);
        ASSERT_TRUE(instance->tryBecomeFirst());
        ASSERT_TRUE(handoff->start(std::move(instance)));
    }

    void TearDown() override {
        handoff.reset();
        window.reset();
    }

    // Starts the program with arguments and returns its exit code (-1 when it crashed or hung).
    static int laterStart(const QStringList& arguments, const QString& workingDirectory = {}) {
        QProcess process;
        process.setProgram(QStringLiteral(TASTORIA_BIN_DIR "/tastoria"));
        process.setArguments(arguments);
        process.setWorkingDirectory(workingDirectory);
        process.start();
        if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitCode();
    }

    bool waitForOpened(std::size_t count) {
        return QTest::qWaitFor([&] { return opened.size() >= count; }, 5000);
    }

    void hideMinimized() {
        window->showMinimized();
        window->hide();
    }

    test::TempDir dir;
    std::shared_ptr<MidiRecording> recording = std::make_shared<MidiRecording>();
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<InstanceHandoff> handoff;
    std::vector<std::string> opened;
    std::string dataSeenByOpener;
};

// A first argument ending in ".vkb" in any case travels as counted bytes: blanks and Chinese
// arrive whole, a relative path arrives absolute, and each of two hand-offs in a row is opened
// once, after which the received data is empty and the window is in front.
TEST_F(InstanceHandoffTest, LaterStartsHandTheirScoresOver) {
    handoff->setReady();
    hideMinimized();
    const std::string spaced = dir.path() + "/my scores/小星星 2.VKB";
    EXPECT_EQ(laterStart({QString::fromStdString(spaced)}), 0);
    EXPECT_EQ(laterStart({QStringLiteral("b.Vkb"), QStringLiteral("x")},
                         QString::fromStdString(dir.path())),
              0);
    ASSERT_TRUE(waitForOpened(2));
    QTest::qWait(50);
    EXPECT_EQ(opened, (std::vector<std::string>{spaced, dir.path() + "/b.Vkb"}));
    EXPECT_EQ(dataSeenByOpener, dir.path() + "/b.Vkb");
    EXPECT_EQ(state->handoffs.receivedData(state->baseCaption), "");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// Another ending, or no argument, opens nothing; the hidden window comes back all the same.
TEST_F(InstanceHandoffTest, WithoutAScoreALaterStartBringsTheWindowForward) {
    handoff->setReady();
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("/s/notes.vkb.txt")}, QStringList{}}) {
        hideMinimized();
        EXPECT_EQ(laterStart(arguments), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
        EXPECT_FALSE(window->isMinimized());
    }
    EXPECT_TRUE(opened.empty());
}

// The later start is answered at once; the score waits until sound has been set up.
TEST_F(InstanceHandoffTest, AScoreHandedOverDuringStartUpWaitsForTheFirstActivation) {
    EXPECT_EQ(laterStart({QStringLiteral("/s/early.vkb")}), 0);
    QTest::qWait(100);
    EXPECT_TRUE(opened.empty());
    handoff->setReady();
    EXPECT_EQ(opened, (std::vector<std::string>{"/s/early.vkb"}));
}

} // namespace
} // namespace tastoria
