/*
 * Tests how the score library lists a score folder. It covers which files become rows and in what
 * order, the row fields, and the strip, count-notice and refresh-button events the host records.
 * It also covers search, sort styles, batching, deletion, and how quitting or a new refresh stops
 * a running listing. A listing runs off the test thread, so each test starts one with refresh or
 * search and calls waitForListing before reading the host's records. After one listing the
 * fixture's virtual clock has moved by exactly the finish pause, while the last test uses the real
 * clock to time how far the pauses were cut.
 */
#include "library/library_fixture.h"
#include "library/score_library.h"
#include "score/real_clock.h"
#include "score/virtual_clock.h"

#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::DeletingDisposal;
using test::NoticeLog;
using test::RecordingLibraryHost;
using test::scoreFileBytes;
using test::writeFile;

// Members are built in declaration order, so the library receives the host, notifier, clock and
// quit flag after they exist and the folder path after temp; the folder itself is created only in
// the constructor body, once the library is already built.
class ScoreLibraryTest : public ::testing::Test {
protected:
    ScoreLibraryTest() { std::filesystem::create_directories(folder); }

    void put(const std::string& name, const std::string& bytes) {
        writeFile(folder + "/" + name, bytes);
    }

    // Runs one listing to its end and returns the names listed.
    std::vector<std::string> listAll() {
        // refresh only starts the listing; waitForListing blocks until it ends, so host.names()
        // reads the finished list.
        library.refresh();
        library.waitForListing();
        return host.names();
    }

    test::TempDir temp;
    const std::string folder = temp.file("vkb");
    RecordingLibraryHost host;
    NoticeLog notifier;
    VirtualClock clock;
    std::atomic<bool> quitting{false};
    ScoreLibrary library{{host, notifier, clock, quitting}, folder};
};

TEST_F(ScoreLibraryTest, ListsScoreFilesByTheirNamesInCaseInsensitiveOrder) {
    const std::string score = scoreFileBytes("小明", "qwe");
    put("x.VKB", score);
    put("a.vkb.bak", scoreFileBytes("Ann", "asd", ""));
    put("B.vkb", score); // the same content under another name
    put("plain", score); // no ".vkb" in its name
    put("broken.vkb", "not a score file");
    std::string tampered = scoreFileBytes("Eve", "zzz");
    // Replaces the first byte with a different one whatever it was, so the file no longer holds
    // the bytes scoreFileBytes built.
    tampered[0] = tampered[0] == '0' ? '1' : '0';
    put("tampered.vkb", tampered);

    // The ".vkb" part is dropped from a name wherever it stands and in any case, so "a.vkb.bak"
    // lists as a.bak. plain has no ".vkb" and is skipped, and broken and tampered fail to read and
    // are skipped. The rest sort without regard to case, so B falls between a.bak and x.
    EXPECT_EQ(listAll(), (std::vector<std::string>{"a.bak", "B", "x"}));
    const std::vector<LibraryRow> rows = library.rows();
    ASSERT_EQ(rows.size(), 3u);
    // rows[0] was built with an empty third argument and rows[2] with the default one, so their
    // categories differ; rows[1] and rows[2] hold the same bytes and so share a 32-character
    // checksum.
    EXPECT_EQ(gbkToUtf8(rows[0].category), "无");
    EXPECT_EQ(gbkToUtf8(rows[1].author), "小明");
    EXPECT_EQ(gbkToUtf8(rows[1].state), "本地");
    EXPECT_EQ(gbkToUtf8(rows[2].category), "普通单音");
    EXPECT_EQ(rows[1].checksum, rows[2].checksum);
    EXPECT_EQ(rows[1].checksum.size(), 32u);
    // file keeps the full path with the name's own case and extension, which the listed name
    // drops.
    EXPECT_EQ(rows[0].file, folder + "/a.vkb.bak");
    EXPECT_EQ(rows[2].file, folder + "/x.VKB");
    EXPECT_EQ(host.shown.size(), 3u);
    EXPECT_EQ(host.shown[2].id, rows[2].id);
}

