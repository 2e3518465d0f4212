#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

// approve publishes pending uploads, reject drops them, remove takes published scores out of
// the library: one change per checksum, each reported.
int approveCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);
int rejectCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);
int removeCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
