#pragma once

#include "server/commands/exit_status.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

// Runs one command line of tastoria-server (the words after the program name). Reports go to
// out, problems to err, both UTF-8. Gives the exit status.
int runServerCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
