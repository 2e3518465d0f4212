#include "score/note_code_form.h"

#include "score/notation_scan.h"
#include "score/notation_tokens.h"
#include "text/gbk.h"
#include "text/numbers.h"

#include <algorithm>
#include <array>

namespace tastoria {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// A recognised unit leaves the scan on its last byte when it is made of one-byte characters.
std::size_t moveOverCharacters(std::string_view window) {
    std::size_t count = characterCount(window);
    return count > 0 ? count - 1 : 0;
}

bool containsTranspositionMarks(std::string_view window) {
    static const std::string mark = gbk("调");
    return window.find('*') != std::string_view::npos &&
           window.find(mark) != std::string_view::npos &&
           findAtBoundary(window, mark) != std::string_view::npos;
}

bool isRest(std::string_view window) {
    return window == " " || window == "-";
}

// The words the decoder copies as they stand: the key words that decodeNote writes.
bool isKeyWord(std::string_view window) {
    static const std::array<std::string, 5> words = {gbk("删"), gbk("换"), gbk("大"), gbk("回"),
                                                     gbk("空")};
    if (window.size() != 2) {
        return false;
    }
    for (const std::string& word : words) {
        if (window == word) {
            return true;
        }
    }
    return false;
}

// A note code: "@@" somewhere, and among the last four bytes a "$" but no "@". Its note is the
// number left when every "@@", "$" and "#" is taken out.
std::optional<int> noteCodeValue(std::string_view window) {
    bool dollar = false;
    for (std::size_t i = window.size() > 4 ? window.size() - 4 : 0; i < window.size(); ++i) {
        if (window[i] == '@') {
            return std::nullopt;
        }
        dollar = dollar || window[i] == '$';
    }
    if (!dollar || window.find("@@") == std::string_view::npos) {
        return std::nullopt;
    }
    char rest[8];
    std::size_t length = 0;
    for (std::size_t i = 0; i < window.size() && length < sizeof rest; ++i) {
        if (window[i] == '@' && i + 1 < window.size() && window[i + 1] == '@') {
            ++i;
        } else if (window[i] != '$' && window[i] != '#') {
            rest[length++] = window[i];
        }
    }
    return atoiText(std::string_view(rest, length));
}

// What a window holds, as far as the units care; one table walk over its bytes tells most
// windows apart before any unit is tested.
enum WindowFeature : unsigned char {
    kCarriageReturn = 1,
    kStar = 2,
    kTranspositionMark = 4, // first byte of 调
    kInstrumentMark = 8,    // first byte of 乐
    kAt = 16,
    kDollar = 32,
    kRestByte = 64,   // " " or "-"
    kWordStart = 128, // first byte of 八 左 右 删 换 大 回 空
};

// The GBK first bytes of the words: 调 B5 F7, 乐 C0 D6; 八 B0 CB, 左 D7 F3, 右 D3 D2, 删 C9 BE,
// 换 BB BB, 大 B4 F3, 回 BB D8, 空 BF D5.
constexpr std::array<unsigned char, 256> makeFeatureTable() {
    std::array<unsigned char, 256> table{};
    table['\r'] |= kCarriageReturn;
    table['*'] |= kStar;
    table['@'] |= kAt;
    table['$'] |= kDollar;
    table[' '] |= kRestByte;
    table['-'] |= kRestByte;
    table[0xB5] |= kTranspositionMark;
    table[0xC0] |= kInstrumentMark;
    for (unsigned char lead : {0xB0, 0xD7, 0xD3, 0xC9, 0xBB, 0xB4, 0xBF}) {
        table[lead] |= kWordStart;
    }
    return table;
}

constexpr std::array<unsigned char, 256> kFeatureTable = makeFeatureTable();

unsigned featuresOf(std::string_view window) {
    unsigned features = 0;
    for (char c : window) {
        features |= kFeatureTable[static_cast<unsigned char>(c)];
    }
    return features;
}

bool has(unsigned features, unsigned wanted) {
    return (features & wanted) == wanted;
}

// The windows both directions copy as they stand: transposition and instrument words, octave and
// pedal words, rests.
constexpr unsigned kAnyWordByte =
    kStar | kTranspositionMark | kInstrumentMark | kWordStart | kRestByte;

bool isCopiedWord(std::string_view window, unsigned features) {
    return (has(features, kStar | kTranspositionMark) && containsTranspositionMarks(window)) ||
           (has(features, kInstrumentMark) && containsInstrumentMark(window)) ||
           (has(features, kWordStart) && performanceWord(window)) ||
           (has(features, kRestByte) && isRest(window));
}

// The units of score text, written in note-code form.
class EncodeActions final : public WindowActions {
public:
    EncodeActions(const NoteCodeForm& form, std::string& out) : m_form(form), m_out(out) {}

