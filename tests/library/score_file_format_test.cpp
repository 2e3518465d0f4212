/*
 * Tests building and reading score files. buildScoreFile joins the magic and the fields with
 * "m&#&m", appends "||", the checksum of that body, "||" and the category, then enciphers the
 * result with the score password. readScoreFile deciphers this, looks for the magic, checks the
 * checksum and the field count, and fills either contents or a ScoreFileProblem. The payloadOf and
 * encipher helpers build files without buildScoreFile, so that readers are also checked against
 * payloads laid out by hand.
 */
#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_file_format.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

std::string encipher(const std::string& payload) {
    return ScoreCipher::encipher(payload, ScoreCipher::kScorePassword);
}

// A payload as another program may have written it: body fields joined, its checksum, and the
// category part when given.
std::string payloadOf(const std::vector<std::string>& fields, const char* category = nullptr) {
    // The checksum covers only the body, never the category. A null category leaves out the second
    // "||" entirely.
    std::string body;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        body += (i > 0 ? "m&#&m" : "") + fields[i];
    }
    std::string payload = body + "||" + ScoreChecksum::compute(body);
    if (category != nullptr) {
        payload += "||" + gbk(category);
    }
    return payload;
}

// The fields come in body order: author, text, speed, transposition, instrument, encoded score,
// key map.
ScoreFileFields sampleFields() {
    return {gbk("小明"), gbk("(qw)\r\ner"), "150", "4", "0", "@@#64$", "[jid]\r\n81=64\r\n"};
}

TEST(ScoreFileFormat, WritesTheDocumentedPayload) {
    const BuiltScoreFile built = buildScoreFile(sampleFields(), gbk("普通和弦"));
    const std::string body = "MPwolnt|4.0 Deluxe 3m&#&m" + gbk("小明") + "m&#&m" +
                             gbk("(qw)\r\ner") +
                             "m&#&m150m&#&m4m&#&m0m&#&m@@#64$m&#&m[jid]\r\n81=64\r\n";
    EXPECT_EQ(built.checksum, ScoreChecksum::compute(body));
    EXPECT_EQ(ScoreCipher::decipher(built.bytes, ScoreCipher::kScorePassword),
              body + "||" + built.checksum + "||" + gbk("普通和弦"));
    EXPECT_TRUE(built.readsBack);

    const ScoreFileReading reading = readScoreFile(built.bytes);
    ASSERT_TRUE(reading.contents);
    const ScoreFileContents& contents = *reading.contents;
    // The magic counts as the first field, so the seven fields given plus the magic make 8.
    EXPECT_EQ(contents.fields.size(), 8u);
    EXPECT_EQ(contents.author(), gbk("小明"));
    EXPECT_EQ(contents.text(), gbk("(qw)\r\ner"));
    EXPECT_EQ(contents.checksum, built.checksum);
    EXPECT_EQ(contents.category, gbk("普通和弦"));
    EXPECT_TRUE(contents.isComplete());
    ASSERT_NE(contents.keyMapText(), nullptr);
    EXPECT_EQ(*contents.keyMapText(), "[jid]\r\n81=64\r\n");
}

TEST(ScoreFileFormat, OlderFilesAndMissingPartsReadWithTheirDefaults) {
    // An empty key map and an empty category are dropped by the split like any empty last piece.
    ScoreFileFields fields = sampleFields();
    // Without a key map only 7 fields read back, and the file is no longer complete.
    fields.keyMap.clear();
    const ScoreFileReading saved = readScoreFile(buildScoreFile(fields, "").bytes);
    ASSERT_TRUE(saved.contents);
    EXPECT_EQ(saved.contents->fields.size(), 7u);
    EXPECT_FALSE(saved.contents->isComplete());
    EXPECT_EQ(saved.contents->category, gbk("无"));

    // An empty category with more parts after it is no category either.
    const std::string body = "MPwolnt|4.0 Deluxe 3m&#&m" + gbk("小明") + "m&#&mq";
    // An empty part after the checksum means no category, even with more parts after it.
    const std::string withTail = body + "||" + ScoreChecksum::compute(body) + "||||tail";
    const ScoreFileReading tail = readScorePayload(withTail);
    ASSERT_TRUE(tail.contents);
    EXPECT_EQ(tail.contents->category, gbk("无"));

    // A three-field file reads with defaults: speed "150", transposition 4, instrument 0, and no
    // encoded score or key map.
    const ScoreFileReading old =
        readScoreFile(encipher(payloadOf({"MPwolnt|4.0 Deluxe 3", "", gbk("乐谱")})));
    ASSERT_TRUE(old.contents);
    const ScoreFileContents& contents = *old.contents;
    EXPECT_EQ(contents.text(), gbk("乐谱"));
    EXPECT_EQ(contents.speedText(), "150");
    EXPECT_EQ(contents.transpositionPosition(), 4);
    EXPECT_EQ(contents.instrumentIndex(), 0);
    EXPECT_EQ(contents.encodedScore(), nullptr);
    EXPECT_EQ(contents.keyMapText(), nullptr);

    // speedText keeps the raw text "90x". The numeric fields skip a leading space and read leading
    // digits, so " 7" gives 7 and "12abc" gives 12. A ninth field does not cause refusal.
    const ScoreFileReading numbers = readScoreFile(
        encipher(payloadOf({"MPwolnt", "", "q", "90x", " 7", "12abc", "", "", "extra"})));
    ASSERT_TRUE(numbers.contents);
    EXPECT_EQ(numbers.contents->speedText(), "90x");
    EXPECT_EQ(numbers.contents->transpositionPosition(), 7);
    EXPECT_EQ(numbers.contents->instrumentIndex(), 12);
}

