#pragma once

#include "app/file_association.h"
#include "app/handoff_registry.h"
#include "app/keyboard_performance.h"
#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "keyboard/outside_keyboard.h"
#include "net/http_client.h"
#include "sound/midi_out.h"
#include "sound/program_midi_devices.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tastoria {

// The main program's process-wide state: the global objects that its parts share and the members
// that several parts read. One instance exists, made before the main window and destroyed after
// it. There is no global accessor: whoever needs the state is handed a reference.
//
// Members are declared in creation order and destroyed in reverse: the MIDI device outlives the
// key map, the live keyboard and the performance that send through it, and the quitting flag
// outlives everything that checks it. Objects that need the window (the score player with its
// host and notifier) live in the window's program object, which is destroyed before this state.
//
// Thread safety: quitting is atomic; each object is thread-safe as its own contract says;
// baseCaption, commandLine, programFolder and useWindowTrayIcon are written on the GUI thread
// before any worker starts and only read afterwards.
struct AppState {
    AppState(ProgramMidiDevices devices, KeyMapFiles keyMapFiles,
             std::vector<std::string> arguments);

    // The program's own state: the MIDI devices the environment chooses (TASTORIA_MIDI,
    // TASTORIA_MIDI_LOG) and the key-map files of the data directory.
    static std::unique_ptr<AppState> forProgram(std::vector<std::string> arguments);

    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Set at the start of shutdown; every long loop returns at its next check.
    std::atomic<bool> quitting{false};
    // The settings file (file-system path): User.ini in the data directory.
    const std::string userIni;
    // The main window's caption after creation (GBK): "Tastoria 4.0 Deluxe 3".
    std::string baseCaption;
    // The command-line arguments without the program name.
    const std::vector<std::string> commandLine;
    // Where the programs are (file-system path): an update is unpacked over it and the updater
    // is started from it. The running program's directory unless a test gives another.
    std::string programFolder;
    // The platform's name (GBK) and whether the main window's own tray icon stands in for the
    // tray-icon control "托盘图标" (see platform_name.h): here the control is always used.
    const std::string platform;
    const bool useWindowTrayIcon;

    ProgramMidiDevices midiDevices;
    MidiOut midi;
    KeyMap keyMap;
    LiveKeyboard keyboard;
    // The sequencer's input ports and the outside MIDI keyboard played through them (none
    // chosen at first).
    std::unique_ptr<MidiInputPorts> midiInputs;
    OutsideKeyboard outsideKeyboard;
    KeyboardPerformance performance;
    // The score-file type and the local score folder's look in the desktop (user's XDG folders).
    FileAssociation fileAssociation;
    // Messages from later starts; GUI thread.
    HandoffRegistry handoffs;
    // Every request to the network goes through it; its shutdown() ends them all at once.
    HttpClient http;

    // Why the last device open failed, in words for the user; empty when it did not fail or the
    // device set gives no reason (recording devices).
    std::string lastOpenProblem() const;
};

} // namespace tastoria
