// The score library with a score server: the "网络" rows of the list reply, the downloads of
// "网络" rows into the score folder, and the commands that wait for them.
#include "library/library_fixture.h"
#include "library/score_cipher.h"
#include "library/score_library.h"
#include "library/scripted_score_server.h"
#include "net/recording_server.h"
#include "score/virtual_clock.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::scoreFileBytes;

// Dereferences the parsed contents without a check, so bytes must read as a score file.
std::string checksumOf(const std::string& bytes) {
    return readScoreFile(bytes).contents->checksum;
}

// Waits (10 s at most) until done() holds.
bool eventually(const std::function<bool()>& done) {
    // done() is checked before the deadline on each pass, at most every 2 ms, so a condition that
    // holds on the first check returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ServerLibraryTest : public ::testing::Test {
protected:
    // The score folder must exist before tests write local scores into it.
    ServerLibraryTest() { std::filesystem::create_directories(folder); }

    // A score the server publishes under name / author / category (UTF-8); its checksum.
    std::string publish(const std::string& name, const std::string& author,
                        const std::string& category, const std::string& text,
                        const std::string& fileCategory = "普通单音") {
        // Each call rebuilds the list reply from every record so far, so earlier published scores
        // stay listed. Records a test pushes by hand are included on the next publish or
        // setListReply.
        const std::string bytes = scoreFileBytes(author, text, fileCategory);
        const std::string checksum = checksumOf(bytes);
        const std::string fileName =
            joinServerFileName({gbk(name), gbk(author), gbk(category), checksum});
        server.putFile(fileName, bytes);
        records.push_back(fileName);
        server.setListReply(makeListReply(records));
        return checksum;
    }

    std::vector<std::string> listAll() {
        library.refresh();
        library.waitForListing();
        return host.namesAndStates();
    }

    // The last row of this name (the server's rows come after the local ones).
    std::optional<LibraryRow> rowNamed(const std::string& name) const {
        std::optional<LibraryRow> found;
        for (const LibraryRow& row : library.rows()) {
            if (row.name == gbk(name)) {
                found = row;
            }
        }
        return found;
    }

    // Downloads the row and waits for its end.
    RowDownloadResult download(const std::string& name) {
        std::promise<RowDownloadResult> ended;
        const std::optional<LibraryRow> row = rowNamed(name);
        if (!row || !library.downloadRow(
                        row->id, [&ended](const auto& result) { ended.set_value(result); })) {
            ADD_FAILURE() << "no download of " << name;
            return {};
        }
        return ended.get_future().get();
    }

    test::TempDir temp;
    // Initialised from temp, which is declared before it; likewise address reads server, declared
    // above it.
    const std::string folder = temp.file("vkb");
    test::ScriptedScoreServer server;
    std::vector<std::string> records;
    std::string address = server.address();
    test::RecordingLibraryHost host;
    test::NoticeLog notifier;
    VirtualClock clock;
    std::atomic<bool> quitting{false};
    HttpClient http;
    // The address is read through a lambda at each request, so tests change which server is used
    // by assigning or clearing address after construction.
    ScoreLibrary library{{host,
                          notifier,
                          clock,
                          quitting,
                          {&http, [this] { return address; }, HttpClient::kStallLimit}},
                         folder};
};

TEST_F(ServerLibraryTest, ListsTheServersOtherScoresAfterTheLocalOnes) {
    const std::string local = scoreFileBytes("Lee", "local");
    test::writeFile(folder + "/mine.vkb", local);
    publish("月光", "小明", "普通和弦", "moon");
    // The local score under another name, and with its checksum in lower case: present locally.
    records.push_back(joinServerFileName({"other", "Lee", "x", checksumOf(local)}));
    records.push_back(joinServerFileName({"lower", "Lee", "x", asciiLower(checksumOf(local))}));
    // Capital ".VKB" stays on the checksum, which then matches no local file.
    records.push_back("Cap12z10A12z10B12z10" + checksumOf(local) + ".VKB");
    records.push_back("no extension12z10a12z10b12z10C");
    records.push_back("short12z10a12z10C.vkb");
    server.setListReply(makeListReply(records));

    EXPECT_EQ(listAll(), (std::vector<std::string>{"mine 本地", "月光 网络", "Cap 网络"}));
    const std::vector<LibraryRow> rows = library.rows();
    EXPECT_EQ(gbkToUtf8(rows[1].author), "小明");
    EXPECT_EQ(gbkToUtf8(rows[1].category), "普通和弦");
    // A server row has no local file until it is downloaded.
    EXPECT_EQ(rows[1].file, "");
    EXPECT_EQ(rows[2].checksum, checksumOf(local) + ".VKB");
    // The count covers local and server rows together.
    EXPECT_EQ(notifier.notices.back().text, "曲谱库中共有 3 个曲谱");
    EXPECT_NE(
        std::find(host.events.begin(), host.events.end(), "strip 正在读取服务器曲谱库列表...."),
        host.events.end());
}