TEST_F(ScoreLibraryTest, ShowsTheStripWhileListingAndTellsTheCount) {
    for (const char* name : {"one.vkb", "two.vkb", "three.vkb"}) {
        put(name, scoreFileBytes(name, name));
    }
    listAll();
    const std::string count = "曲谱库中共有 3 个曲谱";
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, count);
    EXPECT_EQ(notifier.notices[0].icon, 1);
    // A full listing clears the list, disables refresh, shows the listing caption, delivers rows,
    // shows the count, then hides the strip and enables refresh again.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"cleared", "refresh off", "strip 正在刷新本地曲谱库....",
                                        "rows", "strip " + count, "strip hidden", "refresh on"}));
    // The pause between the count and the strip's going away.
    EXPECT_EQ(clock.now() - VirtualClock::TimePoint{},
              std::chrono::duration_cast<WaitClock::Duration>(ScoreLibrary::kFinishPause));
}

TEST_F(ScoreLibraryTest, AMissingFolderListsNothing) {
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(listAll().empty());
    EXPECT_EQ(notifier.notices.at(0).text, "曲谱库中共有 0 个曲谱");
    EXPECT_FALSE(host.stripShown);
}

TEST_F(ScoreLibraryTest, SearchMatchesNameFollowedByAuthorInAnyCase) {
    put("Moon.vkb", scoreFileBytes("Lee", "a"));
    put("sun.vkb", scoreFileBytes("Kim", "b"));
    put("star.vkb", scoreFileBytes("小明", "c"));

    ASSERT_TRUE(library.search(gbk("ONLE"))); // "Moon" + "Lee" holds "onLe"
    library.waitForListing();
    EXPECT_EQ(host.names(), std::vector<std::string>{"Moon"});
    EXPECT_EQ(notifier.notices.back().text, "曲谱库中共有 1 个符合查找条件的曲谱");
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), "strip 正在查找本地曲谱库...."),
              host.events.end());

    ASSERT_TRUE(library.search(gbk("小明")));
    library.waitForListing();
    EXPECT_EQ(host.names(), std::vector<std::string>{"star"});

    // An empty search clears the search and starts nothing: the list stays as it was.
    const std::size_t events = host.events.size();
    // search's result tells whether a listing started, which is false for empty text.
    EXPECT_FALSE(library.search(""));
    EXPECT_EQ(library.searchText(), "");
    EXPECT_EQ(host.events.size(), events);
    EXPECT_EQ(host.names(), std::vector<std::string>{"star"});
}

TEST_F(ScoreLibraryTest, SortStylesOrderByChecksumAndClearTheSearch) {
    for (int i = 0; i < 12; ++i) {
        put("s" + std::to_string(i) + ".vkb", scoreFileBytes("A", "text" + std::to_string(i)));
    }
    library.search("s1");
    library.waitForListing();

    for (LibrarySortStyle style : {LibrarySortStyle::Ascending, LibrarySortStyle::Descending}) {
        library.setSortStyle(style);
        library.refresh();
        library.waitForListing();
        EXPECT_EQ(library.searchText(), "");
        std::vector<std::string> checksums;
        for (const LibraryRow& row : host.shown) {
            checksums.push_back(row.checksum);
        }
        ASSERT_EQ(checksums.size(), 12u);
        std::vector<std::string> expected = checksums;
        std::sort(expected.begin(), expected.end());
        if (style == LibrarySortStyle::Descending) {
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(checksums, expected);
        EXPECT_EQ(library.rows().size(), 12u);
        EXPECT_EQ(library.rows().front().id, host.shown.front().id);
    }
}

TEST_F(ScoreLibraryTest, RowsArriveInBatches) {
    const std::string score = scoreFileBytes("A", "q");
    // With kBatchRows = N, the 2N + 5 files arrive as batches of N, N and 5, so the largest batch
    // is N and there are three "rows" events.
    const std::size_t count = ScoreLibrary::kBatchRows * 2 + 5;
    for (std::size_t i = 0; i < count; ++i) {
        put("n" + std::to_string(i) + ".vkb", score);
    }
    EXPECT_EQ(listAll().size(), count);
    EXPECT_EQ(host.largestBatch, ScoreLibrary::kBatchRows);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "rows"), 3);
}

