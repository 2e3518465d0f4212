#include "app/single_instance.h"
#include "support/test_support.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tastoria {
namespace {

using Request = SingleInstance::Request;

// Collects the requests a first instance receives, on its serving thread.
class Inbox {
public:
    void push(const Request& r) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
        m_changed.notify_all();
    }
    std::vector<Request> waitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5),
                           [&] { return m_requests.size() >= count; });
        return m_requests;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
};

// Runs a second start in a separate process: it must find the lock taken and hand over.
// Returns the child's exit status: 0 handed over and acknowledged, 1 not acknowledged,
// 2 it became the first instance itself.
int secondStart(const std::string& folder, const Request& request) {
    pid_t pid = ::fork();
    if (pid == 0) {
        SingleInstance second("Tastoria 4.0 Deluxe 3", folder);
        if (second.tryBecomeFirst()) {
            ::_exit(2);
        }
        ::_exit(second.sendHandoff(request) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, ScoreArgumentsEndInVkbInAnyCase) {
    struct Case {
        const char* argument;
        bool isScore;
    } cases[] = {{"/a/b.vkb", true},   {"B.VKB", true}, {"x.Vkb", true},
                 {"a.vkb.txt", false}, {"vkb", false},  {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstance::isScoreArgument(c.argument), c.isScore) << c.argument;
    }
}

TEST(SingleInstance, RequestOfALaterStart) {
    struct Case {
        std::vector<std::string> arguments;
        bool openScore;
        const char* path;
    } cases[] = {
        {{"/s/a b.VKB", "x"}, true, "/s/a b.VKB"},
        {{"scores/a.vkb"}, true, "/home/u/scores/a.vkb"},
        {{"/s/a.txt"}, false, ""},
        {{"x", "/s/a.vkb"}, false, ""},
        {{}, false, ""},
    };
    for (const Case& c : cases) {
        Request r = SingleInstance::requestFor(c.arguments, "/home/u");
        EXPECT_EQ(r.openScore, c.openScore) << c.path;
        EXPECT_EQ(r.path, c.path);
    }
}

TEST(SingleInstance, SecondProcessHandsItsRequestToTheFirst) {
    test::TempDir dir;
    SingleInstance first("Tastoria 4.0 Deluxe 3", dir.path());
    ASSERT_TRUE(first.tryBecomeFirst());
    Inbox inbox;
    ASSERT_TRUE(first.serve([&](const Request& r) { inbox.push(r); }));

    const std::string spaced = dir.path() + "/my scores/小星星 2.VKB";
    EXPECT_EQ(secondStart(dir.path(), {true, spaced}), 0);
    EXPECT_EQ(secondStart(dir.path(), {false, ""}), 0);
    EXPECT_EQ(secondStart(dir.path(), {true, "/b.vkb"}), 0);

    std::vector<Request> got = inbox.waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].openScore);
    EXPECT_EQ(got[0].path, spaced); // arrives whole, blanks and all
    EXPECT_FALSE(got[1].openScore);
    EXPECT_EQ(got[2].path, "/b.vkb");
}

// The sender waits only for the hand-off: it has its acknowledgement, and has ended, before the
// first instance acts on the request.
TEST(SingleInstance, AcknowledgesBeforeActing) {
    test::TempDir dir;
    SingleInstance first("Tastoria 4.0 Deluxe 3", dir.path());
    ASSERT_TRUE(first.tryBecomeFirst());
    std::promise<int> senderStatus;
    std::shared_future<int> status = senderStatus.get_future().share();
    std::atomic<int> seenByHandler{-2};
    ASSERT_TRUE(first.serve([&](const Request&) {
        seenByHandler = status.wait_for(std::chrono::seconds(5)) == std::future_status::ready
                            ? status.get()
                            : -1;
    }));
    senderStatus.set_value(secondStart(dir.path(), {true, "/a.vkb"}));
    first.stop();
    EXPECT_EQ(seenByHandler, 0);
}

