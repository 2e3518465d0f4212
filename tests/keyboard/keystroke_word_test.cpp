/*
 * Checks keystrokeFromNativeScanCode, which turns an X11 keycode with its press, repeat and Alt
 * flags into a virtual-key code and a keystroke word laid out like a Windows key message's lParam,
 * and releaseWordOf, which turns a press word into the matching release word. In that word the low
 * 16 bits are the repeat count, bits 16–23 the scan code, bit 24 the extended-key flag, bit 29 the
 * context (Alt) bit, bit 30 the previous key state and bit 31 the transition.
 */
#include "keyboard/default_key_map.h"
#include "keyboard/keystroke_word.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// For A: a press is 0x001E0001 (count 1, scan code 0x1E); a repeat adds bit 30 (0x401E0001); a
// release adds bits 30 and 31 (0xC01E0001).
TEST(KeystrokeWord, TranslatesRealKeysIntoTheWordsTheHandlersExpect) {
    struct Case {
        std::uint32_t keycode;
        bool pressed;
        bool autoRepeat;
        bool altHeld;
        int vk;
        std::uint32_t word;
    } cases[] = {
        {50, true, false, false, 16, 0x002A0001}, // left Shift
        {50, false, false, false, 16, 0xC02A0001},
        {62, true, false, false, 16, 0x00360001}, // right Shift
        {62, false, false, false, 16, 0xC0360001},
        {37, true, false, false, 17, 0x001D0001},  // left Ctrl
        {105, true, false, false, 17, 0x011D0001}, // right Ctrl is an extended key
        {105, false, false, false, 17, 0xC11D0001},
        {50, true, true, false, 16, 0x402A0001},  // auto-repeat: previous-state bit
        {38, true, false, false, 65, 0x001E0001}, // A
        {38, true, true, false, 65, 0x401E0001},
        {38, false, false, false, 65, 0xC01E0001},
        {36, true, false, false, 13, 0x001C0001},  // Enter
        {104, true, false, false, 13, 0x011C0001}, // keypad Enter
        {9, true, false, false, 27, 0x00010001},   // Esc
        {75, true, false, false, 120, 0x00430001}, // F9
        {95, true, false, false, 122, 0x00570001}, // F11
        {95, true, true, false, 122, 0x40570001},
        {96, true, false, false, 123, 0x00580001}, // F12
        {65, true, false, false, 32, 0x00390001},  // Space
        {49, true, false, false, 192, 0x00290001}, // `
        {22, true, false, false, 8, 0x000E0001},   // Backspace
        {23, true, false, false, 9, 0x000F0001},   // Tab
        {66, true, false, false, 20, 0x003A0001},  // Caps Lock
        {38, true, false, true, 65, 0x201E0001},   // Alt held: context bit
        {64, true, false, false, 18, 0x20380001},  // left Alt sets its own context bit ...
        {64, false, false, true, 18, 0xC0380001},  // ... but not on its release
        {119, true, false, false, 46, 0x01530001}, // Delete
        {77, true, false, false, 144, 0x01450001}, // Num Lock: extended, Pause is not
        {127, true, false, false, 19, 0x00450001},
    };
    for (const Case& c : cases) {
        std::optional<Keystroke> k =
            keystrokeFromNativeScanCode(c.keycode, c.pressed, c.autoRepeat, c.altHeld);
        ASSERT_TRUE(k) << c.keycode;
        EXPECT_EQ(k->vk, c.vk) << c.keycode;
        EXPECT_EQ(static_cast<std::uint32_t>(k->lParam), c.word) << c.keycode;
        // The handlers tell a press from a release by the sign of the word.
        EXPECT_EQ(k->lParam > 0, c.pressed) << c.keycode;
    }
}

// A release flagged as repeated gives no word, nor does any keycode without a mapping, including
// those at or above 256.
TEST(KeystrokeWord, GivesNothingForRepeatedReleasesAndUnknownKeys) {
    EXPECT_FALSE(keystrokeFromNativeScanCode(38, false, true));
    for (std::uint32_t keycode : {0u, 7u, 8u, 92u, 93u, 300u, 0x10008u}) {
        EXPECT_FALSE(keystrokeFromNativeScanCode(keycode, true, false)) << keycode;
    }
}

// Every keycode from 8 to 255, with and without Alt, is checked. The release word is built without
// Alt, so releaseWordOf must also drop bit 29: 0x201E0001 becomes 0xC01E0001.
TEST(KeystrokeWord, ReleaseWordOfAPressIsTheWordOfTheRealRelease) {
    for (std::uint32_t keycode = 8; keycode < 256; ++keycode) {
        for (bool altHeld : {false, true}) {
            std::optional<Keystroke> press =
                keystrokeFromNativeScanCode(keycode, true, false, altHeld);
            std::optional<Keystroke> repeat =
                keystrokeFromNativeScanCode(keycode, true, true, altHeld);
            std::optional<Keystroke> release = keystrokeFromNativeScanCode(keycode, false, false);
            if (!press) {
                continue;
            }
            // The release is dereferenced only once a press exists, which assumes a keycode that
            // gives a press word also gives a release word.
            EXPECT_EQ(releaseWordOf(press->lParam), release->lParam) << keycode;
            EXPECT_EQ(releaseWordOf(repeat->lParam), release->lParam) << keycode;
        }
    }
}

// Every key of the default map must come from some keycode between 8 and 255, pressed without Alt.
TEST(KeystrokeWord, EveryKeyOfTheMapCanBeTyped) {
    for (const DefaultKey& key : kDefaultKeys) {
        bool found = false;
        for (std::uint32_t keycode = 8; keycode < 256 && !found; ++keycode) {
            std::optional<Keystroke> k = keystrokeFromNativeScanCode(keycode, true, false);
            found = k && k->vk == key.vk;
        }
        EXPECT_TRUE(found) << key.vk;
    }
}

} // namespace
} // namespace tastoria
