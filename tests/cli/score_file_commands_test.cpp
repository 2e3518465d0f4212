// tastoria-cli info, build, encode and decode: score files and the note-code form from the
// command line. The format and the conversion are tested in tests/library and tests/score; these
// check what the commands make of them.
#include "cli/cli_run.h"
#include "keyboard/default_key_map.h"
#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_file_format.h"
#include "text/gbk.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::CliResult;
using test::readFile;
using test::runCli;
using test::TempDir;
using test::writeFile;
using testing::ElementsAre;
using testing::HasSubstr;

// Builds the note-code form of a MIDI note: the number right-aligned in three places padded with
// '#', between "@@" and "$"; 64 becomes "@@#64$", 7 becomes "@@##7$".
std::string code(int note) {
    std::string padded = "###" + std::to_string(note);
    return "@@" + padded.substr(padded.size() - 3) + "$";
}

// Each test gets a fresh directory with a score text path and an output score path, neither
// written yet.
class ScoreFileCommands : public ::testing::Test {
protected:
    TempDir dir;
    std::string text = dir.file("score.txt");
    std::string out = dir.file("out.vkb");
};

TEST_F(ScoreFileCommands, BuildWritesTheFormatAndInfoReadsItBack) {
    writeFile(text, gbk("(qw)\ner T\n"));
    // The key map file ends up as the score's last field exactly as written, CR LF included.
    writeFile(dir.file("mine.vmi"), "[jid]\r\n81=70\r\n");
    CliResult built = runCli("build --text " + text +
                             " --author 小明 --category 复杂和弦 --speed 90 --transpose 7 "
                             "--instrument 12 --keymap " +
                             dir.file("mine.vmi") + " -o " + out);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(built.out + built.err, "");

    // Byte for byte: the payload of the format, line breaks as the score box holds them.
    const std::string body = "MPwolnt|4.0 Deluxe 3m&#&m" + gbk("小明") +
                             "m&#&m(qw)\r\ner T\r\nm&#&m90m&#&m7m&#&m12m&#&m(" + code(64) +
                             code(74) + ")\r\n" + code(43) + code(65) + " " + code(69) +
                             "\r\nm&#&m[jid]\r\n81=70\r\n";
    // The payload joins eight fields with m&#&m: header, author, text with CR LF breaks, speed,
    // transposition, instrument, the text in note codes, and the key map; the checksum of that
    // body and the category follow after "||", and the whole is enciphered.
    const std::string checksum = ScoreChecksum::compute(body);
    EXPECT_EQ(readFile(out), ScoreCipher::encipher(body + "||" + checksum + "||" + gbk("复杂和弦"),
                                                   ScoreCipher::kScorePassword));

    CliResult info = runCli("info " + out);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // info prints each field, the text uppercased and split at its breaks; the text's trailing
    // break yields the final empty line.
    EXPECT_THAT(info.lines(),
                ElementsAre("author: 小明", "category: 复杂和弦", "speed: 90", "transposition: 7",
                            "instrument: 12", "checksum: " + checksum, "fields: 8", "text: (QW)",
                            "ER T", ""));
    EXPECT_EQ(info.err, "");

    // The same text saved as UTF-8 (with or without the byte-order mark) makes the same file.
    const std::string chinese = "八加(qw)\n歌词 er T\n";
    writeFile(dir.file("gbk.txt"), gbk(chinese));
    ASSERT_EQ(runCli("build --text " + dir.file("gbk.txt") + " -o " + out).exitCode, 0);
    for (const std::string& utf8 : {chinese, "\xEF\xBB\xBF" + chinese}) {
        writeFile(dir.file("utf8.txt"), utf8);
        CliResult again =
            runCli("build --text " + dir.file("utf8.txt") + " -o " + dir.file("again.vkb"));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(readFile(dir.file("again.vkb")), readFile(out));
    }
}

TEST_F(ScoreFileCommands, BuildDefaultsAndOlderFiles) {
    writeFile(text, "q");
    // With no options the defaults are an empty author, speed 150, transposition 4, instrument 0
    // and the built-in key map; the missing category shows as 无.
    ASSERT_EQ(runCli("build --text " + text + " -o " + out).exitCode, 0);
    const ScoreFileReading reading = readScoreFile(readFile(out));
    ASSERT_TRUE(reading.contents);
    EXPECT_EQ(reading.contents->fields,
              (std::vector<std::string>{"MPwolnt|4.0 Deluxe 3", "", "q", "150", "4", "0", code(64),
                                        std::string(kDefaultMapText)}));
    EXPECT_THAT(runCli("info " + out).lines(),
                ElementsAre("author: ", "category: 无", "speed: 150", "transposition: 4",
                            "instrument: 0", "checksum: " + reading.contents->checksum, "fields: 8",
                            "text: Q"));

    // A file of three fields: the text as it stands, the defaults of the rest.
    const std::string body = "MPwolnt|4.0 Deluxe 3m&#&mm&#&mqw";
    writeFile(out, ScoreCipher::encipher(body + "||" + ScoreChecksum::compute(body),
                                         ScoreCipher::kScorePassword));
    // A three-field file has no code or key-map field; info still prints the defaults and shows
    // its text field as qw, where the built file showed Q.
    EXPECT_THAT(runCli("info " + out).lines(),
                ElementsAre("author: ", "category: 无", "speed: 150", "transposition: 4",
                            "instrument: 0", "checksum: " + ScoreChecksum::compute(body),
                            "fields: 3", "text: qw"));
}