TEST(ScoreFileFormat, TheMagicCountsInAnyCaseAnywhere) {
    // "MPwolnt" is matched ignoring case, as a substring anywhere in the payload.
    for (const char* magic : {"MPwolnt|4.0 Deluxe 3", "mpWOLNT", "xxMPWOLNTxx"}) {
        EXPECT_TRUE(readScoreFile(encipher(payloadOf({magic, "", "q"}))).contents) << magic;
    }
    // Only in the category: the body is not looked at for it.
    EXPECT_TRUE(readScorePayload(payloadOf({"x", "", "q"}, "MPwolnt")).contents);
}

// 0xB1 0x7C is one GBK character whose second byte is "|"; 0xB1 0x6D one whose second is "m".
TEST(ScoreFileFormat, SeparatorBytesInsideCharactersDoNotSplit) {
    // 0xB1 starts a two-byte character, so the "|" or "m" right after it is part of that character
    // and does not begin a separator.
    ScoreFileFields fields = sampleFields();
    fields.author = "a\xB1|";
    fields.text = "\xB1||q\xB1m&#&m";
    const BuiltScoreFile built = buildScoreFile(fields, "");
    EXPECT_TRUE(built.readsBack);
    const ScoreFileReading reading = readScoreFile(built.bytes);
    ASSERT_TRUE(reading.contents);
    EXPECT_EQ(reading.contents->author(), fields.author);
    EXPECT_EQ(reading.contents->text(), fields.text);
    EXPECT_EQ(reading.contents->fields.size(), 8u);
}

