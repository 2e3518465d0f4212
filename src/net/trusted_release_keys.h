#pragma once

#include "net/release_key.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// What checking an update archive against its signature found.
enum class SignatureVerdict {
    Valid,          // signed by a trusted key, the archive and the trusted comment unchanged
    NoTrustedKeys,  // this program trusts no key: it installs no updates
    Missing,        // no signature at all
    Unreadable,     // not a signature file
    UnknownKey,     // signed by a key this program does not trust
    ArchiveChanged, // the archive is not the one that was signed (changed, damaged, swapped)
    CommentChanged, // the trusted comment is not the signer's
};

struct SignatureCheck {
    SignatureCheck() = default;
    explicit SignatureCheck(SignatureVerdict v) : verdict(v) {}

    SignatureVerdict verdict = SignatureVerdict::Missing;
    std::uint64_t keyId = 0;    // the key the signature names, once it could be read
    std::string trustedComment; // the signer's comment, once it is known to be theirs
    bool valid() const { return verdict == SignatureVerdict::Valid; }
};

// The public keys whose signatures this program accepts on update archives: the key files
// ("*.pub", see ReleaseKey) of a folder, which for a program is its resources/release-keys/, so
// the keys come with each release and a signed update may change them. A program that ships no
// key installs no update.
//
// Immutable once loaded; may be used from any number of threads at once.
class TrustedReleaseKeys {
public:
    // The keys of the "*.pub" files in folder, in name order. A missing folder holds no key;
    // files that hold no key are named by unreadableFiles() and otherwise left out.
    static TrustedReleaseKeys load(const std::string& folder);
    // The given keys (tests, fuzzing).
    explicit TrustedReleaseKeys(std::vector<ReleaseKey> keys = {});

    bool empty() const { return m_keys.empty(); }
    const std::vector<ReleaseKey>& keys() const { return m_keys; }
    const std::vector<std::string>& unreadableFiles() const { return m_unreadable; }
    const ReleaseKey* find(std::uint64_t id) const;

    // Whether a signature file's text was made by a trusted key, before its archive has come:
    // the key is trusted and the global signature is valid. Valid says nothing yet about the
    // archive.
    SignatureCheck checkSignature(std::string_view signatureText) const;
    // Whether archive is exactly the file that a trusted key signed: checkSignature(), then the
    // signature over the archive's bytes (legacy form) or their BLAKE2b-512 hash (prehashed).
    // An empty signatureText is Missing.
    SignatureCheck check(std::string_view signatureText, std::string_view archive) const;

private:
    std::vector<ReleaseKey> m_keys;
    std::vector<std::string> m_unreadable;
};

// The folder of trusted keys below a resources folder: resources/release-keys.
std::string releaseKeysFolder(const std::string& resourcesFolder);

} // namespace tastoria
