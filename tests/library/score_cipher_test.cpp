#include "library/score_cipher.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace tastoria {
namespace {

constexpr std::string_view kPassword = ScoreCipher::kScorePassword;

std::string randomBytes(std::mt19937& random, std::size_t size, bool allowZero) {
    std::uniform_int_distribution<int> byte(allowZero ? 0 : 1, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    return bytes;
}

// Expected forms worked out independently from the keystream definition (an index one more
// than the position just used, in the key schedule and in the stream), not by this code.
TEST(ScoreCipher, EnciphersToTheStoredForm) {
    struct Case {
        std::string text;
        std::string_view password;
        std::string enciphered;
    } cases[] = {
        {"", kPassword, ""},
        {"abc", kPassword, "E1,D0,99,"},
        {"MPwolnt|4.0 Deluxe 3", kPassword,
         "CD,E2,8D,0C,81,EB,25,21,8A,DD,6C,71,FD,77,AF,7C,04,2A,AB,A7,"},
        {gbk("乐删"), kPassword, "40,64,33,DD,"},
        {std::string("\x00\xFF\x0A", 3), kPassword, "80,4D,F0,"},
        {"abc", "k", "DC,16,0C,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreCipher::encipher(c.text, c.password), c.enciphered) << c.text;
    }
}

TEST(ScoreCipher, KeystreamKeepsItsFormPastTheFirstCycleOfTheStreamPosition) {
    // The stream position visits the 128 odd table entries and then starts over.
    std::string text;
    for (int i = 0; i < 600; ++i) {
        text += static_cast<char>(i % 251 + 1);
    }
    const std::string enciphered = ScoreCipher::encipher(text, kPassword);
    EXPECT_EQ(enciphered.substr(126 * 3, 5 * 3), "AB,FE,72,DF,6A,");
    EXPECT_EQ(enciphered.substr(597 * 3), "05,F4,BC,");
}

TEST(ScoreCipher, EncipheredFormIsThreeCharactersPerByte) {
    std::mt19937 random(7);
    for (std::size_t size : {0u, 1u, 2u, 255u, 256u, 257u, 1000u}) {
        const std::string enciphered =
            ScoreCipher::encipher(randomBytes(random, size, true), kPassword);
        ASSERT_EQ(enciphered.size(), 3 * size);
        for (std::size_t i = 0; i < enciphered.size(); ++i) {
            const char c = enciphered[i];
            if (i % 3 == 2) {
                ASSERT_EQ(c, ',') << i;
            } else {
                ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << i;
            }
        }
    }
}

TEST(ScoreCipher, RoundTripsEveryTextWithoutZeroBytes) {
    std::mt19937 random(11);
    std::vector<std::string> texts = {
        gbk("MPwolnt|4.0 Deluxe 3m&#&m作者m&#&m(qw)\r\n{er} 乐谱||"),
        std::string(300, '\xFF'),
    };
    for (std::size_t size : {1u, 7u, 128u, 129u, 4096u}) {
        texts.push_back(randomBytes(random, size, false));
    }
    for (const std::string& text : texts) {
        const std::string enciphered = ScoreCipher::encipher(text, kPassword);
        EXPECT_EQ(ScoreCipher::decipher(enciphered, kPassword), text);
        // Nothing survives from one call to the next.
        ScoreCipher::encipher("something else entirely", kPassword);
        EXPECT_EQ(ScoreCipher::encipher(text, kPassword), enciphered);
    }
}

TEST(ScoreCipher, DecipheringEndsBeforeTheFirstZeroByte) {
    std::mt19937 random(13);
    for (int round = 0; round < 50; ++round) {
        const std::string text = randomBytes(random, 64, true);
        const std::string expected = text.substr(0, text.find('\0'));
        EXPECT_EQ(ScoreCipher::decipher(ScoreCipher::encipher(text, kPassword), kPassword),
                  expected);
    }
    EXPECT_EQ(ScoreCipher::decipher(ScoreCipher::encipher(std::string("ab\0cd", 5), kPassword),
                                    kPassword),
              "ab");
}

TEST(ScoreCipher, DecipherReadsWhatTheWriterMightHaveWritten) {
    // "abc" enciphers to "E1,D0,99,"; the keystream starts 80 B2 FA.
    struct Case {
        std::string enciphered;
        std::string plain;
    } cases[] = {
        {"E1,D0,99,", "abc"},
        {"e1,d0,99,", "abc"},       // lower-case digits
        {"E1D099", "abc"},          // no commas
        {",,E,1D0,,9,9,,,", "abc"}, // commas anywhere, even inside a pair
        {"E1,D,099,", "abc"},
        {"E1,D0,9", "ab\xF3"},      // odd length: the lone last digit is a piece
        {"E1,G0,99,", "a\xB2\x63"}, // a piece that starts with a non-digit reads 0 (0x63 is c)
        {"E1,DG,99,", "a\xBF\x63"}, // reading stops at the non-digit: "D" is 0x0D
        {"E1,B2,99,", "a"},         // a deciphered zero byte ends the text
        {"", ""},
        {",,,", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreCipher::decipher(c.enciphered, kPassword), c.plain) << c.enciphered;
    }
}

// From a megabyte of enciphered text on, the pieces are read on a second thread ahead of the
// keystream: the reading rules and the end at a zero byte must hold there as well.
TEST(ScoreCipher, LargeTextsDecipherByTheSameRules) {
    std::mt19937 random(19);
    std::string text = randomBytes(random, std::size_t{1} << 20, false);
    const std::string enciphered = ScoreCipher::encipher(text, kPassword);
    std::string noCommas;
    std::string moreCommas;
    for (char c : enciphered) {
        if (c != ',') {
            noCommas += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        moreCommas += c == ',' ? ",,," : std::string(1, c);
    }
    for (const std::string& form : {enciphered, noCommas, moreCommas}) {
        EXPECT_EQ(ScoreCipher::decipher(form, kPassword), text) << form.size();
    }
    text[700000] = '\0';
    EXPECT_EQ(ScoreCipher::decipher(ScoreCipher::encipher(text, kPassword), kPassword),
              text.substr(0, 700000));
    const std::string junk = randomBytes(random, std::size_t{3} << 19, true);
    EXPECT_LE(ScoreCipher::decipher(junk, kPassword).size(), (junk.size() + 1) / 2);
}

TEST(ScoreCipher, DecipherIsSafeOnArbitraryBytes) {
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        const std::string junk = randomBytes(random, round, true);
        const std::string plain = ScoreCipher::decipher(junk, kPassword);
        EXPECT_LE(plain.size(), (junk.size() + 1) / 2);
        EXPECT_EQ(plain.find('\0'), std::string::npos);
    }
}

TEST(ScoreCipher, PasswordRepeatsOverTheKeyTable) {
    const std::string text = gbk("小星星 qwer");
    std::string repeated;
    while (repeated.size() < 320) {
        repeated += kPassword;
    }
    const std::string expected = ScoreCipher::encipher(text, kPassword);
    // Repeated to exactly 256 bytes, or beyond (bytes past the table are never used).
    EXPECT_EQ(ScoreCipher::encipher(text, repeated.substr(0, 256)), expected);
    EXPECT_EQ(ScoreCipher::encipher(text, repeated), expected);
    EXPECT_NE(ScoreCipher::encipher(text, repeated.substr(0, 255)), expected);
    EXPECT_NE(ScoreCipher::encipher(text, "47385027"), expected);
}

TEST(ScoreCipher, EmptyPasswordKeysWithZeroBytes) {
    const std::string text = "abc";
    const std::string enciphered = ScoreCipher::encipher(text, "");
    EXPECT_EQ(enciphered, ScoreCipher::encipher(text, std::string(1, '\0')));
    EXPECT_EQ(ScoreCipher::decipher(enciphered, ""), text);
}

} // namespace
} // namespace tastoria
