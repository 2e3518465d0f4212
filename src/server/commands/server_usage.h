#pragma once

#include <iosfwd>

namespace tastoria::server {

// Writes tastoria-server's usage: every command, option, limit, variable and file it reads.
void printServerUsage(std::ostream& to);

} // namespace tastoria::server
