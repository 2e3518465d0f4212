#include "ui/recording/recording_controls.h"

#include "ui/frame/main_window.h"
#include "ui/recording/recording_window.h"

#include <QAction>

namespace tastoria {
namespace {

std::shared_ptr<SynthOutputTap> synthOutputOf(const ProgramMidiDevices& devices) {
    return devices.system ? devices.system->outputTap() : std::make_shared<SynthOutputTap>();
}

} // namespace

RecordingControls::RecordingControls(MainWindow& window, const ProgramMidiDevices& devices)
    : m_window(window), m_recorder(synthOutputOf(devices)) {
    const QString menu = QStringLiteral("V&.功能");
    connect(window.menus().action(menu, QStringLiteral("&L.声音录制")), &QAction::triggered, this,
            [this] { open(0); });
    connect(window.menus().action(menu, QStringLiteral("&H.音频转换")), &QAction::triggered, this,
            [this] { open(1); });
}

// The window goes first: it refers to the recorder and the playback.
RecordingControls::~RecordingControls() {
    delete m_recordingWindow;
    stop();
}

void RecordingControls::open(int tab) {
    if (m_recordingWindow == nullptr) {
        m_recordingWindow = new RecordingWindow(&m_window, m_recorder, m_playback);
    }
    m_recordingWindow->showTab(tab);
}

void RecordingControls::stop() {
    m_recorder.stop();
    m_playback.stop();
}

} // namespace tastoria
