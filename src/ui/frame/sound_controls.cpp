/*
 * Ties the window's sound widgets to the engine held in AppState: list and slider signals call the
 * MIDI device set and the keyboard. The audio menu is rebuilt from the synth each time it opens.
 * Chosen audio settings are saved to User.ini and, for the built-in synth, applied by reopening
 * the device. setUp must run once before the lists hold anything. Afterwards each pick and each
 * slider release hands keyboard focus back to the client area.
 */
#include "ui/frame/sound_controls.h"

#include "app/app_state.h"
#include "app/audio_output_setting.h"
#include "app/device_setting.h"
#include "sound/system_midi_devices.h"
#include "ui/frame/caption_fit.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

namespace tastoria {
SoundControls::SoundControls(MainWindow& window, AppState& state)
    : m_window(window), m_state(state),
      m_devices(window.builtControl<QComboBox>(QStringLiteral("设备列表"))),
      m_instruments(window.builtControl<QComboBox>(QStringLiteral("乐器列表"))),
      m_velocity(window.builtControl<QSlider>(QStringLiteral("音量"))),
      m_transposition(window.builtControl<QSlider>(QStringLiteral("移调"))),
      m_audioButton(window.builtControl<QToolButton>(QStringLiteral("音频输出"))),
      m_audioMenu(new QMenu(&m_audioButton)) {
    m_audioButton.setMenu(m_audioMenu);
    connect(m_audioMenu, &QMenu::aboutToShow, this, &SoundControls::fillAudioMenu);
    // activated fires only on a user's choice, not on setCurrentIndex, so setUp's own selection
    // does not run pickDevice and the device is opened once.
    connect(&m_devices, &QComboBox::activated, this, &SoundControls::pickDevice);
    connect(&m_instruments, &QComboBox::activated, this, &SoundControls::pickInstrument);
    // Every value change, whether by drag, wheel or keys, goes straight to the keyboard. setUp
    // passes the starting value itself, because no change happens at that point.
    connect(&m_velocity, &QSlider::valueChanged, this,
            [this](int position) { m_state.keyboard.setVelocityPosition(position); });
    connect(&m_transposition, &QSlider::valueChanged, this,
            [this](int position) { m_state.keyboard.setTranspositionPosition(position); });
    // Slider releases and the device list's style changes are caught by eventFilter.
    m_velocity.installEventFilter(this);
    m_transposition.installEventFilter(this);
    m_devices.installEventFilter(this);

    const MainMenus& menus = window.menus();
    const QString program = QStringLiteral("S&.程序");
    connect(menus.action(program, QStringLiteral("双音效果")), &QAction::triggered, this,
            [this] { m_state.keyboard.toggleDualTone(); });
    connect(menus.action(program, QStringLiteral("自动延音")), &QAction::triggered, this,
            [this] { m_state.keyboard.toggleAutoSustain(); });
}

QString SoundControls::openFailureMessage() {
    return tr("MIDI设备初始化操作失败，软件将无法发声，请重新启动本软件在试！    ");
}

void SoundControls::setUp() {
    // The saved output and buffer reach the system set before any device opens, so the first open
    // already uses them. Without a system set this step is skipped.
    if (m_state.midiDevices.system) {
        m_state.midiDevices.system->setAudioSettings(savedAudioSettings(m_state.userIni));
    }
    fillDevices();
    const int position = savedDevicePosition(m_state.userIni);
    m_devices.setCurrentIndex(position);
    // The device is opened at the same position the list shows. A failure only warns, and setUp
    // still goes on to list the instruments and apply the velocity.
    if (!m_state.midi.open(position)) {
        showOpenFailure();
    }
    fillInstruments();
    // valueChanged fires only on a change, so the slider's starting position is handed to the
    // keyboard here.
    m_state.keyboard.setVelocityPosition(m_velocity.value());
}

void SoundControls::fillDevices() {
    std::vector<std::string> names;
    // The names arrive as GBK bytes and are decoded for display. Each item's data is its position
    // plus one, so the first name carries 1.
    m_state.midi.listDevices(names);
    m_devices.clear();
    for (std::size_t k = 0; k < names.size(); ++k) {
        m_devices.addItem(fromGbk(names[k]), static_cast<int>(k + 1));
    }
    fitComboToItems(m_devices);
}

void SoundControls::fillInstruments() {
    std::vector<InstrumentEntry> entries;
    m_state.midi.listInstruments(entries);
    // With signals blocked, clearing and refilling emit nothing from the list, so the fill sends
    // no program change.
    const QSignalBlocker blocker(&m_instruments);
    m_instruments.clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int item = static_cast<int>(k + 1);
        // Captions number from 1: the third entry reads "3." followed by its name, translated in
        // the "Instruments" context and looked up by the name's UTF-8 form.
        m_instruments.addItem(QString::number(item) + QLatin1Char('.') +
                                  QCoreApplication::translate(
                                      "Instruments", gbkToUtf8(entries[k].displayName).c_str()),
                              item);
    }
    m_instruments.setCurrentIndex(0);
}

