#include "library/score_checksum.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tastoria {
namespace {

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kLengthOffset = 56; // the bit length fills the last 8 bytes of a block

// Compilers turn this into one plain load on little-endian machines.
inline std::uint32_t loadLittleEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The four MD5 step kinds. Each adds its round function, the message word and the constant
// into a, rotates, and adds b. The round functions are written in forms that need the fewest
// dependent operations: f as a selection by b, g split into two disjoint terms that are added
// separately, so the additions can start before the whole function value is known.
inline void stepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t word, std::uint32_t constant, int shift) {
    a += word + constant + (d ^ (b & (c ^ d)));
    a = std::rotl(a, shift) + b;
}

inline void stepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t word, std::uint32_t constant, int shift) {
    a += word + constant + (~d & c);
    a += d & b;
    a = std::rotl(a, shift) + b;
}

inline void stepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t word, std::uint32_t constant, int shift) {
    a += word + constant + (b ^ c ^ d);
    a = std::rotl(a, shift) + b;
}

inline void stepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t word, std::uint32_t constant, int shift) {
    a += word + constant + (c ^ (b | ~d));
    a = std::rotl(a, shift) + b;
}

struct DigestState {
    std::uint32_t a = 0x67452301;
    std::uint32_t b = 0xEFCDAB89;
    std::uint32_t c = 0x98BADCFE;
    std::uint32_t d = 0x10325476;
};

// One MD5 compression of a 64-byte block, read in place.
void compress(DigestState& state, const unsigned char* block) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = loadLittleEndian(block + 4 * i);
    }
    std::uint32_t a = state.a;
    std::uint32_t b = state.b;
    std::uint32_t c = state.c;
    std::uint32_t d = state.d;

    stepF(a, b, c, d, x[0], 0xD76AA478, 7);
    stepF(d, a, b, c, x[1], 0xE8C7B756, 12);
    stepF(c, d, a, b, x[2], 0x242070DB, 17);
    stepF(b, c, d, a, x[3], 0xC1BDCEEE, 22);
    stepF(a, b, c, d, x[4], 0xF57C0FAF, 7);
    stepF(d, a, b, c, x[5], 0x4787C62A, 12);
    stepF(c, d, a, b, x[6], 0xA8304613, 17);
    stepF(b, c, d, a, x[7], 0xFD469501, 22);
    stepF(a, b, c, d, x[8], 0x698098D8, 7);
    stepF(d, a, b, c, x[9], 0x8B44F7AF, 12);
    stepF(c, d, a, b, x[10], 0xFFFF5BB1, 17);
    stepF(b, c, d, a, x[11], 0x895CD7BE, 22);
    stepF(a, b, c, d, x[12], 0x6B901122, 7);
    stepF(d, a, b, c, x[13], 0xFD987193, 12);
    stepF(c, d, a, b, x[14], 0xA679438E, 17);
    stepF(b, c, d, a, x[15], 0x49B40821, 22);

    stepG(a, b, c, d, x[1], 0xF61E2562, 5);
    stepG(d, a, b, c, x[6], 0xC040B340, 9);
    stepG(c, d, a, b, x[11], 0x265E5A51, 14);
    stepG(b, c, d, a, x[0], 0xE9B6C7AA, 20);
    stepG(a, b, c, d, x[5], 0xD62F105D, 5);
    stepG(d, a, b, c, x[10], 0x02441453, 9);
    stepG(c, d, a, b, x[15], 0xD8A1E681, 14);
    stepG(b, c, d, a, x[4], 0xE7D3FBC8, 20);
    stepG(a, b, c, d, x[9], 0x21E1CDE6, 5);
    stepG(d, a, b, c, x[14], 0xC33707D6, 9);
    stepG(c, d, a, b, x[3], 0xF4D50D87, 14);
    stepG(b, c, d, a, x[8], 0x455A14ED, 20);
    stepG(a, b, c, d, x[13], 0xA9E3E905, 5);
    stepG(d, a, b, c, x[2], 0xFCEFA3F8, 9);
    stepG(c, d, a, b, x[7], 0x676F02D9, 14);
    stepG(b, c, d, a, x[12], 0x8D2A4C8A, 20);

    stepH(a, b, c, d, x[5], 0xFFFA3942, 4);
    stepH(d, a, b, c, x[8], 0x8771F681, 11);
    stepH(c, d, a, b, x[11], 0x6D9D6122, 16);
    stepH(b, c, d, a, x[14], 0xFDE5380C, 23);
    stepH(a, b, c, d, x[1], 0xA4BEEA44, 4);
    stepH(d, a, b, c, x[4], 0x4BDECFA9, 11);
    stepH(c, d, a, b, x[7], 0xF6BB4B60, 16);
    stepH(b, c, d, a, x[10], 0xBEBFBC70, 23);
    stepH(a, b, c, d, x[13], 0x289B7EC6, 4);
    stepH(d, a, b, c, x[0], 0xEAA127FA, 11);
    stepH(c, d, a, b, x[3], 0xD4EF3085, 16);
    stepH(b, c, d, a, x[6], 0x04881D05, 23);
    stepH(a, b, c, d, x[9], 0xD9D4D039, 4);
    stepH(d, a, b, c, x[12], 0xE6DB99E5, 11);
    stepH(c, d, a, b, x[15], 0x1FA27CF8, 16);
    stepH(b, c, d, a, x[2], 0xC4AC5665, 23);

    stepI(a, b, c, d, x[0], 0xF4292244, 6);
    stepI(d, a, b, c, x[7], 0x432AFF97, 10);
    stepI(c, d, a, b, x[14], 0xAB9423A7, 15);
    stepI(b, c, d, a, x[5], 0xFC93A039, 21);
    stepI(a, b, c, d, x[12], 0x655B59C3, 6);
    stepI(d, a, b, c, x[3], 0x8F0CCC92, 10);
    stepI(c, d, a, b, x[10], 0xFFEFF47D, 15);
    stepI(b, c, d, a, x[1], 0x85845DD1, 21);
    stepI(a, b, c, d, x[8], 0x6FA87E4F, 6);
    stepI(d, a, b, c, x[15], 0xFE2CE6E0, 10);
    stepI(c, d, a, b, x[6], 0xA3014314, 15);
    stepI(b, c, d, a, x[13], 0x4E0811A1, 21);
    stepI(a, b, c, d, x[4], 0xF7537E82, 6);
    stepI(d, a, b, c, x[11], 0xBD3AF235, 10);
    stepI(c, d, a, b, x[2], 0x2AD7D2BB, 15);
    stepI(b, c, d, a, x[9], 0xEB86D391, 21);

    state.a += a;
    state.b += b;
    state.c += c;
    state.d += d;
}

