#pragma once

#include "server/http_limits.h"

#include <iosfwd>
#include <string>

namespace tastoria::server {

struct ServeOptions {
    std::string dataFolder;
    std::string bindAddress = "127.0.0.1";
    int port = 8480; // 0: any free port, printed when serving starts
    HttpLimits limits;
};

// Serves the data folder until SIGTERM or SIGINT, then stops accepting, gives the requests in
// flight the limits' stop grace, closes every connection and gives kExitOk. Only one server may
// serve a folder at a time: a second one is refused. Prints where it serves, and the setting that
// points Tastoria at it, to out once it listens; one line per request goes to err.
int serveDataFolder(const ServeOptions& options, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
