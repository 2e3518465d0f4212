// The recording window "音频处理": its buttons and their states, listening and saving, and the
// menu items that open it. The recorder itself is tested in tests/sound; here it hears a tone
// that the test hands to its tap as the built-in synth would.
#include "program_fixture.h"
#include "sound/audio_recorder.h"
#include "support/audio_analysis.h"
#include "ui/recording/recording_window.h"
#include "ui/recording/sound_playback.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace tastoria {
namespace {

using test::u;

// A SoundPlayback that logs every play and stop call in order, so tests can compare the whole
// sequence. Setting hasPlayer to false makes play fail, which leads the window into its
// missing-player message.
class RecordedPlayback : public SoundPlayback {
public:
    // Logs "play <path>" only when a player is present and returns that flag, so a failed play
    // leaves calls unchanged.
    bool play(const QString& path) override {
        if (hasPlayer) {
            calls.push_back(u("play ") + path);
        }
        return hasPlayer;
    }
    // Logs every stop, so pressing 停止 after a recording shows exactly one "stop".
    void stop() override { calls.push_back(u("stop")); }
    std::vector<QString> calls;
    bool hasPlayer = true;
};

class RecordingWindowTest : public ::testing::Test {
protected:
    // The application object is made once for the suite, before any fixture builds its window.
    static void SetUpTestSuite() { test::testApplication(); }

    void SetUp() override {
        // Connecting the tap at 44100 Hz gives the recorder a source. A test that wants the
        // failure path disconnects it again.
        tap->connectSource(44100.0);
        // File dialogs and message boxes run their own event loop, so click() would block. This
        // timer, owned by the window, checks every 5 ms for a modal window and answers it.
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, [this] { answerModalWindow(); });
        timer->start(5);
    }

    // Stops any recording a test leaves running before the members are destroyed.
    void TearDown() override { recorder.stop(); }

    // The synth plays ms of a 440 Hz tone, and the recorder takes it.
    void hear(int ms) {
        // 44.1 frames per millisecond, with the multiplication done first so the result stays
        // exact: hear(500) gives 22050 frames.
        const int frames = 441 * ms / 10;
        std::vector<float> tone(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            tone[static_cast<std::size_t>(i)] =
                0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * (m_played + i) / 44100.0));
        }
        m_played += frames;
        // The same buffer is passed for both channels.
        tap->capture(frames, tone.data(), tone.data());
        // Collecting right after each capture puts the frames into the recorder before the test's
        // next check.
        recorder.collect();
    }

    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(u(name)); }
    void click(const char* name) {
        button(name)->click();
        // Lets the events queued by the click run before the test looks at the state.
        QCoreApplication::processEvents();
    }

    // Whether 录音, 回放 are enabled and what 暂停 reads.
    std::tuple<bool, bool, QString> buttons() {
        // The order is 录音 enabled, 回放 enabled, then the text of 暂停, matching the State tuples the
        // tests compare against.
        return {button("录音")->isEnabled(), button("回放")->isEnabled(), button("暂停")->text()};
    }

    // For a file dialog it records the title, filter, suffix and the recording state at that
    // moment, then cancels if savePath is empty and otherwise accepts that path. A message box is
    // recorded and accepted, and any other modal window is left alone.
    void answerModalWindow() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialogTitle = dialog->windowTitle();
            dialogFilter = dialog->nameFilters().join(u(";"));
            dialogSuffix = dialog->defaultSuffix();
            // These are read while the dialog is open, so a test can show that the recording had
            // already stopped before the path was asked for.
            recordingWhenAsked = recorder.isRecording();
            recordEnabledWhenAsked = button("录音")->isEnabled();
            if (savePath.empty()) {
                dialog->reject();
                return;
            }
            test::acceptFileDialog(dialog, QString::fromStdString(savePath));
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(
                {box->windowTitle(), box->text(), box->icon(), {}, box->informativeText()});
            box->accept();
        }
    }

    test::TempDir dir;
    // TMPDIR points at the test folder, so the window's playback file g.wav is written there and
    // nowhere else.
    test::ScopedEnv temporaryFolder{"TMPDIR", dir.path()};
    // Members are built in declaration order: the tap before the recorder, and the recorder and
    // playback before the window that takes them by reference.
    std::shared_ptr<SynthOutputTap> tap = std::make_shared<SynthOutputTap>();
    AudioRecorder recorder{tap};
    RecordedPlayback playback;
    // Whatever this returns becomes the informative text when recording cannot start.
    RecordingWindow window{nullptr, recorder, playback, [] {
                               return u("没有内置合成器");
                           }};

    std::string savePath; // empty: the file dialog is cancelled
    QString dialogTitle, dialogFilter, dialogSuffix;
    bool recordingWhenAsked = false;
    bool recordEnabledWhenAsked = false;
    std::vector<test::ShownMessage> messages;

