#pragma once

#include "app/app_state.h"
#include "score/real_clock.h"
#include "score/score_player.h"
#include "ui/keyboard_input.h"
#include "ui/keyboard_view.h"
#include "ui/main_window.h"
#include "ui/mouse_input.h"
#include "ui/notice_overlay.h"
#include "ui/playback_controls.h"
#include "ui/qt_notifier.h"
#include "ui/qt_player_host.h"
#include "ui/score_box_controls.h"
#include "ui/score_file_controls.h"
#include "ui/sound_controls.h"
#include "ui/state_report.h"

#include <QObject>
#include <memory>

namespace tastoria {

// The main program on its window: owns the program state (AppState), the main window and the
// parts that join them: keyboard and mouse input, the keyboard's drawing, the sound controls,
// the score player with its window host and notices, and the playback commands.
//
// Lifecycle: construction is the window's creation (caption, piano strip); the window's first
// activation sets up sound and the key map and shows the start-up notice; every activation
// attaches the keyboard input and every deactivation detaches it and releases the keys still
// held; shutdown() (also run by the destructor) stops playback and input and closes the MIDI
// device. Members are declared so that everything that sends or notifies is destroyed before
// what it reaches: the player before its host and notifier, all of them before the state.
class MainProgram : public QObject {
    Q_OBJECT

public:
    explicit MainProgram(std::unique_ptr<AppState> state);
    ~MainProgram() override;

    MainProgram(const MainProgram&) = delete;
    MainProgram& operator=(const MainProgram&) = delete;

    void show();

    // Sets quitting, stops playback, detaches the keyboard input, silences the observers and
    // closes the MIDI device. Idempotent; nothing sounds afterwards.
    void shutdown();

    // Opens the score file at path (a file-system path), stopping a running auto-play first;
    // when it loads, starts auto-play and hides the library tabs "选择夹1" so that the score box
    // shows. A file that does not load gets its message box and plays nothing. For a score
    // named on the command line and one handed over by a later start.
    void openAndPlayScore(const std::string& path);

    AppState& state() { return *m_state; }
    MainWindow& window() { return m_window; }
    ScorePlayer& player() { return m_player; }
    KeyboardInput& keyboardInput() { return m_keyboardInput; }
    KeyboardView& keyboardView() { return m_keyboardView; }
    NoticeOverlay& noticeOverlay() { return *m_noticeOverlay; }
    QtNotifier& notifier() { return *m_notifier; }
    ScoreFile& scoreFile() { return m_scoreFiles.scoreFile(); }

signals:
    void firstActivationFinished();

private:
    void firstActivation();
    void activated();
    void deactivated();

    std::unique_ptr<AppState> m_state;
    MainWindow m_window;
    NoticeOverlay* m_noticeOverlay; // owned by the window
    std::unique_ptr<QtNotifier> m_notifier;
    QtPlayerHost m_playerHost;
    RealClock m_clock;
    ScorePlayer m_player;
    KeyboardView m_keyboardView;
    KeyboardInput m_keyboardInput;
    MouseInput m_mouseInput;
    SoundControls m_soundControls;
    PlaybackControls m_playbackControls;
    ScoreBoxControls m_scoreBoxControls;
    ScoreFileControls m_scoreFiles;
    std::unique_ptr<StateReport> m_stateReport;
    bool m_shutDown = false;
};

} // namespace tastoria
