#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// The keyed stream cipher of score files. A score file is the enciphered form of its payload:
// every plain byte, combined with the keystream, written as two uppercase hexadecimal digits
// followed by a comma ("0A,FF,"), with no header and no terminator.
//
// The keystream resembles RC4 but is not RC4, and stored files depend on the difference: in the
// key schedule and in the stream the carried index is one more than the position just used, so
// the stream position visits only the odd table entries. Any change here makes every existing
// score file unreadable.
//
// Stateless: the tables are rebuilt in every call, so any number of threads may call at once
// and the same arguments always give the same result. Deciphering a large text reads its
// characters on a second thread of its own while the keystream is taken off on the caller's.
class ScoreCipher {
public:
    // The password of the score file format.
    static constexpr std::string_view kScorePassword = "47385026";

    // The enciphered form of the bytes of text: exactly 3 * text.size() characters, uppercase
    // hexadecimal pairs each followed by ",". An empty text gives an empty text. The password's
    // bytes repeat over the 256-byte key table; an empty password keys with zero bytes.
    static std::string encipher(std::string_view text, std::string_view password);

    // The plain text an enciphered text was made from. Accepts any bytes and never fails:
    // commas anywhere are ignored; the remaining characters are read in pairs from the start
    // (a lone last character is a piece by itself), each pair as a hexadecimal number with
    // digits in either case. A piece is read like a number in text: its leading hexadecimal
    // digits count, reading stops at the first other character, and a piece that starts with
    // one is 0. The result ends before the first zero byte it would contain.
    static std::string decipher(std::string_view enciphered, std::string_view password);
};

} // namespace tastoria
