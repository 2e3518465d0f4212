#pragma once

#include "server/endpoints/endpoint_routes.h"
#include "server/http/http_limits.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The HTTP layer of the server: it listens on one address, reads and limits requests, hands each
// to the routes and sends the reply, and writes one line per request to standard error.
//
// Connections are served by a few event-driven threads, one reading or writing at a time each,
// so a slow or idle client holds no thread; the endpoints run on a pool of workers, so a store
// that makes them wait holds no connection thread either. Every connection has deadlines (see
// HttpLimits), and the layer answers no ranges: a reply is always the whole body.
namespace tastoria::server {

class HttpListener {
public:
    // routes must outlive the listener.
    explicit HttpListener(const EndpointRoutes& routes, const HttpLimits& limits = {});
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds to address and port (0: any free port). Gives the port, or -1 when it cannot.
    int bind(const std::string& address, int port);
    // Serves until stop(); false when serving ended by itself.
    bool run();
    // Stops accepting at once and closes the connections that wait between requests; requests in
    // flight get HttpLimits::stopGrace to be answered, then every connection is closed and run()
    // returns. May be called from any thread, also before run().
    void stop();

    // The memory the bodies of the requests being read or answered hold now (see
    // HttpLimits::bodyMemory).
    std::size_t bodyMemoryHeld() const;

    // The bytes this layer sends to a client that sends `request` (request lines, headers and
    // bodies, one request or several) and then closes its end, answered by routes: the same
    // connection loop as on a socket, on a stream in memory, for fuzzing it without sockets.
    static std::string answerFromMemory(const EndpointRoutes& routes, std::string_view request);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tastoria::server
