/*
 * Loads the public keys of a folder's ".pub" files and checks update signatures in two stages.
 * checkSignature judges the signature text alone: it must be readable, its key must be known, and
 * the global signature over the trusted comment must hold. check repeats that, then verifies the
 * archive through signsArchive, which handles the legacy and prehashed forms. The key list never
 * changes after loading, so find() gives the same key in both stages.
 */
#include "net/trusted_release_keys.h"

#include "net/release_signature.h"
#include "text/file_bytes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <sodium.h>

namespace tastoria {
namespace {

namespace fs = std::filesystem;

// Whether the signature, by key, signs the archive: its bytes themselves (legacy form) or their
// BLAKE2b-512 hash (prehashed form).
bool signsArchive(const ReleaseKey& key, const ReleaseSignature& signature,
                  std::string_view archive) {
    // The legacy form is verified over the raw archive bytes.
    if (signature.form() == ReleaseSignature::Form::Legacy) {
        return key.verifies(signature.signature(), archive);
    }
    // crypto_generichash_BYTES_MAX is 64 bytes, so the unkeyed hash below is BLAKE2b-512.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    // A failed library start or a failed hash counts as "does not sign", so the archive is refused
    // rather than accepted.
    if (sodium_init() < 0 ||
        crypto_generichash(hash.data(), hash.size(),
                           reinterpret_cast<const unsigned char*>(archive.data()), archive.size(),
                           nullptr, 0) != 0) {
        return false;
    }
    return key.verifies(signature.signature(),
                        std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
}

} // namespace

TrustedReleaseKeys::TrustedReleaseKeys(std::vector<ReleaseKey> keys) : m_keys(std::move(keys)) {}

TrustedReleaseKeys TrustedReleaseKeys::load(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code overload, a missing or unreadable folder yields an empty listing instead
    // of throwing, which leaves no keys.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".pub") {
            files.push_back(entry.path());
        }
    }
    // Sorting makes the key order independent of the directory's listing order. This also fixes
    // which file wins in find() when two keys share an id.
    std::sort(files.begin(), files.end());
    TrustedReleaseKeys trusted;
    for (const fs::path& file : files) {
        std::error_code sizeError;
        const auto size = fs::file_size(file, sizeError);
        // A file whose size cannot be read, or whose size exceeds kFileLimit, is never read and is
        // counted as unreadable.
        std::optional<std::string> text = !sizeError && size <= ReleaseKey::kFileLimit
                                              ? readFileBytes(file.string())
                                              : std::nullopt;
        std::optional<ReleaseKey> key = text ? ReleaseKey::parse(*text) : std::nullopt;
        if (key) {
            trusted.m_keys.push_back(*key);
        } else {
            // Only the file name is kept, not the full path.
            trusted.m_unreadable.push_back(file.filename().string());
        }
    }
    return trusted;
}

const ReleaseKey* TrustedReleaseKeys::find(std::uint64_t id) const {
    const auto found = std::find_if(m_keys.begin(), m_keys.end(),
                                    [id](const ReleaseKey& key) { return key.id() == id; });
    // The pointer points into m_keys and stays valid for as long as this object does.
    return found == m_keys.end() ? nullptr : &*found;
}

SignatureCheck TrustedReleaseKeys::checkSignature(std::string_view signatureText) const {
    SignatureCheck result;
    // The order of these tests decides the verdict: having no keys outranks a missing signature,
    // which outranks an unreadable one, and so on.
    if (m_keys.empty()) {
        result.verdict = SignatureVerdict::NoTrustedKeys;
        return result;
    }
    if (signatureText.empty()) {
        result.verdict = SignatureVerdict::Missing;
        return result;
    }
    const std::optional<ReleaseSignature> signature = ReleaseSignature::parse(signatureText);
    if (!signature) {
        result.verdict = SignatureVerdict::Unreadable;
        return result;
    }
    // The key id is recorded before the lookup, so an UnknownKey result still names the key.
    result.keyId = signature->keyId();
    const ReleaseKey* key = find(signature->keyId());
    if (key == nullptr) {
        result.verdict = SignatureVerdict::UnknownKey;
        return result;
    }
    // The global signature covers the trusted comment, so a mismatch here means the comment was
    // altered.
    if (!key->verifies(signature->globalSignature(), signature->globallySignedBytes())) {
        result.verdict = SignatureVerdict::CommentChanged;
        return result;
    }
    // The comment is handed out only after its signature has held.
    result.trustedComment = signature->trustedComment();
    result.verdict = SignatureVerdict::Valid;
    return result;
}

SignatureCheck TrustedReleaseKeys::check(std::string_view signatureText,
                                         std::string_view archive) const {
    SignatureCheck result = checkSignature(signatureText);
    if (!result.valid()) {
        return result;
    }
    // checkSignature has read it and found its key.
    const ReleaseSignature signature = *ReleaseSignature::parse(signatureText);
    // find() returns the key that checkSignature found, because m_keys does not change.
    const bool signedArchive = signsArchive(*find(signature.keyId()), signature, archive);
    if (!signedArchive) {
        result.verdict = SignatureVerdict::ArchiveChanged;
        // The keyId stays, but the comment is withdrawn because the archive failed.
        result.trustedComment.clear();
    }
    return result;
}

std::string releaseKeysFolder(const std::string& resourcesFolder) {
    return resourcesFolder + "/release-keys";
}

} // namespace tastoria
