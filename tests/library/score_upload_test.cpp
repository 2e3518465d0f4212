// The upload's checks, its steps against a server and the request it sends, byte for byte.
#include "library/library_fixture.h"
#include "library/score_upload.h"
#include "net/recording_server.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::RecordingServer;

// The page as a log: "progress N", "status TEXT", "message TITLE|TEXT|warning" (UTF-8).
class UploadLog : public UploadHost {
public:
    // Each host call becomes one entry, with GBK text turned into UTF-8 so tests compare readable
    // strings.
    void setProgress(int value) override { events.push_back("progress " + std::to_string(value)); }
    void setStatus(std::string text) override { events.push_back("status " + gbkToUtf8(text)); }
    void showMessage(UploadMessage message) override {
        events.push_back(
            "message " + gbkToUtf8(message.title) + "|" + gbkToUtf8(message.text) +
            (message.icon == UploadMessage::Icon::Warning ? "|warning" : "|information"));
    }
    std::vector<std::string> events;
};

std::string gbkReply(const std::string& text) {
    return RecordingServer::reply(gbk(text));
}

// Fields in the order text, name, author and category, as the expected upload file name shows.
UploadRequest songRequest() {
    return {"qwe", gbk("月光"), gbk("小明"), gbk("普通单音")};
}

// Builds the score bytes and checksum that the upload sends, from the same author and text as
// songRequest.
BuiltScoreFile builtSong() {
    ScoreFileFields fields;
    fields.author = gbk("小明");
    fields.text = "qwe";
    return buildScoreFile(fields, gbk("普通单音"));
}

// A server that answers the checks with checkReply and the upload with uploadReply.
RecordingServer::Script scoreServer(const std::string& checkReply, const std::string& uploadReply) {
    // The upload is the only POST; both duplicate checks are GETs and get checkReply.
    return [=](const std::string& request) -> std::optional<std::string> {
        return gbkReply(request.starts_with("POST ") ? uploadReply : checkReply);
    };
}

std::string addressOf(const RecordingServer& server) {
    // The server address in the form the client takes it, with the recording server's port.
    return "http://127.0.0.1:" + std::to_string(server.port());
}

TEST(ScoreUpload, SendsTheHeaderBlockAndTheFormByteForByte) {
    RecordingServer server(scoreServer("nothing here", "上传成功"));
    // Plain HTTP against the local recording server, which keeps each request as sent.
    HttpClient http;
    UploadLog log;
    ScoreUpload upload(log, ScoreServerClient(&http, addressOf(server)));
    const UploadRequest request = songRequest();
    const BuiltScoreFile file = builtSong();
    // A passing check sends nothing and logs nothing of its own; progress 2 and its status come
    // before send, which then marks the library check, the pending check and the POST with
    // progress 10, 30, 55 and 100.
    ASSERT_TRUE(upload.check(request));
    upload.startBuilding();
    EXPECT_TRUE(upload.send(request, file));

    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "progress 2", "status 正在生成欲上传曲谱数据...", "progress 10",
                              "status 正在判断服务器中是否存在相同曲谱数据...", "progress 30",
                              "status 正在判断是否为数据重复提交...", "progress 55",
                              "status 正在准备提交数据...",
                              "message 提示|曲谱上传成功，请等待管理员审核转正！    |information",
                              "progress 100", "status 本次上传成功，请等待管理员审核转正！"}));

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].starts_with("GET /RJ/wolnt/qp/Vkb_liy.asp HTTP/1.1\r\n"));
    EXPECT_TRUE(requests[1].starts_with("GET /RJ/wolnt/qp/Vkb_Temp.asp HTTP/1.1\r\n"));
    const std::string& post = requests[2];
    const std::size_t headEnd = post.find("\r\n\r\n");
    // head keeps the last header's CRLF so that every header line, CRLF included, can be found in
    // it; body starts after the blank line.
    const std::string head = post.substr(0, headEnd + 2);
    const std::string body = post.substr(headEnd + 4);
    const std::string address = addressOf(server);
    for (const std::string& line : std::vector<std::string>{
             "POST /rj/wolnt/qp/VKB_Update_Api1.0.asp HTTP/1.1\r\n",
             "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
             "application/x-shockwave-flash, application/vnd.ms-powerpoint, application/msword, "
             "application/vnd.ms-excel, */*\r\n",
             "Referer: " + address + "/1.htm\r\n",
             "Accept-Language: zh-cn\r\n",
             "Content-Type: multipart/form-data; boundary=---------------------------"
             "7d99c331d00c4\r\n",
             "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Mozilla/4.0 "
             "(compatible; MSIE 6.0; Windows NT 5.1; SV1) )\r\n",
             "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n",
             "Cookie: ASPSESSIONIDACQCCQCS=PLMOKNRTVXWZQYUSGHDFACEB\r\n",
             "Content-Length: " + std::to_string(body.size()) + "\r\n",
         }) {
        EXPECT_NE(head.find(line), std::string::npos) << line;
    }
    // Host must appear exactly once: its first and last positions are equal.
    EXPECT_EQ(head.find("\r\nHost: "), head.rfind("\r\nHost: "));

    const std::string delimiter = "-----------------------------7d99c331d00c4";
    // The upload names the file by song name, author and category, each followed by 12z10, then
    // the checksum and .vkb.
    const std::string fileName = gbk("月光") + "12z10" + gbk("小明") + "12z10" + gbk("普通单音") +
                                 "12z10" + file.checksum + ".vkb";
    const std::string before =
        delimiter + "\r\nContent-Disposition: form-data; name=\"act\"\r\n\r\nupload\r\n" +
        delimiter + "\r\nContent-Disposition: form-data; name=\"upcount\"\r\n\r\n1\r\n" +
        delimiter + "\r\nContent-Disposition: form-data; name=\"filepath\"\r\n\r\n\r\n" +
        delimiter + "\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"";
    const std::string between = "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string after = "\r\n" + delimiter +
                              "\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\n" +
                              gbk("· 提交 ·") + "\"\r\n" + delimiter + "--\r\n";
    // With the fixed parts pinned, the body length is 392 + 3 for "A:\" + the file name + 45 + the
    // score bytes + 154, which Content-Length must state.
    EXPECT_EQ(before.size(), 392u);
    EXPECT_EQ(between.size(), 45u);
    EXPECT_EQ(after.size(), 154u);
    EXPECT_EQ(body, before + "A:\\" + fileName + between + file.bytes + after);
}