// readsBack is false when a field holds "||" or "m&#&m", a zero byte, or a lead byte whose second
// half would be the next separator or the end of the body.
TEST(ScoreFileFormat, FieldsThatWouldNotReadBackAreFlagged) {
    struct Case {
        const char* why;
        ScoreFileFields fields;
    } cases[] = {
        {"|| in the text", {"", "q||w", "150", "4", "0", "", ""}},
        {"separator in the author", {"am&#&mb", "q", "150", "4", "0", "", ""}},
        {"zero byte", {"", std::string("q\0w", 3), "150", "4", "0", "", ""}},
        {"half a character before a separator", {"a\xB1", "q", "150", "4", "0", "", ""}},
        {"half a character at the end of the body", {"", "q", "150", "4", "0", "", "x\xB1"}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(buildScoreFile(c.fields, "").readsBack) << c.why;
    }
}

TEST(ScoreFileFormat, DamagedFilesAreRefused) {
    const std::string valid = buildScoreFile(sampleFields(), gbk("普通单音")).bytes;
    const std::string payload = ScoreCipher::decipher(valid, ScoreCipher::kScorePassword);
    // checksumAt is the payload index of the first checksum digit. Each payload byte enciphers to
    // three characters, so byte i starts at 3 * i in the file.
    const std::size_t checksumAt = payload.find("||") + 2;
    auto withPayload = [](std::string text) {
        return encipher(text);
    };
    // Toggles the first hex digit of one byte's piece between '0' and '1', or sets it to '0', so
    // that byte deciphers differently.
    auto flippedDigit = [&](std::size_t byteIndex) {
        std::string bytes = valid;
        char& digit = bytes[3 * byteIndex];
        digit = digit == '0' ? '1' : '0';
        return bytes;
    };
    // The checksum comparison is case-sensitive, so a lower-case copy of a correct checksum is
    // refused.
    std::string lowerCaseChecksum = payload;
    for (std::size_t i = checksumAt; i < checksumAt + 32; ++i) {
        lowerCaseChecksum[i] = static_cast<char>(std::tolower(lowerCaseChecksum[i]));
    }
    // Replaces both digits of payload byte 30 with non-hex characters. This still deciphers but
    // changes the body, so the expected problem is a mismatch.
    std::string nonHex = valid;
    nonHex.replace(3 * 30, 2, "ZZ");
    // A zero character in the enciphered text at byte 30 is expected to cut the payload before its
    // first "||".
    std::string zeroByte = valid;
    zeroByte[3 * 30] = '\0';

    struct Case {
        const char* what;
        std::string bytes;
        ScoreFileProblem problem;
    } cases[] = {
        {"empty file", "", ScoreFileProblem::NotAScoreFile},
        {"not enciphered", "MPwolnt|4.0 Deluxe 3", ScoreFileProblem::NotAScoreFile},
        {"truncated in the body", valid.substr(0, 3 * 40), ScoreFileProblem::NoChecksumPart},
        {"truncated in the checksum", valid.substr(0, 3 * (checksumAt + 10)),
         ScoreFileProblem::ChecksumMismatch},
        {"truncated after the body", valid.substr(0, 3 * checksumAt),
         ScoreFileProblem::ChecksumMismatch},
        {"flipped hex digit in the body", flippedDigit(30), ScoreFileProblem::ChecksumMismatch},
        {"flipped hex digit in the checksum", flippedDigit(checksumAt + 3),
         ScoreFileProblem::ChecksumMismatch},
        {"lower-case checksum", withPayload(lowerCaseChecksum), ScoreFileProblem::ChecksumMismatch},
        {"non-hex characters", nonHex, ScoreFileProblem::ChecksumMismatch},
        {"zero byte inside", zeroByte, ScoreFileProblem::NoChecksumPart},
        {"no ||", withPayload(payload.substr(0, checksumAt - 2)), ScoreFileProblem::NoChecksumPart},
        {"no magic", withPayload(payloadOf({"MPwolnx", "", "q"})), ScoreFileProblem::NotAScoreFile},
        {"fewer than three fields", withPayload(payloadOf({"MPwolnt|4.0 Deluxe 3", "author"})),
         ScoreFileProblem::TooFewFields},
        {"empty body", withPayload(payloadOf({}, "MPwolnt")), ScoreFileProblem::TooFewFields},
    };
    // Every damaged case must give no contents and exactly the listed problem.
    for (const Case& c : cases) {
        const ScoreFileReading reading = readScoreFile(c.bytes);
        EXPECT_FALSE(reading.contents) << c.what;
        EXPECT_EQ(reading.problem, c.problem) << c.what;
    }
}

// The checksum of a large body is computed on a second thread while whileChecking works on the
// fields; small and large files must be judged alike, and the work sees the fields of every
// file with at least three of them, before the verdict.
TEST(ScoreFileFormat, WorkOnTheFieldsRunsWhileTheChecksumIsComputed) {
    // 1 MiB of text makes the body large enough for the checksum to run on its own thread, while
    // 10 bytes keeps it on one.
    for (std::size_t textSize : {std::size_t{10}, std::size_t{1} << 20}) {
        ScoreFileFields fields = sampleFields();
        fields.text = std::string(textSize, 'q');
        const std::string intact = buildScoreFile(fields, "").bytes;
        std::string damaged = intact;
        // The text starts at payload byte 34: the magic is 20 bytes, each separator 5, and the GBK
        // author 4. Byte 40 therefore lies inside even the 10-byte text.
        damaged[3 * 40] = damaged[3 * 40] == '0' ? '1' : '0'; // a byte of the text
        // Two fields are too few, so the callback must never run and the problem is TooFewFields.
        const std::string fewFields = encipher(payloadOf({"MPwolnt", fields.text}));

        const struct {
            const std::string& bytes;
            bool accepted;
            bool worked;
        } cases[] = {{intact, true, true}, {damaged, false, true}, {fewFields, false, false}};
        for (const auto& c : cases) {
            std::size_t workedOnText = 0;
            const ScoreFileReading reading =
                readScoreFile(c.bytes, [&](const ScoreFileContents& unchecked) {
                    EXPECT_TRUE(unchecked.checksum.empty());
                    workedOnText = unchecked.text().size();
                });
            EXPECT_EQ(reading.contents.has_value(), c.accepted) << textSize;
            // workedOnText stays 0 unless the callback ran, so it records both that the callback
            // ran and what text it saw.
            EXPECT_EQ(workedOnText, c.worked ? textSize : 0) << textSize;
            if (!c.accepted) {
                EXPECT_EQ(reading.problem, c.worked ? ScoreFileProblem::ChecksumMismatch
                                                    : ScoreFileProblem::TooFewFields);
            }
        }
    }
}

// The two "不完整" messages differ only in trailing spaces: two for NoChecksumPart, and three for
// ChecksumMismatch and TooFewFields.
TEST(ScoreFileFormat, ProblemMessages) {
    EXPECT_EQ(gbkToUtf8(scoreFileProblemMessage(ScoreFileProblem::NotAScoreFile)),
              "此文件不是Tastoria曲谱文件!  ");
    EXPECT_EQ(gbkToUtf8(scoreFileProblemMessage(ScoreFileProblem::NoChecksumPart)),
              "所选文件数据不完整!  ");
    EXPECT_EQ(gbkToUtf8(scoreFileProblemMessage(ScoreFileProblem::ChecksumMismatch)),
              "所选文件数据不完整!   ");
    EXPECT_EQ(gbkToUtf8(scoreFileProblemMessage(ScoreFileProblem::TooFewFields)),
              "所选文件数据不完整!   ");
}

} // namespace
} // namespace tastoria
