#pragma once

#include <cstdint>
#include <string>

namespace tastoria {

// A moment given in milliseconds since the Unix epoch, as "YYYY-MM-DD HH:MM" in the machine's
// local time zone: how lists of uploads, accounts and practice sessions show when things were.
std::string localMinuteText(std::int64_t unixMs);

} // namespace tastoria
