#pragma once

#include <cstdint>
#include <optional>

namespace tastoria {

// One keystroke as the keyboard handlers see it: the virtual-key code and the 32-bit keystroke
// word. Word layout: bits 0-15 repeat count (always 1 here), 16-23 scan code (PC set 1), 24
// extended key, 29 context (Alt held), 30 previous key state, 31 transition (1 = released).
// A released key therefore has a negative word, and "word > 0" means "key pressed".
struct Keystroke {
    int vk = 0;
    std::int32_t lParam = 0;
};

// Where a key sits on a US PC keyboard: its virtual-key code and its set-1 scan code.
struct PcKey {
    int vk = 0;
    int scanCode = 0;
    bool extended = false;
};

// The PC key of a Linux input (evdev) key code; nothing for keys without one.
std::optional<PcKey> pcKeyForEvdevCode(int evdevCode);

// Translates a key event as a Qt key event carries it on Linux (X11 and Wayland alike): the
// native scan code (the xkb keycode, evdev code + 8), press or release, and whether it is an
// auto-repeat. The result depends on the key's position only, never on the keyboard layout, so
// left and right Shift and Ctrl stay apart: left Shift press 0x002A0001, release 0xC02A0001;
// right Ctrl press 0x011D0001.
//
// An auto-repeated press carries the previous-state bit (0x40000000). An auto-repeated release
// gives nothing: keys that repeat report a stream of presses and one release at the end. altHeld
// (the Alt modifier of the event) sets the context bit of every key but Alt itself, whose press
// sets it and whose release does not. Unknown scan codes give nothing.
std::optional<Keystroke> keystrokeFromNativeScanCode(std::uint32_t nativeScanCode, bool pressed,
                                                     bool autoRepeat, bool altHeld = false);

// The word of the release of the key whose press word is given, Alt not held: the same scan
// code and extended bit with the previous-state and transition bits (left Shift 0x002A0001 →
// 0xC02A0001). For releasing keys whose real release will not arrive.
std::int32_t releaseWordOf(std::int32_t pressWord);

} // namespace tastoria