private:
    // Frames handed over so far. Only the sine's phase uses it.
    int m_played = 0;
};

TEST_F(RecordingWindowTest, HasTheDesignedSizeTabsAndButtons) {
    // showTab(1) both shows the window and selects its second tab.
    window.showTab(1);
    EXPECT_EQ(window.size(), QSize(RecordingWindow::ClientWidth, RecordingWindow::ClientHeight));
    EXPECT_FALSE(window.isModal());
    auto* tabs = window.findChild<QTabWidget*>(u("选择夹1"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabText(0), u("声音录制"));
    EXPECT_EQ(tabs->tabText(1), u("音频转换"));
    for (auto [name, caption] : {std::pair{"录音", "录音"},
                                 {"暂停", "暂停"},
                                 {"停止", "停止"},
                                 {"回放", "回放"},
                                 {"保存录音", "保存"}}) {
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->text(), u(caption));
    }
}

// Idle → recording → paused ⇄ recording → idle, as the buttons show it; the focus goes back to
// the window after every button.
TEST_F(RecordingWindowTest, ButtonsFollowRecordingPausingAndStopping) {
    window.showTab(0);
    // hasFocus only means something once the window is active, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 1000));
    using State = std::tuple<bool, bool, QString>;

    click("暂停");
    EXPECT_EQ(buttons(), (State{true, true, u("暂停")})) << "暂停 while idle does nothing";
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(window.hasFocus());

    click("录音");
    EXPECT_EQ(buttons(), (State{false, false, u("暂停")}));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(window.hasFocus());
    hear(500);

    click("暂停");
    EXPECT_EQ(buttons(), (State{false, false, u("继续")}));
    EXPECT_TRUE(recorder.isPaused());
    // These 300 ms, 13230 frames at 44.1 kHz, arrive while paused and must be left out.
    hear(300); // not kept
    click("暂停");
    EXPECT_EQ(buttons(), (State{false, false, u("暂停")}));
    EXPECT_FALSE(recorder.isPaused());
    hear(500);
    EXPECT_TRUE(window.hasFocus());

    click("停止");
    EXPECT_EQ(buttons(), (State{true, true, u("暂停")}));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(playback.calls, std::vector<QString>{u("stop")});
    // The recording runs at 22050 frames per second, so the 1000 ms kept comes to 22050 frames.
    // The check expects 220 fewer, within 64. Had the paused 300 ms been kept, the count would be
    // about 6615 higher.
    EXPECT_NEAR(recorder.recording().frameCount(), 22050 - 220, 64) << "the two parts, joined";
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecordingWindowTest, RecordingWithoutTheBuiltInSynthSaysWhyAndChangesNothing) {
    // With no source, 录音 shows a message with no icon that carries the window's reason text, and
    // it starts nothing.
    tap->disconnectSource();
    click("录音");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, u("录音组件初始化失败，此功能无法使用!   "));
    EXPECT_EQ(messages[0].informativeText, u("没有内置合成器"));
    EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(std::get<0>(buttons()), true);
    EXPECT_FALSE(recorder.isRecording());
}

// The recorder taps the synth: no sound-card switch to remind the user of.
TEST_F(RecordingWindowTest, NoNoteAsksForTheSoundCardsRecordingSwitch) {
    // Checks every label in the window, on both tabs.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(u("录制开关"))) << label->text().toStdString();
    }
}

TEST_F(RecordingWindowTest, PlayBackWithoutAPlayerSaysWhichToInstall) {
    // A failed play must produce the 回放 message, and that message names all three packages.
    playback.hasPlayer = false;
    click("录音");
    hear(200);
    click("停止");
    click("回放");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, u("回放"));
    EXPECT_EQ(messages[0].text, u("没有找到播放录音的程序，无法回放。   "));
    for (const char* package :
         {"pipewire-bin（pw-play）", "pulseaudio-utils（paplay）", "alsa-utils（aplay）"}) {
        EXPECT_TRUE(messages[0].informativeText.contains(u(package))) << package;
    }
}