TEST_F(ServerLibraryTest, OnlyARecordFollowedByItsEndIsRead) {
    const std::string name = joinServerFileName({"a", "b", "c", std::string(32, 'A')});
    struct Case {
        std::string reply;
        std::size_t rows;
    };
    // A record without its " <br>" end gives no row, and an empty reply gives none.
    for (const Case& c : {Case{name, 0}, Case{name + " <br>", 1}, Case{"", 0}}) {
        SCOPED_TRACE(c.reply);
        server.setListReply(c.reply);
        EXPECT_EQ(listAll().size(), c.rows);
    }
}

TEST_F(ServerLibraryTest, TheSearchCoversTheServerAndKeepsOutCopiesOfLocalScores) {
    const std::string local = scoreFileBytes("Lee", "local");
    test::writeFile(folder + "/sun.vkb", local);
    // Its name matches the search, but its checksum is the local file's, so it stays out of the
    // results.
    records.push_back(joinServerFileName({gbk("月光"), "Lee", "x", checksumOf(local)}));
    publish("月光曲", "小明", "普通和弦", "moon");
    publish("star", "Kim", "普通单音", "star");

    ASSERT_TRUE(library.search(gbk("月光")));
    library.waitForListing();
    // Only the server score whose name contains the search text; "star" and the local copy do not
    // match.
    EXPECT_EQ(host.namesAndStates(), std::vector<std::string>{"月光曲 网络"});
    EXPECT_EQ(notifier.notices.back().text, "曲谱库中共有 1 个符合查找条件的曲谱");
    EXPECT_NE(
        std::find(host.events.begin(), host.events.end(), "strip 正在从服务器曲谱库中查找...."),
        host.events.end());
}

TEST_F(ServerLibraryTest, WithoutAServerOrItsAnswerOnlyLocalScoresAreListed) {
    test::writeFile(folder + "/mine.vkb", scoreFileBytes("Lee", "local"));
    publish("月光", "小明", "普通和弦", "moon");
    // With no address no request is made at all, so the listing holds the local score alone.
    address.clear();
    EXPECT_EQ(listAll(), std::vector<std::string>{"mine 本地"});
    EXPECT_TRUE(server.requests().empty());

    test::RecordingServer failing([](const std::string&) {
        return test::RecordingServer::reply("oops", {}, "500 Internal Server Error");
    });
    address = "http://127.0.0.1:" + std::to_string(failing.port());
    // A server answering with status 500 still leaves the local rows listed and counted.
    EXPECT_EQ(listAll(), std::vector<std::string>{"mine 本地"});
    EXPECT_EQ(notifier.notices.back().text, "曲谱库中共有 1 个曲谱");
}

