#include "player_fakes.h"
#include "score/real_clock.h"
#include "score/score_player.h"
#include "text/gbk.h"

#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace tastoria {
namespace {

using test::PausableClock;
using test::RecordingHost;
using test::RecordingNotifier;
using test::RecordingPerformance;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Events = std::vector<std::string>;
using Selections = std::vector<std::pair<std::size_t, std::size_t>>;

// A player with recording fakes on virtual time.
struct Rig {
    // Plays text to the end of its tail; returns every event.
    Events play(const std::string& text, const std::string& speed = "150") {
        host.text = text;
        host.speed = speed;
        player.togglePlay();
        player.waitForPlaybackThreads();
        return performance.events();
    }

    // Virtual milliseconds from the start to the end of the last step: the time of the tail's
    // release less the ten seconds of the tail.
    long playingTime() const {
        for (const std::string& event : performance.events()) {
            if (event.ends_with(" release")) {
                return std::stol(event) - 10'000;
            }
        }
        return -1;
    }

    PausableClock clock;
    RecordingHost host{clock};
    RecordingPerformance performance{clock};
    RecordingNotifier notifier;
    ScorePlayer player{host, performance, notifier, clock};
};

struct NotationCase {
    std::string text;
    Events actions; // what sounds and changes, releases left out
    long time;      // from the start to the end of the last step
};

void expectPlays(const NotationCase& c) {
    SCOPED_TRACE("score: " + gbkToUtf8(c.text));
    Rig rig;
    rig.play(c.text);
    EXPECT_EQ(rig.performance.actions(), c.actions);
    EXPECT_EQ(rig.playingTime(), c.time);
}

// What the notation sounds and how long it takes, at a step time of 150 ms.
TEST(ScorePlayerNotation, NotesRestsBracketsAndLineBreaks) {
    const NotationCase cases[] = {
        {"qwe", {"0 on Q", "150 on W", "300 on E"}, 450},
        {"(qwe)", {"0 on Q", "0 on W", "0 on E"}, 150},
        {"{qwe}", {"0 on Q", "25 on W", "50 on E"}, 250},
        {"{q(we)r}", {"0 on Q", "25 on W", "25 on E", "50 on R"}, 250},
        {"(q", {"0 on Q"}, 150},
        {"q w", {"0 on Q", "300 on W"}, 450},
        {"q-w", {"0 on Q", "300 on W"}, 450},
        {"q\r\nw", {"0 on Q", "150 on W"}, 300},
        {"q\r\n\r\nw", {"0 on Q", "150 on W"}, 300},
        {".|*", {"0 on vk190", "150 on vk220"}, 450},
        {"~_+[]1;'\\,/?",
         {"0 on vk192", "150 on vk189", "300 on vk187", "450 on vk219", "600 on vk221", "750 on 1",
          "900 on vk186", "1050 on vk222", "1200 on vk220", "1350 on vk188", "1500 on vk191",
          "1650 on vk191"},
         1800},
        {"", {}, 0},
    };
    for (const NotationCase& c : cases) {
        expectPlays(c);
    }
}

TEST(ScorePlayerNotation, KeyWords) {
    const NotationCase cases[] = {
        {"Tab ", {"0 on Tab"}, 150},
        {"Tab", {"0 on Tab", "0 on B"}, 150}, // the word's last byte is read again
        {"Caps ", {"0 on Caps"}, 150},
        {"Caps", {"0 on Caps", "0 on S"}, 150},
        {"Enter", {"0 on Enter", "0 on R"}, 150},
        {"enter ", {"0 on E", "150 on N", "300 on T", "450 on E", "600 on R"}, 900},
        {gbk("删"), {"0 on Back"}, 300}, // a two-byte word takes two steps
        {gbk("换大回空"), {"0 on Tab", "300 on Caps", "600 on Enter", "900 on Space"}, 1200},
        {gbk("①⑧"), {"0 on F1", "300 on F8"}, 600},
    };
    for (const NotationCase& c : cases) {
        expectPlays(c);
    }
}

TEST(ScorePlayerNotation, ControlWords) {
    const NotationCase cases[] = {
        {gbk("八加"), {"0 octave up"}, 450},
        {gbk("八减左右"), {"0 octave down", "450 left pedal", "750 right pedal"}, 1050},
        {gbk("八"), {"0 octave up"}, 300}, // once at the end of the text, not once per window
        // A transposition word is consumed in one step; its note name is not played.
        {gbk("调C#*"), {"0 transpose 5"}, 150},
        {gbk("调C*q"), {"0 transpose 4", "150 on Q"}, 300},
        {gbk("调H*"), {}, 150},
        {gbk("调A*调G#*"), {"0 transpose 1", "150 transpose 12"}, 300},
        // An instrument word begins with a digit after leading white space.
        {gbk("q5乐"), {"0 on Q", "150 instrument 5"}, 450},
        {gbk(" 5乐"), {"0 instrument 5"}, 300},
        {gbk("12乐w"), {"0 instrument 12", "150 on W"}, 300},
        {gbk("５乐"), {"0 instrument 5"}, 450}, // a full-width digit
        {gbk("乐q"), {"300 on Q"}, 450},
    };
    for (const NotationCase& c : cases) {
        expectPlays(c);
    }
}

TEST(ScorePlayerNotation, InstrumentBeyondTheListChangesNothingAndTheScanMovesOn) {
    Rig rig;
    rig.play(gbk("130乐q"));
    EXPECT_THAT(rig.performance.actions(), ElementsAre("300 on Q"));
    EXPECT_EQ(rig.performance.refusedInstruments, 1);
    EXPECT_EQ(rig.playingTime(), 450);
}

// The second byte of a two-byte character is never read as a key, a bracket or the first half
// of a phantom character. 億 ends in the byte of "|", 嘯 in "[", 亄 in "{"; the second byte of
// 换 followed by the first of the next 换 is 换 again.
TEST(ScorePlayerNotation, ChineseTextBetweenNotesSoundsNothing) {
    const NotationCase cases[] = {
        {gbk("a億b嘯c"), {"0 on A", "450 on B", "900 on C"}, 1050},
        {gbk("亄qw}"), {"300 on Q", "450 on W"}, 750},
        {gbk("换换"), {"0 on Tab", "300 on Tab"}, 600},
        {gbk("中文(qw)"), {"600 on Q", "600 on W"}, 750},
    };
    for (const NotationCase& c : cases) {
        expectPlays(c);
    }
}

TEST(ScorePlayer, BracketsOfTheFullWidthKindAreWrittenBackAsAscii) {
    Rig rig;
    rig.play(gbk("【qw】"));
    EXPECT_THAT(rig.performance.actions(), ElementsAre("0 on Q", "25 on W"));
    EXPECT_EQ(rig.playingTime(), 225);
    EXPECT_EQ(rig.host.text, "{qw}");
    EXPECT_TRUE(rig.host.readOnly);
}

// With auto sustain off, every second single note releases the notes before it.
TEST(ScorePlayer, ReleasePatternOfSingleNotes) {
    Rig rig;
    EXPECT_THAT(rig.play("qwer"),
                ElementsAre("0 on Q", "150 on W", "150 off Q", "300 on E", "450 on R", "450 off W",
                            "450 off E", "10600 release", "10600 off R"));
}

TEST(ScorePlayer, TheStepAfterAChordIsArmed) {
    Rig rig;
    EXPECT_THAT(rig.play("(qw)e(rt)y"),
                ElementsAre("0 on Q", "0 on W", "150 on E", "150 off Q", "150 off W", "300 on R",
                            "300 on T", "450 on Y", "450 off E", "450 off R", "450 off T",
                            "10600 release", "10600 off Y"));
}

TEST(ScorePlayer, AutoSustainKeepsEveryNote) {
    Rig rig;
    rig.performance.autoSustain = true;
    EXPECT_THAT(rig.play("qwe"), ElementsAre("0 on Q", "150 on W", "300 on E", "10450 release"));
}

TEST(ScorePlayer, UnboundKeySoundsNothingButTakesItsStep) {
    Rig rig;
    rig.performance.unboundKeys = {'W'};
    EXPECT_THAT(rig.play("qwe"),
                ElementsAre("0 on Q", "300 on E", "300 off Q", "10450 release", "10450 off E"));
}

TEST(ScorePlayer, WholeTextSelectionGrowsFromTheStart) {
    Rig rig;
    rig.host.selection = {4, 0};
    rig.play("q(we)r");
    EXPECT_EQ(rig.host.selections, (Selections{{0, 2}, {0, 6}, {0, 7}}));
}

TEST(ScorePlayer, SelectionModePlaysOnlyTheSelectionFromItsStart) {
    Rig rig;
    rig.host.selection = {9, 3};
    rig.play("asdfghjklqwezx");
    EXPECT_THAT(rig.performance.actions(), ElementsAre("0 on Q", "150 on W", "300 on E"));
    EXPECT_EQ(rig.host.selections, (Selections{{9, 2}, {9, 3}, {9, 4}}));
}

// The selected part is played with its brackets replaced too, and shown at its place in the
// rewritten text.
TEST(ScorePlayer, SelectionModeAfterFullWidthBrackets) {
    Rig rig;
    std::string text = gbk("【a】") + gbk("【qw】");
    rig.host.selection = {5, 6};
    rig.play(text);
    EXPECT_EQ(rig.host.text, "{a}{qw}");
    EXPECT_THAT(rig.performance.actions(), ElementsAre("0 on Q", "25 on W"));
    EXPECT_EQ(rig.host.selections.front(), (std::pair<std::size_t, std::size_t>{3, 2}));
}

TEST(ScorePlayer, StepTimeIsReadAtEveryStep) {
    Rig rig;
    rig.host.speedAt = [](WaitClock::TimePoint now) {
        return now < WaitClock::TimePoint(std::chrono::milliseconds(300)) ? "150" : "50";
    };
    rig.host.text = "qwer";
    rig.player.togglePlay();
    rig.player.waitForPlaybackThreads();
    EXPECT_THAT(rig.performance.actions(),
                ElementsAre("0 on Q", "150 on W", "300 on E", "350 on R"));
}

TEST(ScorePlayer, SpeedThatIsNotANumberMeansNoPause) {
    Rig rig;
    rig.play("qw", "abc");
    EXPECT_THAT(rig.performance.actions(), ElementsAre("0 on Q", "0 on W"));
    EXPECT_EQ(rig.playingTime(), 0);
}

TEST(ScorePlayer, LiveDisplayClearsTheKeysAtEveryStepAndRunPause) {
    Rig rig;
    rig.performance.startWithLiveDisplay();
    rig.play("q{w}");
    EXPECT_THAT(rig.performance.actions(), ElementsAre("0 clear", "0 on Q", "150 clear", "150 on W",
                                                       "175 clear", "200 clear", "350 clear"));
    EXPECT_THAT(rig.notifier.all(), IsEmpty());
}

TEST(ScorePlayer, StartBelowOneHundredSwitchesLiveDisplayOffWithANotice) {
    Rig rig;
    rig.performance.startWithLiveDisplay();
    rig.play("qw", "99");
    EXPECT_THAT(rig.performance.actions(), ElementsAre("0 live display off", "0 on Q", "99 on W"));
    EXPECT_THAT(rig.notifier.all(),
                ElementsAre(std::pair{gbk("演奏速度小于100，自动演奏实时显示已关闭！"), 1}));
}

TEST(ScorePlayer, StartWithLiveDisplayOffRemindsOfTheOption) {
    Rig rig;
    rig.play("q", "100");
    EXPECT_THAT(rig.notifier.all(),
                ElementsAre(std::pair{
                    gbk("自动演奏实时显示已被关闭，您可以\r\n在选项菜单中手动启用本功能！"), 1}));
}

TEST(ScorePlayer, SpeedFallingBelowOneHundredSwitchesLiveDisplayOffSilently) {
    Rig rig;
    rig.performance.startWithLiveDisplay();
    rig.host.speedAt = [](WaitClock::TimePoint now) {
        return now < WaitClock::TimePoint(std::chrono::milliseconds(150)) ? "150" : "60";
    };
    rig.host.text = "qwe";
    rig.player.togglePlay();
    rig.player.waitForPlaybackThreads();
    EXPECT_THAT(rig.performance.actions(),
                ElementsAre("0 clear", "0 on Q", "150 live display off", "150 on W", "210 on E"));
    EXPECT_THAT(rig.notifier.all(), IsEmpty());
}

TEST(ScorePlayer, SpeedBoxShowsTheIntegerValue) {
    Rig rig;
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "0"}, {"150", "150"}, {" 80x", "80"}, {"-5", "-5"}, {"", "0"}};
    for (auto [typed, shown] : cases) {
        EXPECT_EQ(rig.player.speedTextChanged(typed), shown) << typed;
    }
    EXPECT_THAT(rig.performance.events(), IsEmpty());
    EXPECT_THAT(rig.notifier.all(), IsEmpty());

    rig.performance.startWithLiveDisplay();
    EXPECT_EQ(rig.player.speedTextChanged("99"), "99");
    EXPECT_FALSE(rig.performance.liveDisplay());
    EXPECT_THAT(rig.notifier.all(),
                ElementsAre(std::pair{gbk("演奏速度小于100，自动演奏实时显示已关闭！"), 1}));
}