TEST_F(RecordingWindowTest, PlayBackReplacesGWavInTheTemporaryFolderEachTime) {
    const QString gWav = QString::fromStdString(dir.file("g.wav"));
    // The path is derived from TMPDIR, which the fixture has already set.
    ASSERT_EQ(RecordingWindow::playbackFile(), gWav);
    // With nothing recorded, 回放 writes no file and calls no player.
    click("回放");
    EXPECT_FALSE(QFile::exists(gWav)) << "nothing recorded, nothing written";
    EXPECT_TRUE(playback.calls.empty()) << "and nothing played";

    for (int ms : {200, 700}) {
        click("录音");
        hear(ms);
        click("停止");
        click("回放");
        const std::string bytes = test::readFile(dir.file("g.wav"));
        ASSERT_GT(bytes.size(), 44u);
        // Byte 40 of the header is the data size, at 4 bytes per frame and 22050 frames per
        // second: about 17640 bytes for 200 ms and 61740 for 700 ms. The larger second size shows
        // the file was written again.
        EXPECT_NEAR(static_cast<double>(test::littleEndian(bytes, 40, 4)), 22050 * 4 * ms / 1000.0,
                    256.0);
        EXPECT_EQ(playback.calls.back(), u("play ") + gWav);
    }
}

TEST_F(RecordingWindowTest, SavingDuringARecordingStopsItThenAsksForThePath) {
    // The path contains Chinese characters, so saving goes through a non-ASCII file name.
    savePath = dir.file("我的录音.wav");
    click("录音");
    hear(400);
    click("保存录音");

    // Saving stops the recording and re-enables 录音 before the file dialog appears.
    EXPECT_FALSE(recordingWhenAsked);
    EXPECT_TRUE(recordEnabledWhenAsked);
    EXPECT_EQ(dialogTitle, u("保存录音"));
    EXPECT_EQ(dialogFilter, u("Tastoria录音 (*.wav)"));
    EXPECT_EQ(dialogSuffix, u("wav"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, u("保存录音"));
    EXPECT_EQ(messages[0].text, u("录音文件保存完毕!   "));
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    const std::string bytes = test::readFile(savePath);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // Byte 24 of the header holds the sample rate.
    EXPECT_EQ(test::littleEndian(bytes, 24, 4), 22050u);
}

TEST_F(RecordingWindowTest, ACancelledSaveSaysNothingAndAFailedOneSaysSo) {
    click("录音");
    hear(100);
    // With savePath empty the dialog is cancelled: no message appears, yet the recording has still
    // been stopped.
    click("保存录音");
    EXPECT_EQ(dialogTitle, u("保存录音"));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(recorder.isRecording());

    // A folder that is a file: the recording cannot be written there.
    test::writeFile(dir.file("taken"), "x");
    // The parent folder is a regular file, so the save fails and the failure message appears.
    savePath = dir.file("taken") + "/r.wav";
    click("保存录音");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, u("录音文件保存失败!   "));
}

class RecordingMenuTest : public test::ProgramTest {};

// The program's own recorder hears no built-in synth on the test's recording devices.
TEST_F(RecordingMenuTest, MenuItemsOpenTheWindowOnTheirTab) {
    start();
    // 音频转换 opens the window on tab 1. 声音录制 then reuses that same window and switches it to tab 0.
    menuItem("V&.功能", "&H.音频转换")->trigger();
    RecordingWindow* window = program->recording().recordingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QTabWidget*>(u("选择夹1"))->currentIndex(), 1);
    menuItem("V&.功能", "&L.声音录制")->trigger();
    EXPECT_EQ(program->recording().recordingWindow(), window);
    EXPECT_EQ(window->findChild<QTabWidget*>(u("选择夹1"))->currentIndex(), 0);

    window->findChild<QPushButton*>(u("录音"))->click();
    settle();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->text, u("录音组件初始化失败，此功能无法使用!   "));
    // The message takes the main window's title, not the recording window's.
    EXPECT_EQ(message->title, program->window().windowTitle());
    // The test's devices are no built-in synth: the message names the device chosen instead.
    EXPECT_TRUE(message->informativeText.contains(u("现在选的是“Recording mapper”")))
        << message->informativeText.toStdString();
}

// With the computer's devices, the mapper plays on the built-in synth; a synth that did not open
// (as on a machine without sound) has nothing to record, and the message says so.
TEST_F(RecordingMenuTest, ABuiltInSynthThatDidNotOpenIsNamedAsTheReason) {
    // The program's devices are chosen when start() builds it, so the system devices are set
    // beforehand, with both fields sharing one object.
    systemDevices = std::make_shared<SystemMidiDevices>();
    deviceNames = systemDevices;
    start();
    ASSERT_EQ(named<QComboBox>("设备列表")->currentText(), u("Tastoria MIDI Mapper"));
    menuItem("V&.功能", "&L.声音录制")->trigger();
    program->recording().recordingWindow()->findChild<QPushButton*>(u("录音"))->click();
    settle();
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->informativeText.startsWith(u("内置合成器")))
        << message->informativeText.toStdString();
}

} // namespace
} // namespace tastoria
