#pragma once

#include "server/endpoints/endpoint_routes.h"
#include "server/stores/counter_store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
namespace tastoria::server {

class OnlineCounterServer {
public:
    // Programs ask every 10 s while they run, so a visitor not seen for three of those periods
    // has stopped: a restarted program, which comes back as a new visitor, is counted once.
    static constexpr std::chrono::milliseconds kOnlineWindow{30 * 1000};
    static constexpr std::chrono::milliseconds kForgetAfter{24 * 60 * 60 * 1000};
    static constexpr std::size_t kIdLength = 24;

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

    CounterStore& m_store;
    Clock m_clock;
};

} // namespace tastoria::server
