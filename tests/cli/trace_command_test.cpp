// tastoria-cli trace: the messages that auto-play of a score really sends through the keyboard
// engine and MidiOut, on virtual time. The engine's rules are tested with fakes in tests/score;
// these tables check the wiring and the real message stream.
#include "cli/cli_run.h"
#include "text/gbk.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::CliResult;
using test::runCli;
using test::TempDir;
using testing::ElementsAreArray;
using testing::HasSubstr;

// Notes of the built-in key map.
constexpr int Q = 64, W = 74, E = 43, R = 65, O = 60;

std::string line(int ms, std::uint32_t packed) {
    char text[32];
    std::snprintf(text, sizeof text, "%d %08X", ms, packed);
    return text;
}
std::string on(int ms, int note, int velocity = 127) {
    return line(ms, static_cast<std::uint32_t>(0x90 | note << 8 | velocity << 16));
}
std::string off(int ms, int note, int velocity = 127) {
    return line(ms, static_cast<std::uint32_t>(0x80 | note << 8 | velocity << 16));
}

// Traces a score given in UTF-8, written as the GBK file the command reads.
CliResult trace(const std::string& scoreUtf8, const std::string& options = "") {
    TempDir temp;
    test::writeFile(temp.file("score.txt"), gbk(scoreUtf8));
    return runCli("trace " + options + " " + temp.file("score.txt"));
}

std::vector<std::string> noteOns(const std::vector<std::string>& lines) {
    std::vector<std::string> ons;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(ons),
                 [](const std::string& l) { return l.size() >= 2 && l[l.size() - 2] == '9'; });
    return ons;
}

