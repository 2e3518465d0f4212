#include "keyboard/keystroke_word.h"

#include <array>

namespace tastoria {
namespace {

constexpr int kVkMenu = 18; // Alt

constexpr int kX11KeycodeOffset = 8;

constexpr std::uint32_t kRepeatCountOne = 0x00000001;
constexpr std::uint32_t kScanCodeBits = 0x00FF0000;
constexpr std::uint32_t kExtendedBit = 0x01000000;
constexpr std::uint32_t kContextBit = 0x20000000;
constexpr std::uint32_t kPreviousStateBit = 0x40000000;
constexpr std::uint32_t kTransitionBit = 0x80000000;

// evdev codes 1..88 are the set-1 scan codes of the same keys; the keys past them are the
// extended keys (prefix E0) of a PC keyboard, plus Pause and the Windows keys.
constexpr std::array<int, 89> kVkByEvdevCode = {
    0,   27,  49,  50,  51,  52,  53,  54,  55,
    56, // 0 - 9: Esc, 1 .. 9
    57,  48,  189, 187, 8,   9,   81,  87,  69,
    82, // 10-19: 0 - = Backspace Tab Q W E R
    84,  89,  85,  73,  79,  80,  219, 221, 13,
    17, // 20-29: T Y U I O P [ ] Enter LCtrl
    65,  83,  68,  70,  71,  72,  74,  75,  76,
    186, // 30-39: A S D F G H J K L ;
    222, 192, 16,  220, 90,  88,  67,  86,  66,
    78, // 40-49: ' ` LShift \ Z X C V B N
    77,  188, 190, 191, 16,  106, 18,  32,  20,
    112, // 50-59: M , . / RShift KP* LAlt Space Caps F1
    113, 114, 115, 116, 117, 118, 119, 120, 121,
    144, // 60-69: F2 .. F10 NumLock
    145, 103, 104, 105, 109, 100, 101, 102, 107,
    97,                                          // 70-79: ScrollLock KP7 KP8 KP9 KP- KP4 .. KP+ KP1
    98,  99,  96,  110, 0,   0,   226, 122, 123, // 80-88: KP2 KP3 KP0 KP. - - <> F11 F12
};

struct ExtendedKey {
    int evdevCode;
    PcKey key;
};

constexpr std::array<ExtendedKey, 20> kExtendedKeys = {{
    {96, {13, 0x1C, true}},   // keypad Enter
    {97, {17, 0x1D, true}},   // right Ctrl
    {98, {111, 0x35, true}},  // keypad /
    {99, {44, 0x37, true}},   // Print Screen
    {100, {18, 0x38, true}},  // right Alt
    {102, {36, 0x47, true}},  // Home
    {103, {38, 0x48, true}},  // Up
    {104, {33, 0x49, true}},  // Page Up
    {105, {37, 0x4B, true}},  // Left
    {106, {39, 0x4D, true}},  // Right
    {107, {35, 0x4F, true}},  // End
    {108, {40, 0x50, true}},  // Down
    {109, {34, 0x51, true}},  // Page Down
    {110, {45, 0x52, true}},  // Insert
    {111, {46, 0x53, true}},  // Delete
    {119, {19, 0x45, false}}, // Pause
    {125, {91, 0x5B, true}},  // left Windows
    {126, {92, 0x5C, true}},  // right Windows
    {127, {93, 0x5D, true}},  // Menu
    {69, {144, 0x45, true}},  // Num Lock shares Pause's scan code and is the extended one
}};

} // namespace

std::optional<PcKey> pcKeyForEvdevCode(int evdevCode) {
    for (const ExtendedKey& extended : kExtendedKeys) {
        if (extended.evdevCode == evdevCode) {
            return extended.key;
        }
    }
    if (evdevCode <= 0 || evdevCode >= static_cast<int>(kVkByEvdevCode.size())) {
        return std::nullopt;
    }
    int vk = kVkByEvdevCode[static_cast<std::size_t>(evdevCode)];
    if (vk == 0) {
        return std::nullopt;
    }
    return PcKey{vk, evdevCode, false};
}

std::optional<Keystroke> keystrokeFromNativeScanCode(std::uint32_t nativeScanCode, bool pressed,
                                                     bool autoRepeat, bool altHeld) {
    if (!pressed && autoRepeat) {
        return std::nullopt;
    }
    if (nativeScanCode < kX11KeycodeOffset || nativeScanCode > 0xFFFF) {
        return std::nullopt;
    }
    std::optional<PcKey> key =
        pcKeyForEvdevCode(static_cast<int>(nativeScanCode) - kX11KeycodeOffset);
    if (!key) {
        return std::nullopt;
    }
    std::uint32_t word = kRepeatCountOne | static_cast<std::uint32_t>(key->scanCode) << 16;
    if (key->extended) {
        word |= kExtendedBit;
    }
    bool altDown = key->vk == kVkMenu ? pressed : altHeld;
    if (altDown) {
        word |= kContextBit;
    }
    if (!pressed) {
        word |= kPreviousStateBit | kTransitionBit;
    } else if (autoRepeat) {
        word |= kPreviousStateBit;
    }
    return Keystroke{key->vk, static_cast<std::int32_t>(word)};
}

std::int32_t releaseWordOf(std::int32_t pressWord) {
    const auto word = static_cast<std::uint32_t>(pressWord);
    return static_cast<std::int32_t>((word & (kScanCodeBits | kExtendedBit)) | kRepeatCountOne |
                                     kPreviousStateBit | kTransitionBit);
}

} // namespace tastoria
