#include "ui/frame/sound_controls.h"

#include "app/app_state.h"
#include "app/device_setting.h"
#include "ui/frame/caption_fit.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMessageBox>
#include <QSlider>

namespace tastoria {
SoundControls::SoundControls(MainWindow& window, AppState& state)
    : m_window(window), m_state(state),
      m_devices(window.builtControl<QComboBox>(QStringLiteral("设备列表"))),
      m_instruments(window.builtControl<QComboBox>(QStringLiteral("乐器列表"))),
      m_velocity(window.builtControl<QSlider>(QStringLiteral("音量"))),
      m_transposition(window.builtControl<QSlider>(QStringLiteral("移调"))) {
    connect(&m_devices, &QComboBox::activated, this, &SoundControls::pickDevice);
    connect(&m_instruments, &QComboBox::activated, this, &SoundControls::pickInstrument);
    connect(&m_velocity, &QSlider::valueChanged, this,
            [this](int position) { m_state.keyboard.setVelocityPosition(position); });
    connect(&m_transposition, &QSlider::valueChanged, this,
            [this](int position) { m_state.keyboard.setTranspositionPosition(position); });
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

const QString& SoundControls::openFailureMessage() {
    static const QString text =
        QStringLiteral("MIDI设备初始化操作失败，软件将无法发声，请重新启动本软件在试！    ");
    return text;
}

void SoundControls::setUp() {
    fillDevices();
    const int position = savedDevicePosition(m_state.userIni);
    m_devices.setCurrentIndex(position);
    if (!m_state.midi.open(position)) {
        showOpenFailure();
    }
    fillInstruments();
    m_state.keyboard.setVelocityPosition(m_velocity.value());
}

void SoundControls::fillDevices() {
    std::vector<std::string> names;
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
    const QSignalBlocker blocker(&m_instruments);
    m_instruments.clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int item = static_cast<int>(k + 1);
        m_instruments.addItem(
            QString::number(item) + QLatin1Char('.') + fromGbk(entries[k].displayName), item);
    }
    m_instruments.setCurrentIndex(0);
}

// The newly opened device plays its own default program until an instrument is picked.
void SoundControls::pickDevice(int position) {
    m_state.midi.open(position);
    saveDevicePosition(m_state.userIni, position);
    returnFocusToWindow();
}

void SoundControls::pickInstrument(int position) {
    if (m_state.keyboard.setInstrumentSelection(position)) {
        m_state.keyboard.applyInstrumentSelection();
    }
    returnFocusToWindow();
}

void SoundControls::showOpenFailure() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("错误"), openFailureMessage(),
                    QMessageBox::Ok, &m_window);
    const std::string problem = m_state.lastOpenProblem();
    if (!problem.empty()) {
        box.setDetailedText(QString::fromStdString(problem));
    }
    box.exec();
}

// Keys typed into a list or onto a slider would otherwise change it while they play notes.
void SoundControls::returnFocusToWindow() {
    m_window.clientArea()->setFocus(Qt::OtherFocusReason);
}

// A new skin gives the device list its first font back and may change the room of its text
// field: its font is fitted to the names again.
bool SoundControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == &m_velocity || watched == &m_transposition)) {
        returnFocusToWindow();
    } else if (event->type() == QEvent::StyleChange && watched == &m_devices) {
        fitComboToItems(m_devices);
    }
    return false;
}

} // namespace tastoria
