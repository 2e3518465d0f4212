#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tastoria::server {

// migrate: copies what a data folder holds into a database.
int migrateCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
