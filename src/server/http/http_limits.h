#pragma once

#include "server/endpoints/score_server.h"
#include "server/http/client_address.h"

#include <chrono>
#include <cstddef>

// What the HTTP layer allows one client, so that slow, idle or hostile clients cannot take the
// server from the others. The defaults suit a server on the internet; the times and the
// connection caps are options of "serve".
namespace tastoria::server {

struct HttpLimits {
    // From a request's first byte to the blank line after its headers, and from a connection's
    // opening to its first byte: a client that trickles its headers is cut off all the same.
    std::chrono::milliseconds headerTimeout{10000};
    // For the whole body of a request, and again for sending a whole reply.
    std::chrono::milliseconds bodyTimeout{60000};
    // How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds idleTimeout{5000};
    // After SIGTERM, how long the requests in flight may take before every connection is closed.
    std::chrono::milliseconds stopGrace{2000};

    // Open connections, and open connections of one client address (0: no cap); a connection
    // beyond either is closed at once.
    std::size_t maxConnections = 1024;
    std::size_t maxPerAddress = 64;

    // The threads the endpoints run on: enough that a few slow store calls leave others free.
    // A store keeps one connection for each.
    std::size_t workers = 8;

    std::size_t requestLineLimit = 4096;  // 414 beyond
    std::size_t headerCountLimit = 100;   // 431 beyond
    std::size_t headerBytesLimit = 16384; // the header lines without the request line; 431 beyond
    std::size_t bodyLimit = kUploadRequestLimit; // 413 beyond, refused before it is read
    // What the bodies of all requests may hold in memory at once; a request whose body would
    // pass it is answered 503 with a Retry-After before its body is read.
    std::size_t bodyMemory = 64 * 1024 * 1024;

    // The reverse proxies whose X-Forwarded-For names a request's client (none: every request's
    // client is its connection's peer). The connection caps above still count connections by
    // their peer, the proxy.
    TrustedProxies trustedProxies;
};

} // namespace tastoria::server
