// The signature check of a 20 MB update archive, as the program makes it before it hands over
// and the updater again before it changes anything: the archive file mapped, then checked
// against its minisign signature (key trusted, trusted comment, archive), in both forms minisign
// writes. The goal is under 100 ms a check. The archive is random bytes (a release archive hardly
// compresses) in a private temporary folder, signed here with libsodium in minisign's format;
// the tests check that format against minisign's own files.
#include "base/mapped_file.h"
#include "net/trusted_release_keys.h"
#include "text/file_bytes.h"
#include "text/private_folder.h"

#include <benchmark/benchmark.h>
#include <random>
#include <sodium.h>
#include <string>

namespace {

using namespace tastoria;

constexpr std::size_t kArchiveBytes = std::size_t{20} << 20;

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating zero
    return text;
}

struct SignedArchive {
    PrivateFolder folder;
    std::string archive = folder.file("temp.zip");
    std::string prehashed; // the signature files' texts
    std::string legacy;
    TrustedReleaseKeys keys;
};

// A signature file over message (the archive, or its hash) with the given algorithm bytes.
std::string signatureFile(const char* algorithm, std::string_view message,
                          const unsigned char* keyId, const unsigned char* secretKey) {
    unsigned char line[2 + 8 + crypto_sign_BYTES] = {static_cast<unsigned char>(algorithm[0]),
                                                     static_cast<unsigned char>(algorithm[1])};
    std::copy(keyId, keyId + 8, line + 2);
    crypto_sign_detached(line + 10, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secretKey);
    const std::string comment = "timestamp:1 file:temp.zip";
    std::string global(reinterpret_cast<const char*>(line + 10), crypto_sign_BYTES);
    global += comment;
    unsigned char globalSignature[crypto_sign_BYTES];
    crypto_sign_detached(globalSignature, nullptr,
                         reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                         secretKey);
    return "untrusted comment: signature from minisign secret key\n" + base64(line, sizeof line) +
           "\ntrusted comment: " + comment + "\n" +
           base64(globalSignature, sizeof globalSignature) + "\n";
}

const SignedArchive& signedArchive() {
    static const SignedArchive* made = [] {
        auto* archive = new SignedArchive;
        if (sodium_init() < 0) {
            return archive;
        }
        std::string bytes(kArchiveBytes, '\0');
        std::mt19937_64 random(2026);
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        writeFileAtomically(archive->archive, bytes);
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(publicKey, secretKey);
        const unsigned char keyId[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        unsigned char keyLine[2 + 8 + crypto_sign_PUBLICKEYBYTES] = {'E', 'd'};
        std::copy(keyId, keyId + 8, keyLine + 2);
        std::copy(publicKey, publicKey + sizeof publicKey, keyLine + 10);
        archive->keys = TrustedReleaseKeys(
            {*ReleaseKey::parse("untrusted comment: bench\n" + base64(keyLine, sizeof keyLine))});
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size(), nullptr, 0);
        archive->prehashed =
            signatureFile("ED", std::string_view(reinterpret_cast<const char*>(hash), sizeof hash),
                          keyId, secretKey);
        archive->legacy = signatureFile("Ed", bytes, keyId, secretKey);
        return archive;
    }();
    return *made;
}

void checkArchive(benchmark::State& state, bool legacy) {
    const SignedArchive& archive = signedArchive();
    const std::string& signature = legacy ? archive.legacy : archive.prehashed;
    for (auto _ : state) {
        const std::optional<MappedFile> mapped = MappedFile::open(archive.archive);
        if (!mapped || !archive.keys.check(signature, mapped->bytes()).valid()) {
            state.SkipWithError("the archive did not check out");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kArchiveBytes));
}

void prehashedSignature(benchmark::State& state) {
    checkArchive(state, false);
}

void legacySignature(benchmark::State& state) {
    checkArchive(state, true);
}

} // namespace

BENCHMARK(prehashedSignature)->Unit(benchmark::kMillisecond);
BENCHMARK(legacySignature)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
