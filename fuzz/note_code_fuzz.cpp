// The note-code form is read from score files written by any program: decode any bytes, encode
// any score text and decode the result, with the built-in key map and with a map whose notes
// come from the input, and check the size bounds the scan promises and that every decoding
// agrees with the plain scan's.

#include "keyboard/key_map.h"
#include "score/note_code_form.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// decodeScore's shortcut over well-formed codes must write what the plain scan writes.
std::string decode(const NoteCodeForm& form, std::string_view codes) {
    std::string decoded = form.decodeScore(codes);
    check(decoded == form.decodeScoreStepByStep(codes));
    return decoded;
}

// Each step moves at least one byte and appends at most its windows (5 or 6 of them, up to
// 6 bytes each), a code or a key per window and a bracket.
void convert(const NoteCodeForm& form, std::string_view input) {
    const std::string decoded = decode(form, input);
    check(decoded.size() <= 32 * input.size() + 32);
    const std::string encoded = form.encodeScore(input);
    check(encoded.size() <= 64 * input.size() + 64);
    const std::string again = decode(form, encoded);
    check(again.size() <= 32 * encoded.size() + 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::atomic<bool> quitting{false};
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<KeyMapEntry> keyMap = KeyMap(KeyMapFiles{}, quitting).entries();
    convert(NoteCodeForm(keyMap, quitting), input);

    // Notes from the input's first bytes, some keys unbound: several keys may share a note.
    for (std::size_t i = 0; i < keyMap.size() && i < size; ++i) {
        if (data[i] % 5 == 0) {
            keyMap[i].note.reset();
        } else {
            keyMap[i].note = data[i] % 128;
        }
    }
    convert(NoteCodeForm(keyMap, quitting), input);
    return 0;
}
