// The download of an update: an archive is handed on only when it has arrived whole and is
// signed by a trusted key; everything else ends without anything to hand over.
#include "download_watch.h"
#include "net/http_client.h"
#include "net/update_download.h"
#include "recording_server.h"
#include "support/release_signer.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

namespace fs = std::filesystem;
using Outcome = UpdateDownloadResult::Outcome;
using test::RecordingServer;

// An update server of the test's own: the archive and the signature the case gives, either of
// them missing (404), and the archive cut short after its header when asked to.
struct Offer {
    std::string archive;
    std::optional<std::string> signature;
    bool cutShort = false;
};

std::optional<std::string> serve(const Offer& offer, const std::string& request) {
    if (request.starts_with("GET /u/a.zip.minisig ")) {
        return offer.signature ? RecordingServer::reply(*offer.signature)
                               : RecordingServer::reply("no such file", {}, "404 Not Found");
    }
    if (request.starts_with("GET /u/a.zip ")) {
        if (offer.cutShort) {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(offer.archive.size()) +
                   "\r\nConnection: close\r\n\r\n" + offer.archive.substr(0, 1000);
        }
        return RecordingServer::reply(offer.archive);
    }
    return RecordingServer::reply("", {}, "404 Not Found");
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(keys);
        test::writeFile(archiveFile, archive);
    }

    // One download from a server that makes this offer; its result, and whether the archive
    // was asked for.
    UpdateDownloadResult download(const Offer& offer, test::DownloadWatch& watch,
                                  bool& archiveAsked) {
        RecordingServer server(
            [&offer](const std::string& request) { return serve(offer, request); });
        HttpClient http;
        UpdateDownload updates(http, data.path(), keys);
        std::promise<UpdateDownloadResult> done;
        updates.start(server.url("/u/a.zip"), watch.progress(),
                      [&done](UpdateDownloadResult result) { done.set_value(std::move(result)); });
        std::future<UpdateDownloadResult> result = done.get_future();
        EXPECT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        archiveAsked = false;
        for (const std::string& request : server.requests()) {
            archiveAsked = archiveAsked || request.starts_with("GET /u/a.zip ");
        }
        return result.get();
    }

    test::TempDir dir;
    test::TempDir data;
    const std::string keys = dir.file("release-keys");
    const test::ReleaseSigner signer{keys, "ours"};
    const std::string archive = "PK\3\4" + std::string(2048000 - 4, 'z');
    const std::string archiveFile = dir.file("a.zip");
};

TEST_F(UpdateDownloadTest, HandsOnASignedArchiveWithItsSignatureBesideIt) {
    const std::string signature = signer.sign(archiveFile, false, "Tastoria 1000.5");
    test::DownloadWatch watch;
    bool archiveAsked = false;
    const UpdateDownloadResult result = download({archive, signature}, watch, archiveAsked);
    EXPECT_EQ(result.outcome, Outcome::Ready);
    EXPECT_EQ(result.signature.trustedComment, "Tastoria 1000.5");
    EXPECT_EQ(test::readFile(updateArchivePath(data.path())), archive);
    EXPECT_EQ(test::readFile(updateSignaturePath(data.path())), signature);
    EXPECT_EQ(updateSignaturePath(data.path()), data.path() + "/Update/temp.zip.minisig");
    EXPECT_EQ(watch.hundreds(), 1);
    const test::DownloadReport last = watch.reports().back();
    EXPECT_EQ(updateProgressCaption(last.total, last.received, last.percent, 512),
              gbk("文件大小： 2000 KB\r\n已下载： 2000 KB\r\n已完成百分比： 100 %\r\n"
                  "下载速度： 512 KB/s"));
}

TEST_F(UpdateDownloadTest, RefusesWhatNoTrustedKeySignedAndHandsOnNoBrokenDownload) {
    const test::ReleaseSigner stranger(dir.path(), "stranger");
    const std::string ours = signer.sign(archiveFile);
    const std::string theirs = stranger.sign(archiveFile, false, {}, dir.file("theirs.minisig"));
    struct Case {
        const char* what;
        Offer offer;
        Outcome outcome;
        SignatureVerdict verdict;
        bool archiveAsked;
    } cases[] = {
        {"no signature",
         {archive, std::nullopt},
         Outcome::Refused,
         SignatureVerdict::Missing,
         false},
        {"a foreign key", {archive, theirs}, Outcome::Refused, SignatureVerdict::UnknownKey, false},
        {"not a signature",
         {archive, "<html>hello</html>"},
         Outcome::Refused,
         SignatureVerdict::Unreadable,
         false},
        {"another archive",
         {archive + "!", ours},
         Outcome::Refused,
         SignatureVerdict::ArchiveChanged,
         true},
        {"a download cut short",
         {archive, ours, true},
         Outcome::Failed,
         SignatureVerdict::Missing,
         true},
    };
    for (const Case& c : cases) {
        test::DownloadWatch watch;
        bool archiveAsked = false;
        const UpdateDownloadResult result = download(c.offer, watch, archiveAsked);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        if (c.outcome == Outcome::Refused) {
            EXPECT_EQ(result.signature.verdict, c.verdict) << c.what;
        }
        EXPECT_EQ(archiveAsked, c.archiveAsked) << c.what;
        EXPECT_EQ(watch.hundreds(), c.what == std::string("another archive")) << c.what;
    }
}

TEST_F(UpdateDownloadTest, AProgramThatTrustsNoKeyDownloadsNothing) {
    fs::remove(signer.publicKeyPath());
    test::DownloadWatch watch;
    bool archiveAsked = false;
    const UpdateDownloadResult result =
        download({archive, signer.sign(archiveFile)}, watch, archiveAsked);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.signature.verdict, SignatureVerdict::NoTrustedKeys);
    EXPECT_FALSE(archiveAsked);
    EXPECT_FALSE(fs::exists(data.file("Update")));
}

TEST(UpdateDownloadTexts, RoundsKilobytesToTheNearest) {
    EXPECT_EQ(roundedKilobytes(0), 0);
    EXPECT_EQ(roundedKilobytes(511), 0);
    EXPECT_EQ(roundedKilobytes(512), 1);
    EXPECT_EQ(roundedKilobytes(1535), 1);
    EXPECT_EQ(roundedKilobytes(1536), 2);
    EXPECT_EQ(roundedKilobytes(20LL << 20), 20480);
}

TEST(UpdateDownloadTexts, GivesTheUpdaterTheCaptionsWordsAsArguments) {
    EXPECT_EQ(updaterArguments("Tastoria 4.0 Deluxe 3"),
              (std::vector<std::string>{"Tastoria", "4.0", "Deluxe", "3"}));
    EXPECT_EQ(updaterArguments("  a\t\tb "), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(updaterArguments("").empty());
}

} // namespace
} // namespace tastoria