TEST(TraceCommand, NotationTimesAndKeys) {
    struct Case {
        std::string score;
        std::string options;
        std::vector<std::string> noteOns;
    } cases[] = {
        {"qwe", "", {on(0, Q), on(150, W), on(300, E)}},
        {"(qwe)", "", {on(0, Q), on(0, W), on(0, E)}},
        {"{qwe}r", "", {on(0, Q), on(25, W), on(50, E), on(250, R)}},
        {"【qw】e", "", {on(0, Q), on(25, W), on(225, E)}},
        {"(q", "", {on(0, Q)}},
        {"q w", "", {on(0, Q), on(300, W)}},
        {"q-w", "", {on(0, Q), on(300, W)}},
        {"q\r\nw", "", {on(0, Q), on(150, W)}},
        {"q\r\n\r\nw", "", {on(0, Q), on(150, W)}},
        {"Tab", "", {on(0, 81), on(0, 38)}}, // Tab, then its last byte again: B
        {"Tab ", "", {on(0, 81)}},
        {"Caps", "", {on(0, 84), on(0, 67)}}, // Caps Lock and S
        {"Caps ", "", {on(0, 84)}},
        {"Enter", "", {on(0, 88), on(0, R)}},
        {".|*q", "", {on(0, 75), on(150, 89), on(450, Q)}},
        {"删q", "", {on(300, Q)}},              // Backspace is unbound; two steps
        {"八加q", "", {on(450, Q + 12)}},       // three steps, an octave up
        {"调C#*q", "", {on(150, Q + 1)}},       // one step, a semitone up
        {"调H*q", "", {on(150, Q)}},            // consumed, nothing changes
        {"q乹恵w", "", {on(0, Q), on(750, W)}}, // second bytes 'q' and '{' stay silent
        {"qw", "--step 1000", {on(0, Q), on(1000, W)}},
        {"qw", "--step=0", {on(0, Q), on(0, W)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score + " " + c.options);
        CliResult result = trace(c.score, c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(noteOns(result.lines()), ElementsAreArray(c.noteOns));
    }
}

TEST(TraceCommand, WholeStreamsWithReleasesProgramChangesAndTheTail) {
    struct Case {
        std::string score;
        std::string options;
        std::vector<std::string> lines;
    } cases[] = {
        // Every second single note releases the notes before it; the tail's release comes ten
        // seconds after the last step.
        {"qwer",
         "",
         {on(0, Q), on(150, W), off(150, Q), on(300, E), on(450, R), off(450, W), off(450, E),
          off(10600, R)}},
        {"(qw)e", "", {on(0, Q), on(0, W), on(150, E), off(150, Q), off(150, W), off(10300, E)}},
        // An instrument word that reaches back over a note: the note plays, then entry 5.
        {"q5乐", "", {on(0, Q), line(150, 0xB0), line(150, 0x05C0), off(10450, Q)}},
        {" 5乐", "", {line(0, 0xB0), line(0, 0x05C0)}},
        {"q999乐", "", {on(0, Q), off(10450, Q)}}, // beyond the list: nothing sent
        {"qw", "--sustain", {on(0, Q), on(150, W)}},
        // Velocity position 4 gives 101; the dual tone's upper note plays 10 softer.
        {"qw",
         "--dual --velocity 4",
         {on(0, Q, 101), on(0, Q + 12, 91), on(150, W, 101), on(150, W + 12, 91), off(150, Q, 101),
          off(150, Q + 12, 91), off(10300, W, 101), off(10300, W + 12, 91)}},
        // A pitch held from the step before stops just before it is struck again, so the new
        // note sounds its whole step; other pitches still overlap for one step.
        {"qqw", "", {on(0, Q), off(150, Q), on(150, Q), on(300, W), off(10450, Q), off(10450, W)}},
        {"(qw)q", "", {on(0, Q), on(0, W), off(150, Q), on(150, Q), off(150, W), off(10300, Q)}},
        {"qq",
         "--dual",
         {on(0, Q), on(0, Q + 12), off(150, Q), off(150, Q + 12), on(150, Q), on(150, Q + 12),
          off(10300, Q), off(10300, Q + 12)}},
        // Under auto sustain a ringing pitch is struck afresh, not stacked.
        {"qq", "--sustain", {on(0, Q), off(150, Q), on(150, Q)}},
        {"o", "--velocity 1", {on(0, O, 25), off(10150, O, 25)}},
        {"o", "--velocity 5", {on(0, O, 127), off(10150, O, 127)}},
        // The default position 8 gives 203, which the device receives as 127.
        {"o", "", {"0 007F3C90", "10150 007F3C80"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score + " " + c.options);
        CliResult result = trace(c.score, c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(result.lines(), ElementsAreArray(c.lines));
        EXPECT_EQ(result.err, "");
    }
}

TEST(TraceCommand, ReadsScoreTextsSavedAsUtf8AsTheSameScore) {
    const std::string kBom = "\xEF\xBB\xBF";
    for (const std::string score : {"八加qw调D*(er)\r\n歌词：小星星 5乐t", "q【we】八减r", "qwe"}) {
        SCOPED_TRACE(score);
        TempDir temp;
        test::writeFile(temp.file("gbk.txt"), gbk(score));
        test::writeFile(temp.file("utf8.txt"), score);
        test::writeFile(temp.file("bom.txt"), kBom + score);
        CliResult asGbk = runCli("trace " + temp.file("gbk.txt"));
        ASSERT_EQ(asGbk.exitCode, 0) << asGbk.err;
        EXPECT_FALSE(asGbk.lines().empty());
        EXPECT_EQ(runCli("trace " + temp.file("utf8.txt")).out, asGbk.out);
        EXPECT_EQ(runCli("trace " + temp.file("bom.txt")).out, asGbk.out);
    }
    // A GBK text that is well-formed UTF-8 by chance ("删" is C9 BE, a Latin letter in UTF-8)
    // stays GBK.
    TempDir temp;
    test::writeFile(temp.file("gbk.txt"), gbk("删删q"));
    EXPECT_THAT(noteOns(runCli("trace " + temp.file("gbk.txt")).lines()),
                ElementsAreArray({on(600, Q)})); // two steps each, as "删q"
}

bool isEmptyFolder(const std::string& path) {
    return std::filesystem::is_empty(path);
}

TEST(TraceCommand, KeyMapFileAppliesWithoutTouchingTheUsersFiles) {
    TempDir home, temporary, files;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
    test::ScopedEnv tmpEnv("TMPDIR", temporary.path());
    // Q plays 70, and Backspace, unbound in the built-in map, plays 50.
    std::string keyMap = files.file("mine.vmi");
    test::writeFile(keyMap, "[jid]\r\n81=70\r\n8=50\r\n");
    test::writeFile(files.file("score.txt"), gbk("q删w"));

    CliResult result = runCli("trace --keymap " + keyMap + " " + files.file("score.txt"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The one-byte window at the first byte of 删, read after its note, arms the step of W.
    EXPECT_THAT(result.lines(), ElementsAreArray({on(0, 70), on(150, 50), off(150, 70), on(450, W),
                                                  off(450, 50), off(10600, W)}));
    EXPECT_TRUE(isEmptyFolder(home.path())) << "no User.ini, no dat/";
    EXPECT_TRUE(isEmptyFolder(temporary.path())) << "the private key-map folder is removed";
    EXPECT_EQ(test::readFile(keyMap), "[jid]\r\n81=70\r\n8=50\r\n");
}

TEST(TraceCommand, RefusesWhatItCannotPlay) {
    TempDir temp;
    std::string score = temp.file("score.txt");
    test::writeFile(score, "qwe");
    std::string wild = temp.file("wild.vmi");
    test::writeFile(wild, "[jid]\r\n81=200\r\n");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"trace", 2, "give exactly one SCORE file"},
        {"trace " + score + " " + score, 2, "give exactly one SCORE file"},
        {"trace --step x " + score, 2, "--step must be a whole number from 0 to 600000, not \"x\""},
        {"trace --step -1 " + score, 2, "--step must be"},
        {"trace --velocity 0 " + score, 2, "--velocity must be a whole number from 1 to 10"},
        {"trace --velocity 11 " + score, 2, "--velocity must be"},
        {"trace --instrument 3 " + score, 2, "unknown option --instrument"},
        {"trace --keymap= " + score, 2, "--keymap needs a file name"},
        {"trace " + temp.file("missing.txt"), 1,
         "cannot read the score file " + temp.file("missing.txt")},
        {"trace --keymap " + temp.file("missing.vmi") + " " + score, 1,
         "cannot read the key-map file " + temp.file("missing.vmi")},
        {"trace --keymap " + wild + " " + score, 1, "was refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(result.out, "");
        if (c.exitCode == 2) {
            EXPECT_THAT(result.err, HasSubstr("usage: tastoria-cli trace"));
        }
    }
}

} // namespace
} // namespace tastoria
