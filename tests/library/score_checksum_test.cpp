/*
 * Checks ScoreChecksum::compute against OpenSSL. The result is standard MD5 in upper-case hex for
 * every length except those where length mod 64 is 56. For those lengths the expected value comes
 * from feeding MD5's raw compression the data followed directly by its bit length. Inputs of
 * kInputLimit bytes or more give an empty string, and ZeroPages supplies an input that large
 * without allocating it.
 */
#include "library/score_checksum.h"

#define OPENSSL_SUPPRESS_DEPRECATED // MD5_Transform: the bare compression, for the oracle
#include <cstdio>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/mman.h>

namespace tastoria {
namespace {

// Writes two upper-case digits per byte; pair holds three chars to fit snprintf's terminator.
std::string upperHex(const unsigned char* bytes, std::size_t size) {
    std::string hex;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        hex += pair;
    }
    return hex;
}

// EVP_Digest sets size to the digest length (16 for MD5), and the EXPECT fails the test if the
// call reports an error.
std::string standardMd5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr), 1);
    return upperHex(digest, size);
}

// The score checksum of an input whose length mod 64 is 56, built from libcrypto's own MD5
// compression: the data and the bit length, with no padding between them.
std::string unpaddedMd5(const std::string& bytes) {
    // The data must already be 56 mod 64 bytes long. The 8 length bytes then complete a whole
    // block: 56 becomes 64 bytes, or one block, and 120 becomes 128 bytes, or two blocks.
    std::string blocks = bytes;
    // The bit count is appended lowest byte first, the same layout MD5's own length field uses.
    const std::uint64_t bits = bytes.size() * 8;
    for (int i = 0; i < 8; ++i) {
        blocks += static_cast<char>(bits >> (8 * i));
    }
    MD5_CTX context;
    MD5_Init(&context);
    // MD5_Init sets the standard starting state, and each MD5_Transform compresses one 64-byte
    // block with no padding added.
    for (std::size_t offset = 0; offset < blocks.size(); offset += MD5_CBLOCK) {
        MD5_Transform(&context, reinterpret_cast<const unsigned char*>(blocks.data()) + offset);
    }
    unsigned char digest[MD5_DIGEST_LENGTH];
    // The digest is A, B, C, D, each written lowest byte first, which is MD5's output order.
    const MD5_LONG words[] = {context.A, context.B, context.C, context.D};
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) {
            digest[4 * w + i] = static_cast<unsigned char>(words[w] >> (8 * i));
        }
    }
    return upperHex(digest, sizeof digest);
}

// The lengths sit around the padding boundary: 55 is the last that pads within one block, 56 and
// 120 are the unpadded case, and 57, 63, 64 and 121 pad into an extra block.
TEST(ScoreChecksum, KnownValues) {
    struct Case {
        std::string bytes;
        std::string checksum;
    } cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
        // 56 bytes: one block of the data and the bit length; standard MD5 gives 3B0C8AC7...
        {std::string(56, 'a'), "959729528C4D3149AAED8B0ACA8859BB"},
        {std::string(57, 'a'), "652B906D60AF96844EBD21B674F35E93"},
        {std::string(63, 'a'), "B06521F39153D618550606BE297466D5"},
        {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
        // 120 bytes: a whole block, then the same unpadded tail; standard MD5 gives 5F61C0CC...
        {std::string(120, 'a'), "9636CF2D40650B47F6912AAC2B8A9649"},
        {std::string(121, 'a'), "F6ACFCA2D47C87F2B14CA038234D3614"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreChecksum::compute(c.bytes), c.checksum) << c.bytes.size();
    }
}

// The seeded generator makes runs repeatable. The input grows one byte per round, so every length
// from 0 to 300 is checked, including 56, 120, 184 and 248.
TEST(ScoreChecksum, MatchesMd5ExceptThatLengthsOf56Mod64GetNoPadding) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    for (std::size_t size = 0; size <= 300; ++size) {
        const std::string expected = size % 64 == 56 ? unpaddedMd5(bytes) : standardMd5(bytes);
        ASSERT_EQ(ScoreChecksum::compute(bytes), expected) << size;
        bytes += static_cast<char>(byte(random));
    }
}

// Cutting 1 MiB to size - 64 + tail leaves a length whose remainder mod 64 is tail, with many
// blocks in front of it.
TEST(ScoreChecksum, LongInputsOfEveryTailLength) {
    std::mt19937 random(9);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    for (std::size_t tail : {0u, 1u, 55u, 56u, 57u, 63u}) {
        const std::string input = bytes.substr(0, bytes.size() - 64 + tail);
        const std::string expected = tail == 56 ? unpaddedMd5(input) : standardMd5(input);
        EXPECT_EQ(ScoreChecksum::compute(input), expected) << tail;
    }
}

// A read-only mapping of zero pages: large inputs without committing memory.
class ZeroPages {
public:
    // A private anonymous mapping reads as zeros. If mmap fails, m_data stays null, and mapped()
    // lets the test stop before using it.
    explicit ZeroPages(std::size_t size) : m_size(size) {
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
    }
    ~ZeroPages() {
        if (m_data) {
            munmap(const_cast<char*>(m_data), m_size);
        }
    }
    // Copying is deleted so that only one object ever unmaps the region.
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    std::string_view view(std::size_t size) const { return {m_data, size}; }
    bool mapped() const { return m_data != nullptr; }

private:
    const char* m_data = nullptr;
    std::size_t m_size;
};

// Exactly kInputLimit bytes gives "", while one byte fewer still gives a full 32-digit checksum.
TEST(ScoreChecksum, InputsOfTheLimitOrLongerHaveNoChecksum) {
    ZeroPages zeros(ScoreChecksum::kInputLimit);
    ASSERT_TRUE(zeros.mapped());
    EXPECT_EQ(ScoreChecksum::compute(zeros.view(ScoreChecksum::kInputLimit)), "");
    EXPECT_EQ(ScoreChecksum::compute(zeros.view(ScoreChecksum::kInputLimit - 1)).size(), 32u);
}

} // namespace
} // namespace tastoria
