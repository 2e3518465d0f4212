/*
 * Parses a minisign signature file into its form, key id, signature, trusted comment and global
 * signature, using the line and base64 helpers of the key parser. The first and third lines must
 * carry their prefixes, and lines after the fourth must be empty. The two base64 lines must decode
 * to exactly 74 and 64 bytes.
 */
#include "net/release_signature.h"

#include <algorithm>
#include <array>

namespace tastoria {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// 2 algorithm bytes, 8 id bytes and 64 signature bytes: 74 bytes, or 100 base64 characters.
constexpr std::size_t kSignatureLineBytes = 2 + 8 + ReleaseKey::kSignatureBytes;

} // namespace

std::optional<ReleaseSignature> ReleaseSignature::parse(std::string_view text) {
    if (text.size() > kFileLimit) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string_view>> lines = textLines(text);
    if (!lines || lines->size() < 4 || !(*lines)[0].starts_with(kUntrustedPrefix) ||
        !(*lines)[2].starts_with(kTrustedPrefix)) {
        return std::nullopt;
    }
    for (std::size_t i = 4; i < lines->size(); ++i) {
        if (!(*lines)[i].empty()) {
            return std::nullopt;
        }
    }
    std::array<unsigned char, kSignatureLineBytes> line{};
    if (!decodeBase64Exactly((*lines)[1], line.data(), line.size()) || line[0] != 'E') {
        return std::nullopt;
    }
    ReleaseSignature signature;
    // The second tag byte picks the form; any other byte fails the whole parse.
    if (line[1] == 'd') {
        signature.m_form = Form::Legacy;
    } else if (line[1] == 'D') {
        signature.m_form = Form::Prehashed;
    } else {
        return std::nullopt;
    }
    signature.m_keyId = keyIdFromBytes(line.data() + 2);
    std::copy(line.begin() + 10, line.end(), signature.m_signature.begin());
    // Only the prefix is cut; the rest of the line, possibly empty, is the trusted comment.
    signature.m_trustedComment = std::string((*lines)[2].substr(kTrustedPrefix.size()));
    if (!decodeBase64Exactly((*lines)[3], signature.m_globalSignature.data(),
                             signature.m_globalSignature.size())) {
        return std::nullopt;
    }
    return signature;
}

std::string ReleaseSignature::globallySignedBytes() const {
    std::string bytes(reinterpret_cast<const char*>(m_signature.data()), m_signature.size());
    bytes += m_trustedComment;
    return bytes;
}

} // namespace tastoria
