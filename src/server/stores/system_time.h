#pragma once

#include <chrono>
#include <cstdint>

namespace tastoria::server {

// Milliseconds since the epoch on the system clock: the times the stores keep (uploads,
// publications) and the counter's visits.
inline std::int64_t systemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace tastoria::server
