// Deciphers arbitrary bytes as the text of a score file and takes the checksum of the result,
// as every reader of score files does, and checks what those readers rely on.
#include "library/score_checksum.h"
#include "library/score_cipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using tastoria::ScoreChecksum;
using tastoria::ScoreCipher;

bool isUpperHex(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void decipherAndCheck(std::string_view enciphered, std::string_view password) {
    const std::string plain = ScoreCipher::decipher(enciphered, password);
    // At most one byte per two characters, a lone last one aside; never a zero byte.
    check(plain.size() <= enciphered.size() / 2 + 1);
    check(plain.find('\0') == std::string::npos);

    const std::string checksum = ScoreChecksum::compute(plain);
    check(checksum.size() == 32 && isUpperHex(checksum));

    // Whatever a file deciphers to, writing it back gives a file that reads the same.
    const std::string rewritten = ScoreCipher::encipher(plain, password);
    check(rewritten.size() == 3 * plain.size());
    check(ScoreCipher::decipher(rewritten, password) == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    decipherAndCheck(input, ScoreCipher::kScorePassword);
    // Other passwords, the empty one included, taken from the input itself.
    decipherAndCheck(input, input.substr(0, size % 11));
    return 0;
}
