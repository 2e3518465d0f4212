#pragma once

#include "server/http/http_limits.h"
#include "server/stores/store_location.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

struct ServeOptions {
    StoreLocation store;
    std::string bindAddress = "127.0.0.1";
    int port = 8480; // 0: any free port, printed when serving starts
    HttpLimits limits;
};

// Serves the store until SIGTERM or SIGINT, then stops accepting, gives the requests in flight
// the limits' stop grace, closes every connection and gives kExitOk. Only one server may serve a
// data folder at a time: a second one is refused; any number may serve one database. Refuses to
// start when the store cannot be opened. Prints where it serves, and the setting that points
// Tastoria at it, to out once it listens; one line per request goes to err.
int serveScores(const ServeOptions& options, std::ostream& out, std::ostream& err);

// serve: reads the options and the store of its command line, then serves.
int serveCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
