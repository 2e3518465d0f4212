#pragma once

// A whole main program on the offscreen platform: its window activated, its MIDI devices
// recording every message, its data files in a private folder. Header-only: the UI test program
// globs *_test.cpp files.

#include "app/app_state.h"
#include "keyboard/keyboard_fixture.h"
#include "sound/recording_backend.h"
#include "sound/system_midi_devices.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"
#include "ui/frame/main_program.h"
#include "ui/frame/qt_notifier.h"
#include "ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tastoria::test {

inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

namespace xkey {
constexpr std::uint32_t kDigit2 = 11;
constexpr std::uint32_t kDigit0 = 19;
constexpr std::uint32_t kTab = 23;
constexpr std::uint32_t kD = 40;
} // namespace xkey

// What a message box showed before the test closed it.
struct ShownMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString detailedText;
    QString informativeText;
};

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApplication(); }

    void TearDown() override {
        program.reset();
        QCoreApplication::processEvents();
    }

    // Makes the program with these command-line arguments, shows its window and waits for its
    // first activation. A message box shown meanwhile is closed and kept in message.
    void start(std::vector<std::string> arguments = {}) {
        ProgramMidiDevices devices;
        devices.devices = std::make_shared<RecordingDeviceSet>(recording, deviceNames);
        devices.recording = recording;
        devices.system = systemDevices;
        auto state = std::make_unique<AppState>(
            devices, KeyMapFiles{dir.file("User.ini"), dir.file("dat/vkb.vmi")},
            std::move(arguments));
        if (!programFolder.empty()) {
            state->programFolder = programFolder;
        }
        program = std::make_unique<MainProgram>(std::move(state));
        shownNotices = std::make_unique<QSignalSpy>(&program->notifier(), &QtNotifier::shown);
        closeMessageBoxesInto(message);
        program->show();
        activateWindow();
    }

    // The offscreen platform gives the activation back to no one when a message box closes, as
    // a desktop would: ask again then. A message box the program shows meanwhile (at its start,
    // the update check's) holds the activation until it is answered, which on a busy machine may
    // take a while: the asking goes on for up to 60 s, and ends once the program is on its way
    // out by itself (an update handed over), when there is nothing left to activate.
    void activateWindow() {
        bool active = false;
        QElapsedTimer waited;
        waited.start();
        while (!active && !program->state().quitting.load() && waited.elapsed() < 60000) {
            program->window().activateWindow();
            active = QTest::qWaitForWindowActive(&program->window(), 1000);
        }
        ASSERT_TRUE(active || program->state().quitting.load());
        settle();
    }

    // Runs the GUI thread's posted work (repaints, host changes, notices).
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // A key event as the platform delivers it: at the window, with its X11 keycode as the native
    // scan code.
    void key(std::uint32_t keycode, bool press, int qtKey = 0, const QString& text = {},
             bool autoRepeat = false) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier,
                        keycode, 0, 0, text, autoRepeat);
        QCoreApplication::sendEvent(program->window().windowHandle(), &event);
    }
    void press(std::uint32_t keycode) { key(keycode, true); }
    void release(std::uint32_t keycode) { key(keycode, false); }
    void tap(std::uint32_t keycode) {
        press(keycode);
        release(keycode);
    }

    // Puts text into the score box with the characters from .. to selected, as the user would.
    void setScore(const QString& text, int from = 0, int to = 0) {
        auto* box = program->window().control<QPlainTextEdit>(u("曲谱编辑框"));
        box->setPlainText(text);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }

    std::vector<std::uint32_t> takeSent() {
        std::vector<std::uint32_t> sent = recording->packedMessages();
        recording->clear();
        return sent;
    }

    template <typename T> T* named(const char* name) {
        T* found = program->window().control<T>(u(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString caption(const char* label) {
        auto* widget = named<QLabel>(label);
        return widget != nullptr ? widget->text() : QString();
    }

    QAction* menuItem(const char* menu, const char* item) {
        QAction* action = program->window().menus().action(u(menu), u(item));
        EXPECT_NE(action, nullptr) << item;
        return action;
    }

    // Closes every message box that opens from now on (until the fixture ends), keeping the last.
    void closeMessageBoxesInto(std::optional<ShownMessage>& shown) {
        auto* timer = new QTimer(program.get());
        QObject::connect(timer, &QTimer::timeout, [this, &shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !closesMessageBoxes) {
                return;
            }
            shown = ShownMessage{box->windowTitle(), box->text(), box->icon(), box->detailedText(),
                                 box->informativeText()};
            box->accept();
        });
        timer->start(5);
    }

    void writeUserIni(const char* section, const char* keyName, const std::string& value) {
        ASSERT_TRUE(writeProfileString(dir.file("User.ini"), gbk(section), gbk(keyName), value));
    }

    TempDir dir;
    std::shared_ptr<MidiRecording> recording = std::make_shared<MidiRecording>();
    // Where the device list takes its names from; none gives the recording devices' own.
    std::shared_ptr<MidiDeviceSet> deviceNames;
    // The computer's devices as the program knows them beside the recording ones (whose built-in
    // synth the recorder would hear); none by default.
    std::shared_ptr<SystemMidiDevices> systemDevices;
    std::unique_ptr<MainProgram> program;
    std::optional<ShownMessage> message;
    // Cleared by tests that answer message boxes themselves.
    bool closesMessageBoxes = true;
    // Where the program's programs are, when a test gives its own.
    std::string programFolder;
    // Every notice the program has shown since start(): text, icon.
    std::unique_ptr<QSignalSpy> shownNotices;
};

} // namespace tastoria::test