TEST(ScorePlayer, LiveDisplayMenuItem) {
    Rig rig;
    rig.player.toggleLiveDisplay();
    EXPECT_TRUE(rig.performance.liveDisplay());
    EXPECT_THAT(rig.notifier.all(),
                ElementsAre(std::pair{gbk("开启此功能在演奏速度比较快的时候，\r\n由于程序界面刷"
                                          "频率过高，会提高CPU\r\n占用及增加程序响应延迟。"),
                                      1}));
    rig.player.toggleLiveDisplay();
    EXPECT_FALSE(rig.performance.liveDisplay());
    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 live display on", "0 live display off", "0 clear"));
}

TEST(ScorePlayer, CaptionsFromStartThroughTheTailToIdle) {
    Rig rig;
    rig.host.text = "q";
    rig.clock.pauseAt(std::chrono::milliseconds(5'000));
    rig.player.togglePlay();
    rig.clock.waitUntilPaused();

    // The tail: the "&P." item already offers a new start, the quick switch still reads "stop",
    // the last note still rings.
    EXPECT_FALSE(rig.player.isPlaying());
    EXPECT_EQ(rig.host.lastPlayCaption(), gbk("&P.自动演奏"));
    EXPECT_EQ(rig.host.lastQuickSwitchCaption(), gbk("     停止演奏"));
    EXPECT_THAT(rig.performance.events(), ElementsAre("0 on Q"));

    rig.clock.resume();
    rig.player.waitForPlaybackThreads();
    EXPECT_EQ(rig.host.playCaptions, (Events{gbk("&P.停止演奏"), gbk("&P.自动演奏")}));
    EXPECT_EQ(rig.host.lastQuickSwitchCaption(), gbk("     自动演奏"));
    EXPECT_THAT(rig.performance.events(), ElementsAre("0 on Q", "10150 release", "10150 off Q"));
}

TEST(ScorePlayer, EmptyEditorGoesStraightToTheTail) {
    Rig rig;
    rig.play("");
    EXPECT_EQ(rig.host.playCaptions, (Events{gbk("&P.停止演奏"), gbk("&P.自动演奏")}));
    EXPECT_EQ(rig.host.quickSwitchCaptions,
              (Events{gbk("     停止演奏"), gbk("     停止演奏"), gbk("     自动演奏")}));
    EXPECT_THAT(rig.performance.events(), ElementsAre("10000 release"));
}

// The toggle during playback: the worker ends inside its pause, the notes ring until 0.1 s after
// the request, then they are released; nothing sounds afterwards.
TEST(ScorePlayer, StopEndsThePlaybackAndReleasesAfterATenthOfASecond) {
    Rig rig;
    rig.host.text = "qwertyuiop";
    rig.performance.startWithLiveDisplay();
    rig.clock.pauseAt(std::chrono::milliseconds(400));
    rig.player.togglePlay();
    rig.clock.waitUntilPaused();
    rig.player.togglePlay();

    EXPECT_FALSE(rig.player.isPlaying());
    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 clear", "0 on Q", "150 clear", "150 on W", "150 off Q", "300 clear",
                            "300 on E", "500 release", "500 off W", "500 off E", "500 clear"));
    EXPECT_EQ(rig.host.lastPlayCaption(), gbk("&P.自动演奏"));
    EXPECT_EQ(rig.host.lastQuickSwitchCaption(), gbk("     自动演奏"));
}