TEST(ScoreUpload, ChecksStopWhatMustNotBeSent) {
    RecordingServer server(scoreServer("", "成功"));
    HttpClient http;
    struct Case {
        UploadRequest request;
        std::string address;
        std::string message;
    };
    const std::string address = addressOf(server);
    const std::string unnamed = "曲谱名称和作者昵称不能为空！   ";
    const std::string badName = "请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！   ";
    // Each case fails check with a single warning: empty text; empty name or author; a name or
    // author holding ?, \, :, a tab or |; or an empty server address.
    const Case cases[] = {
        {{"", "a", "b", "c"}, address, "曲谱编辑框内容不能为空！   "},
        {{"q", "", "b", "c"}, address, unnamed},
        {{"q", "a", "", "c"}, address, unnamed},
        {{"q", "a?", "b", "c"}, address, badName},
        {{"q", "a", "b\\", "c"}, address, badName},
        {{"q", "a:b", "b", "c"}, address, badName},
        {{"q", "a", "b\tc", "c"}, address, badName},
        {{"q", "a|b", "b", "c"}, address, badName},
        {songRequest(), "",
         "还没有设置曲谱服务器，曲谱没有上传。请在 User.ini 的 [服务器] 一节写上 "
         "曲谱=服务器地址 再试。   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        UploadLog log;
        // A fresh log and upload for each case, so the one event seen belongs to that case.
        ScoreUpload upload(log, ScoreServerClient(&http, c.address));
        EXPECT_FALSE(upload.check(c.request));
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_TRUE(log.events[0].ends_with("|" + c.message + "|warning"));
    }
    // Failed checks never reach the server.
    EXPECT_TRUE(server.requests().empty());
    // "\" and "|" as the second byte of a two-byte character are no characters of their own.
    EXPECT_TRUE(ScoreUpload::holdsOnlyFileNameCharacters("\x81\x5c\xb1\x7c"));
}

TEST(ScoreUpload, TheDuplicateChecksAndTheReplyDecide) {
    const BuiltScoreFile file = builtSong();
    struct Case {
        RecordingServer::Script script;
        bool taken;
        std::vector<std::string> ending; // the events after "status 正在判断..." of the library
    };
    const std::string published = "published";
    const Case cases[] = {
        {[&](const std::string& request) -> std::optional<std::string> {
             // The list reply holds the checksum only inside "x...<br>" with no .vkb, and that
             // already counts as published on the server.
             return RecordingServer::reply(
                 request.find("Vkb_liy") != std::string::npos ? "x" + file.checksum + " <br>" : "");
         },
         false,
         {"message 警告|服务器曲谱库中已经存在相同内容的曲谱！   |warning", "progress 0",
          "status "}},
        {[&](const std::string& request) -> std::optional<std::string> {
             // The list reply carries the checksum in lower case and is not taken as a match, so
             // only the pending reply's exact checksum stops the upload.
             return RecordingServer::reply(request.find("Vkb_Temp") != std::string::npos
                                               ? file.checksum
                                               : asciiLower(file.checksum));
         },
         false,
         {"progress 30", "status 正在判断是否为数据重复提交...",
          "message 警告|已经有用户向服务器提交了相同内容的曲谱，请等待审核！   |warning",
          "progress 0", "status "}},
        // Failed checks count as no; a reply without the word of success is a failure.
        {[](const std::string& request) -> std::optional<std::string> {
             return request.starts_with("POST ")
                        ? gbkReply("已经存在")
                        : RecordingServer::reply("", {}, "500 Internal Server Error");
         },
         false,
         {"progress 30", "status 正在判断是否为数据重复提交...", "progress 55",
          "status 正在准备提交数据...",
          "message 提示|曲谱上传失败，请重新尝试本操作！    |information", "progress 0",
          "status "}},
    };
    for (const Case& c : cases) {
        RecordingServer server(c.script);
        HttpClient http;
        UploadLog log;
        ScoreUpload upload(log, ScoreServerClient(&http, addressOf(server)));
        // send is called alone, so its first two events are the library check's progress and
        // status, which every case shares and the comparison skips; a refusal ends with progress 0
        // and an empty status.
        EXPECT_EQ(upload.send(songRequest(), file), c.taken);
        ASSERT_GE(log.events.size(), c.ending.size() + 2);
        EXPECT_EQ(std::vector<std::string>(log.events.begin() + 2, log.events.end()), c.ending);
    }
}

} // namespace
} // namespace tastoria
