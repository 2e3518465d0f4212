#include "cli/cli_run.h"
#include "net/recording_server.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::RecordingServer;
using test::runCli;

TEST(UpdateCheckCommand, PrintsTheOfferedVersionItsNumberAndWhetherItIsNewer) {
    test::TempDir home;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
    struct Case {
        std::string number;
        std::vector<std::string> lines;
    } cases[] = {
        {"1000.5", {"version: 4.0.4 正式版", "number: 1000.5", "newer: yes"}},
        {"1000.4.17", {"version: 4.0.4 正式版", "number: 1000.4", "newer: no"}},
        {"", {"version: 4.0.4 正式版", "number: 0", "newer: no"}},
    };
    for (const Case& c : cases) {
        RecordingServer server(RecordingServer::okReply(
            gbk("[Update]\r\ndna=4.0.4 正式版\r\ndna1=") + c.number + "\r\n"));
        const test::CliResult result = runCli("update-check --server " + server.url(""));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.lines(), c.lines);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_TRUE(server.requests()[0].starts_with("GET /RJ/wolnt/Update.htm HTTP/1.1\r\n"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path())); // nothing written
}

TEST(UpdateCheckCommand, AFailedCheckPrintsTheFailureMessageAndExitsWith1) {
    test::TempDir home;
    test::ScopedEnv homeEnv("TASTORIA_HOME", home.path());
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
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(runCli("update-check extra").exitCode, 2);
}

} // namespace
} // namespace tastoria
