/*
 * Translates between score words and key numbers, and builds and reads the GBK words for
 * transposition, octave, instrument and pedals. noteTokenKey reads single bytes through a
 * 256-entry table and longer windows against a word list built once. keyNameOf goes the other way,
 * and every name it returns is read back by noteTokenKey as the same key. A transposition word
 * from transpositionWord is recognised by isTranspositionWord, and an octave word from octaveWord
 * by performanceWord.
 */
#include "score/notation_tokens.h"

#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace tastoria {
namespace {

// A multi-byte word of the score and the key number it presses.
struct KeyWord {
    std::string text;
    int key;
};

// 0 marks a byte with no key. Lower-case letters map to the upper-case key, and two characters
// sharing a key, such as ';' and ':', get the same number.
std::array<int, 256> makeSingleByteKeys() {
    std::array<int, 256> keys{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        keys[static_cast<unsigned char>(c)] = c;
        keys[static_cast<unsigned char>(c - 'A' + 'a')] = c;
    }
    for (int c = '0'; c <= '9'; ++c) {
        keys[static_cast<unsigned char>(c)] = c;
    }
    const std::pair<char, int> punctuation[] = {
        {'~', 192}, {'`', 192}, {'_', 189}, {'+', 187},  {'=', 187}, {'[', 219},
        {']', 221}, {';', 186}, {':', 186}, {'\'', 222}, {'"', 222}, {'\\', 220},
        {'|', 220}, {',', 188}, {'.', 190}, {'/', 191},  {'?', 191},
    };
    for (auto [c, key] : punctuation) {
        keys[static_cast<unsigned char>(c)] = key;
    }
    return keys;
}

// Built once on first use. Several spellings can map to one key, so "Tab" and "Tab " are both read
// as 9.
const std::vector<KeyWord>& keyWords() {
    static const std::vector<KeyWord> words = [] {
        std::vector<KeyWord> list;
        const char* circled[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧"};
        for (int i = 0; i < 8; ++i) {
            list.push_back({gbk(circled[i]), 112 + i});
        }
        for (const char* word : {"Tab", "Tab ", "tab ", "TAB "}) {
            list.push_back({word, 9});
        }
        for (const char* word : {"Caps", "Caps ", "caps ", "CAPS "}) {
            list.push_back({word, 20});
        }
        list.push_back({"Enter", 13});
        list.push_back({gbk("删"), 8});
        list.push_back({gbk("换"), 9});
        list.push_back({gbk("大"), 20});
        list.push_back({gbk("回"), 13});
        list.push_back({gbk("空"), 32});
        return list;
    }();
    return words;
}

// The note names of the transposition slider's positions 1 … 12.
constexpr std::string_view kNoteNames[] = {"A",  "A#", "B", "C",  "C#", "D",
                                           "D#", "E",  "F", "F#", "G",  "G#"};

// Space, plus the control characters from tab through carriage return.
bool isAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::optional<int> noteTokenKey(std::string_view window) {
    if (window.size() == 1) {
        static const std::array<int, 256> singleByteKeys = makeSingleByteKeys();
        // A zero in the table means the byte presses no key.
        int key = singleByteKeys[static_cast<unsigned char>(window[0])];
        return key != 0 ? std::optional<int>(key) : std::nullopt;
    }
    // Most windows start with a byte that no key word starts with; they are told apart at once.
    static const std::array<bool, 256> firstBytes = [] {
        std::array<bool, 256> bytes{};
        for (const KeyWord& word : keyWords()) {
            bytes[static_cast<unsigned char>(word.text[0])] = true;
        }
        return bytes;
    }();
    // The byte table only filters out windows. The exact comparison below decides, so a window
    // that merely starts like a key word still gives nothing.
    if (window.empty() || !firstBytes[static_cast<unsigned char>(window[0])]) {
        return std::nullopt;
    }
    // The whole window must equal a word, so "Tab" followed by another byte is a different window
    // and does not match.
    for (const KeyWord& word : keyWords()) {
        if (window == word.text) {
            return word.key;
        }
    }
    return std::nullopt;
}

// Letters and digits are their own key numbers. For keys shared by two characters, one spelling is
// written: for example, 186 is written as ";".
std::optional<std::string> keyNameOf(int virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return std::string(1, static_cast<char>(virtualKey));
    }
    static const std::pair<int, const char*> names[] = {
        {192, "`"},  {189, "_"}, {187, "="}, {219, "["}, {221, "]"},  {186, ";"},    {222, "'"},
        {220, "\\"}, {188, ","}, {190, "."}, {191, "/"}, {9, "Tab "}, {20, "Caps "},
    };
    for (auto [key, name] : names) {
        if (key == virtualKey) {
            return std::string(name);
        }
    }
    // Key 13 is written as the GBK word rather than "Enter", though noteTokenKey reads both as 13.
    static const std::pair<int, std::string> words[] = {
        {13, gbk("回")}, {8, gbk("删")}, {32, gbk("空")}};
    for (const auto& [key, word] : words) {
        if (key == virtualKey) {
            return word;
        }
    }
    // Keys 112 to 119 become the circled digits one to eight, in GBK.
    if (virtualKey >= 112 && virtualKey <= 119) {
        static const char* circled[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧"};
        return gbk(circled[virtualKey - 112]);
    }
    return std::nullopt;
}

std::string transpositionWord(int sliderPosition) {
    // Positions outside 1 to 12 are clamped, so 0 gives the word for A and 13 the word for G#.
    // Position 4 gives the mark, then "C", then "*".
    std::size_t index = static_cast<std::size_t>(std::clamp(sliderPosition, 1, 12) - 1);
    return gbk("调") + std::string(kNoteNames[index]) + "*";
}

std::string octaveWord(bool up) {
    static const std::string upWord = gbk("八加");
    static const std::string downWord = gbk("八减");
    return up ? upWord : downWord;
}

std::string instrumentWord(int entry) {
    // Built by appending: GCC 12 at -O3 misreads an insert at the front as an overlapping copy.
    std::string word = entry >= 0 && entry < 10 ? "0" : "";
    word += std::to_string(entry);
    word += gbk("乐");
    return word;
}

bool isTranspositionWord(std::string_view window) {
    static const std::string mark = gbk("调");
    // The mark must be followed by at least one more byte, and the window must end in '*'. The
    // mark directly followed by '*' also passes.
    return window.size() > mark.size() && window.starts_with(mark) && window.back() == '*';
}

std::string stripTranspositionMarks(std::string_view window) {
    static const std::string mark = gbk("调");
    // Removes every '*' and every mark wherever they stand: for example, the word for position 4
    // is left as "C" for noteNamePosition.
    return replaceAll(replaceAll(window, "*", ""), mark, "");
}

// Returns the 1-based slider position: "C" gives 4. Names must match exactly, so "c" or "Db" give
// nothing.
std::optional<int> noteNamePosition(std::string_view name) {
    for (int i = 0; i < 12; ++i) {
        if (name == kNoteNames[i]) {
            return i + 1;
        }
    }
    return std::nullopt;
}

bool containsInstrumentMark(std::string_view window) {
    static const std::string mark = gbk("乐");
    // The plain search rejects windows without the mark before findAtBoundary is called.
    return window.find(mark) != std::string_view::npos &&
           findAtBoundary(window, mark) != std::string_view::npos;
}

std::optional<int> instrumentWordValue(std::string_view window) {
    if (!containsInstrumentMark(window)) {
        return std::nullopt;
    }
    // Full-width forms are two bytes: A1 A1 is the space, A3 B0 … A3 B9 the digits.
    auto fullWidthDigit = [&](std::size_t i) -> int {
        if (i + 1 < window.size() && static_cast<unsigned char>(window[i]) == 0xA3) {
            unsigned char second = static_cast<unsigned char>(window[i + 1]);
            if (second >= 0xB0 && second <= 0xB9) {
                return second - 0xB0;
            }
        }
        return -1;
    };
    auto isFullWidthSpace = [&](std::size_t i) {
        return i + 1 < window.size() && static_cast<unsigned char>(window[i]) == 0xA1 &&
               static_cast<unsigned char>(window[i + 1]) == 0xA1;
    };

    // Leading ASCII blanks and full-width spaces are skipped, in any mix.
    std::size_t i = 0;
    while (i < window.size()) {
        if (isAsciiBlank(window[i])) {
            i += 1;
        } else if (isFullWidthSpace(i)) {
            i += 2;
        } else {
            break;
        }
    }
    // A long run of digits saturates instead of overflowing; any such value is beyond the list.
    constexpr long long saturated = std::numeric_limits<int>::max();
    long long value = 0;
    bool anyDigit = false;
    while (i < window.size()) {
        // ASCII and full-width digits may mix, so an ASCII 1 followed by a full-width 2 reads as
        // 12. Reading stops at the first other byte, and nothing checks what follows the digits.
        int digit = window[i] >= '0' && window[i] <= '9' ? window[i] - '0' : fullWidthDigit(i);
        if (digit < 0) {
            break;
        }
        i += window[i] >= '0' && window[i] <= '9' ? 1 : 2;
        value = std::min(value * 10 + digit, saturated);
        anyDigit = true;
    }
    // A window that has the mark but no digits after its leading blanks gives nothing.
    return anyDigit ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
}

std::optional<PerformanceWord> performanceWord(std::string_view window) {
    static const std::pair<std::string, PerformanceWord> words[] = {
        {gbk("八"), PerformanceWord::OctaveUp},     {gbk("八加"), PerformanceWord::OctaveUp},
        {gbk("八减"), PerformanceWord::OctaveDown}, {gbk("左"), PerformanceWord::LeftPedal},
        {gbk("右"), PerformanceWord::RightPedal},
    };
    // Each word compared is one or two double-byte characters, so windows of other sizes are
    // rejected before comparing.
    if (window.size() != 2 && window.size() != 4) {
        return std::nullopt;
    }
    // Both the single character and its two-character form read as OctaveUp.
    for (const auto& [text, word] : words) {
        if (window == text) {
            return word;
        }
    }
    return std::nullopt;
}

} // namespace tastoria
