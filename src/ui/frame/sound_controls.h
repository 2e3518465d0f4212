#pragma once

#include "sound/live_audio_settings.h"

#include <QObject>
#include <vector>

class QComboBox;
class QMenu;
class QSlider;
class QToolButton;

namespace tastoria {

struct AppState;
class MainWindow;

// The controls that choose how the live keyboard sounds: the device list "设备列表", beside it
// the menu button "音频输出" (which audio output and buffer the built-in synth uses, each
// buffer shown with the delay it gives, and what it plays on now), the instrument list
// "乐器列表", the velocity slider "音量" (its value shows in "标签8"), the transposition slider
// "移调", and the items "双音效果" and "自动延音" of the menu "S&.程序".
// They forward the user's choices to the engine; what they show comes back through
// KeyboardView. GUI thread.
class SoundControls : public QObject {
    Q_OBJECT

public:
    SoundControls(MainWindow& window, AppState& state);

    // First activation: applies the audio settings of User.ini, lists the devices, selects and
    // opens the one remembered in User.ini
    // (the failure message when it does not open), lists the instruments with the first one
    // selected and no program change sent, and applies the velocity slider.
    void setUp();

    static QString openFailureMessage();
    // Why the last device open failed, in the window's words (the device set's own reason is
    // English, for the command line); empty when there is no reason to give.
    QString openFailureDetail() const;

    // The buffers the audio menu offers: periods × frames.
    struct AudioBuffer {
        int periodSize;
        int periods;
    };
    static const std::vector<AudioBuffer>& audioBuffers();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDevices();
    void fillInstruments();
    void pickDevice(int position);
    void pickInstrument(int position);
    void showOpenFailure();
    void returnFocusToWindow();
    void fillAudioMenu();
    void applyAudioSettings(const LiveAudioSettings& settings);

    MainWindow& m_window;
    AppState& m_state;
    QComboBox& m_devices;
    QComboBox& m_instruments;
    QSlider& m_velocity;
    QSlider& m_transposition;
    QToolButton& m_audioButton;
    QMenu* m_audioMenu;
};

} // namespace tastoria
