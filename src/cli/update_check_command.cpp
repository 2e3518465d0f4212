// tastoria-cli update-check: the update check of the window, printed.
#include "base/paths.h"
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "net/http_client.h"
#include "net/release_key.h"
#include "net/reply_headers.h"
#include "net/service_addresses.h"
#include "net/trusted_release_keys.h"
#include "net/update_page.h"
#include "text/gbk.h"

#include <charconv>
#include <ostream>

namespace tastoria::cli {
namespace {

// The shortest decimal form that reads back as the same number: 1000.4, 1000.5, 0.
std::string numberText(double number) {
    // to_chars with no format gives the shortest round-trip form. If it fails, the six-decimal
    // to_string form is used instead.
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, number);
    return ec == std::errc() ? std::string(text, end) : std::to_string(number);
}

// Whether the offered archive's signature (its address + ".minisig") is a trusted key's: the
// "signed: " line. The archive itself is checked when the program downloads it.
std::string signedLine(HttpClient& http, const UpdatePage& page, const std::string& pageUrl,
                       const TrustedReleaseKeys& keys) {
    // With no trusted keys the signature is not even fetched.
    if (keys.empty()) {
        return "no, this program trusts no release key and installs no updates";
    }
    // The page's archive is resolved against pageUrl. Without an address there is nothing to
    // fetch.
    const std::optional<std::string> archiveUrl = page.archiveUrlFrom(pageUrl);
    if (!archiveUrl) {
        return "no, the page names no archive this program may download (rd2 must be a path on "
               "the update server or an https:// address)";
    }
    std::string headers;
    // The reply headers are collected so that a failed reply can be told apart from a signature.
    std::string signature =
        http.fetchPage(*archiveUrl + ".minisig", {}, {}, {}, {}, {}, {}, 0, &headers);
    // The body of a non-success reply is dropped, so an error page is never checked as if it were
    // a signature.
    if (!isSuccessReply(headers)) {
        signature.clear();
    }
    const SignatureCheck check = keys.checkSignature(signature);
    const std::string key = keyIdText(check.keyId);
    // Each verdict gives one line. A changed comment and a changed archive share the "altered"
    // wording.
    switch (check.verdict) {
    case SignatureVerdict::Valid:
        return "yes, by trusted key " + key + " (trusted comment: " + check.trustedComment + ")";
    case SignatureVerdict::NoTrustedKeys:
        return "no, this program trusts no release key and installs no updates";
    case SignatureVerdict::Missing:
        return "no, the server offers no signature for " + *archiveUrl;
    case SignatureVerdict::Unreadable:
        return "no, " + *archiveUrl + ".minisig is not a minisign signature";
    case SignatureVerdict::UnknownKey:
        return "no, signed by key " + key + ", which this program does not trust";
    case SignatureVerdict::CommentChanged:
    case SignatureVerdict::ArchiveChanged:
        return "no, the signature by key " + key + " has been altered";
    }
    // Reached only for a verdict value outside the enumerators handled above.
    return "no";
}

// Returns kExitUsage for bad words or any positional, and kExitFailure when there is no server or
// no page. Otherwise it returns kExitOk, unless writing to out fails.
int runUpdateCheck(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliArguments> args =
        CliArguments::parse(words, {"--server", "--keys"}, {}, error);
    if (!args || !args->positionals().empty()) {
        err << "tastoria-cli update-check: " << (args ? "no file is given to this command" : error)
            << "\n";
        return kExitUsage;
    }
    // A given --server wins over the configured Updates address. An empty result means neither
    // names a server.
    const std::string server = args->value("--server")
                                   ? normalisedServiceAddress(*args->value("--server"))
                                   : serviceAddress(NetworkService::Updates);
    if (server.empty()) {
        err << "tastoria-cli update-check: no update server: give --server URL or set 升级 in "
               "section [服务器] of User.ini\n";
        return kExitFailure;
    }
    // Keys come from --keys DIR, else resources/release-keys. Files that hold no key are reported,
    // but the check goes on without them.
    const TrustedReleaseKeys keys = TrustedReleaseKeys::load(
        args->value("--keys") ? *args->value("--keys") : releaseKeysFolder(resourcesDirectory()));
    for (const std::string& file : keys.unreadableFiles()) {
        err << "tastoria-cli update-check: " << file << " holds no minisign public key\n";
    }
    HttpClient http;
    // The update page is fetched from kUpdatePagePath under the server address.
    const std::string pageUrl = server + std::string(kUpdatePagePath);
    const UpdatePage page = UpdatePage::read(http.fetchPage(pageUrl));
    if (page.failed()) {
        err << "联接服务器失败，请检查网络或与软件作者联系！    \n";
        return kExitFailure;
    }
    // Since C++17 the chained << is evaluated left to right, so signedLine's second request runs
    // only after the first three lines are written. The page's version is GBK and is printed as
    // UTF-8.
    out << "version: " << gbkToUtf8(page.version) << "\n"
        << "number: " << numberText(page.offeredNumber()) << "\n"
        << "newer: " << (page.isNewerThan(ownVersionText()) ? "yes" : "no") << "\n"
        << "signed: " << signedLine(http, page, pageUrl, keys) << "\n";
    out.flush();
    // A failed write to out turns into kExitFailure.
    return out ? kExitOk : kExitFailure;
}

// Registers the command under "update-check" with its synopsis, summary, help text and runner.
const CommandRegistration registration{{
    "update-check",
    "[--server URL] [--keys DIR]",
    "ask the update server whether a newer version is offered",
    "Fetches the update page as the window's update check does, from --server URL or else\n"
    "the update server of User.ini (section [服务器], key 升级) or resources/services.ini, and\n"
    "prints the version it offers (\"version: \"), its number as the program reads it\n"
    "(\"number: \"), whether it is newer than this program's own (\"newer: yes\" or\n"
    "\"newer: no\") and whether its archive is signed by a key this program trusts (\"signed:\n"
    "yes, by trusted key ID\" or \"signed: no, \" and why): the signature at the archive's\n"
    "address + \".minisig\", checked against the minisign public keys (*.pub) of\n"
    "resources/release-keys, or of --keys DIR (to check a release against your own key\n"
    "before you offer it). The program installs only releases signed so; the archive itself\n"
    "is checked when it is downloaded. When the server gives no update page it prints the\n"
    "window's failure message and exits with 1. Nothing is written.\n",
    runUpdateCheck,
}};

} // namespace
} // namespace tastoria::cli