TEST_F(ScoreLibraryTest, DeleteDisposesOfTheRowsOwnFile) {
    put("a.vkb.bak", scoreFileBytes("A", "a"));
    put("x.VKB", scoreFileBytes("X", "x"));
    // A name that is not UTF-8 is listed all the same and is deleted through its own bytes.
    put("\xff\xfe.vkb", scoreFileBytes("F", "f"));
    listAll();
    DeletingDisposal disposal;
    // Each listed row is deleted by its id through the disposal, which removes its file;
    // afterwards the folder, the library's rows and the host's rows are all empty.
    for (const LibraryRow& row : library.rows()) {
        ASSERT_TRUE(library.deleteRow(row.id, disposal));
    }
    EXPECT_EQ(disposal.disposed.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(library.rows().empty());
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(library.deleteRow(12345, disposal));
}

// A gate the test opens: the listing waits in its first strip caption until then.
class GatedHost : public RecordingLibraryHost {
public:
    // Records the caption, marks the gate as reached for the test thread, then blocks the listing
    // thread until openGate; the wait releases gateMutex meanwhile, so openGate can take it.
    void showStatus(std::string text) override {
        RecordingLibraryHost::showStatus(std::move(text));
        std::unique_lock lock(gateMutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitUntilReached() {
        std::unique_lock lock(gateMutex);
        changed.wait(lock, [this] { return reached; });
    }
    void openGate() {
        std::lock_guard lock(gateMutex);
        open = true;
        changed.notify_all();
    }

    std::mutex gateMutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};

// A score folder with one score.
std::string folderWithOneScore(const test::TempDir& temp) {
    std::filesystem::create_directories(temp.file("vkb"));
    test::writeFile(temp.file("vkb/a.vkb"), scoreFileBytes("A", "a"));
    return temp.file("vkb");
}

TEST(ScoreLibraryStop, QuittingEndsTheListingWithoutItsCountAndRestoresTheStrip) {
    test::TempDir temp;
    GatedHost host;
    NoticeLog notifier;
    VirtualClock clock;
    std::atomic<bool> quitting{false};
    ScoreLibrary library({host, notifier, clock, quitting}, folderWithOneScore(temp));
    library.refresh();
    host.waitUntilReached();
    // The flag is set while the listing is held inside its first caption, so once the gate opens
    // it ends with no rows and no count notice, the strip hidden and refresh enabled.
    quitting = true;
    host.openGate();
    library.waitForListing();
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_FALSE(host.stripShown);
    EXPECT_TRUE(host.refreshEnabled);
}

TEST(ScoreLibraryStop, ANewListingStopsTheOneInItsPause) {
    test::TempDir temp;
    RecordingLibraryHost host;
    NoticeLog notifier;
    RealClock clock;
    std::atomic<bool> quitting{false};
    ScoreLibrary library({host, notifier, clock, quitting}, folderWithOneScore(temp));
    library.refresh();
    // The first count notice means the first listing is in its finish pause when refresh is called
    // again.
    while (notifier.count() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto started = std::chrono::steady_clock::now();
    library.refresh(); // the first listing is in its two-second pause
    while (notifier.count() == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    library.stop();
    // Both pauses were cut short: neither listing ran its full pause.
    EXPECT_LT(std::chrono::steady_clock::now() - started, ScoreLibrary::kFinishPause);
    std::lock_guard lock(host.mutex);
    // The first listing's last two events followed directly by the second's first show that the
    // second refresh ended the first before it started.
    const std::vector<std::string> secondStart = {"strip hidden", "refresh on", "cleared"};
    EXPECT_NE(
        std::search(host.events.begin(), host.events.end(), secondStart.begin(), secondStart.end()),
        host.events.end());
    EXPECT_EQ(host.events.back(), "refresh on");
    EXPECT_FALSE(host.stripShown);
    EXPECT_EQ(host.shown.size(), 1u);
}

} // namespace
} // namespace tastoria
