#pragma once

#include "library/server_file_name.h"

#include <cstdint>
#include <string>

// The words a command prints about a score.
namespace tastoria::server {

// "name / author / category", UTF-8.
std::string describeScoreName(const ServerFileName& name);

// A time of the stores (milliseconds since the epoch) as the machine's local "YYYY-MM-DD HH:MM".
std::string localMinute(std::int64_t ms);

} // namespace tastoria::server
