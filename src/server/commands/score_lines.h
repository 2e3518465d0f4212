#pragma once

#include "library/server_file_name.h"

#include <cstdint>
#include <string>

// The words a command prints about a score.
namespace tastoria::server {

// "name / author / category", UTF-8.
std::string describeScoreName(const ServerFileName& name);

} // namespace tastoria::server
