// The score server as a process on 127.0.0.1: what the clients see, what the operator's commands
// do, and that nothing is stored or lost where it must not be.
#include "library/server_file_name.h"
#include "server/endpoints/upload_form.h"
#include "server/raw_connection.h"
#include "server/server_process.h"
#include "server/upload_request.h"
#include "text/gbk.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tastoria::server::test {
namespace {

// Each test gets a fresh store in its own temporary folder, made by the init command in SetUp, and
// reaches the server only through its HTTP client and its command line, as a club's client and its
// operator do.
class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(runServerCommand("init " + data()).exitCode, 0); }

    std::string data() const { return m_temp.file("data"); }

    // A failed start is reported with the server's report on standard output and its standard
    // error, but the object is returned either way, so each test decides what to do with a server
    // that is not listening.
    std::unique_ptr<ServerProcess> serve() {
        auto server = std::make_unique<ServerProcess>(data(), m_temp.file("serve.err"));
        EXPECT_TRUE(server->listening()) << server->output() << server->errorText();
        return server;
    }

    // Publishes a score through an upload and an approval, as a club's library fills.
    void publish(ServerProcess& server, const BuiltScoreFile& file, const std::string& name) {
        // ASSERT in this void helper returns only from the helper, so a test that calls it goes on
        // after a failed publish unless it checks for a fatal failure itself.
        auto reply = server.client().Post(
            kUploadPath, uploadBody(serverNameOf(file, name), file.bytes), kUploadContentType);
        ASSERT_TRUE(reply);
        // Replies are GBK text; the body is converted to UTF-8 so that a failure message can be
        // read.
        ASSERT_NE(reply->body.find(gbk("成功")), std::string::npos) << gbkToUtf8(reply->body);
        ASSERT_EQ(runServerCommand("approve " + data() + " " + file.checksum).exitCode, 0);
    }

    // Fetches a path and checks its status; the body comes back even when the status differs, and
    // an empty string when no reply came, which an empty list would also give, so the missing
    // reply is flagged by its own expectation.
    std::string get(ServerProcess& server, const std::string& path, int expectedStatus = 200) {
        auto reply = server.client().Get(path);
        EXPECT_TRUE(reply);
        if (!reply) {
            return {};
        }
        EXPECT_EQ(reply->status, expectedStatus) << path;
        return reply->body;
    }

    tastoria::test::TempDir m_temp;
};

TEST_F(ServerProcessTest, AnUploadWaitsForReviewThenIsListedAndDownloaded) {
    auto server = serve();
    BuiltScoreFile first = scoreFile("qwe");
    BuiltScoreFile second = scoreFile("asd");
    ServerFileName firstName = serverNameOf(first, gbk("小星星"));

    auto reply =
        server->client().Post(kUploadPath, uploadBody(firstName, first.bytes), kUploadContentType);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body.find(gbk("成功")), std::string::npos);
    // Waiting for review: on the pending list, not on the library list nor downloadable.
    std::string joined = joinServerFileName(firstName);
    // The pending list holds the upload's whole joined name followed by " <br>", the form every
    // list reply here uses for a record.
    EXPECT_EQ(get(*server, kPendingPath), joined + " <br>");
    // An empty library list is answered with an empty body, not with an error.
    EXPECT_EQ(get(*server, kListPath), "");
    get(*server, kDownloadFolder + joined, 404);
    CommandResult pending = runServerCommand("pending " + data());
    EXPECT_NE(pending.out.find(first.checksum), std::string::npos);
    // The operator's command shows the name fields as UTF-8 text joined by " / ", while the upload
    // carried them as GBK.
    EXPECT_NE(pending.out.find("小星星 / 小明 / 普通单音"), std::string::npos) << pending.out;

    ASSERT_EQ(runServerCommand("approve " + data() + " " + first.checksum).exitCode, 0);
    // The second score is approved after the first, so the library list below must show it first.
    publish(*server, second, gbk("欢乐颂"));
    std::string secondJoined = joinServerFileName(serverNameOf(second, gbk("欢乐颂")));
    // Newest first; paths in any letter case; the file's bytes as they were uploaded.
    EXPECT_EQ(get(*server, kListPath), secondJoined + " <br>" + joined + " <br>");
    // The same list path in another letter case gives the same reply.
    EXPECT_EQ(get(*server, "/rj/WOLNT/qp/vkb_LIY.asp"), secondJoined + " <br>" + joined + " <br>");
    // Sent as it stands also to a client that would take it compressed.
    auto compressible = server->client().Get(kListPath, {{"Accept-Encoding", "gzip, br"}});
    ASSERT_TRUE(compressible);
    EXPECT_EQ(compressible->body, secondJoined + " <br>" + joined + " <br>");
    EXPECT_EQ(get(*server, kPendingPath), "");
    EXPECT_EQ(get(*server, kDownloadFolder + joined), first.bytes);
    // The download folder also matches in any letter case, and the bytes are exactly those
    // uploaded.
    EXPECT_EQ(get(*server, "/rj/wolnt/qp/vkb/" + joined), first.bytes);
    get(*server, kDownloadFolder + joinServerFileName(serverNameOf(first, gbk("别名"))), 404);
    get(*server, "/RJ/wolnt/Qp/nothing.asp", 404);

    // The remove command takes effect on the running server, without a restart.
    ASSERT_EQ(runServerCommand("remove " + data() + " " + second.checksum).exitCode, 0);
    EXPECT_EQ(get(*server, kListPath), joined + " <br>");
    // The log is read only after the stop, once the process has written every line it will write.
    EXPECT_EQ(server->stop(SIGTERM), 0);
    // One line per request on standard error.
    EXPECT_NE(server->errorText().find("GET /RJ/wolnt/Qp/Vkb_liy.asp 200"), std::string::npos);
}

