#pragma once

#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"
#include "text/private_folder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tastoria::bench {

// The program's live keyboard with the built-in key map on a recording MIDI device; its key-map
// files in a private temporary folder (nothing is written there). Ends the benchmark program when
// no such folder can be made.
class RecordingKeyboard {
public:
    RecordingKeyboard()
        : m_keyMap(KeyMapFiles{checked(m_folder).file("User.ini"), m_folder.file("dat/vkb.vmi")},
                   m_quitting),
          m_keyboard(m_midi, m_keyMap, m_quitting) {
        m_midi.open(0);
    }

    LiveKeyboard& keyboard() { return m_keyboard; }
    KeyMap& keyMap() { return m_keyMap; }
    MidiRecording& recording() { return *m_recording; }

private:
    static const PrivateFolder& checked(const PrivateFolder& folder) {
        if (!folder.made()) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return folder;
    }

    PrivateFolder m_folder;
    std::atomic<bool> m_quitting{false};
    std::shared_ptr<MidiRecording> m_recording = std::make_shared<MidiRecording>();
    MidiOut m_midi{std::make_shared<RecordingDeviceSet>(m_recording, nullptr)};
    KeyMap m_keyMap;
    LiveKeyboard m_keyboard;
};

} // namespace tastoria::bench
