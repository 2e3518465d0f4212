// Update archives are installed only when signed by a trusted key: the signatures minisign makes
// (both forms) pass, and everything else is refused for its own reason.
#include "net/release_signature.h"
#include "net/trusted_release_keys.h"
#include "support/release_signer.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::ReleaseSigner;

TrustedReleaseKeys trusting(const ReleaseSigner& signer) {
    return TrustedReleaseKeys({*ReleaseKey::parse(signer.publicKey())});
}

class ReleaseSignatureTest : public ::testing::Test {
protected:
    test::TempDir dir;
    ReleaseSigner signer{dir.path(), "ours"};
    const std::string archive = dir.file("temp.zip");
    const std::string bytes = "PK\3\4 an update archive " + std::string(5000, 'x');

    void SetUp() override { test::writeFile(archive, bytes); }
};

TEST_F(ReleaseSignatureTest, BothFormsThatMinisignWritesAreValid) {
    const TrustedReleaseKeys keys = trusting(signer);
    for (const bool legacy : {false, true}) {
        const std::string text = signer.sign(archive, legacy, "release 1000.5");
        const std::optional<ReleaseSignature> signature = ReleaseSignature::parse(text);
        ASSERT_TRUE(signature) << text;
        EXPECT_EQ(signature->form(),
                  legacy ? ReleaseSignature::Form::Legacy : ReleaseSignature::Form::Prehashed);
        const SignatureCheck check = keys.check(text, bytes);
        EXPECT_EQ(check.verdict, SignatureVerdict::Valid) << legacy;
        EXPECT_EQ(keyIdText(check.keyId), signer.keyId());
        EXPECT_EQ(check.trustedComment, "release 1000.5");
        EXPECT_TRUE(keys.checkSignature(text).valid());
    }
}

TEST_F(ReleaseSignatureTest, RefusesEverythingElseForItsOwnReason) {
    const ReleaseSigner stranger(dir.path(), "stranger");
    const std::string ours = signer.sign(archive, false, "release 1000.5");
    const std::string legacy = signer.sign(archive, true, "release 1000.5", dir.file("l.minisig"));
    const std::string theirs = stranger.sign(archive, false, {}, dir.file("theirs.minisig"));
    std::string commentChanged = ours;
    commentChanged.replace(commentChanged.find("1000.5"), 6, "1000.9");
    std::string changed = bytes;
    changed[30] ^= 1;
    struct Case {
        const char* what;
        TrustedReleaseKeys keys;
        std::string signature;
        std::string archive;
        SignatureVerdict verdict;
    } cases[] = {
        {"no key trusted", TrustedReleaseKeys(), ours, bytes, SignatureVerdict::NoTrustedKeys},
        {"no signature", trusting(signer), "", bytes, SignatureVerdict::Missing},
        {"an error page", trusting(signer), "<html>404</html>", bytes,
         SignatureVerdict::Unreadable},
        {"a foreign key", trusting(signer), theirs, bytes, SignatureVerdict::UnknownKey},
        {"another archive", trusting(signer), ours, changed, SignatureVerdict::ArchiveChanged},
        {"another archive, legacy", trusting(signer), legacy, changed,
         SignatureVerdict::ArchiveChanged},
        {"a cut archive", trusting(signer), ours, bytes.substr(0, 100),
         SignatureVerdict::ArchiveChanged},
        {"an altered trusted comment", trusting(signer), commentChanged, bytes,
         SignatureVerdict::CommentChanged},
    };
    for (const Case& c : cases) {
        const SignatureCheck check = c.keys.check(c.signature, c.archive);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_TRUE(check.trustedComment.empty()) << c.what;
    }
    EXPECT_EQ(keyIdText(trusting(signer).check(theirs, bytes).keyId), stranger.keyId());
}

