#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

// pending: lists the uploads that wait for review.
int pendingCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