TEST_F(ScoreFileCommands, InfoOfARefusedFileGivesTheMessage) {
    writeFile(text, "q");
    ASSERT_EQ(runCli("build --text " + text + " -o " + out).exitCode, 0);
    std::string payload = ScoreCipher::decipher(readFile(out), ScoreCipher::kScorePassword);
    const std::size_t at = payload.find("||") + 2;
    // The 32 characters after the first "||" are lowercased and the payload enciphered again; info
    // then refuses the file as incomplete.
    for (std::size_t i = at; i < at + 32; ++i) {
        payload[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(payload[i])));
    }
    writeFile(dir.file("lower.vkb"), ScoreCipher::encipher(payload, ScoreCipher::kScorePassword));
    writeFile(dir.file("plain.vkb"), "MPwolnt|4.0 Deluxe 3");

    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {dir.file("lower.vkb"), "所选文件数据不完整!   \n"},
        {dir.file("plain.vkb"), "此文件不是Tastoria曲谱文件!  \n"},
    };
    for (const Case& c : cases) {
        CliResult info = runCli("info " + c.file);
        EXPECT_EQ(info.exitCode, 1) << c.file;
        // A refused score file gives its message on standard output with exit code 1, while a
        // missing file reports on standard error.
        EXPECT_EQ(info.out, c.message) << c.file;
    }
    // A file that is not there is not a damaged score.
    CliResult missing = runCli("info " + dir.file("missing.vkb"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tastoria-cli info: " + dir.file("missing.vkb") + " does not exist\n");
}

TEST_F(ScoreFileCommands, BuildRefusesWhatCannotBeStored) {
    // The text holds "||", the separator of the payload's trailing parts, so it cannot be stored.
    writeFile(text, "q||w");
    // Each case, usage error or refusal, must leave this earlier content in place.
    writeFile(out, "old");
    // The key map assigns 200 to key 81, which build refuses.
    writeFile(dir.file("wide.vmi"), "[jid]\r\n81=200\r\n");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string error;
    } cases[] = {
        {"build --text " + text + " -o " + out, 1, "nothing was written"},
        {"build -o " + out, 2, "--text FILE"},
        {"build --text " + text, 2, "-o OUT.vkb"},
        {"build --text " + text + " --transpose 13 -o " + out, 2, "--transpose must be"},
        {"build --text " + dir.file("none.txt") + " -o " + out, 1, "cannot read"},
        {"build --text " + text + " --keymap " + dir.file("wide.vmi") + " -o " + out, 1,
         "was refused"},
    };
    for (const Case& c : cases) {
        CliResult built = runCli(c.arguments);
        EXPECT_EQ(built.exitCode, c.exitCode) << c.arguments;
        EXPECT_THAT(built.err, HasSubstr(c.error)) << c.arguments;
        EXPECT_EQ(readFile(out), "old") << c.arguments;
    }
    // Nothing of the user's data directory is touched.
    EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("TASTORIA_HOME")) + "/dat"));
    EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("TASTORIA_HOME")) + "/User.ini"));
}

TEST_F(ScoreFileCommands, EncodeAndDecodeAreFilters) {
    // The second runCli argument is fed as standard input; encode and decode write their result to
    // standard output.
    CliResult encoded = runCli("encode", "(qw)\n{er}");
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    EXPECT_EQ(encoded.out,
              "(" + code(64) + code(74) + ")\r\n{" + code(43) + code(65) + "}"); // LF read as CR LF

    CliResult decoded = runCli("decode", encoded.out);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    // Decoding gives letters in upper case, and the break stays CR LF.
    EXPECT_EQ(decoded.out, "(QW)\r\n{ER}");
    // Text not in code form, such as the instrument word and qw, passes through unchanged ahead of
    // the decoded codes.
    EXPECT_EQ(runCli("decode", gbk("5乐qw") + code(64) + code(74)).out, gbk("5乐qw@QW"));

    writeFile(dir.file("swap.vmi"), "[jid]\r\n81=36\r\n65=64\r\n");
    // swap.vmi binds Q to 36 and A to 64, so decode turns 64 into A and 36 into Q, and encode does
    // the reverse.
    EXPECT_EQ(runCli("decode --keymap " + dir.file("swap.vmi"), code(64) + code(36)).out, "AQ");
    EXPECT_EQ(runCli("encode --keymap " + dir.file("swap.vmi"), "qa").out, code(36) + code(64));

    // A file argument without --keymap is a usage error with exit code 2, since decode reads only
    // standard input.
    CliResult wrong = runCli("decode " + dir.file("swap.vmi"));
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_THAT(wrong.err, HasSubstr("standard input"));
}

} // namespace
} // namespace tastoria