// The newly opened device plays its own default program until an instrument is picked.
void SoundControls::pickDevice(int position) {
    m_state.midi.open(position);
    // The pick is stored in User.ini at once, so setUp selects it on the next start.
    saveDevicePosition(m_state.userIni, position);
    returnFocusToWindow();
}

void SoundControls::pickInstrument(int position) {
    if (m_state.keyboard.setInstrumentSelection(position)) {
        m_state.keyboard.applyInstrumentSelection();
    }
    returnFocusToWindow();
}

QString SoundControls::openFailureDetail() const {
    // Under TASTORIA_MIDI=record the system set only lends its names and is never opened.
    const std::shared_ptr<SystemMidiDevices>& system = m_state.midiDevices.system;
    if (system == nullptr || m_state.midiDevices.recording != nullptr) {
        return {};
    }
    // One subject serves every reason: the SoundFont folder, the missing device number or the lost
    // port's name, in whichever place each text puts it.
    const QString subject = QString::fromStdString(system->lastOpenSubject());
    switch (system->lastOpenFailure()) {
    case SystemMidiDevices::OpenFailure::NoSoundFont:
        return tr("没有找到通用MIDI音色库（SoundFont），内置合成器无法发声。\n"
                  "获取音色库的方法，任选其一：\n"
                  "· 安装Debian软件包 %1（sudo apt-get install %1），"
                  "或音色更丰富的 fluid-soundfont-gm；\n"
                  "· 把 .sf2 或 .sf3 文件复制到文件夹 %2；\n"
                  "· 设置环境变量 %3=音色库文件的路径。")
            .arg(QString::fromUtf8(SoundFontLocator::suggestedPackage()), subject,
                 QString::fromUtf8(SoundFontLocator::environmentVariable()));
    case SystemMidiDevices::OpenFailure::AudioOutput:
        return tr("内置合成器找不到可以发声的音频输出（JACK、PulseAudio、ALSA）。"
                  "请检查电脑的声音设置，或在“音频输出与缓冲”中选择其他输出。");
    case SystemMidiDevices::OpenFailure::NoSuchDevice:
        return tr("没有编号为 %1 的MIDI输出设备。").arg(subject);
    case SystemMidiDevices::OpenFailure::PortGone:
        return tr("无法打开MIDI端口“%1”，它可能已被拔出或关闭。").arg(subject);
    case SystemMidiDevices::OpenFailure::None:
        break;
    }
    return {};
}

void SoundControls::showOpenFailure() {
    QMessageBox box(QMessageBox::Warning, tr("错误"), openFailureMessage(), QMessageBox::Ok,
                    &m_window);
    const QString detail = openFailureDetail();
    // Only a non-empty detail is set, so a failure with no known cause shows the bare message.
    if (!detail.isEmpty()) {
        box.setDetailedText(detail);
    }
    box.exec();
}

const std::vector<SoundControls::AudioBuffer>& SoundControls::audioBuffers() {
    // Each pair is frames per period, then periods: {128, 3} means three periods of 128 frames.
    static const std::vector<AudioBuffer> buffers = {{64, 2},  {64, 3},  {128, 2},
                                                     {128, 3}, {256, 2}, {256, 4}};
    return buffers;
}

