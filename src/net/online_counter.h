#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tastoria {

class HttpClient;

// The users-online label "键盘处理" as the counter sees it. Called on the counter's worker; an
// implementation posts to the GUI thread and returns.
class OnlineCounterHost {
public:
    virtual ~OnlineCounterHost() = default;
    // The label's new caption (GBK).
    virtual void setOnlineCaption(std::string caption) = 0;
};

// The online counter: asks the counter service how many users are online and shows the answer
// in the users-online label. The service gives a visitor id on its start page ("/?vkb", the id
// in the quotes after "Qpid=") and the count for that id on its count query
// ("/infile/C_zxsj.aspx?dlmc=vkb&a=", the id sent as the cookie "ASP.NET_SessionId", the count
// between "<x0>" and "</x0>").
//
// Each tick (the start of the window, then every kPeriod) runs on a worker: without an id it
// visits the start page first; then it asks for the count. A reply with an empty count means
// the service has forgotten the id: the tick fetches a new one and asks once more, and leaves
// the rest to the next tick. A tick while the previous one still waits for the service starts
// nothing, so an unreachable service never piles up requests. Failures change nothing and are
// never shown.
//
// Thread safety: tick() and stop() are called from one thread; visitorId() from any.
class OnlineCounter {
public:
    static constexpr int kPeriodMs = 10000;

    // serviceBase: the counter service's base URL ("http://127.0.0.1:8480").
    OnlineCounter(HttpClient& http, std::string serviceBase, OnlineCounterHost& host);
    ~OnlineCounter(); // stop()
    OnlineCounter(const OnlineCounter&) = delete;
    OnlineCounter& operator=(const OnlineCounter&) = delete;

    // Starts a tick's work on the worker; false (and nothing started) while the previous tick
    // still runs or after stop().
    bool tick();
    // Waits for the running tick, if any (tests, the command line).
    void waitForTick();
    // No tick starts from now on; waits for the running one. A tick waiting for the service
    // ends when the client is shut down.
    void stop();

    std::string visitorId() const;

    std::string startPageUrl() const;
    std::string countQueryUrl() const;
    // The count query's header text for a visitor id.
    std::string countQueryHeaders(std::string_view visitorId) const;

    // The visitor id in a start page: the text after the first "Qpid=" up to the next "Qpid="
    // (or the end), cut to its first 25 characters, of which the last 24 are taken (the quote
    // after "Qpid=" is skipped). Nothing when the page has no "Qpid=", nothing follows it, or
    // the id holds control characters, which could end the cookie's header line.
    static std::optional<std::string> visitorIdIn(std::string_view page);
    // The count in a count reply: the text after the first "<x0>" up to the next "<x0>" or
    // "</x0>" or the end; possibly empty. Nothing when the reply has no "<x0>".
    static std::optional<std::string> countIn(std::string_view reply);
    // "当前有 " + count + " 位VKB用户与您同在" (GBK), the count as the service wrote it.
    static std::string onlineCaption(std::string_view count);

private:
    void runTick();
    bool visit();
    // The count for the current id: nothing when the service gave none.
    std::optional<std::string> queryCount();

    HttpClient& m_http;
    const std::string m_base;
    OnlineCounterHost& m_host;
    mutable std::mutex m_idMutex;
    std::string m_visitorId;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopped{false};
    std::thread m_worker;
};

} // namespace tastoria
