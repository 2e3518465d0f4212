#include "ui/recording/recording_controls.h"

#include "sound/sound_font_locator.h"
#include "sound/system_midi_devices.h"
#include "ui/frame/main_window.h"
#include "ui/recording/recording_window.h"

#include <QAction>
#include <QComboBox>

namespace tastoria {
namespace {

// The device list's places of the mapper and the built-in synth, both of which play on it.
constexpr int kBuiltInSynthPosition = 1;

std::shared_ptr<SynthOutputTap> synthOutputOf(const ProgramMidiDevices& devices) {
    return devices.system ? devices.system->outputTap() : std::make_shared<SynthOutputTap>();
}

} // namespace

RecordingControls::RecordingControls(MainWindow& window, const ProgramMidiDevices& devices)
    : m_window(window), m_hasBuiltInSynth(devices.system != nullptr),
      m_recorder(synthOutputOf(devices)) {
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
        m_recordingWindow = new RecordingWindow(&m_window, m_recorder, m_playback,
                                                [this] { return whyNoRecording(); });
    }
    m_recordingWindow->showTab(tab);
}

// The recorder hears the built-in synth only: either another device is chosen, or the synth
// could not open, for want of a SoundFont or of an audio device to play on.
QString RecordingControls::whyNoRecording() const {
    const auto* devices = m_window.control<QComboBox>(QStringLiteral("设备列表"));
    const int position = devices != nullptr ? devices->currentIndex() : 0;
    if (!m_hasBuiltInSynth || position > kBuiltInSynthPosition) {
        return tr("录音录下的是本程序内置合成器奏出的声音，而设备列表现在选的是“%1”，"
                  "它的声音不经过本程序。请在设备列表中选择“%2”或“%3”后再录音。")
            .arg(devices != nullptr ? devices->currentText() : QString(),
                 QString::fromLatin1(SystemMidiDevices::kMapperName),
                 QString::fromLatin1(SystemMidiDevices::kBuiltInSynthName));
    }
    if (!SoundFontLocator().locate().found()) {
        return tr("内置合成器找不到音色库（SoundFont），不能发声，也就没有声音可录。"
                  "请安装 timgm6mb-soundfont（sudo apt-get install "
                  "timgm6mb-soundfont）后重新启动本程序。");
    }
    return tr("内置合成器没有打开：这台电脑没有可用的音频设备（声卡或声音服务），"
              "合成器不能发声，也就没有声音可录。");
}

void RecordingControls::stop() {
    m_recorder.stop();
    m_playback.stop();
}

} // namespace tastoria
