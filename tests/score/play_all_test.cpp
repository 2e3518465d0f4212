// Play all ("&Q.欣赏全部"): every distinct score of the list in turn on the playback thread.
#include "player_fakes.h"
#include "score/score_player.h"
#include "text/gbk.h"

#include <condition_variable>
#include <set>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::PausableClock;
using test::RecordingHost;
using test::RecordingNotifier;
using test::RecordingPerformance;
using ::testing::ElementsAre;
using Events = std::vector<std::string>;

// The list: each row a checksum and the score text its load puts into the editor. A load may
// be held until the test lets it go (or the stop comes).
class FakeList : public PlayAllList {
public:
    struct Row {
        std::string checksum;
        std::string text;
    };

    explicit FakeList(RecordingHost& host, std::vector<Row> rows)
        : m_host(host), m_rows(std::move(rows)) {}

    std::optional<std::string> firstColumn(std::size_t index) const override {
        std::lock_guard lock(m_mutex);
        if (index >= m_rows.size()) {
            return std::nullopt;
        }
        return m_rows[index].checksum;
    }

    bool loadRow(std::size_t index, std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        loaded.push_back(index);
        m_changed.notify_all();
        m_changed.wait(lock, stop, [this] { return !holding; });
        const bool fails = failing.contains(m_rows[index].checksum);
        if (!stop.stop_requested() && !fails) {
            m_host.setEditorText(m_rows[index].text);
        }
        if (afterLoad) {
            afterLoad(index, m_rows);
        }
        return !stop.stop_requested() && !fails;
    }

    void waitForLoads(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return loaded.size() >= count; });
    }

    std::vector<std::size_t> loaded;
    bool holding = false;
    // The checksums whose rows cannot be loaded (their download fails).
    std::set<std::string> failing;
    // Changes the rows after a load, as a listing meanwhile would.
    std::function<void(std::size_t, std::vector<Row>&)> afterLoad;

private:
    RecordingHost& m_host;
    std::vector<Row> m_rows;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
};

struct Rig {
    PausableClock clock;
    RecordingHost host{clock};
    RecordingPerformance performance{clock};
    RecordingNotifier notifier;
    ScorePlayer player{host, performance, notifier, clock};
};

TEST(PlayAll, PlaysEachDistinctRowOnceWithItsTail) {
    Rig rig;
    FakeList list(rig.host, {{"A", "q"}, {"A", "e"}, {"B", "w"}});
    rig.player.playAll(list);
    rig.player.waitForPlaybackThreads();
    EXPECT_EQ(list.loaded, (std::vector<std::size_t>{0, 2}));
    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 on Q", "10150 release", "10150 off Q", "10150 on W", "20300 release",
                            "20300 off W"));
    // "stop" from the start to the end of the last tail, then idle.
    EXPECT_EQ(rig.host.playCaptions, (Events{gbk("&P.停止演奏"), gbk("&P.自动演奏")}));
    EXPECT_EQ(rig.host.lastQuickSwitchCaption(), gbk("     自动演奏"));
    EXPECT_FALSE(rig.player.isPlaying());
}

TEST(PlayAll, ReadsTheRowAgainAfterPlayingIt) {
    Rig rig;
    FakeList list(rig.host, {{"A", "q"}, {"B", "w"}, {"C", "e"}});
    // A listing during the first score puts B in row 0: row 1 (B) is then the same score.
    list.afterLoad = [](std::size_t index, std::vector<FakeList::Row>& rows) {
        if (index == 0) {
            rows[0] = {"B", "w"};
        }
    };
    rig.player.playAll(list);
    rig.player.waitForPlaybackThreads();
    EXPECT_EQ(list.loaded, (std::vector<std::size_t>{0, 2}));
}

// Rows whose downloads fail (the score server stopped) are skipped: the score loaded before them
// is not played again in their place, and the run goes on with the next row.
TEST(PlayAll, SkipsRowsThatCannotBeLoaded) {
    Rig rig;
    FakeList list(rig.host, {{"A", "q"}, {"B", "w"}, {"B", "w"}, {"C", "e"}, {"D", "r"}});
    list.failing = {"B", "D"};
    rig.player.playAll(list);
    rig.player.waitForPlaybackThreads();
    EXPECT_EQ(list.loaded, (std::vector<std::size_t>{0, 1, 3, 4}));
    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 on Q", "10150 release", "10150 off Q", "10150 on E", "20300 release",
                            "20300 off E"));
    EXPECT_EQ(rig.host.lastPlayCaption(), gbk("&P.自动演奏"));
    EXPECT_FALSE(rig.player.isPlaying());
}

TEST(PlayAll, AnEmptyListPlaysNothingAndGoesBackToIdle) {
    Rig rig;
    FakeList list(rig.host, {});
    rig.player.playAll(list);
    rig.player.waitForPlaybackThreads();
    EXPECT_TRUE(rig.performance.events().empty());
    EXPECT_FALSE(rig.player.isPlaying());
}

TEST(PlayAll, StopsTheRunningPlaybackFirst) {
    Rig rig;
    rig.host.text = "qwertyuiop";
    rig.clock.pauseAt(std::chrono::milliseconds(400));
    rig.player.togglePlay();
    rig.clock.waitUntilPaused();
    FakeList list(rig.host, {{"A", "z"}});
    rig.player.playAll(list);
    rig.player.waitForPlaybackThreads();
    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 on Q", "150 on W", "150 off Q", "300 on E", "500 release",
                            "500 off W", "500 off E", "500 on Z", "10650 release", "10650 off Z"));
}

// The toggle ends the run while a row is being loaded (a download) and between two scores; no
// note follows.
TEST(PlayAll, TheToggleStopsItWhileLoadingAndDuringATail) {
    {
        Rig rig;
        FakeList list(rig.host, {{"A", "q"}, {"B", "w"}});
        list.holding = true;
        rig.player.playAll(list);
        list.waitForLoads(1);
        EXPECT_TRUE(rig.player.isPlaying());
        rig.player.togglePlay();
        rig.player.waitForPlaybackThreads();
        EXPECT_THAT(rig.performance.events(), ElementsAre("100 release"));
        EXPECT_EQ(rig.host.lastPlayCaption(), gbk("&P.自动演奏"));
    }
    {
        Rig rig;
        FakeList list(rig.host, {{"A", "q"}, {"B", "w"}});
        rig.clock.pauseAt(std::chrono::milliseconds(5'000));
        rig.player.playAll(list);
        rig.clock.waitUntilPaused();
        EXPECT_TRUE(rig.player.isPlaying());
        rig.player.togglePlay();
        rig.player.waitForPlaybackThreads();
        EXPECT_EQ(list.loaded, std::vector<std::size_t>{0});
        EXPECT_THAT(rig.performance.events(), ElementsAre("0 on Q", "5100 release", "5100 off Q"));
        EXPECT_FALSE(rig.player.isPlaying());
    }
}

} // namespace
} // namespace tastoria