// The last partial block with the padding of the score checksum and the bit length, as one
// or two blocks.
struct FinalBlocks {
    std::array<unsigned char, 2 * kBlockSize> bytes{};
    std::size_t size = 0;
};

FinalBlocks finalBlocks(const unsigned char* rest, std::size_t restSize, std::uint64_t length) {
    FinalBlocks tail;
    if (restSize > 0) { // an empty input may come without any buffer
        std::memcpy(tail.bytes.data(), rest, restSize);
    }
    if (restSize == kLengthOffset) {
        // The length follows the data directly: no 0x80 byte, no zero bytes.
        tail.size = kBlockSize;
    } else {
        tail.bytes[restSize] = 0x80;
        tail.size = restSize < kLengthOffset ? kBlockSize : 2 * kBlockSize;
    }
    const std::uint64_t bits = length * 8;
    for (std::size_t i = 0; i < 8; ++i) {
        tail.bytes[tail.size - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    return tail;
}

void appendWordHex(std::string& out, std::uint32_t word) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(word >> (8 * i));
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
}

} // namespace

std::string ScoreChecksum::compute(std::string_view bytes) {
    if (bytes.size() >= kInputLimit) {
        return {};
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t wholeBlocks = bytes.size() / kBlockSize;

    DigestState state;
    for (std::size_t i = 0; i < wholeBlocks; ++i) {
        compress(state, data + i * kBlockSize);
    }
    const FinalBlocks tail =
        finalBlocks(data + wholeBlocks * kBlockSize, bytes.size() % kBlockSize, bytes.size());
    for (std::size_t offset = 0; offset < tail.size; offset += kBlockSize) {
        compress(state, tail.bytes.data() + offset);
    }

    std::string hex;
    hex.reserve(32);
    appendWordHex(hex, state.a);
    appendWordHex(hex, state.b);
    appendWordHex(hex, state.c);
    appendWordHex(hex, state.d);
    return hex;
}

} // namespace tastoria