// Filled each time it opens, so it shows the output the synth plays on now.
void SoundControls::fillAudioMenu() {
    m_audioMenu->clear();
    SystemMidiDevices* system = m_state.midiDevices.system.get();
    if (system == nullptr) {
        return;
    }
    const LiveAudioSettings current = system->audioSettings();
    const std::pair<AudioOutputKind, QString> kinds[] = {
        {AudioOutputKind::automatic, tr("自动（JACK、PulseAudio、ALSA）")},
        {AudioOutputKind::jack, QStringLiteral("JACK")},
        {AudioOutputKind::pulseAudio, QStringLiteral("PulseAudio")},
        {AudioOutputKind::alsa, QStringLiteral("ALSA")},
    };
    QString playsOn;
    // The synth's present output name is matched against each kind's name. When nothing matches,
    // as when nothing plays, playsOn stays empty.
    for (const auto& [kind, text] : kinds) {
        if (audioOutputKindName(kind) == system->audioOutputName()) {
            playsOn = text;
        }
    }
    // Captions in the menu are items that cannot be picked: every style shows their text.
    const auto caption = [this](const QString& text) {
        m_audioMenu->addAction(text)->setEnabled(false);
    };
    // An empty playsOn gives the not-playing caption. Otherwise the latency is written with one
    // decimal place.
    caption(playsOn.isEmpty() ? tr("内置合成器未在播放")
                              : tr("正在使用：%1，缓冲 %2 毫秒")
                                    .arg(playsOn)
                                    .arg(system->audioOutputLatencyMs(), 0, 'f', 1));

    m_audioMenu->addSeparator();
    caption(tr("音频输出"));
    // The group makes its checkable items exclusive, so only one output is checked at a time.
    auto* outputs = new QActionGroup(m_audioMenu);
    for (const auto& [kind, text] : kinds) {
        QAction* item = m_audioMenu->addAction(text);
        item->setCheckable(true);
        // The configured output is checked, and it may differ from the one named as playing when
        // automatic made the choice.
        item->setChecked(kind == current.output);
        outputs->addAction(item);
        // When triggered, the action reads the settings afresh and changes only the output,
        // keeping the buffer as it is at that moment.
        connect(item, &QAction::triggered, this, [this, kind = kind] {
            LiveAudioSettings settings = m_state.midiDevices.system->audioSettings();
            settings.output = kind;
            applyAudioSettings(settings);
        });
    }

    m_audioMenu->addSeparator();
    caption(tr("缓冲（JACK 用它自己的）"));
    auto* buffers = new QActionGroup(m_audioMenu);
    std::vector<AudioBuffer> offered = audioBuffers();
    // A buffer that is not offered, for example 512 frames × 2 periods set by hand, is appended so
    // the current choice still shows as checked.
    const bool listed = std::any_of(offered.begin(), offered.end(), [&](const AudioBuffer& b) {
        return b.periodSize == current.periodSize && b.periods == current.periods;
    });
    if (!listed) {
        offered.push_back({current.periodSize, current.periods}); // set by hand in User.ini
    }
    for (const AudioBuffer& buffer : offered) {
        // Each entry's delay comes from a copy of the current settings with only the two buffer
        // values replaced.
        LiveAudioSettings settings = current;
        settings.periodSize = buffer.periodSize;
        settings.periods = buffer.periods;
        // Periods come first in the caption: {128, 3} reads "3 × 128 帧", followed by its delay.
        QAction* item = m_audioMenu->addAction(tr("%1 × %2 帧（%3 毫秒）")
                                                   .arg(buffer.periods)
                                                   .arg(buffer.periodSize)
                                                   .arg(settings.latencyMs(), 0, 'f', 1));
        item->setCheckable(true);
        item->setChecked(buffer.periodSize == current.periodSize &&
                         buffer.periods == current.periods);
        buffers->addAction(item);
        connect(item, &QAction::triggered, this, [this, buffer] {
            LiveAudioSettings chosen = m_state.midiDevices.system->audioSettings();
            chosen.periodSize = buffer.periodSize;
            chosen.periods = buffer.periods;
            applyAudioSettings(chosen);
        });
    }
}

// Kept at once, and heard at once when the selected device plays on the built-in synth
// (positions 0 and 1): it is opened again with the new settings.
void SoundControls::applyAudioSettings(const LiveAudioSettings& settings) {
    // The new settings reach the device set before they are saved and before any reopen, so the
    // reopen uses them.
    m_state.midiDevices.system->setAudioSettings(settings);
    saveAudioSettings(m_state.userIni, settings);
    const int position = m_devices.currentIndex();
    if (position == 0 || position == 1) {
        if (!m_state.midi.open(position)) {
            QMessageBox box(QMessageBox::Warning, tr("错误"),
                            tr("内置合成器无法在所选的音频输出上打开。"), QMessageBox::Ok,
                            &m_window);
            box.setDetailedText(openFailureDetail());
            box.exec();
        }
    }
    returnFocusToWindow();
}

// Keys typed into a list or onto a slider would otherwise change it while they play notes.
void SoundControls::returnFocusToWindow() {
    m_window.clientArea()->setFocus(Qt::OtherFocusReason);
}

// A new skin gives the device list its first font back and may change the room of its text
// field: its font is fitted to the names again.
bool SoundControls::eventFilter(QObject* watched, QEvent* event) {
    // Focus returns when a mouse button is released over either slider, after the drag's value
    // changes have already gone to the keyboard.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == &m_velocity || watched == &m_transposition)) {
        returnFocusToWindow();
    } else if (event->type() == QEvent::StyleChange && watched == &m_devices) {
        fitComboToItems(m_devices);
    }
    // Returning false lets every event reach the widgets as usual; the filter only watches.
    return false;
}

} // namespace tastoria