// A client may percent-encode the name's bytes; the server must decode them back to the stored GBK
// name.
TEST_F(ServerProcessTest, AClientUrlWithEncodedNameBytesFindsTheScore) {
    auto server = serve();
    BuiltScoreFile file = scoreFile("zxc");
    publish(*server, file, gbk("我的 歌"));
    std::string joined = joinServerFileName(serverNameOf(file, gbk("我的 歌")));
    std::string encoded;
    // Every byte but letters, digits and dots becomes %XX from its two hex digits; a space, 0x20,
    // becomes %20, and each byte of a GBK character gets its own escape.
    for (unsigned char byte : joined) {
        static const char* hex = "0123456789ABCDEF";
        bool plain = std::isalnum(byte) || byte == '.';
        encoded += plain ? std::string(1, static_cast<char>(byte))
                         : std::string{'%', hex[byte >> 4], hex[byte & 15]};
    }
    EXPECT_EQ(get(*server, kDownloadFolder + encoded), file.bytes);
}

TEST_F(ServerProcessTest, RejectedAndDuplicateUploadsAreNotStored) {
    auto server = serve();
    BuiltScoreFile file = scoreFile("qwe");
    ServerFileName name = serverNameOf(file, gbk("小星星"));
    // Every hostile upload must be refused with a status of 400 or more and a non-empty body
    // without the success text, and none may reach the pending list.
    for (const HostileUpload& c : hostileUploads(file)) {
        auto reply = server->client().Post(kUploadPath, c.body, c.contentType.c_str());
        ASSERT_TRUE(reply) << c.what;
        EXPECT_GE(reply->status, 400) << c.what;
        EXPECT_EQ(reply->body.find(gbk("成功")), std::string::npos) << c.what;
        EXPECT_FALSE(reply->body.empty()) << c.what;
    }
    EXPECT_EQ(get(*server, kPendingPath), "");

    auto accepted =
        server->client().Post(kUploadPath, uploadBody(name, file.bytes), kUploadContentType);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    // The same score again, also under another category: the checksum is the same.
    for (const std::string& category : {gbk("普通单音"), gbk("高难欣赏")}) {
        auto again = server->client().Post(
            kUploadPath,
            uploadBody(serverNameOf(file, gbk("小星星"), gbk("小明"), category), file.bytes),
            kUploadContentType);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 409);
        EXPECT_EQ(again->body.find(gbk("成功")), std::string::npos);
    }
    // Only the first accepted upload is pending; neither refused duplicate added a record.
    EXPECT_EQ(get(*server, kPendingPath), joinServerFileName(name) + " <br>");
    // The operator reads why in the log.
    EXPECT_EQ(server->stop(SIGTERM), 0);
    // The log holds the checksum-mismatch reply text converted to UTF-8, not the GBK bytes sent to
    // the client.
    EXPECT_NE(server->errorText().find(gbkToUtf8(uploadReplyText(UploadReply::ChecksumMismatch))),
              std::string::npos);
}

