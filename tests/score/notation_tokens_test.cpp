/*
 * Tests how windows of GBK notation text are recognised as tokens. These are note keys, which give
 * a key code, transposition words, instrument words with their number, and performance words. Each
 * check passes one whole window, written in UTF-8 and converted with gbk where it holds Chinese
 * text.
 */
#include "score/notation_tokens.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// The whole window must be one token. A single letter matches in either case, but a word key must
// be spelled exactly: "Tab" and "TAB " match, "tab" and "TAB" do not. A lone lead byte matches
// nothing.
TEST(NotationTokens, NoteTokensAreWholeWindowsCaseSensitiveBeyondLetters) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"q", 81},
        {"Q", 81},
        {"0", 48},
        {"9", 57},
        {"\"", 222},
        {"Tab", 9},
        {"TAB ", 9},
        {"tab", std::nullopt},
        {"TAB", std::nullopt},
        {"Caps ", 20},
        {"enter", std::nullopt},
        {"Enter ", std::nullopt},
        {gbk("⑤"), 116},
        {gbk("空"), 32},
        {"qw", std::nullopt},
        {"(", std::nullopt},
        {"-", std::nullopt},
        {"\xC0", std::nullopt},
    };
    for (const auto& [window, key] : cases) {
        EXPECT_EQ(noteTokenKey(window), key) << window;
    }
}

// A transposition word starts with 调 and ends with *, and stripping it keeps the note name in
// between. Note names count from A as 1, so C is 4 and G# is 12. Lower case letters and H are not
// names.
TEST(NotationTokens, TranspositionWords) {
    EXPECT_TRUE(isTranspositionWord(gbk("调C#*")));
    EXPECT_FALSE(isTranspositionWord(gbk("调C#")));
    EXPECT_FALSE(isTranspositionWord(gbk("x调C*")));
    EXPECT_EQ(stripTranspositionMarks(gbk("调C#*")), "C#");
    EXPECT_EQ(noteNamePosition("A"), 1);
    EXPECT_EQ(noteNamePosition("C"), 4);
    EXPECT_EQ(noteNamePosition("G#"), 12);
    EXPECT_EQ(noteNamePosition("H"), std::nullopt);
    EXPECT_EQ(noteNamePosition("c"), std::nullopt);
}

// Leading half- or full-width blanks are skipped and full-width digits are read. Text after 乐 is
// ignored. Anything else before the digits, such as a letter or a sign, or a missing 乐, gives no
// value. A number too large for int is held at 2147483647.
TEST(NotationTokens, InstrumentWordsBeginWithADigit) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {gbk("5乐"), 5},
        {gbk(" 5乐"), 5},
        {gbk("\t12乐"), 12},
        {gbk("　5乐"), 5},   // full-width space
        {gbk("１２乐"), 12}, // full-width digits
        {gbk("5乐q"), 5},
        {gbk("q5乐"), std::nullopt},
        {gbk("乐"), std::nullopt},
        {gbk("+5乐"), std::nullopt},
        {"5", std::nullopt},
        {"5\xC0", std::nullopt},
        {gbk("99999999999乐"), 2147483647},
    };
    for (const auto& [window, value] : cases) {
        EXPECT_EQ(instrumentWordValue(window), value) << gbkToUtf8(window);
    }
}

// 八 alone and 八加 both raise the octave. A word made by repeating a character, such as 八八, is not
// recognised.
TEST(NotationTokens, PerformanceWords) {
    EXPECT_EQ(performanceWord(gbk("八")), PerformanceWord::OctaveUp);
    EXPECT_EQ(performanceWord(gbk("八加")), PerformanceWord::OctaveUp);
    EXPECT_EQ(performanceWord(gbk("八减")), PerformanceWord::OctaveDown);
    EXPECT_EQ(performanceWord(gbk("左")), PerformanceWord::LeftPedal);
    EXPECT_EQ(performanceWord(gbk("右")), PerformanceWord::RightPedal);
    EXPECT_EQ(performanceWord(gbk("八八")), std::nullopt);
}

} // namespace
} // namespace tastoria
