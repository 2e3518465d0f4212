/*
 * Provides a LiveKeyboard that plays into a recording MIDI device and reads its key map from files
 * in a temporary folder, plus helpers that feed X11 keycodes into the keyboard and read back the
 * packed messages it sent. Tests press keys through these helpers, then compare takeSent() against
 * messages built with noteOnMessage or noteOffMessage.
 */
#pragma once

#include "keyboard/key_map.h"
#include "keyboard/live_keyboard.h"
#include "sound/midi_out.h"
#include "sound/recording_backend.h"
#include "support/test_support.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tastoria::test {

// Packed short messages as the recording backend sees them.
constexpr std::uint32_t noteOnMessage(int note, int velocity) {
    // Status in the low byte, note in the next and velocity in the third: noteOnMessage(60, 76) =
    // 0x90 | 0x3C00 | 0x4C0000 = 0x004C3C90.
    return 0x90u | static_cast<std::uint32_t>(note) << 8 |
           static_cast<std::uint32_t>(velocity) << 16;
}
constexpr std::uint32_t noteOffMessage(int note, int velocity) {
    return 0x80u | static_cast<std::uint32_t>(note) << 8 |
           static_cast<std::uint32_t>(velocity) << 16;
}

// X11 keycodes (evdev code + 8) of the keys the tests press.
namespace xkey {
constexpr std::uint32_t kEscape = 9;
constexpr std::uint32_t kQ = 24;
constexpr std::uint32_t kO = 32;
constexpr std::uint32_t kEnter = 36;
constexpr std::uint32_t kLeftCtrl = 37;
constexpr std::uint32_t kA = 38;
constexpr std::uint32_t kS = 39;
constexpr std::uint32_t kLeftShift = 50;
constexpr std::uint32_t kRightShift = 62;
constexpr std::uint32_t kF6 = 72;
constexpr std::uint32_t kF9 = 75;
constexpr std::uint32_t kF11 = 95;
constexpr std::uint32_t kF12 = 96;
constexpr std::uint32_t kRightCtrl = 105;
} // namespace xkey

// A live keyboard on a recording MIDI device, its key map on files in a private folder.
class KeyboardFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::atomic<bool> quitting{false};
    // Shared with the device set, so what the device records is what takeSent reads.
    std::shared_ptr<MidiRecording> recording = std::make_shared<MidiRecording>();
    MidiOut midi{std::make_shared<RecordingDeviceSet>(recording, nullptr)};
    KeyMap keyMap{KeyMapFiles{dir.file("User.ini"), dir.file("dat/vkb.vmi")}, quitting};
    // Declared after midi and keyMap, so both are built before the keyboard that takes them.
    LiveKeyboard keyboard{midi, keyMap, quitting};

    // If device 0 cannot be opened the test stops here.
    void SetUp() override { ASSERT_TRUE(midi.open(0)); }

    // The messages sent since the last call.
    std::vector<std::uint32_t> takeSent() {
        std::vector<std::uint32_t> sent = recording->packedMessages();
        // Clearing after reading makes each call return only the messages sent since the last one.
        recording->clear();
        return sent;
    }

    void press(std::uint32_t keycode) {
        // An ASSERT in a void helper leaves only the helper, so the calling test goes on after a
        // failure that is already recorded.
        ASSERT_TRUE(keyboard.handleKeyEvent(keycode, true, false));
    }
    void repeat(std::uint32_t keycode) {
        ASSERT_TRUE(keyboard.handleKeyEvent(keycode, true, true));
    }
    void release(std::uint32_t keycode) {
        ASSERT_TRUE(keyboard.handleKeyEvent(keycode, false, false));
    }
    void tap(std::uint32_t keycode) {
        press(keycode);
        release(keycode);
    }

    // Keys outside the map, such as Esc, read as not lit instead of being dereferenced.
    bool labelLit(int vk) const {
        std::optional<KeyMapEntry> entry = keyMap.findEntry(vk);
        return entry && keyboard.lights().isLabelLit(entry->position);
    }
};

} // namespace tastoria::test
