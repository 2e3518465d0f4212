#pragma once

#include "app/app_state.h"
#include "sound/recording_backend.h"
#include "text/private_folder.h"
#include "ui/frame/main_program.h"
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace tastoria::bench {

// The whole main program on a recording MIDI device, with its data in a private folder, shown
// and made the active window as a user's start leaves it.
class WindowProgram {
public:
    WindowProgram()
        : m_recording(std::make_shared<MidiRecording>()),
          m_program(std::make_unique<AppState>(
              devices(m_recording),
              KeyMapFiles{m_folder.file("User.ini"), m_folder.file("dat/vkb.vmi")},
              std::vector<std::string>{})) {
        m_program.show();
        m_program.window().activateWindow();
        m_active = QTest::qWaitForWindowActive(&m_program.window());
    }
    ~WindowProgram() { m_program.shutdown(); }

    // Whether the window became active (its first activation has run then).
    bool active() const { return m_active; }
    MainProgram& program() { return m_program; }
    MidiRecording& recording() { return *m_recording; }
    std::string folder() const { return m_folder.path(); }

private:
    static ProgramMidiDevices devices(const std::shared_ptr<MidiRecording>& recording) {
        ProgramMidiDevices devices;
        devices.devices = std::make_shared<RecordingDeviceSet>(recording, nullptr);
        devices.recording = recording;
        return devices;
    }

    PrivateFolder m_folder;
    std::shared_ptr<MidiRecording> m_recording;
    MainProgram m_program;
    bool m_active = false;
};

// main() of a window benchmark program: the offscreen platform unless another is asked for,
// the program's look, then the registered benchmarks.
inline int runWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    applyInterfaceLook(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tastoria::bench
