#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

// import: publishes score files at once, each named by its file name.
int importCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
