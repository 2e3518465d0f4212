// A signature file comes from a server: whatever its bytes, reading it must not run off its
// text, and no signature the fuzzer makes may pass as one by a trusted key.
#include "net/release_signature.h"
#include "net/trusted_release_keys.h"

#include <cstdint>
#include <cstdlib>
#include <sodium.h>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A key pair of this run; the fuzzer never sees its secret half. Its key id is the one of the
// seed signatures, so inputs reach the signature checks themselves.
const TrustedReleaseKeys& trustedKeys() {
    static const TrustedReleaseKeys keys = [] {
        check(sodium_init() >= 0);
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(publicKey, secretKey);
        unsigned char keyLine[2 + 8 + crypto_sign_PUBLICKEYBYTES] = {'E',  'd',  0xdf, 0xb0, 0x4e,
                                                                     0x0a, 0x02, 0x32, 0xd0, 0x43};
        std::copy(publicKey, publicKey + sizeof publicKey, keyLine + 10);
        char text[sodium_base64_ENCODED_LEN(sizeof keyLine, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof text, keyLine, sizeof keyLine,
                          sodium_base64_VARIANT_ORIGINAL);
        std::optional<ReleaseKey> key = ReleaseKey::parse(text);
        check(key.has_value());
        return TrustedReleaseKeys({*key});
    }();
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const std::optional<ReleaseSignature> signature = ReleaseSignature::parse(input)) {
        check(size <= ReleaseSignature::kFileLimit);
        check(signature->trustedComment().size() < size);
        check(signature->trustedComment().find_first_of("\r\n") == std::string::npos);
        check(signature->globallySignedBytes().size() == 64 + signature->trustedComment().size());
    }
    const SignatureCheck signatureAlone = trustedKeys().checkSignature(input);
    check(!signatureAlone.valid());
    // The input signs itself, or the half after its first line.
    const std::size_t line = input.find('\n');
    const std::string_view archive =
        line == std::string_view::npos ? input : input.substr(line + 1);
    check(!trustedKeys().check(input, archive).valid());
    return 0;
}
