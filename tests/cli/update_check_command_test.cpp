/*
 * Runs tastoria-cli update-check against servers that return a prepared update page, or against a
 * real score server. It checks the four printed lines: the offered version, its number, whether it
 * is newer, and whether the offered archive carries a signature from a key in the --keys folder.
 * RecordingServer answers each request through a reply or a handler and keeps every request, so
 * the tests can count and inspect what was asked. TASTORIA_HOME points at a temporary directory
 * throughout, which lets the tests check what was written there.
 */
#include "cli/cli_run.h"
#include "net/recording_server.h"
#include "server/server_process.h"
#include "support/release_signer.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::RecordingServer;
using test::runCli;

// The last line whenever the --keys folder holds no key.
const std::string kNoKey = "signed: no, this program trusts no release key and installs no updates";

TEST(UpdateCheckCommand, PrintsTheOfferedVersionItsNumberAndWhetherItIsNewer) {
    test::TempDir home;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
    struct Case {
        std::string number;
        std::vector<std::string> lines;
    } cases[] = {
        {"1000.5", {"version: 4.0.4 正式版", "number: 1000.5", "newer: yes", kNoKey}},
        {"1000.4.17", {"version: 4.0.4 正式版", "number: 1000.4", "newer: no", kNoKey}},
        {"", {"version: 4.0.4 正式版", "number: 0", "newer: no", kNoKey}},
    };
    for (const Case& c : cases) {
        // Only the page text is converted to GBK; the number is plain ASCII and passes through
        // unchanged.
        RecordingServer server(RecordingServer::okReply(
            gbk("[Update]\r\ndna=4.0.4 正式版\r\ndna1=") + c.number + "\r\n"));
        // A folder without keys, whatever keys this build was given.
        const test::CliResult result =
            runCli("update-check --keys " + home.file("none") + " --server " + server.url(""));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.lines(), c.lines);
        // Exactly one request per check, for the update page.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_TRUE(server.requests()[0].starts_with("GET /RJ/wolnt/Update.htm HTTP/1.1\r\n"));
    }
    // Nothing is written to the home directory.
    EXPECT_TRUE(std::filesystem::is_empty(home.path())); // nothing written
}

// Whether the offered release is signed by a key this program trusts, from its signature alone.
TEST(UpdateCheckCommand, SaysWhetherTheOfferedReleaseIsSignedByATrustedKey) {
    test::TempDir home;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("keys"));
    // Only ours keeps its key in the keys folder given to the command, so stranger's signature is
    // checked but not trusted.
    const test::ReleaseSigner ours(dir.file("keys"), "ours");
    const test::ReleaseSigner stranger(dir.path(), "stranger");
    test::writeFile(dir.file("a.zip"), "PK\3\4 archive");
    // The trusted comment given here appears in the verdict of the first case.
    const std::string signedByUs = ours.sign(dir.file("a.zip"), false, "Tastoria 1000.5");
    const std::string signedByThem = stranger.sign(dir.file("a.zip"), false, {}, dir.file("t.sig"));
    const std::string theirId = stranger.keyId();
    struct Case {
        std::string rd2;
        std::optional<std::string> signature;
        std::string line;
    } cases[] = {
        {"/u/a.zip", signedByUs,
         "signed: yes, by trusted key " + ours.keyId() + " (trusted comment: Tastoria 1000.5)"},
        {"/u/a.zip", signedByThem,
         "signed: no, signed by key " + theirId + ", which this program does not trust"},
        {"/u/a.zip", std::nullopt, "signed: no, the server offers no signature for "},
        {"/u/a.zip", "<html>hello</html>", "signed: no, "},
        {"http://elsewhere.example/a.zip", signedByUs,
         "signed: no, the page names no archive this program may download"},
    };
    for (const Case& c : cases) {
        // The page names rd2 as the archive. The signature is fetched at that path plus
        // ".minisig", and everything else gets 404. A nullopt signature therefore falls through to
        // 404, and the absolute URL on another host is refused before any signature fetch.
        RecordingServer server([&c](const std::string& request) -> std::optional<std::string> {
            if (request.starts_with("GET /RJ/wolnt/Update.htm ")) {
                return RecordingServer::reply(
                    "[Update]\r\ndna=4.0.4\r\ndna1=1000.5\r\nrd2=" + c.rd2 + "\r\n");
            }
            if (request.starts_with("GET /u/a.zip.minisig ") && c.signature) {
                return RecordingServer::reply(*c.signature);
            }
            return RecordingServer::reply("", {}, "404 Not Found");
        });
        const test::CliResult result =
            runCli("update-check --keys " + dir.file("keys") + " --server " + server.url(""));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Signature checks never fail the command; the verdict is always the fourth line.
        ASSERT_EQ(result.lines().size(), 4u) << result.out;
        EXPECT_TRUE(result.lines()[3].starts_with(c.line)) << result.lines()[3];
    }
}

TEST(UpdateCheckCommand, AFailedCheckPrintsTheFailureMessageAndExitsWith1) {
    test::TempDir home;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
    // A page without an [Update] section counts as a failed check: message on standard error,
    // nothing on standard output.
    RecordingServer server(RecordingServer::okReply("<html>no page</html>"));
    const test::CliResult failed = runCli("update-check --server " + server.url(""));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "联接服务器失败，请检查网络或与软件作者联系！    \n");

    // Without --server the update server of User.ini is asked; without one nothing is.
    EXPECT_EQ(runCli("update-check").exitCode, 1);
    ASSERT_TRUE(
        writeProfileString(home.file("User.ini"), gbk("服务器"), gbk("升级"), server.url("")));
    EXPECT_EQ(runCli("update-check").exitCode, 1);
    // Two requests in all, the explicit check and the one from the setting, so the run without a
    // setting made none.
    EXPECT_EQ(server.requests().size(), 2u);
    // An extra argument is a usage error.
    EXPECT_EQ(runCli("update-check extra").exitCode, 2);
}

} // namespace
} // namespace tastoria

namespace tastoria {
namespace {

// A score server that answers but has published no release yet is no failed connection.
TEST(UpdateCheckCommand, AServerWithoutAReleaseOffersNothingNewer) {
    test::TempDir temp;
    // The home directory is a subdirectory that was never created.
    test::ScopedEnv homeEnv("TASTORIA_HOME", temp.file("home"));
    ASSERT_EQ(server::test::runServerCommand("init " + temp.file("data")).exitCode, 0);
    server::test::ServerProcess server(temp.file("data"), temp.file("serve.err"));
    ASSERT_TRUE(server.listening()) << server.errorText();
    const test::CliResult result = runCli("update-check --keys " + temp.file("no-keys") +
                                          " --server http://127.0.0.1:" +
                                          std::to_string(server.port()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.lines().size(), 4u) << result.out;
    // With no release published, the number reads 0 and it is not newer, and no connection failure
    // is reported.
    EXPECT_EQ(result.lines()[1], "number: 0");
    EXPECT_EQ(result.lines()[2], "newer: no");
    EXPECT_EQ(result.err.find("联接服务器失败"), std::string::npos) << result.err;
}

} // namespace
} // namespace tastoria