// Files as minisign writes them (key id 43D032020A4EB0DF), and alterations of their shape.
TEST(ReleaseSignatureFormat, ReadsOnlyWellFormedFiles) {
    const std::string signatureLine =
        "RUTfsE4KAjLQQ36xqYNM1MMAZKk40zF6fFTU9m39lN5o6JuG7n1ccgc1wnDNM6S9k7546HEY3ZWJnvIwQh6q8N/"
        "4MsmJmGl4yAM=";
    const std::string good = "untrusted comment: signature from minisign secret key\n" +
                             signatureLine +
                             "\ntrusted comment: timestamp:1 file:f.bin\n"
                             "6fGKjnaFu/7vfcv/6ukEqlEbaxpc/"
                             "UUYxEwrITufP4DhluYSr0yVknLjINV+MP365AvvxVtj2qvCSQX/pQRbBQ==\n";
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    const std::optional<ReleaseSignature> read = ReleaseSignature::parse(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(keyIdText(read->keyId()), "43D032020A4EB0DF");
    EXPECT_EQ(read->form(), ReleaseSignature::Form::Prehashed); // "ED"
    EXPECT_EQ(read->trustedComment(), "timestamp:1 file:f.bin");
    struct Case {
        std::string text;
        bool read;
    } signatures[] = {
        {replaced(good, "\n", "\r\n"), true},
        {good + "\n\n", true},
        {good.substr(0, good.size() - 1), true}, // no last line end
        {good + "more\n", false},
        {replaced(good, "\n", "\r"), false},
        {replaced(good, "untrusted comment: ", "comment: "), false},
        {replaced(good, "trusted comment: timestamp", "timestamp"), false},
        {replaced(good, "RUTf", "RWTf"), true},   // "Ed", the legacy form
        {replaced(good, "RUTf", "RVTf"), false},  // "EU": neither
        {replaced(good, "RUTf", "RU Tf"), false}, // a blank inside the base64
        {replaced(good, "pQRbBQ==", "pQRbBQ="), false},
        {replaced(good, "4MsmJmGl4yAM=", "4MsmJmGl4yAMAAAA"), false}, // a byte too many
        {good.substr(0, good.find("trusted comment:")), false},
        {std::string("untrusted comment: x\n\0\n", 23), false},
        {"", false},
        {good + std::string(ReleaseSignature::kFileLimit, '\n'), false},
    };
    for (const Case& c : signatures) {
        EXPECT_EQ(ReleaseSignature::parse(c.text).has_value(), c.read) << c.text;
    }

    const std::string key = "untrusted comment: minisign public key 43D032020A4EB0DF\n"
                            "RWTfsE4KAjLQQ0kTgoqFzP7abK65B/KcteV3wbxWSKy4WA1U/RWF64DQ\n";
    ASSERT_TRUE(ReleaseKey::parse(key));
    EXPECT_EQ(keyIdText(ReleaseKey::parse(key)->id()), "43D032020A4EB0DF");
    const Case keys[] = {
        {replaced(key, "\n", "\r\n"), true},
        {key.substr(key.find("RWT")), true}, // the bare key, as `minisign -P` takes it
        {key + "RWTf\n", false},
        {replaced(key, "RWTf", "RUTf"), false}, // "ED" is no key algorithm
        {replaced(key, "64DQ", "64D"), false},
        // A secret key file is never a public key.
        {"untrusted comment: minisign encrypted secret key\n"
         "RWQAAEIyAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA37BOCgIy0EMGjDGD"
         "5rClv2EzJcDvIGDpd46ikL3tcaKoW1qGg03BUkkTgoqFzP7abK65B/KcteV3wbxWSKy4WA1U/RWF64DQAAAAAAAA"
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n",
         false},
        {"untrusted comment: only\n", false},
    };
    for (const Case& c : keys) {
        EXPECT_EQ(ReleaseKey::parse(c.text).has_value(), c.read) << c.text;
    }
}

TEST(TrustedReleaseKeys, TakesThePublicKeyFilesOfAFolderAndNamesTheOthers) {
    test::TempDir dir;
    const ReleaseSigner first(dir.path(), "b-first");
    const ReleaseSigner second(dir.path(), "a-second");
    test::writeFile(dir.file("broken.pub"), "untrusted comment: nothing\n");
    const TrustedReleaseKeys keys = TrustedReleaseKeys::load(dir.path()); // *.key files ignored
    ASSERT_EQ(keys.keys().size(), 2u);
    EXPECT_EQ(keys.keys()[0].id(), ReleaseKey::parse(second.publicKey())->id());
    EXPECT_EQ(keys.unreadableFiles(), std::vector<std::string>{"broken.pub"});
    EXPECT_TRUE(TrustedReleaseKeys::load(dir.file("missing")).empty());
}

} // namespace
} // namespace tastoria