TEST_F(ServerProcessTest, ConcurrentUploadsOfOneScoreStoreOneRow) {
    auto server = serve();
    BuiltScoreFile file = scoreFile("qwe");
    std::string body = uploadBody(serverNameOf(file, gbk("小星星")), file.bytes);
    std::atomic<int> accepted = 0;
    std::atomic<int> answered = 0;
    std::vector<std::thread> uploaders;
    for (int i = 0; i < 8; ++i) {
        // Eight threads post the same body at once; all must be answered and exactly one may get
        // the success text, so the duplicate check holds under concurrent uploads.
        uploaders.emplace_back([&] {
            auto reply = server->client().Post(kUploadPath, body, kUploadContentType);
            if (reply) {
                ++answered;
                accepted += reply->body.find(gbk("成功")) != std::string::npos ? 1 : 0;
            }
        });
    }
    for (std::thread& uploader : uploaders) {
        uploader.join();
    }
    EXPECT_EQ(answered, 8);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(listReplyRecords(get(*server, kPendingPath)).size(), 2u);
}

TEST_F(ServerProcessTest, AKilledServerLosesNoStoredScore) {
    std::vector<std::string> published;
    std::vector<std::string> acceptedLate;
    {
        auto server = serve();
        for (int i = 0; i < 3; ++i) {
            BuiltScoreFile file = scoreFile("qwe" + std::to_string(i));
            publish(*server, file, "song" + std::to_string(i));
            published.push_back(file.checksum);
        }
        // Uploads keep coming while the process is killed; those it accepted must stay.
        std::atomic<bool> stop = false;
        std::atomic<int> acceptedCount = 0;
        std::thread uploader([&] {
            for (int i = 0; !stop; ++i) {
                // Each late score ends in its own counter, so each has a new checksum and none is
                // refused as a duplicate of an earlier one.
                BuiltScoreFile file = scoreFile(std::string(50000, 'q') + std::to_string(i));
                auto reply = server->client().Post(
                    kUploadPath,
                    uploadBody(serverNameOf(file, "late" + std::to_string(i)), file.bytes),
                    kUploadContentType);
                if (reply && reply->body.find(gbk("成功")) != std::string::npos) {
                    acceptedLate.push_back(file.checksum);
                    ++acceptedCount;
                }
            }
        });
        // Waits up to 1000 × 10 ms, that is ten seconds, for three late uploads to be accepted, so
        // the kill comes while uploads are still being posted.
        for (int wait = 0; acceptedCount < 3 && wait < 1000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // stop reports a death by signal as 128 plus the signal number.
        EXPECT_EQ(server->stop(SIGKILL), 128 + SIGKILL);
        // The flag is set only after the kill, so the uploader keeps posting through it;
        // acceptedLate is written only by the uploader thread and read after the join.
        stop = true;
        uploader.join();
    }
    EXPECT_FALSE(acceptedLate.empty());
    // The folder is served again at once (the lock went with the process), and readable.
    auto server = serve();
    std::vector<std::string> records = listReplyRecords(get(*server, kListPath));
    ASSERT_EQ(records.size(), 4u);
    for (std::size_t i = 0; i < published.size(); ++i) {
        std::optional<ServerFileName> name = readListRecord(records[3 - i]);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->checksum, published[i]);
    }
    CommandResult pending = runServerCommand("pending " + data());
    EXPECT_EQ(pending.exitCode, 0);
    // Every upload that was answered with the success text must still be pending after the kill.
    for (const std::string& checksum : acceptedLate) {
        EXPECT_NE(pending.out.find(checksum), std::string::npos) << checksum;
    }
}