TEST(ScorePlayer, ShutdownDuringTheTailSendsNothingMore) {
    Rig rig;
    rig.host.text = "q";
    rig.clock.pauseAt(std::chrono::milliseconds(5'000));
    rig.player.togglePlay();
    rig.clock.waitUntilPaused();
    rig.player.shutdown();
    EXPECT_THAT(rig.performance.events(), ElementsAre("0 on Q"));
    rig.player.togglePlay();
    rig.player.waitForPlaybackThreads();
    EXPECT_THAT(rig.performance.events(), ElementsAre("0 on Q"));
}

// Polls until condition holds, for at most five seconds.
template <typename Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 5'000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// The quick-switch item reads "stop" during the tail, yet starts a new playback because the
// "&P." caption already offers a start. The new playback's first armed step releases the old
// note; the earlier playback still ends with its own release.
TEST(ScorePlayer, QuickSwitchDuringTheTailStartsASecondPlayback) {
    Rig rig;
    rig.host.text = "q";
    rig.clock.pauseAt(std::chrono::milliseconds(5'000));
    rig.player.togglePlay();
    rig.clock.waitUntilPaused();

    rig.host.text = "wwww";
    rig.host.selection = {1, 2};
    rig.player.quickSwitch();
    auto releases = [&rig] {
        Events events = rig.performance.events();
        return std::count_if(events.begin(), events.end(),
                             [](const std::string& e) { return e.ends_with(" release"); });
    };
    ASSERT_TRUE(eventually([&] { return releases() == 1; })); // the second playback's tail
    rig.clock.resume();
    rig.player.waitForPlaybackThreads();

    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 on Q", "5000 on W", "5000 off Q", "5150 on W", "5300 on W",
                            "5300 off W", "5300 off W", "5450 on W", "15600 release", "15600 off W",
                            "15600 off W", "15600 release"));
    EXPECT_THAT(rig.host.selections, Contains(std::pair<std::size_t, std::size_t>{0, 2}));
    EXPECT_FALSE(rig.player.isPlaying());
    EXPECT_EQ(rig.host.lastQuickSwitchCaption(), gbk("     自动演奏"));
}

// A stop that arrives while the playback thread is inside soundKey waits for that note, then
// releases it: the release is never overtaken by a note.
TEST(ScorePlayer, StopWaitsForANoteUnderWayBeforeTheRelease) {
    Rig rig;
    std::promise<void> entered;
    std::promise<void> proceed;
    std::shared_future<void> proceeding = proceed.get_future().share();
    rig.performance.beforeSound = [&](int key) {
        if (key == 'W') {
            entered.set_value();
            proceeding.wait();
        }
    };
    rig.host.text = "qwe";
    rig.player.togglePlay();
    entered.get_future().wait();
    std::thread stopper([&rig] { rig.player.togglePlay(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    proceed.set_value();
    stopper.join();

    EXPECT_THAT(rig.performance.events(),
                ElementsAre("0 on Q", "150 on W", "150 off Q", "250 release", "250 off W"));
}

// On the real clock: once the toggle has stopped a fast playback, no note follows its release.
TEST(ScorePlayerRealTime, NoNoteAfterTheStop) {
    RealClock clock;
    RecordingHost host{clock};
    RecordingPerformance performance{clock};
    RecordingNotifier notifier;
    ScorePlayer player{host, performance, notifier, clock};
    host.text = std::string(2'000, 'q');
    host.speed = "2";
    player.togglePlay();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    player.togglePlay();
    Events atStop = performance.events();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));

    EXPECT_EQ(performance.events(), atStop);
    EXPECT_FALSE(player.isPlaying());
    ASSERT_GE(atStop.size(), 2u);
    auto release = std::find_if(atStop.begin(), atStop.end(),
                                [](const std::string& e) { return e.ends_with(" release"); });
    ASSERT_NE(release, atStop.end());
    EXPECT_TRUE(std::none_of(release, atStop.end(), [](const std::string& e) {
        return e.find(" on ") != std::string::npos;
    }));
}

} // namespace
} // namespace tastoria
