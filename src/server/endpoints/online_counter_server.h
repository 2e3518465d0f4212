#pragma once

#include "server/endpoints/endpoint_routes.h"
#include "server/stores/counter_store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The online counter's endpoints, on a counter store:
//   GET /?vkb                               the start page: a new visitor id of 24 letters and
//                                           digits, given as Qpid="<id>"
//   GET /infile/C_zxsj.aspx?dlmc=vkb&a=     with the cookie ASP.NET_SessionId=<id>: the number
//                                           of visitors seen in the last kOnlineWindow as
//                                           <x0>N</x0>; <x0></x0> for an id it does not know, so
//                                           the client fetches a new one
// Visitors not seen for kForgetAfter are forgotten. While the store cannot be reached, both
// answer 503 with a short text and a Retry-After, so a program keeps its id and its last count.
// Handlers run on the HTTP layer's threads at the same time.
//
// The load stays proportional to the servers, not to the square of the users: a count query
// touches its visitor's row only, and the count itself is read from the store at most once every
// kCountRefresh per server and shared by every request meanwhile (a visitor that comes back or
// arrives in between is added to it). One client address may take at most kNewIdsPerMinute new
// ids a minute (a classroom behind one address stays well within it); beyond that the start page
// answers 429 with a Retry-After, and the program asks again later.
namespace tastoria::server {

class OnlineCounterServer {
public:
    // Programs ask every 10 s while they run, so a visitor not seen for three of those periods
    // has stopped: a restarted program, which comes back as a new visitor, is counted once.
    static constexpr std::chrono::milliseconds kOnlineWindow{30 * 1000};
    static constexpr std::chrono::milliseconds kForgetAfter{24 * 60 * 60 * 1000};
    static constexpr std::size_t kIdLength = 24;
    static constexpr std::chrono::milliseconds kCountRefresh{5000};
    static constexpr std::size_t kNewIdsPerMinute = 240;

    using Clock = std::function<std::int64_t()>; // milliseconds since the epoch

    // clock: the system clock unless a test gives its own.
    explicit OnlineCounterServer(CounterStore& store, Clock clock = {});

    // Routes the endpoints to this object, which must outlive the routes.
    void install(EndpointRoutes& routes);

    // The visitor id sent as the cookie "ASP.NET_SessionId"; empty when there is none.
    static std::string visitorIdOf(const HttpRequest& request);

private:
    HttpReply handleStartPage(const HttpRequest& request);
    HttpReply handleCount(const HttpRequest& request);
    std::string newVisitorId();
    // Whether client may take one more new id at nowMs, counting it when so.
    bool admitNewId(const std::string& client, std::int64_t nowMs);
    // The shared count at nowMs, read again from the store when it is older than kCountRefresh;
    // `joined` adds a visitor that has just come (back) online to a count kept meanwhile. Nothing
    // when the store cannot be reached and no count was read before.
    std::optional<std::int64_t> onlineCount(std::int64_t nowMs, bool joined);

    CounterStore& m_store;
    Clock m_clock;

    std::mutex m_countMutex; // guards the shared count
    std::optional<std::int64_t> m_count;
    std::int64_t m_countedAtMs = 0;
    bool m_counting = false; // a request is reading the count from the store

    std::mutex m_idsMutex; // guards the new ids per address
    std::int64_t m_idMinuteStartMs = 0;
    std::unordered_map<std::string, std::size_t> m_newIds;
    std::int64_t m_forgottenAtMs = 0;
};

} // namespace tastoria::server