TEST_F(ServerProcessTest, SigtermFinishesTheUploadInFlight) {
    auto server = serve();
    BuiltScoreFile file = scoreFile("qwe");
    std::string body = uploadBody(serverNameOf(file, gbk("小星星")), file.bytes);
    RawConnection upload(server->port());
    // Only the headers and the first 100 bytes of the body go out before the signal; the rest
    // follows 200 ms after it.
    ASSERT_TRUE(upload.send(
        std::string("POST ") + kUploadPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + "Content-Type: " +
        kUploadContentType + "\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body.substr(0, 100)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(server->pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(upload.send(body.substr(100)));
    std::string reply = upload.readUntilClosed();
    // The upload begun before SIGTERM is still read to its end, answered with 200 and stored, and
    // only then does the process exit with status 0.
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
    EXPECT_NE(reply.find(gbk("成功")), std::string::npos);
    EXPECT_EQ(server->stop(0), 0);
    EXPECT_NE(runServerCommand("pending " + data()).out.find(file.checksum), std::string::npos);
}

TEST_F(ServerProcessTest, ASecondServerOnTheSameFolderIsRefused) {
    auto server = serve();
    // A second server on the same folder never prints its address, exits with status 1 and names
    // the reason on standard error, while the first one keeps serving.
    ServerProcess second(data(), m_temp.file("second.err"));
    EXPECT_FALSE(second.listening());
    EXPECT_EQ(second.stop(0), 1);
    EXPECT_NE(second.errorText().find("already serves"), std::string::npos) << second.errorText();
    EXPECT_EQ(get(*server, kListPath), "");
    EXPECT_EQ(server->stop(SIGTERM), 0);
    // Stopped the moment it printed its address, it still ends cleanly, and frees the folder.
    auto third = serve();
    EXPECT_EQ(third->stop(SIGTERM), 0);
}

TEST_F(ServerProcessTest, OnlyATrustedProxyNamesTheClientOfItsRequests) {
    for (bool trusted : {false, true}) {
        std::string log = m_temp.file(trusted ? "trusted.err" : "untrusted.err");
        std::vector<std::string> options;
        if (trusted) {
            options = {"--trusted-proxy", "127.0.0.1"};
        }
        {
            // The inner block ends the server before its log is read; the destructor kills it with
            // SIGKILL if it still runs.
            ServerProcess server(data(), log, options);
            ASSERT_TRUE(server.listening()) << server.errorText();
            auto reply = server.client().Get("/missing.vkb", {{"X-Forwarded-For", "198.51.100.1"}});
            ASSERT_TRUE(reply);
        }
        std::string lines = tastoria::test::readFile(log);
        EXPECT_EQ(lines.find(" 198.51.100.1 GET /missing.vkb") != std::string::npos, trusted)
            << lines;
        EXPECT_EQ(lines.find(" 127.0.0.1 GET /missing.vkb") != std::string::npos, !trusted)
            << lines;
    }
    // A host name given as trusted proxy is refused with the usage exit status 2.
    EXPECT_EQ(runServerCommand("serve " + data() + " --trusted-proxy proxy.example.org").exitCode,
              2);
}

TEST_F(ServerProcessTest, ImportPublishesValidFilesAndNamesTheOthers) {
    BuiltScoreFile song = scoreFile("qwe", gbk("小红"), gbk("复杂和弦"));
    // A score without a category is published with a placeholder category, as the list check at
    // the end of the test expects.
    BuiltScoreFile noCategory = scoreFile("asd", gbk("小红"), "");
    BuiltScoreFile oversized = scoreFile(std::string(400000, 'q'));
    // Makes sure the file really exceeds the limit, so its skip is the size check at work.
    ASSERT_GT(oversized.bytes.size(), kScoreFileLimit);
    tastoria::test::writeFile(m_temp.file("小星星.vkb"), song.bytes);
    tastoria::test::writeFile(m_temp.file("old.vkb"), noCategory.bytes);
    tastoria::test::writeFile(m_temp.file("broken.vkb"), "41,42,");
    tastoria::test::writeFile(m_temp.file("big.vkb"), oversized.bytes);
    tastoria::test::writeFile(m_temp.file("a|b.vkb"), scoreFile("zxc").bytes);

    // The path holding '|' is quoted for the shell; the file that was never written tests the
    // unreadable case.
    CommandResult imported = runServerCommand(
        "import " + data() + " " + m_temp.file("小星星.vkb") + " " + m_temp.file("broken.vkb") +
        " " + m_temp.file("old.vkb") + " " + m_temp.file("big.vkb") + " '" +
        m_temp.file("a|b.vkb") + "' " + m_temp.file("none.vkb"));
    // Exit status 1 when any file was skipped, though the valid files are still published.
    EXPECT_EQ(imported.exitCode, 1);
    // Every skipped file is named with its reason, on a line of its own.
    for (const std::string& line : {
             "skipped " + m_temp.file("broken.vkb") + ": not a valid score file\n",
             "skipped " + m_temp.file("big.vkb") + ": larger than 1 MB",
             "skipped " + m_temp.file("a|b.vkb") + ": " +
                 gbkToUtf8(uploadReplyText(UploadReply::BadCharacter)) + "\n",
             "skipped " + m_temp.file("none.vkb") + ": cannot be read\n",
         }) {
        EXPECT_NE(imported.err.find(line), std::string::npos) << line << "\n" << imported.err;
    }
    // Importing an already stored score again is refused by checksum and counts as a skip.
    CommandResult again = runServerCommand("import " + data() + " " + m_temp.file("old.vkb"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("stored already"), std::string::npos) << again.err;

    auto server = serve();
    // Newest first: old.vkb was imported after the song, and each title is its file name without
    // ".vkb".
    EXPECT_EQ(
        get(*server, kListPath),
        joinServerFileName(serverNameOf(noCategory, "old", gbk("小红"), gbk("无"))) + " <br>" +
            joinServerFileName(serverNameOf(song, gbk("小星星"), gbk("小红"), gbk("复杂和弦"))) +
            " <br>");
}

TEST_F(ServerProcessTest, ALargeListComesWholeTwiceOnOneConnection) {
    // A list of some 100 KB, which the server sends from a file of its own.
    std::string arguments = "import " + data();
    std::vector<std::string> joined;
    for (int i = 0; i < 1200; ++i) {
        BuiltScoreFile file = scoreFile("q" + std::to_string(i));
        std::string name = "song" + std::to_string(i);
        tastoria::test::writeFile(m_temp.file(name + ".vkb"), file.bytes);
        arguments += " " + m_temp.file(name + ".vkb");
        joined.push_back(joinServerFileName(serverNameOf(file, name)));
    }
    ASSERT_EQ(runServerCommand(arguments).exitCode, 0);
    std::vector<std::string> newestFirst(joined.rbegin(), joined.rend());
    std::string expected = makeListReply(newestFirst);
    // The list must exceed 64 KB, so it cannot go out in one small buffer.
    ASSERT_GT(expected.size(), 64u * 1024);
    auto server = serve();
    httplib::Client client = server->client();
    // Keep-alive makes the two list reads and the download share one connection, so a wrong length
    // on the list would spoil the replies after it.
    client.set_keep_alive(true);
    for (int i = 0; i < 2; ++i) {
        auto reply = client.Get(kListPath);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body.size(), expected.size());
        // Compared as a bool so that a failure does not print two 100 KB strings.
        EXPECT_EQ(reply->body == expected, true);
    }
    // The score after the list on the same connection: the list's end was where it said.
    auto after = client.Get(kDownloadFolder + joined.front());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST(ServerCommands, RefuseAFolderThatWasNotMadeAndUnknownChecksums) {
    tastoria::test::TempDir temp;
    CommandResult pending = runServerCommand("pending " + temp.file("none"));
    // A folder that init never made is refused with status 1 and a message that names init.
    EXPECT_EQ(pending.exitCode, 1);
    EXPECT_NE(pending.err.find("init"), std::string::npos);
    ASSERT_EQ(runServerCommand("init " + temp.file("data")).exitCode, 0);
    CommandResult approve = runServerCommand("approve " + temp.file("data") + " 0123");
    EXPECT_EQ(approve.exitCode, 1);
    EXPECT_NE(approve.err.find("0123"), std::string::npos);
    // Usage errors, including a missing or bad option value, end with status 2, apart from the
    // status 1 of store and checksum errors.
    EXPECT_EQ(runServerCommand("serve").exitCode, 2);
    for (const char* option :
         {"--port 99999", "--header-timeout 0", "--idle-timeout x", "--body-timeout -1",
          "--max-connections 0", "--max-per-address", "--max-per-address -1", "--max-body-memory 1",
          "--max-body-memory x"}) {
        EXPECT_EQ(runServerCommand("serve " + temp.file("data") + " " + option).exitCode, 2)
            << option;
    }
}

TEST(ServerCommands, TakeTheStoreFromTheVariableUnlessTheCommandNamesOne) {
    tastoria::test::TempDir temp;
    const std::string named = temp.file("named");
    const std::string fromVariable = temp.file("variable");
    BuiltScoreFile file = scoreFile("qwe");
    tastoria::test::writeFile(temp.file("song.vkb"), file.bytes);
    ASSERT_EQ(runServerCommand("init " + named).exitCode, 0);
    tastoria::test::ScopedEnv variable("TASTORIA_SERVER_STORE", fromVariable);
    ASSERT_EQ(runServerCommand("init").exitCode, 0);

    // No store named: the variable's. A first word that names a folder is the store, else an
    // item; --store wins wherever it stands.
    EXPECT_EQ(runServerCommand("import " + temp.file("song.vkb")).exitCode, 0);
    // The named store never got the score, so removing it there fails with status 1.
    EXPECT_EQ(runServerCommand("remove " + named + " " + file.checksum).exitCode, 1);
    EXPECT_EQ(runServerCommand("import " + temp.file("song.vkb") + " --store " + named).exitCode,
              0);
    EXPECT_EQ(runServerCommand("remove " + file.checksum).exitCode, 0);
    // The score is gone from the variable's store after the first remove, so the second one fails.
    EXPECT_EQ(runServerCommand("remove " + file.checksum).exitCode, 1);
    EXPECT_EQ(runServerCommand("remove " + named + " " + file.checksum).exitCode, 0);
    // --store with no folder after it is a usage error.
    EXPECT_EQ(runServerCommand("pending --store").exitCode, 2);
}

} // namespace
} // namespace tastoria::server::test