TEST_F(ServerLibraryTest, ANewListingStopsOneWaitingForTheServer) {
    // Never answers, so the listing waits until stop ends it.
    test::RecordingServer silent([](const std::string&) { return std::nullopt; });
    address = "http://127.0.0.1:" + std::to_string(silent.port());
    library.refresh();
    ASSERT_TRUE(eventually([&] { return !silent.requests().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    library.stop();
    // Well under the 10 s that eventually allows, so stop did not wait for the request to time
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(host.stripShown);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(ServerLibraryTest, ADownloadStoresTheServersBytesAndTurnsTheRowLocal) {
    publish("月光", "小明", "普通和弦", "moon");
    listAll();
    const RowDownloadResult result = download("月光");
    ASSERT_TRUE(result.downloaded);
    // Named after the row, with ".vkb", inside the score folder.
    EXPECT_EQ(result.file, folder + "/月光.vkb");
    EXPECT_EQ(test::readFile(result.file), scoreFileBytes("小明", "moon"));
    EXPECT_EQ(host.namesAndStates(), std::vector<std::string>{"月光 本地"});
    EXPECT_EQ(rowNamed("月光")->file, result.file);
    // The last two host events are the row's change to downloading and then to local.
    const std::vector<std::string> changes(host.events.end() - 2, host.events.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"changed 下载中", "changed 本地"}));
    // A local row is not downloaded again; the next listing lists the file.
    EXPECT_FALSE(library.downloadRow(rowNamed("月光")->id));
    EXPECT_EQ(listAll(), std::vector<std::string>{"月光 本地"});
}

TEST_F(ServerLibraryTest, ATakenNameGetsTheNextFreeNumber) {
    test::writeFile(folder + "/x.vkb", scoreFileBytes("Lee", "other"));
    test::writeFile(folder + "/x1.vkb", scoreFileBytes("Lee", "another"));
    // A folder of that name counts as taken too, so after x and x1 the download becomes x3.
    std::filesystem::create_directory(folder + "/x2.vkb"); // a folder takes the name too
    publish("x", "Kim", "普通单音", "mine");
    listAll();
    const RowDownloadResult result = download("x");
    ASSERT_TRUE(result.downloaded);
    EXPECT_EQ(result.file, folder + "/x3.vkb");
    // The row now goes by its stored file name.
    EXPECT_TRUE(rowNamed("x3"));
    EXPECT_EQ(test::readFile(folder + "/x.vkb"), scoreFileBytes("Lee", "other"));
}

TEST_F(ServerLibraryTest, AFileWithoutCategoryIsStoredWithTheRowsCategory) {
    // An empty file category: the file is published without a category field.
    publish("two", "Kim", "复杂和弦", "parts", "");
    listAll();
    const RowDownloadResult result = download("two");
    ASSERT_TRUE(result.downloaded);
    const std::string stored = test::readFile(result.file);
    // Stored bytes differ from the served ones because the row's category was appended before
    // enciphering again.
    EXPECT_NE(stored, scoreFileBytes("Kim", "parts", ""));
    const std::string payload = ScoreCipher::decipher(stored, ScoreCipher::kScorePassword);
    EXPECT_TRUE(payload.ends_with("||" + gbk("复杂和弦")));
    EXPECT_EQ(gbkToUtf8(readScoreFile(stored).contents->category), "复杂和弦");
}

TEST_F(ServerLibraryTest, WhatIsNotAMatchingScoreFailsAndWritesNothing) {
    publish("gone", "Kim", "c", "x");
    server.putFile(records.back(), ""); // served empty
    publish("junk", "Kim", "c", "y");
    server.putFile(records.back(), "this is no score");
    publish("forged", "Kim", "c", "z");
    std::string forged = scoreFileBytes("Kim", "z");
    // Changes one byte of the served bytes, so they are no longer the bytes whose checksum the
    // record carries.
    forged[3] = forged[3] == '0' ? '1' : '0';
    server.putFile(records.back(), forged);
    listAll();
    for (const char* name : {"gone", "junk", "forged"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(download(name).downloaded);
        EXPECT_EQ(gbkToUtf8(rowNamed(name)->state), "下载失败");
    }
    // None of the three failures left a file, partial or otherwise.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Names come from the server: none of these may name a file, or reach the request.
TEST_F(ServerLibraryTest, HostileNamesAreNeitherRequestedNorWritten) {
    // 90 ASCII characters here; only its first 60 are used below, to show that length is accepted.
    const std::string longName(90, 'x');
    std::string veryLong;
    // 90 characters of two GBK bytes each.
    for (int i = 0; i < 90; ++i) {
        veryLong += "长";
    }
    // Names, authors and categories with separators, dot names, a tab, an empty name and an
    // overlong name; the checksums C1 to C11 keep each row distinct.
    const std::vector<ServerFileName> hostile = {
        {"../evil", "Kim", "c", "C1"}, {"a/b", "Kim", "c", "C2"},        {"a\\b", "Kim", "c", "C3"},
        {"..", "Kim", "c", "C4"},      {".", "Kim", "c", "C5"},          {"", "Kim", "c", "C6"},
        {"a\tb", "Kim", "c", "C7"},    {"ok", "../x", "c", "C8"},        {"ok", "Kim", "..", "C9"},
        {"ok", "Kim", "a/b", "C10"},   {gbk(veryLong), "K", "c", "C11"},
    };
    for (const ServerFileName& parts : hostile) {
        records.push_back(joinServerFileName(parts));
        server.putFile(records.back(), scoreFileBytes("Kim", "evil"));
    }
    server.setListReply(makeListReply(records));
    listAll();
    const std::vector<LibraryRow> rows = library.rows();
    ASSERT_EQ(rows.size(), hostile.size());
    for (const LibraryRow& row : rows) {
        SCOPED_TRACE(row.checksum);
        std::promise<bool> ended;
        ASSERT_TRUE(library.downloadRow(row.id, [&ended](const RowDownloadResult& result) {
            ended.set_value(result.downloaded);
        }));
        // Each refused download still reports through its callback and marks its row failed.
        EXPECT_FALSE(ended.get_future().get());
        EXPECT_EQ(gbkToUtf8(library.row(row.id)->state), "下载失败");
    }
    EXPECT_EQ(server.requests().size(), 1u); // the list only
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The temporary folder holds only the score folder, so nothing was written beside it either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
    // A name of 60 characters still fits.
    publish(longName.substr(0, 60), "Kim", "c", "fits");
    listAll();
    EXPECT_TRUE(download(longName.substr(0, 60)).downloaded);
}

TEST_F(ServerLibraryTest, AWriteThatFailsMarksTheRowFailed) {
    publish("月光", "小明", "普通和弦", "moon");
    listAll();
    std::filesystem::remove_all(folder);
    // A regular file at the folder's path makes the write fail after the bytes arrive.
    test::writeFile(folder, "a file where the score folder should be");
    EXPECT_FALSE(download("月光").downloaded);
    EXPECT_EQ(gbkToUtf8(rowNamed("月光")->state), "下载失败");
}

// A download says why it failed, in its row and in a notice; one that waits for a server that
// sends nothing can be cancelled at once, and fails by itself after the stall limit.
TEST_F(ServerLibraryTest, AStalledDownloadIsCancelledOrTimedOutAndSaysWhy) {
    publish("月光", "小明", "普通和弦", "moon");
    listAll();
    server.holdFiles();
    std::promise<RowDownloadResult> ended;
    const std::uint64_t id = rowNamed("月光")->id;
    // A row with no download running cannot be cancelled.
    EXPECT_FALSE(library.cancelDownload(id)); // nothing runs yet
    ASSERT_TRUE(library.downloadRow(id, [&ended](const auto& result) { ended.set_value(result); }));
    // Two requests, the list and the file, show that the download is waiting on the held file.
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));
    EXPECT_TRUE(library.cancelDownload(id));
    auto cancelled = ended.get_future();
    ASSERT_EQ(cancelled.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(cancelled.get().downloaded);
    EXPECT_EQ(gbkToUtf8(library.row(id)->state), "下载失败");
    EXPECT_EQ(gbkToUtf8(library.row(id)->failure), "已取消");
    server.releaseFiles();

    // A server that lists its scores, then sends nothing of the file.
    const std::string listReply = makeListReply(records);
    // Answers only requests for the list page; file requests get no reply, so the download stalls.
    test::RecordingServer stalling(
        [&listReply](const std::string& request) -> std::optional<std::string> {
            if (request.find("Vkb_liy.asp") != std::string::npos) {
                return test::RecordingServer::reply(listReply);
            }
            return std::nullopt;
        });
    const std::string stallingAddress = "http://127.0.0.1:" + std::to_string(stalling.port());
    // Its own library with a 2000 ms stall limit and its own folder, so the stall fails in seconds
    // and leaves the main fixture alone.
    ScoreLibrary watched(
        {host,
         notifier,
         clock,
         quitting,
         {&http, [&stallingAddress] { return stallingAddress; }, std::chrono::milliseconds(2000)}},
        temp.file("other"));
    watched.refresh();
    watched.waitForListing();
    ASSERT_EQ(watched.rows().size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    std::promise<RowDownloadResult> stalled;
    ASSERT_TRUE(watched.downloadRow(watched.rows()[0].id,
                                    [&stalled](const auto& result) { stalled.set_value(result); }));
    auto stalledResult = stalled.get_future();
    ASSERT_EQ(stalledResult.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The failure comes no sooner than the stall limit, and its text names the 2 seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(gbkToUtf8(stalledResult.get().failure), "曲谱服务器2秒没有发来任何数据");
    EXPECT_EQ(gbkToUtf8(watched.rows()[0].failure), "曲谱服务器2秒没有发来任何数据");
    EXPECT_EQ(notifier.notices.back().text, "“月光”下载失败：曲谱服务器2秒没有发来任何数据");

    // A server that is gone cannot be reached.
    int closedPort = 0;
    {
        // The server closes when this block ends, leaving a port that nothing serves.
        test::RecordingServer gone;
        closedPort = gone.port();
    }
    // Changes only where the first library connects, because its address lambda reads this member.
    address = "http://127.0.0.1:" + std::to_string(closedPort);
    EXPECT_FALSE(download("月光").downloaded);
    EXPECT_EQ(gbkToUtf8(rowNamed("月光")->failure), "无法连接曲谱服务器");
}

TEST_F(ServerLibraryTest, OnlyTheNewestWaitingOpenGoesOn) {
    publish("first", "Kim", "c", "one");
    publish("second", "Kim", "c", "two");
    listAll();
    server.holdFiles();
    std::vector<std::string> opened;
    auto open = [&opened](const std::string& file) {
        opened.push_back(file);
    };
    const std::uint64_t first = rowNamed("first")->id;
    // The first call starts the download and waits for it; a second call for the same row only
    // reports the running download.
    EXPECT_EQ(library.openRow(first, open), RowOpening::Waiting);
    EXPECT_EQ(library.openRow(first, open), RowOpening::Downloading);
    // A newer waiting open replaces the first one's wait.
    EXPECT_EQ(library.openRow(rowNamed("second")->id, open), RowOpening::Waiting);
    server.releaseFiles();
    ASSERT_TRUE(eventually([&] {
        return host.namesAndStates() == std::vector<std::string>{"first 本地", "second 本地"};
    }));
    // Both downloads post their completion, but running the posted tasks opens only the newest
    // waiting row.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(host.mutex);
        return host.posted.size() == 2;
    }));
    host.runPosted();
    EXPECT_EQ(opened, std::vector<std::string>{folder + "/second.vkb"});
    // A local row opens at once.
    EXPECT_EQ(library.openRow(first, open), RowOpening::Local);
    EXPECT_EQ(opened.back(), folder + "/first.vkb");
    // An unknown id opens nothing.
    EXPECT_EQ(library.openRow(999, open), RowOpening::NoRow);
}

TEST_F(ServerLibraryTest, ADownloadFindsItsRowInANewListing) {
    publish("月光", "小明", "普通和弦", "moon");
    listAll();
    server.holdFiles();
    ASSERT_TRUE(library.downloadRow(rowNamed("月光")->id));
    // The new listing shows the running download, and the download then marks the new row.
    EXPECT_EQ(listAll(), std::vector<std::string>{"月光 下载中"});
    server.releaseFiles();
    EXPECT_TRUE(
        eventually([&] { return host.namesAndStates() == std::vector<std::string>{"月光 本地"}; }));
}

TEST_F(ServerLibraryTest, PlayAllsLoadDownloadsAndHandsOverTheFile) {
    test::writeFile(folder + "/a.vkb", scoreFileBytes("Lee", "a"));
    publish("b", "Kim", "c", "b");
    listAll();
    std::vector<std::string> opened;
    auto open = [&opened](const std::string& file) {
        opened.push_back(file);
        return true;
    };
    // Index 1 is the server row, because local rows come first; index 2 is past the end.
    EXPECT_EQ(library.checksumAt(1), rowNamed("b")->checksum);
    EXPECT_FALSE(library.checksumAt(2));
    EXPECT_TRUE(library.loadListRow(1, {}, open));
    EXPECT_TRUE(library.loadListRow(0, {}, open));
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "/b.vkb", folder + "/a.vkb"}));
    // Each loaded row is selected in the host, in load order.
    EXPECT_EQ(host.selected, (std::vector<std::uint64_t>{rowNamed("b")->id, rowNamed("a")->id}));
    EXPECT_FALSE(library.loadListRow(2, {}, open));
}

TEST_F(ServerLibraryTest, AStoppedPlayAllLeavesItsDownloadRunning) {
    publish("b", "Kim", "c", "b");
    listAll();
    server.holdFiles();
    std::stop_source stop;
    bool opened = false;
    // Runs on another thread because loadListRow blocks while the held file download runs.
    auto load = std::async(std::launch::async, [&] {
        return library.loadListRow(0, stop.get_token(), [&opened](const std::string&) {
            opened = true;
            return true;
        });
    });
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));
    stop.request_stop();
    ASSERT_EQ(load.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Stopping the token ends the wait with false; the download goes on and the row still turns
    // local, but the open callback never runs.
    EXPECT_FALSE(load.get());
    server.releaseFiles();
    EXPECT_TRUE(
        eventually([&] { return host.namesAndStates() == std::vector<std::string>{"b 本地"}; }));
    EXPECT_FALSE(opened);
}

} // namespace
} // namespace tastoria
