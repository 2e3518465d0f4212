#include "score/notation_scan.h"
#include "text/gbk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace tastoria {
namespace {

using ::testing::ElementsAre;

// Logs every window as "<1-based position>:<window>" and recognises the given tokens with the
// given moves.
class WindowLog : public WindowActions {
public:
    WindowLog(const NotationScan& scan, std::map<std::string, std::size_t> tokens = {})
        : m_scan(scan), m_tokens(std::move(tokens)) {}

    std::optional<std::size_t> interpret(std::string_view window) override {
        windows.push_back(std::to_string(m_scan.position()) + ":" + std::string(window));
        auto token = m_tokens.find(std::string(window));
        return token == m_tokens.end() ? std::nullopt : std::optional(token->second);
    }

    std::vector<std::string> windows;

private:
    const NotationScan& m_scan;
    std::map<std::string, std::size_t> m_tokens;
};

std::vector<std::optional<char>> scanAll(NotationScan& scan, WindowActions& actions) {
    std::vector<std::optional<char>> stepBytes;
    while (!scan.atEnd()) {
        stepBytes.push_back(scan.step(actions));
    }
    return stepBytes;
}

// Near the end of the text a window is taken only when all its bytes are there, so the last
// byte is read once, as the step byte, not once per window size.
TEST(NotationScan, TakesOnlyWholeWindowsLongestFirst) {
    NotationScan scan("abc", {});
    WindowLog log(scan);
    EXPECT_THAT(scanAll(scan, log), ElementsAre('a', 'b', 'c'));
    EXPECT_THAT(log.windows, ElementsAre("1:abc", "1:ab", "1:a", "2:bc", "2:b", "3:c"));
    EXPECT_EQ(scan.position(), 4u);
}

TEST(NotationScan, DecoderWindowsAreOneByteLonger) {
    NotationScan scan("abcdefg", ScanOptions::forNoteCodeDecoder());
    WindowLog log(scan);
    scan.step(log);
    EXPECT_THAT(log.windows, ElementsAre("1:abcdef", "1:abcde", "1:abcd", "1:abc", "1:ab", "1:a"));
}

// A recognised window moves the scan; the shorter windows and the step byte follow from there.
TEST(NotationScan, RecognisedWindowMovesTheRestOfTheStep) {
    NotationScan scan("Tabxyz", {});
    WindowLog log(scan, {{"Tab", 2}});
    EXPECT_EQ(scan.step(log), 'b');
    EXPECT_THAT(log.windows, ElementsAre("1:Tabxy", "1:Tabx", "1:Tab", "3:bx", "3:b"));
    EXPECT_EQ(scan.position(), 4u);
}

TEST(NotationScan, MoveIsLimitedToTheWindow) {
    NotationScan scan("abcdef", {});
    WindowLog log(scan, {{"ab", 50}});
    EXPECT_EQ(scan.step(log), 'b');
    EXPECT_EQ(scan.position(), 3u);
}

// The note-code form scans every byte; the player takes no window at a second byte.
TEST(NotationScan, SecondBytesOfCharacters) {
    const std::string text = gbk("换换");
    const std::string phantom = text.substr(1, 2); // second byte of one 换, first of the next

    NotationScan literal(text, {});
    WindowLog literalLog(literal);
    scanAll(literal, literalLog);
    EXPECT_EQ(std::count(literalLog.windows.begin(), literalLog.windows.end(), "2:" + phantom), 1);

    NotationScan scan(text, ScanOptions::forPlayer());
    WindowLog log(scan);
    EXPECT_THAT(scanAll(scan, log), ElementsAre(text[0], std::nullopt, text[2], std::nullopt));
    EXPECT_THAT(log.windows, ElementsAre("1:" + text, "1:" + text.substr(0, 3),
                                         "1:" + text.substr(0, 2), "1:" + text.substr(0, 1),
                                         "3:" + text.substr(2, 2), "3:" + text.substr(2, 1)));
}

// A move that ends on a second byte ends the step's windows there ("八加" moves one byte).
TEST(NotationScan, MoveOntoASecondByteEndsTheStep) {
    const std::string text = gbk("八加") + "q";
    NotationScan scan(text, ScanOptions::forPlayer());
    WindowLog log(scan, {{gbk("八加"), 1}});
    EXPECT_EQ(scan.step(log), std::nullopt);
    EXPECT_THAT(log.windows, ElementsAre("1:" + text, "1:" + gbk("八加")));
    EXPECT_EQ(scan.position(), 3u);
}

} // namespace
} // namespace tastoria