TEST(SingleInstance, AnotherUsersProcessCannotHandOver) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "starting a process as another user needs root";
    }
    test::TempDir dir;
    // Open the folder and the socket to everyone: only the peer check stands in the way.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    SingleInstance first("Tastoria 4.0 Deluxe 3", dir.path());
    ASSERT_TRUE(first.tryBecomeFirst());
    ASSERT_EQ(::chmod(first.socketPath().c_str(), 0777), 0);
    Inbox inbox;
    ASSERT_TRUE(first.serve([&](const Request& r) { inbox.push(r); }));

    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        SingleInstance stranger("Tastoria 4.0 Deluxe 3", dir.path());
        ::_exit(stranger.sendHandoff({true, "/tmp/stranger.vkb"}) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "not acknowledged";

    EXPECT_EQ(secondStart(dir.path(), {true, "/mine.vkb"}), 0);
    std::vector<Request> got = inbox.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/mine.vkb");
}

TEST(SingleInstance, StaleSocketOfACrashedInstanceIsTakenOver) {
    test::TempDir dir;
    {
        // A crashed instance: its lock is gone with it, its socket file stays behind.
        SingleInstance crashed("Tastoria 4.0 Deluxe 3", dir.path());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                      crashed.socketPath().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    SingleInstance next("Tastoria 4.0 Deluxe 3", dir.path());
    EXPECT_TRUE(next.tryBecomeFirst());
    Inbox inbox;
    ASSERT_TRUE(next.serve([&](const Request& r) { inbox.push(r); }));
    EXPECT_EQ(secondStart(dir.path(), {true, "/c.vkb"}), 0);
    EXPECT_EQ(inbox.waitFor(1).at(0).path, "/c.vkb");
}

// Quitting and starting again at once: the new start meets the old instance while it ends. The
// old one takes no more requests, so the new start waits for its lock and is the first.
TEST(SingleInstance, AStartMeetingAnEndingInstanceIsFirstOnceItHasEnded) {
    test::TempDir dir;
    // The later start is forked before the lock is taken: a forked copy of the lock's file
    // would hold the lock itself.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) {
            ::_exit(3);
        }
        SingleInstance next("Tastoria 4.0 Deluxe 3", dir.path());
        ::_exit(next.becomeFirstOrHandOver({true, "/e.vkb"}) ? 2 : 0);
    }
    auto ending = std::make_unique<SingleInstance>("Tastoria 4.0 Deluxe 3", dir.path());
    ASSERT_TRUE(ending->tryBecomeFirst());
    Inbox inbox;
    ASSERT_TRUE(ending->serve([&](const Request& r) { inbox.push(r); }));
    ending->stop();
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ending.reset();
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(inbox.waitFor(0).empty());
}

TEST(SingleInstance, AStartMeetingARunningInstanceHandsOver) {
    test::TempDir dir;
    SingleInstance first("Tastoria 4.0 Deluxe 3", dir.path());
    ASSERT_TRUE(first.becomeFirstOrHandOver({}));
    Inbox inbox;
    ASSERT_TRUE(first.serve([&](const Request& r) { inbox.push(r); }));
    pid_t pid = ::fork();
    if (pid == 0) {
        SingleInstance next("Tastoria 4.0 Deluxe 3", dir.path());
        ::_exit(next.becomeFirstOrHandOver({true, "/r.vkb"}) ? 2 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<Request> got = inbox.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/r.vkb");
}

TEST(SingleInstance, InstancesOfOtherNamesDoNotMeet) {
    test::TempDir dir;
    SingleInstance a("Tastoria 4.0 Deluxe 3", dir.path());
    SingleInstance b("Tastoria 5", dir.path());
    EXPECT_TRUE(a.tryBecomeFirst());
    EXPECT_TRUE(b.tryBecomeFirst());
}

TEST(SingleInstance, NothingListensAfterTheFirstEnds) {
    test::TempDir dir;
    {
        SingleInstance first("Tastoria 4.0 Deluxe 3", dir.path());
        ASSERT_TRUE(first.tryBecomeFirst());
    }
    // The lock is free again: the next start is the first one.
    EXPECT_EQ(secondStart(dir.path(), {true, "/d.vkb"}), 2);
}

} // namespace
} // namespace tastoria