    std::optional<std::size_t> interpret(std::string_view window) override {
        if (window == kLineBreak) {
            m_out += kLineBreak;
            return 1;
        }
        if (std::optional<int> key = noteTokenKey(window)) {
            m_out += m_form.encodeKey(*key);
            return moveOverCharacters(window);
        }
        if (const unsigned features = featuresOf(window);
            (features & kAnyWordByte) != 0 && isCopiedWord(window, features)) {
            m_out += window;
            return moveOverCharacters(window);
        }
        return std::nullopt;
    }

private:
    const NoteCodeForm& m_form;
    std::string& m_out;
};

// The units of the note-code form, written as score text.
class DecodeActions final : public WindowActions {
public:
    DecodeActions(const NoteCodeForm& form, std::string& out) : m_form(form), m_out(out) {}

    std::optional<std::size_t> interpret(std::string_view window) override {
        const unsigned features = featuresAt(window);
        if (features == 0) {
            return std::nullopt;
        }
        if (has(features, kCarriageReturn) && window == kLineBreak) {
            m_out += kLineBreak;
            return 1;
        }
        if ((features & kAnyWordByte) != 0 && isCopiedWord(window, features)) {
            m_out += window;
            return moveOverCharacters(window);
        }
        if (has(features, kAt | kDollar)) {
            if (std::optional<int> note = noteCodeValue(window)) {
                m_out += m_form.decodeNote(*note);
                return moveOverCharacters(window);
            }
        }
        if (has(features, kWordStart) && isKeyWord(window)) {
            m_out += window;
            return moveOverCharacters(window);
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t kLongestWindow = 6;

    // The windows of one scan position are taken longest first, each a prefix of the one
    // before: the features of every prefix come from one walk over the longest.
    unsigned featuresAt(std::string_view window) {
        if (window.data() != m_position || window.size() > m_walked ||
            window.size() > kLongestWindow) {
            m_position = window.data();
            m_walked = std::min(window.size(), kLongestWindow);
            unsigned features = 0;
            for (std::size_t i = 0; i < m_walked; ++i) {
                features |= kFeatureTable[static_cast<unsigned char>(window[i])];
                m_prefixFeatures[i] = features;
            }
            if (window.size() > kLongestWindow) {
                return featuresOf(window);
            }
        }
        return m_prefixFeatures[window.size() - 1];
    }

    const NoteCodeForm& m_form;
    std::string& m_out;
    const char* m_position = nullptr;
    std::size_t m_walked = 0;
    std::array<unsigned, kLongestWindow> m_prefixFeatures{};
};

// The steps of a scan whose windows the actions interpret one by one.
template <typename Actions> class ScanSteps {
public:
    ScanSteps(std::string_view text, ScanOptions options, Actions& actions)
        : m_scan(text, std::move(options)), m_actions(actions) {}

    bool atEnd() const { return m_scan.atEnd(); }
    std::optional<char> step() { return m_scan.stepWith(m_actions); }

private:
    NotationScan m_scan;
    Actions& m_actions;
};

// A note code as encoders write it: "@@", three characters each "#" or a digit, and "$".
constexpr std::size_t kNoteCodeLength = 6;

// The note of the well-formed code at the start of text: its digits read as a decimal number
// (none reads as 0), as noteCodeValue reads that window.
std::optional<int> wellFormedCodeAt(std::string_view text) {
    if (text.size() < kNoteCodeLength || text[0] != '@' || text[1] != '@' || text[5] != '$') {
        return std::nullopt;
    }
    int note = 0;
    for (char c : text.substr(2, 3)) {
        if (c >= '0' && c <= '9') {
            note = note * 10 + (c - '0');
        } else if (c != '#') {
            return std::nullopt;
        }
    }
    return note;
}

// The decoder's scan steps, with the commonest steps of a score file's note-code field taken
// in one go: the step at a well-formed note code, and the step at a byte below 128 (a rest, a
// bracket, a line break) where no code begins. The scan spends up to six windows on each of
// them. Any other step is left to the scan; the plain scan (NoteCodeForm::decodeScoreStepByStep)
// stays the reference that tests and fuzzing compare with.
//
// Why they come out the same. A note code needs "@@" in the window and, among its last four
// bytes, a "$" and no "@". In a window of five bytes or fewer the "@@" would reach into the last
// four, so only a step's first window, of six bytes, can be a note code, and only when it begins
// with "@@". Transposition and instrument words need the whole of "调" or "乐" within the window;
// the line break is the window CR LF; the other words are windows of two-byte characters; rests
// are one-byte windows.
// - At a well-formed code "@@xyz$" the step's six-byte window is the note code (no earlier unit
//   can be: it holds no word and no line break): it writes the note's key and moves to the "$".
//   The windows taken there are shorter and begin with "$", and they reach four bytes beyond the
//   code: when those hold no first byte of "调" or "乐", none is recognised. The step byte "$" is
//   no unit and no bracket.
// - At a byte below 128 where no "@@" begins, when the six bytes from it hold no first byte of
//   "调" or "乐", no window of two bytes or more is recognised but the line break. The step comes
//   down to the line break (which moves onto the LF, a byte that is no unit) or else the step
//   byte's own window, which is a unit only as a rest.
template <typename Actions> class DecodeSteps {
public:
    DecodeSteps(std::string_view codes, Actions& actions, const NoteCodeForm& form,
                std::string& out)
        : m_scan(codes, ScanOptions::forNoteCodeDecoder()), m_actions(actions), m_form(form),
          m_out(out) {}

    bool atEnd() const { return m_scan.atEnd(); }

    std::optional<char> step() {
        const std::string_view rest = m_scan.rest();
        if (std::optional<int> note = quickCode(rest)) {
            m_out += m_form.decodeNote(*note);
            m_scan.stepOver(kNoteCodeLength);
            return '$';
        }
        if (startsQuickByteStep(rest)) {
            if (rest.starts_with(kLineBreak)) {
                m_out += kLineBreak;
                m_scan.stepOver(kLineBreak.size());
                return '\n';
            }
            if (isRest(rest.substr(0, 1))) {
                m_out += rest[0];
            }
            m_scan.stepOver(1);
            return rest[0];
        }
        return m_scan.stepWith(m_actions);
    }

private:
    static constexpr std::size_t kLongestWindow = 6;

    static bool holdsWordMarks(std::string_view bytes) {
        return (featuresOf(bytes) & (kTranspositionMark | kInstrumentMark)) != 0;
    }

    // The note of a code at the start of rest whose step is taken in one go.
    static std::optional<int> quickCode(std::string_view rest) {
        std::optional<int> note = wellFormedCodeAt(rest);
        if (note && holdsWordMarks(rest.substr(kNoteCodeLength, 4))) {
            return std::nullopt;
        }
        return note;
    }

    static bool startsQuickByteStep(std::string_view rest) {
        return !rest.empty() && static_cast<unsigned char>(rest[0]) < 0x80 &&
               !rest.starts_with("@@") && !holdsWordMarks(rest.substr(0, kLongestWindow));
    }

    NotationScan m_scan;
    Actions& m_actions;
    const NoteCodeForm& m_form;
    std::string& m_out;
};

// Runs steps over text with the player's bracket structure. Brackets are written only where
// they open or close a group: "(" opens a chord that the next ")" or "(" closes, "{" a run that
// "}" closes (a chord may stand inside it); any other bracket is dropped.
template <typename Steps> class BracketStructure {
public:
    BracketStructure(Steps& steps, std::string& out, const std::atomic<bool>& quitting)
        : m_steps(steps), m_out(out), m_quitting(quitting) {}

    void run() {
        while (more()) {
            std::optional<char> stepByte = m_steps.step();
            if (stepByte == '(') {
                chord();
            } else if (stepByte == '{') {
                fastRun();
            }
        }
    }

private:
    bool more() const { return !m_steps.atEnd() && !m_quitting.load(std::memory_order_relaxed); }

    void chord() {
        m_out += '(';
        while (more()) {
            std::optional<char> stepByte = m_steps.step();
            if (stepByte == ')' || stepByte == '(') {
                m_out += *stepByte;
                return;
            }
        }
    }

    void fastRun() {
        m_out += '{';
        while (more()) {
            std::optional<char> stepByte = m_steps.step();
            if (stepByte == '(') {
                chord();
            } else if (stepByte == '}') {
                m_out += '}';
                return;
            }
        }
    }

    Steps& m_steps;
    std::string& m_out;
    const std::atomic<bool>& m_quitting;
};

std::string withAsciiBraces(std::string_view text) {
    static const std::string open = gbk("【");
    static const std::string close = gbk("】");
    return replaceAll(replaceAll(text, open, "{"), close, "}");
}

// The captions that the player would not read as their key.
std::string playableCaption(const std::string& caption) {
    static const std::array<std::pair<std::string, std::string>, 6> words = {{
        {gbk("空格"), gbk("空")},
        {"Tab", gbk("换")},
        {"Caps", gbk("大")},
        {"back", gbk("删")},
        {"Ent", gbk("回")},
        {"-", "_"},
    }};
    for (const auto& [shown, played] : words) {
        if (caption == shown) {
            return played;
        }
    }
    if (caption.size() == 2 && caption[0] == 'F' && caption[1] >= '1' && caption[1] <= '8') {
        static const std::array<std::string, 8> circled = {gbk("①"), gbk("②"), gbk("③"), gbk("④"),
                                                           gbk("⑤"), gbk("⑥"), gbk("⑦"), gbk("⑧")};
        return circled[static_cast<std::size_t>(caption[1] - '1')];
    }
    return caption;
}

// "@@" + the last three characters of "###" + the decimal note + "$".
std::string noteCode(int note) {
    std::string padded = "###" + std::to_string(note);
    return "@@" + padded.substr(padded.size() - 3) + "$";
}

} // namespace

NoteCodeForm::NoteCodeForm(const std::vector<KeyMapEntry>& keyMap,
                           const std::atomic<bool>& quitting)
    : m_quitting(quitting) {
    // The first key in map order wins both ways.
    for (const KeyMapEntry& entry : keyMap) {
        if (m_codesByKey.count(entry.vk) == 0) {
            m_codesByKey.emplace(entry.vk, entry.note ? noteCode(*entry.note) : std::string());
        }
        if (!entry.note) {
            continue;
        }
        const int note = *entry.note;
        if (note >= 0 && note < kMidiNotes) {
            if (m_keysByMidiNote[static_cast<std::size_t>(note)].empty()) {
                m_keysByMidiNote[static_cast<std::size_t>(note)] = playableCaption(entry.caption);
            }
        } else if (m_keysByOtherNote.count(note) == 0) {
            m_keysByOtherNote.emplace(note, playableCaption(entry.caption));
        }
    }
}

std::string NoteCodeForm::encodeKey(int virtualKey) const {
    auto code = m_codesByKey.find(virtualKey);
    return code == m_codesByKey.end() ? std::string() : code->second;
}

const std::string& NoteCodeForm::decodeNote(int note) const {
    static const std::string none;
    if (note >= 0 && note < kMidiNotes) {
        return m_keysByMidiNote[static_cast<std::size_t>(note)];
    }
    auto key = m_keysByOtherNote.find(note);
    return key == m_keysByOtherNote.end() ? none : key->second;
}

std::string NoteCodeForm::encodeScore(std::string_view text) const {
    const std::string input = withAsciiBraces(text);
    std::string out;
    out.reserve(input.size() * 4);
    EncodeActions actions(*this, out);
    ScanSteps steps(input, ScanOptions::forNoteCodeEncoder(), actions);
    BracketStructure(steps, out, m_quitting).run();
    return out;
}

std::string NoteCodeForm::decodeScore(std::string_view codes) const {
    std::string out;
    out.reserve(codes.size() / 4);
    DecodeActions actions(*this, out);
    DecodeSteps steps(codes, actions, *this, out);
    BracketStructure(steps, out, m_quitting).run();
    return out;
}

std::string NoteCodeForm::decodeScoreStepByStep(std::string_view codes) const {
    std::string out;
    out.reserve(codes.size() / 4);
    DecodeActions actions(*this, out);
    ScanSteps steps(codes, ScanOptions::forNoteCodeDecoder(), actions);
    BracketStructure(steps, out, m_quitting).run();
    return out;
}

} // namespace tastoria
