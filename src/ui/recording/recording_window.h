#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QTabWidget;

namespace tastoria {

class AudioRecorder;
class SoundPlayback;

// The window "音频处理": records what the built-in synth plays, pauses and continues, listens
// to the recording and saves it as a WAVE file. Not modal; the tab "声音录制" holds the buttons
// "录音", "暂停", "停止", "回放" and "保存录音", the tab "音频转换" only a note. The recorder
// taps the synth itself, so no sound-card setting is asked of the user.
//
// The buttons show the state: recording while "录音" is disabled, paused while "暂停" reads
// "继续" as well. After each button the keyboard focus goes back to the window itself.
// Listening writes the recording to "g.wav" in the system's temporary folder (replaced every
// time, never deleted) and plays it without waiting; without a player program it says which
// package brings one. When the recorder cannot start, the message says why in the user's words
// (see WhyNoRecording). GUI thread.
class RecordingWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 357;
    static constexpr int ClientHeight = 151;

    // Why the recorder hears nothing to record, for the user: no built-in synth in use, or one
    // that could not open (no audio device, no SoundFont).
    using WhyNoRecording = std::function<QString()>;

    // parent: the main window, over which the window stays and whose caption the failure
    // message carries.
    RecordingWindow(QWidget* parent, AudioRecorder& recorder, SoundPlayback& playback,
                    WhyNoRecording whyNoRecording);

    // Shows the window in front with the tab at index selected (0 "声音录制", 1 "音频转换").
    void showTab(int index);

    // The buttons' commands.
    void record();
    void togglePause();
    void stopRecording();
    void playBack();
    void saveRecording();

    // "g.wav" in the system's temporary folder.
    static QString playbackFile();

private:
    void placeButtons();
    QPushButton* addButton(QWidget* page, const QString& name, const QString& caption, int left,
                           void (RecordingWindow::*command)());

    void tell(QMessageBox::Icon icon, const QString& title, const QString& text,
              const QString& why = {});

    AudioRecorder& m_recorder;
    SoundPlayback& m_playback;
    WhyNoRecording m_whyNoRecording;
    QTabWidget* m_tabs;
    QPushButton* m_record;
    QPushButton* m_pause;
    QPushButton* m_stop;
    QPushButton* m_playBack;
    QPushButton* m_save;
    QString m_saveFolder;
};

} // namespace tastoria
