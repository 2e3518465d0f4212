#include "score/note_code_form.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <random>

namespace tastoria {
namespace {

// Notes of the built-in key map.
constexpr int Q = 64, W = 74, E = 43, R = 65, S = 67, Caps = 84, Tab = 81, Minus = 37, Space = 83,
              Enter = 88, F1 = 82;

constexpr std::size_t kCodeLength = 6;

std::string code(int note) {
    std::string padded = "###" + std::to_string(note);
    return "@@" + padded.substr(padded.size() - 3) + "$";
}

class NoteCodeFormTest : public ::testing::Test {
protected:
    std::vector<KeyMapEntry> builtInMap() const {
        KeyMap keyMap({dir.file("User.ini"), dir.file("vkb.vmi")}, quitting);
        return keyMap.entries();
    }

    std::string encode(const std::string& utf8) const {
        return NoteCodeForm(builtInMap(), quitting).encodeScore(gbk(utf8));
    }
    std::string decode(const std::string& codes) const {
        return gbkToUtf8(NoteCodeForm(builtInMap(), quitting).decodeScore(codes));
    }

    test::TempDir dir;
    std::atomic<bool> quitting{false};
};

TEST_F(NoteCodeFormTest, CodesAreThreeCharactersPaddedWithHashes) {
    std::vector<KeyMapEntry> map = builtInMap();
    map[22].note = 5;   // Q
    map[23].note = 100; // W
    map[24].note = 0;   // E
    NoteCodeForm form(map, quitting);
    EXPECT_EQ(form.encodeKey('Q'), "@@##5$");
    EXPECT_EQ(form.encodeKey('W'), "@@100$");
    EXPECT_EQ(form.encodeKey('E'), "@@##0$");
    EXPECT_EQ(form.encodeKey('A'), "@@#36$");
    EXPECT_EQ(form.encodeKey(117), "");  // F6 has no note
    EXPECT_EQ(form.encodeKey(1000), ""); // no key has the code
    EXPECT_EQ(form.decodeNote(5), "Q");
    EXPECT_EQ(form.decodeNote(0), "E");
    EXPECT_EQ(form.decodeNote(64), ""); // Q's old note: no key plays it now
}

TEST_F(NoteCodeFormTest, Encodes) {
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"(qw)\r\n{er}", "(" + code(Q) + code(W) + ")\r\n{" + code(E) + code(R) + "}"},
        {"【qw】", "{" + code(Q) + code(W) + "}"},
        {"q*w", code(Q) + code(W)}, // "*" is no unit
        {"q w", code(Q) + " " + code(W)},
        {"q-w", code(Q) + "-" + code(W)},
        // The word's last byte is read again: "Caps" also strikes S, "Caps " rests on its space.
        {"Caps", code(Caps) + code(S)},
        {"Caps ", code(Caps) + " "},
        {"Tab ", code(Tab) + " "},
        {"_ 空回①", code(Minus) + " " + code(Space) + code(Enter) + code(F1)},
        // An instrument word is copied with the whole window that reached it.
        {"5乐qw", "5乐qw" + code(Q) + code(W)},
        {"八加左右", "八加左右"},
        // The window from "调" to "*" is copied; the scan goes on after it.
        {"调C#*q", "调C#*" + code(Q)},
        // A bracket that closes nothing is dropped; a chord ends at the next "(".
        {")q}", code(Q)},
        {"(q(w", "(" + code(Q) + "(" + code(W)},
        {"{(qw)e}", "{(" + code(Q) + code(W) + ")" + code(E) + "}"},
        {"!\r\nq\n", "\r\n" + code(Q)}, // a lone LF is no line break
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbkToUtf8(encode(c.text)), gbkToUtf8(gbk(c.encoded))) << c.text;
    }
}

TEST_F(NoteCodeFormTest, Decodes) {
    struct Case {
        std::string codes;
        std::string text;
    } cases[] = {
        {"(" + code(Q) + code(W) + ")\r\n{" + code(E) + code(R) + "}", "(QW)\r\n{ER}"},
        {"5乐qw" + code(Q) + code(W), "5乐qw@QW"},
        // Keys the player would not read by their captions.
        {code(Minus) + code(Space) + code(Tab) + code(Caps) + code(Enter) + code(F1), "_空换大回①"},
        {"删换大回空 -八减", "删换大回空 -八减"},
        // Letters and digits outside control words never come from the encoder: dropped.
        {"qw12", ""},
        {code(99) + "@@#64" + code(Q), "Q"}, // no key plays 99; a code without "$" is none
        {"@@64$x", "Q"},                     // the "$" only has to be among the last four bytes
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(gbk(c.codes)), c.text) << c.codes;
    }
}

