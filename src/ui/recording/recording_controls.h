#pragma once

#include "sound/audio_recorder.h"
#include "sound/program_midi_devices.h"
#include "ui/recording/sound_playback.h"

#include <QObject>
#include <memory>

namespace tastoria {

class MainWindow;
class RecordingWindow;

// The recording commands of the main window: "&L.声音录制" and "&H.音频转换" of the menu
// "V&.功能" open the window "音频处理" (made on first use) on the tab of that name. Owns the
// recorder, which listens to whichever built-in synth the device list has open; on devices
// without one (an outside port, the recording devices of TASTORIA_MIDI=record) it cannot start,
// and whyNoRecording() says why in the user's words. GUI thread.
class RecordingControls : public QObject {
    Q_OBJECT

public:
    RecordingControls(MainWindow& window, const ProgramMidiDevices& devices);
    ~RecordingControls() override;

    void open(int tab);
    // Ends a recording in progress and any playback (shutdown).
    void stop();

    AudioRecorder& recorder() { return m_recorder; }
    // Why the recorder cannot start: another device than the built-in synth is chosen, or the
    // synth could not open (no SoundFont, no audio device).
    QString whyNoRecording() const;
    // The window once it has been opened; nullptr before.
    RecordingWindow* recordingWindow() const { return m_recordingWindow; }

private:
    MainWindow& m_window;
    bool m_hasBuiltInSynth; // the devices are the computer's, with the built-in synth
    AudioRecorder m_recorder;
    DesktopSoundPlayback m_playback;
    RecordingWindow* m_recordingWindow = nullptr; // owned by the main window
};

} // namespace tastoria
