// The score server from the shell, against a real tastoria-server on 127.0.0.1: upload, the
// operator's approval, the listing and the download on another machine's data directory.
#include "cli/cli_run.h"
#include "library/library_fixture.h"
#include "server/server_process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::runCli;

// Each test gets a freshly initialised server data directory, a server process serving it on a
// local port, a small score text, and two separate client data directories. Uploads run in
// uploader and listing and downloads run in listener, so a download can never find the file the
// upload read.
class ServerCommandsTest : public ::testing::Test {
protected:
    // init has to run on the data directory before the server process starts on it. The address is
    // built from the port the process reports, so it only points at a server when listening()
    // held.
    ServerCommandsTest() {
        EXPECT_EQ(server::test::runServerCommand("init " + data).exitCode, 0);
        server = std::make_unique<server::test::ServerProcess>(data, temp.file("serve.err"));
        EXPECT_TRUE(server->listening()) << server->errorText();
        address = "http://127.0.0.1:" + std::to_string(server->port());
        // Carriage-return line ending and a parenthesised group; the same file is later built
        // locally as the reference for the downloaded bytes.
        test::writeFile(temp.file("song.txt"), "qwe rty\r\n(asd)");
        std::filesystem::create_directories(uploader);
        std::filesystem::create_directories(listener);
    }

    // tastoria-cli in the data directory home with these arguments.
    test::CliResult cli(const std::string& home, const std::string& arguments) {
        // TASTORIA_HOME is set only while this call runs, so each invocation reads and writes the
        // data directory passed as home.
        test::ScopedEnv homeEnv("TASTORIA_HOME", home);
        return runCli(arguments);
    }

    // Name and author are single-quoted so one argument can hold spaces. more goes before the
    // score path; when empty it adds only blanks.
    test::CliResult upload(const std::string& name, const std::string& author,
                           const std::string& more = {}) {
        return cli(uploader, "upload --name '" + name + "' --author '" + author + "' --server " +
                                 address + " " + more + " " + temp.file("song.txt"));
    }

    // Reads the waiting uploads straight from the data directory with the server command, not over
    // HTTP.
    std::string pending() { return server::test::runServerCommand("pending " + data).out; }

    // The checksum of the pending upload whose line holds words.
    std::string pendingChecksum(const std::string& words) {
        const std::string waiting = pending();
        // If words is missing, the EXPECT fails and the first 32 characters of the whole text come
        // back. A checksum that is never listed then fails the later comparisons.
        const std::size_t at = waiting.find(words);
        EXPECT_NE(at, std::string::npos) << waiting;
        // For a match on the first line, rfind gives npos, and npos + 1 wraps to 0 for
        // std::size_t, so the line start is still right. The line is taken to begin with the
        // 32-character checksum.
        const std::size_t lineStart = at == std::string::npos ? 0 : waiting.rfind('\n', at) + 1;
        return waiting.substr(lineStart, 32);
    }

    // temp is declared first because members are built in declaration order, and data, uploader
    // and listener call temp.file.
    test::TempDir temp;
    const std::string data = temp.file("server");
    const std::string uploader = temp.file("uploader");
    const std::string listener = temp.file("listener");
    // Held by pointer because it can only be started in the constructor body, after init has run.
    std::unique_ptr<server::test::ServerProcess> server;
    std::string address;
};

// The three standard-output replies of an upload: content newly taken, content already waiting,
// and content already published.
const std::string kTaken = "曲谱上传成功，请等待管理员审核转正！    \n";
const std::string kPending = "已经有用户向服务器提交了相同内容的曲谱，请等待审核！   \n";
const std::string kPublished = "服务器曲谱库中已经存在相同内容的曲谱！   \n";