TEST_F(NoteCodeFormTest, DecodingWritesTheKeysOfTheMapInForce) {
    std::vector<KeyMapEntry> map = builtInMap();
    NoteCodeForm before(map, quitting);
    const std::string codes = before.encodeScore("qa");
    ASSERT_EQ(codes, code(Q) + code(36));

    map[22].note = 36; // Q now plays A's note, ahead of A in map order
    map[36].note = 64; // and A plays Q's
    EXPECT_EQ(NoteCodeForm(map, quitting).decodeScore(codes), "AQ");

    map[22].note = 64; // two keys on note 64: the first in map order is written; none plays 36
    EXPECT_EQ(NoteCodeForm(map, quitting).decodeScore(codes), "Q");
}

TEST_F(NoteCodeFormTest, RoundTripOfPlainNotation) {
    const std::string text = "(QW)\r\nER T Y-{UI}\r\n";
    EXPECT_EQ(decode(encode(text)), text);
}

// decodeScore takes the steps at well-formed codes (and at a one-byte unit or line break before
// one) in one go; whatever surrounds them, it must write what the plain scan writes. The pieces
// put codes next to everything that reads differently in some window: brackets, line breaks,
// rests, the control and key words, the first bytes of 调 and 乐 on their own, malformed codes,
// codes cut short at the end of the text.
class DecodeShortcutTest : public NoteCodeFormTest {
protected:
    static std::vector<std::string> pieces() {
        std::vector<std::string> list = {
            code(Q),     code(W),    "@@###$",  "@@0#5$",    "@@999$",    "@@#0#$", // well-formed
            "@@#64",     "@@#6$",    "@@#-5$",  "@@@#64$",   "@@ 64$",    "@#64$",   "@@#64$$",
            "@@",        "@",        "$",       "#",         "(",         ")",       "{",
            "}",         "\r\n",     "\r",      "\n",        " ",         "-",       "*",
            "q",         "5",        "C",       "C#*",       "Tab",       gbk("调"), gbk("乐"),
            gbk("调C*"), gbk("5乐"), gbk("八"), gbk("八加"), gbk("八减"), gbk("左"), gbk("右"),
            gbk("删"),   gbk("换"),  gbk("大"), gbk("回"),   gbk("空"),   gbk("①"),  gbk("【"),
            "\xB5",      "\xC0",     "\xB5*",   "\x81@"};
        return list;
    }

    void expectSameAsScan(const NoteCodeForm& form, const std::string& codes) {
        ASSERT_EQ(form.decodeScore(codes), form.decodeScoreStepByStep(codes))
            << ::testing::PrintToString(codes);
    }
};

TEST_F(DecodeShortcutTest, AgreesWithTheScanAroundEveryPairOfPieces) {
    const NoteCodeForm form(builtInMap(), quitting);
    const std::vector<std::string> list = pieces();
    const std::string c = code(E);
    for (const std::string& a : list) {
        for (const std::string& b : list) {
            expectSameAsScan(form, a + b);
            expectSameAsScan(form, c + a + b);
            expectSameAsScan(form, a + c + b);
            expectSameAsScan(form, a + b + c + c);
            // Cut anywhere in the last code.
            const std::string whole = c + a + c + b + c;
            for (std::size_t cut = whole.size() - kCodeLength; cut < whole.size(); ++cut) {
                expectSameAsScan(form, whole.substr(0, cut));
            }
        }
    }
}

TEST_F(DecodeShortcutTest, AgreesWithTheScanOnRandomTexts) {
    // Two keys on one note, notes beyond the MIDI range and unbound keys: decodeNote's cases.
    std::vector<KeyMapEntry> map = builtInMap();
    map[22].note = 999;
    map[23].note = 5;
    map[24].note.reset();
    const NoteCodeForm builtIn(builtInMap(), quitting);
    const NoteCodeForm changed(map, quitting);
    const std::vector<std::string> list = pieces();
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        std::string codes;
        const auto count = random() % 40;
        for (unsigned i = 0; i < count; ++i) {
            const auto pick = random() % 4;
            if (pick == 0) {
                codes += static_cast<char>(random() % 256); // any byte
            } else if (pick == 1) {
                codes += code(static_cast<int>(random() % 130));
            } else {
                codes += list[random() % list.size()];
            }
        }
        expectSameAsScan(builtIn, codes);
        expectSameAsScan(changed, codes);
    }
}

TEST_F(NoteCodeFormTest, QuittingEndsTheConversion) {
    quitting = true;
    EXPECT_EQ(encode("qwe"), "");
    EXPECT_EQ(decode(code(Q)), "");
}

} // namespace
} // namespace tastoria
