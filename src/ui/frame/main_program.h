#pragma once

#include "app/app_state.h"
#include "app/single_instance.h"
#include "score/real_clock.h"
#include "score/score_player.h"
#include "ui/frame/main_window.h"
#include "ui/frame/midi_input_choice.h"
#include "ui/frame/notice_overlay.h"
#include "ui/frame/online_line.h"
#include "ui/frame/qt_notifier.h"
#include "ui/frame/readout_line.h"
#include "ui/frame/sound_controls.h"
#include "ui/frame/state_report.h"
#include "ui/keyboard/key_map_editor.h"
#include "ui/keyboard/keyboard_input.h"
#include "ui/keyboard/keyboard_view.h"
#include "ui/keyboard/mouse_input.h"
#include "ui/library/favourites_controls.h"
#include "ui/library/library_controls.h"
#include "ui/practice/practice_controls.h"
#include "ui/recording/recording_controls.h"
#include "ui/score/cleanup_command.h"
#include "ui/score/playback_controls.h"
#include "ui/score/qt_player_host.h"
#include "ui/score/score_box_controls.h"
#include "ui/score/score_box_editing.h"
#include "ui/score/score_box_keeper.h"
#include "ui/score/score_file_controls.h"
#include "ui/score/score_midi_controls.h"
#include "ui/score/score_reference.h"
#include "ui/shell/instance_handoff.h"
#include "ui/shell/shell_commands.h"
#include "ui/shell/tray_presence.h"
#include "ui/skin/skin_controls.h"
#include "ui/update/update_controls.h"
#include "ui/upload/upload_controls.h"

#include <QObject>
#include <chrono>
#include <memory>

namespace tastoria {

// The main program on its window: owns the program state (AppState), the main window and the
// parts that join them: keyboard and mouse input, the keyboard's drawing, the sound controls,
// the score player with its window host and notices, the playback commands, the tray presence,
// the desktop commands, the readout line, the online counter with the link banner, the update
// check and the single-instance hand-off.
//
// Lifecycle: construction is the window's creation (caption, piano strip, score-file type and
// score folder, tray icon, hand-off, the online counter's first visit and the update check); the
// window's first activation sets up sound and the key
// map and shows the start-up notice; every activation attaches the keyboard input and every
// deactivation detaches it and releases the keys still held; shutdown() (also run by the
// destructor) stops everything and closes the MIDI device. Members are declared so that
// everything that sends or notifies is destroyed before what it reaches: the player before its
// host and notifier, all of them before the state.
class MainProgram : public QObject {
    Q_OBJECT

public:
    // How long shutdown waits for the workers to end after asking them to stop.
    static constexpr std::chrono::milliseconds kWorkerStopBound{1000};

    // instance: the single-instance lock this start has won, served from now on for the requests
    // of later starts; none (tests) serves nothing.
    explicit MainProgram(std::unique_ptr<AppState> state,
                         std::unique_ptr<SingleInstance> instance = nullptr);
    ~MainProgram() override;

    MainProgram(const MainProgram&) = delete;
    MainProgram& operator=(const MainProgram&) = delete;

    void show();

    // The exit commands, the close box without a tray, and the destructor: removes the tray
    // icon, hides the window, sets quitting, stops the timers, detaches the keyboard input, asks
    // every worker to stop and waits for them (kWorkerStopBound at most), closes the MIDI
    // device, then emits ended(). Nothing is saved: every setting was written when it changed.
    // Idempotent; nothing sounds afterwards.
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
    TrayPresence& tray() { return m_tray; }
    ShellCommands& shellCommands() { return m_shellCommands; }
    ReadoutLine& readout() { return m_readout; }
    OnlineLine& online() { return m_online; }
    UpdateControls& updates() { return m_updates; }
    RecordingControls& recording() { return m_recording; }
    InstanceHandoff& handoff() { return m_handoff; }
    ScoreFile& scoreFile() { return m_scoreFiles.scoreFile(); }
    QtPlayerHost& playerHost() { return m_playerHost; }
    ScoreReference& scoreReference() { return m_scoreReference; }
    KeyMapEditor& keyMapEditor() { return m_keyMapEditor; }
    SkinControls& skin() { return m_skin; }
    MidiInputChoice& midiInput() { return m_midiInput; }
    LibraryControls& library() { return m_library; }
    FavouritesControls& favourites() { return m_favourites; }
    UploadControls& upload() { return m_upload; }
    PracticeControls& practice() { return m_practice; }

signals:
    void firstActivationFinished();
    // Shutdown has finished; the process is to end with exit code 0. workersStopped is false
    // when a worker did not end in time: the process must then end at once, without destroying
    // what that worker may still use.
    void ended(bool workersStopped);

private:
    void firstActivation();
    void activated();
    void deactivated();
    void setUpDesktop();
    KeyMapEditingServices keyMapEditingServices();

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
    MidiInputChoice m_midiInput;
    PlaybackControls m_playbackControls;
    ScoreBoxControls m_scoreBoxControls;
    ScoreFileControls m_scoreFiles;
    ScoreBoxEditing m_scoreBoxEditing;
    ScoreBoxKeeper* m_scoreBoxKeeper; // owned by the score box
    ScoreMidiControls m_scoreMidi;
    ScoreReference m_scoreReference;
    KeyMapEditor m_keyMapEditor;
    LibraryControls m_library;
    FavouritesControls m_favourites;
    UploadControls m_upload;
    PracticeControls m_practice;
    std::unique_ptr<StateReport> m_stateReport;
    TrayPresence m_tray;
    ShellCommands m_shellCommands;
    CleanupCommand m_cleanupCommand{m_window};
    ReadoutLine m_readout;
    OnlineLine m_online;
    UpdateControls m_updates;
    RecordingControls m_recording;
    InstanceHandoff m_handoff;
    SkinControls m_skin;
    bool m_shutDown = false;
};

} // namespace tastoria
