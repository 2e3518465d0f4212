#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // some item could not be done; the others were
inline constexpr int kExitUsage = 2;

// Runs one command line of tastoria-server (the words after the program name). Reports go to
// out, problems to err, both UTF-8. Gives the exit status.
int runServerCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
