#pragma once

#include <string>
#include <vector>

namespace tastoria::test {

// A throw-away minisign key pair of a test's own, made and used with the minisign program, so
// the signatures the tests check are the ones operators make. Throws when minisign fails.
class ReleaseSigner {
public:
    // Makes the pair in folder (`minisign -G -W`): name.pub and name.key.
    explicit ReleaseSigner(const std::string& folder, const std::string& name = "release");

    const std::string& publicKeyPath() const { return m_publicKey; }
    // The public key file's text.
    std::string publicKey() const;
    // The key's id as minisign names it in the public key file's comment.
    std::string keyId() const;

    // Signs file (`minisign -S`, prehashed unless legacy) with trustedComment (minisign's own
    // when empty) into signaturePath (file + ".minisig" when empty); the signature file's text.
    std::string sign(const std::string& file, bool legacy = false,
                     const std::string& trustedComment = {},
                     const std::string& signaturePath = {}) const;

private:
    std::string m_publicKey;
    std::string m_secretKey;
};

// Runs minisign with these arguments (standard input and output closed); its exit code.
int runMinisign(const std::vector<std::string>& arguments);

} // namespace tastoria::test