TEST_F(ServerCommandsTest, AnUploadIsApprovedListedAndDownloadedByteForByte) {
    test::CliResult sent = upload("月光", "小明");
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(sent.out, kTaken);
    // Progress text goes to standard error, not to the output the replies are compared with.
    EXPECT_NE(sent.err.find("55% 正在准备提交数据..."), std::string::npos);
    // The same score again waits already; another nickname is another score; another category
    // alone is the same score.
    EXPECT_EQ(upload("月光", "小明").out, kPending);
    // A different author makes different content, so this is a new waiting upload.
    EXPECT_EQ(upload("月光", "小红").exitCode, 0);
    test::CliResult sameScore = upload("月光", "小明", "--category 高难欣赏");
    EXPECT_EQ(sameScore.exitCode, 1);
    EXPECT_EQ(sameScore.out, kPending);
    // Uploading leaves no settings file and no dat folder in the uploader's data directory.
    EXPECT_FALSE(std::filesystem::exists(uploader + "/User.ini"));
    EXPECT_FALSE(std::filesystem::exists(uploader + "/dat"));

    // Not listed before the approval.
    EXPECT_EQ(cli(listener, "library --server " + address).out, "曲谱库中共有 0 个曲谱\n");
    // A waiting line reads name / author / category. The first upload had no --category, and this
    // category is what it got.
    const std::string checksum = pendingChecksum("月光 / 小明 / 普通单音");
    ASSERT_EQ(server::test::runServerCommand("approve " + data + " " + checksum).exitCode, 0);
    // Once approved, the same content is reported as published rather than waiting.
    EXPECT_EQ(upload("月光", "小明").out, kPublished);

    const test::CliResult listed = cli(listener, "library --server " + address);
    // Listing columns: checksum, name, author, where the score is, category; then the count line.
    EXPECT_EQ(listed.lines(), (std::vector<std::string>{checksum + "\t月光\t小明\t网络\t普通单音",
                                                        "曲谱库中共有 1 个曲谱"}));
    const test::CliResult fetched = cli(listener, "download " + checksum + " --server " + address);
    ASSERT_EQ(fetched.exitCode, 0) << fetched.err;
    EXPECT_EQ(fetched.out, listener + "/vkb/月光.vkb\n");
    // The downloaded file must equal a local build of the same text with the same author and
    // category.
    ASSERT_EQ(cli(uploader, "build --text " + temp.file("song.txt") +
                                " --author 小明 --category 普通单音 -o " + temp.file("built.vkb"))
                  .exitCode,
              0);
    EXPECT_EQ(test::readFile(listener + "/vkb/月光.vkb"), test::readFile(temp.file("built.vkb")));
    // Local now: listed as such, and not downloaded again.
    EXPECT_EQ(cli(listener, "library --server " + address).lines().at(0),
              checksum + "\t月光\t小明\t本地\t普通单音");
    // Once the score is local, a second download exits with 1.
    const test::CliResult again = cli(listener, "download " + checksum + " --server " + address);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.out, "下载失败\n");
}

TEST_F(ServerCommandsTest, WhatTheWindowWouldRefuseIsNotSent) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string out;
    };
    const std::string song = temp.file("song.txt");
    const std::string badName = "请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！   \n";
    // Refusals exit 1 with a message. The eleven-character name exits 2 with no output. The last
    // case has no --server and no setting.
    const Case cases[] = {
        {"--name 'a?b' --author x --server " + address + " " + song, 1, badName},
        {"--name 'a\\b' --author x --server " + address + " " + song, 1, badName},
        {"--name a --server " + address + " " + song, 1, "曲谱名称和作者昵称不能为空！   \n"},
        {"--name 一二三四五六七八九十一 --author x --server " + address + " " + song, 2, ""},
        {"--name a --author x " + song, 1,
         "还没有设置曲谱服务器，曲谱没有上传。请在 User.ini 的 [服务器] 一节写上 曲谱=服务器地址 "
         "再试。   \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const test::CliResult result = cli(uploader, "upload " + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    // Nothing reached the server in any case.
    EXPECT_EQ(pending(), "");
}

TEST_F(ServerCommandsTest, TheSettingNamesTheServerAndTheOptionWins) {
    ASSERT_EQ(upload("星星", "Kim").exitCode, 0);
    const std::string checksum = pendingChecksum("星星 / Kim");
    ASSERT_EQ(server::test::runServerCommand("approve " + data + " " + checksum).exitCode, 0);
    // The setting holds host and port without a scheme, written as GBK.
    test::writeFile(listener + "/User.ini",
                    gbk("[服务器]\r\n曲谱=127.0.0.1:" + std::to_string(server->port()) + "\r\n"));
    // One score line plus the count line.
    EXPECT_EQ(cli(listener, "library").lines().size(), 2u);
    // An explicit --server overrides the setting; nothing listens on port 1, so the listing shows
    // zero scores.
    EXPECT_EQ(cli(listener, "library --server http://127.0.0.1:1").lines(),
              std::vector<std::string>{"曲谱库中共有 0 个曲谱"});
    const test::CliResult unknown = cli(listener, "download 0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "下载失败\n");
    // A download without a checksum is a usage error.
    EXPECT_EQ(cli(listener, "download").exitCode, 2);
}

} // namespace
} // namespace tastoria
