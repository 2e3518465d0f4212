#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

// init: makes a data folder, or the tables of a database.
int initCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
